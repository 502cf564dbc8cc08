// Conversion between narrow (UTF-8) and wide (UTF-16) text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace basalt {

// With pooled true the result belongs to the pool of its direction and stays valid until 250
// further pooled conversions in that direction, by any thread; with pooled false the caller
// frees it with delete[]. Null text gives null.
char16_t* ToWide(const char* text, bool pooled);
char* ToNarrow(const char16_t* text, bool pooled);

// Owning conversions, for library code that must not depend on another thread's conversions.
std::u16string WideCopy(std::string_view text);
std::string NarrowCopyOf(std::u16string_view text);

// Text stored as little-endian UTF-16 code units: read up to the first zero unit (an odd last
// byte is no unit), and written as the units followed by one zero unit.
std::u16string Utf16LittleEndianText(const std::uint8_t* bytes, std::size_t size);
std::vector<std::uint8_t> Utf16LittleEndianBytes(std::u16string_view text);

}  // namespace basalt
