/*
 * Passes opening and sizing on to a file handle; the constructor drops the result of Open, so a
 * failure there shows through IsOpen.
 */
#include <picta/core/storage_mapped_file.h>

namespace basalt {

ZoStorageMappedFile::ZoStorageMappedFile(const char16_t* path) {
  file_.Open(path, FILE_MODE_READ, false, 0);
}

bool ZoStorageMappedFile::Open(const char16_t* path, std::int32_t mode, bool overlapped) {
  return file_.Open(path, mode, overlapped, 0);
}

std::uint64_t ZoStorageMappedFile::Size() const {
  return static_cast<std::uint64_t>(FileSize(file_));
}

}  // namespace basalt
