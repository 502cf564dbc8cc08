/*
 * Picks the temporary folder and creates empty placeholder files. Each creator closes its
 * descriptor and leaves the file on disk, so the name stays taken until the caller removes it.
 */
#include <picta/platform/os/temporary_file.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace picta::os {

std::string TemporaryFolder() {
  const char* dir = std::getenv("TMPDIR");
  // An unset, empty or relative TMPDIR falls back to /tmp.
  std::string folder = dir != nullptr && dir[0] == '/' ? dir : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::optional<std::string> CreateTemporaryFile(const std::string& prefix) {
  // A slash would place the file outside the temporary folder.
  if (prefix.find('/') != std::string::npos) return std::nullopt;
  return CreateUniqueFile(TemporaryFolder() + "/" + prefix);
}

std::optional<std::string> CreateUniqueFile(const std::string& stem) {
  const std::string pattern = stem + "XXXXXX.tmp";
  std::vector<char> name(pattern.begin(), pattern.end());
  // mkstemps overwrites the six X's in place, so it needs a writable, terminated buffer; its 4 is
  // the length of ".tmp".
  name.push_back('\0');
  // mkstemps creates the file with O_EXCL and mode 0600.
  const int fd = mkstemps(name.data(), 4);
  if (fd < 0) return std::nullopt;
  close(fd);
  return std::string(name.data());
}

bool CreateExclusiveFile(const std::string& path) {
  int fd;
  do {
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace picta::os
