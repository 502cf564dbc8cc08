/*
 * Cuts, trims and converts UTF-16 text, with positions and counts in 16-bit units. Requests beyond
 * the end give shorter or empty text instead of an exception.
 */
#include <picta/core/wide_string.h>

#include <picta/core/conversion.h>

namespace basalt {

ZoWideString::ZoWideString(const ZoString& text) : std::u16string(WideCopy(text)) {}

const char* ZoWideString::Narrow() const { return ToNarrow(c_str(), true); }

ZoString ZoWideString::NarrowCopy() const { return ZoString(NarrowCopyOf(*this)); }

ZoWideString ZoWideString::Left(std::uint32_t n) const { return Mid(0, n); }

ZoWideString ZoWideString::Mid(std::uint32_t start, std::uint32_t count) const {
  if (start >= size()) return ZoWideString();
  return ZoWideString(substr(start, count));
}

ZoWideString ZoWideString::Right(std::uint32_t n) const {
  // Besides returning the whole text, this keeps size() - n below from wrapping around.
  if (n >= size()) return *this;
  return ZoWideString(substr(size() - n));
}

ZoWideString& ZoWideString::Trim() {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  std::size_t lead = 0;
  while (lead < size() && blank((*this)[lead])) ++lead;
  erase(0, lead);
  // Measured after the front is cut, so text that was all blanks is already empty and keep stays
  // 0. For " a\t" the text is now "a\t", and keep drops from 2 to 1.
  std::size_t keep = size();
  while (keep > 0 && blank((*this)[keep - 1])) --keep;
  erase(keep);
  return *this;
}

ZoWideString& ZoWideString::operator+=(const char16_t* text) {
  if (text != nullptr) append(text);
  return *this;
}

}  // namespace basalt
