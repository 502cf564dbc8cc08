// The process-wide hook that answers path macros with text.
#pragma once

namespace basalt {

// Answers a macro key (zero-terminated, the macro text with its "::") with text that stays
// valid until the caller has copied it; empty text or null means no answer.
using PathResolver = const char16_t* (*)(const char16_t* key);

// The library's own resolver: empty text for every key.
const char16_t* DefaultPathResolver(const char16_t* key);

PathResolver GetPathResolver();

// Makes resolver the current one and returns the previous; null restores the library's own.
// Lets a host (or a test) give the macros a meaning.
PathResolver InstallPathResolver(PathResolver resolver);

}  // namespace basalt
