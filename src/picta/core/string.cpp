/*
 * Edits text in place and returns the same string for chaining, except for Mid, which leaves it
 * alone and returns a new one.
 */
#include <picta/core/string.h>

#include <cstdarg>
#include <cstdio>

namespace basalt {

ZoString::ZoString(std::int32_t value) : std::string(std::to_string(value)) {}

ZoString::ZoString(std::uint32_t value) : std::string(std::to_string(value)) {}

ZoString& ZoString::Format(const char* format, ...) {
  char buffer[4096];
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // The text is built in buffer first, so an argument may point into this very string. A negative
  // count means formatting failed, and the string becomes empty.
  assign(written < 0 ? "" : buffer);
  return *this;
}

ZoString ZoString::Mid(std::uint32_t start, std::uint32_t count) const {
  if (start >= size()) return ZoString();
  // substr shortens a count that runs past the end: Mid(3, 10) of "abcde" gives "de".
  return ZoString(substr(start, count));
}

ZoString& ZoString::ToUpper() {
  for (char& c : *this) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return *this;
}

ZoString& ZoString::operator+=(const char* text) {
  if (text != nullptr) append(text);
  return *this;
}

ZoString& ZoString::operator+=(std::int32_t value) {
  append(std::to_string(value));
  return *this;
}

ZoString& ZoString::operator+=(std::uint32_t value) {
  append(std::to_string(value));
  return *this;
}

}  // namespace basalt
