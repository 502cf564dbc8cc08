/// @file
/// UTF-16 text value with substring and trimming helpers.
#pragma once

#include <cstdint>
#include <string>

#include <picta/core/string.h>

namespace basalt {

/// A std::u16string of UTF-16 text (the library's wide texts: EXIF titles, authors and
/// comments) with the few helpers the library uses. Positions and counts are in UTF-16 code
/// units.
class ZoWideString : public std::u16string {
 public:
  /// Empty text.
  ZoWideString() = default;
  /// A copy of text; null gives empty text.
  ZoWideString(const char16_t* text) : std::u16string(text != nullptr ? text : u"") {}
  /// Takes over text.
  ZoWideString(std::u16string text) : std::u16string(std::move(text)) {}
  /// The UTF-8 text converted, as basalt::WideCopy converts it.
  explicit ZoWideString(const ZoString& text);

  /// The text in UTF-8 (the narrow code page). The pointer belongs to the narrow conversion
  /// pool and stays valid for 250 further pooled narrow conversions by any thread.
  const char* Narrow() const;
  /// The text in UTF-8, owned by the caller.
  ZoString NarrowCopy() const;

  /// The first n units, or the whole text when it is shorter.
  ZoWideString Left(std::uint32_t n) const;
  /// Up to count units from unit start; empty when start is at or past the end.
  ZoWideString Mid(std::uint32_t start, std::uint32_t count) const;
  /// The last n units, or the whole text when it is shorter.
  ZoWideString Right(std::uint32_t n) const;
  /// Removes leading and trailing spaces and tabs, nothing else. Returns this text.
  ZoWideString& Trim();

  using std::u16string::operator+=;
  /// Appends text; null appends nothing.
  ZoWideString& operator+=(const char16_t* text);
};

}  // namespace basalt
