// UTF-16 text value with substring and trimming helpers.
#pragma once

#include <cstdint>
#include <string>

#include <picta/core/string.h>

namespace basalt {

class ZoWideString : public std::u16string {
 public:
  ZoWideString() = default;
  ZoWideString(const char16_t* text) : std::u16string(text != nullptr ? text : u"") {}
  ZoWideString(std::u16string text) : std::u16string(std::move(text)) {}
  explicit ZoWideString(const ZoString& text);

  // The text in the narrow code page; the pointer belongs to the narrow conversion pool.
  const char* Narrow() const;
  // The text in the narrow code page, owned by the caller.
  ZoString NarrowCopy() const;

  ZoWideString Left(std::uint32_t n) const;
  ZoWideString Mid(std::uint32_t start, std::uint32_t count) const;
  ZoWideString Right(std::uint32_t n) const;
  // Removes leading and trailing spaces and tabs, nothing else.
  ZoWideString& Trim();

  using std::u16string::operator+=;
  ZoWideString& operator+=(const char16_t* text);
};

}  // namespace basalt
