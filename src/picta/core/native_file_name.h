// The one crossing from the library's file names to the names the operating system takes.
#pragma once

#include <optional>
#include <string>

namespace basalt {

// The native form of a resolved name: "\" becomes "/", UTF-16 becomes UTF-8. Empty when the
// name holds a character UTF-8 cannot carry (a lone surrogate), rather than naming another file.
std::optional<std::string> NativeFileName(const char16_t* resolved);

// Resolves path as a ZoFileName (path macros with redirect, normalisation) and gives its native
// form; empty when the name or its expansion does not fit.
std::optional<std::string> ResolvedNativeFileName(const char16_t* path);

// The wide form of an 8-bit (UTF-8) name; empty when it is not valid UTF-8, so that a replacement
// character never stands in for what the caller meant.
std::optional<std::u16string> WideFileName(const char* path);

}  // namespace basalt
