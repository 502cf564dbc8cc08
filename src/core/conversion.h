// Conversion between narrow (UTF-8) and wide (UTF-16) text.
#pragma once

#include <string>
#include <string_view>

namespace basalt {

// With pooled true the result belongs to the pool of its direction and stays valid until 250
// further pooled conversions in that direction, by any thread; with pooled false the caller
// frees it with delete[]. Null text gives null.
char16_t* ToWide(const char* text, bool pooled);
char* ToNarrow(const char16_t* text, bool pooled);

// Owning conversions, for library code that must not depend on another thread's conversions.
std::u16string WideCopy(std::string_view text);
std::string NarrowCopyOf(std::u16string_view text);

}  // namespace basalt
