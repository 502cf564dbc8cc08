// Narrow (UTF-8) text value with formatting, substring and case helpers.
#pragma once

#include <cstdint>
#include <string>

namespace basalt {

class ZoString : public std::string {
 public:
  ZoString() = default;
  ZoString(const char* text) : std::string(text != nullptr ? text : "") {}
  ZoString(std::string text) : std::string(std::move(text)) {}
  explicit ZoString(std::int32_t value);
  explicit ZoString(std::uint32_t value);

  // printf-style; output past 4095 characters is cut there.
  ZoString& Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  ZoString Mid(std::uint32_t start, std::uint32_t count) const;
  // Upper-cases the ASCII letters, as the default locale does.
  ZoString& ToUpper();

  using std::string::operator+=;
  ZoString& operator+=(const char* text);
  ZoString& operator+=(std::int32_t value);
  ZoString& operator+=(std::uint32_t value);
};

}  // namespace basalt
