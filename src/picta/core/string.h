/// @file
/// Narrow (UTF-8) text value with formatting, substring and case helpers.
#pragma once

#include <cstdint>
#include <string>

namespace basalt {

/// A std::string of UTF-8 text (the library's narrow texts: EXIF camera names and display
/// texts) with the few helpers the library uses. Positions and counts are in bytes.
class ZoString : public std::string {
 public:
  /// Empty text.
  ZoString() = default;
  /// A copy of text; null gives empty text.
  ZoString(const char* text) : std::string(text != nullptr ? text : "") {}
  /// Takes over text.
  ZoString(std::string text) : std::string(std::move(text)) {}
  /// The value in decimal digits, with a leading '-' when negative.
  explicit ZoString(std::int32_t value);
  /// The value in decimal digits.
  explicit ZoString(std::uint32_t value);

  /// Replaces the text with the printf-style result; output past 4095 bytes is cut there, and
  /// a format that fails gives empty text. Returns this text.
  ZoString& Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  /// Up to count bytes from byte start; empty when start is at or past the end.
  ZoString Mid(std::uint32_t start, std::uint32_t count) const;
  /// Upper-cases the ASCII letters, as the default locale does; other bytes stay. Returns
  /// this text.
  ZoString& ToUpper();

  using std::string::operator+=;
  /// Appends text; null appends nothing.
  ZoString& operator+=(const char* text);
  /// Appends the value in decimal digits.
  ZoString& operator+=(std::int32_t value);
  /// Appends the value in decimal digits.
  ZoString& operator+=(std::uint32_t value);
};

}  // namespace basalt
