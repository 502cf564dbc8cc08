// Fixed 260-character 8-bit paths, the form the temporary names of the thumbnail readers take.
#pragma once

#include <cstddef>

namespace picta {

inline constexpr std::size_t kShortPathChars = 260;

// Copies at most 259 characters of text into buffer and zero-fills the rest.
void CopyPath260(char* buffer, const char* text);

// Replaces the extension of the file name at the end of path (the text after its last '.'),
// cuts it off when extension is empty, or appends "." and extension when the name has none.
// The result stops at 259 characters.
void SetExtension260(char* path, const char* extension);

}  // namespace picta
