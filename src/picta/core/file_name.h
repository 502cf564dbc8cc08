// Fixed-size file names and their resolution: path macros at the start, then normalisation of
// separators, "." and ".." components and trailing separators.
#pragma once

#include <array>
#include <cstdint>

namespace basalt {

// Characters of a name buffer, the terminator included.
inline constexpr std::uint32_t kFileNameChars = 512;

class ZoFileName {
 public:
  ZoFileName() = default;
  // A path of more than kFileNameChars - 1 characters is refused: the name stays empty and
  // Fits() is false, so that no operation opens a shortened name in its place.
  explicit ZoFileName(const char16_t* path);

  const char16_t* Text() const { return text_.data(); }
  bool Empty() const { return text_[0] == 0; }
  bool Fits() const { return fits_; }

  // Expands and normalises the name into out (kFileNameChars characters, zero-filled after the
  // text) and returns out; null, with out empty, when the name or its expansion does not fit.
  char16_t* Resolve(char16_t* out, bool redirect) const;

 private:
  std::array<char16_t, kFileNameChars> text_{};
  bool fits_ = true;
};

// Writes the expanded, normalised form of source into target (targetChars characters,
// zero-filled after the text). False, with target empty, when source is longer than a name,
// a resolver answer is, or the result does not fit. Every resolver answer is used whole.
bool ExpandPathMacros(const char16_t* source, char16_t* target, std::uint32_t targetChars,
                      bool redirect);

// Normalises a name buffer of kFileNameChars characters in place; false, with the buffer
// unchanged, when it holds no terminator.
bool NormalisePath(char16_t* path);

// Copies path into out (kFileNameChars characters, zero-filled) cut at its last "\" after the
// first character, and returns out; null, with out empty, when path does not fit.
char16_t* PathFolder(const char16_t* path, char16_t* out);

}  // namespace basalt
