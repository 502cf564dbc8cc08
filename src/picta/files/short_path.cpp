#include <picta/files/short_path.h>

#include <cstring>

namespace picta {
namespace {

constexpr std::size_t kMaxChars = kShortPathChars - 1;

// Appends text to the path of that length, as far as it fits; gives the new length.
std::size_t Append(char* path, std::size_t length, const char* text) {
  while (*text != 0 && length < kMaxChars) path[length++] = *text++;
  return length;
}

}  // namespace

void CopyPath260(char* buffer, const char* text) {
  const std::size_t length = Append(buffer, 0, text);
  std::memset(buffer + length, 0, kShortPathChars - length);
}

void SetExtension260(char* path, const char* extension) {
  std::size_t length = strnlen(path, kMaxChars);
  std::size_t dot = length;
  // A dot in a folder name is no extension of the file's.
  for (std::size_t i = length; i-- > 0 && path[i] != '/' && path[i] != '\\';) {
    if (path[i] == '.') {
      dot = i;
      break;
    }
  }
  if (dot < length) {
    length = extension[0] == 0 ? dot : Append(path, dot + 1, extension);
  } else if (extension[0] != 0) {
    length = Append(path, Append(path, length, "."), extension);
  }
  std::memset(path + length, 0, kShortPathChars - length);
}

}  // namespace picta
