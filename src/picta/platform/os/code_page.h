// Conversion between UTF-16 and the narrow code page, which on Linux is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace picta::os {

// Invalid bytes become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// A lone surrogate becomes '?'.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace picta::os
