/*
 * Creates a randomly named file and records its device and inode along with its path, so that
 * RemoveSiblingFile can later tell whether the name still leads to it. The caller owns the open
 * descriptor and must close it, since removal only unlinks the name. Times should be set after the
 * last write, which would otherwise update the modification time again.
 */
#include <picta/platform/os/sibling_file.h>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace picta::os {
namespace {

constexpr char kNameCharacters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
constexpr std::size_t kRandomCharacters = 12;
// A clash with an existing name is a one in 2^72 event; a folder full of them is an attack.
constexpr int kAttempts = 16;

bool RandomPart(char (&part)[kRandomCharacters]) {
  unsigned char bytes[kRandomCharacters];
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    // getrandom may return fewer bytes than asked or be interrupted by a signal, hence the loop.
    const ssize_t n = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    filled += static_cast<std::size_t>(n);
  }
  // 256 is a multiple of 64, so each character is equally likely and carries 6 bits, 72 over the
  // 12.
  for (std::size_t i = 0; i < kRandomCharacters; ++i) part[i] = kNameCharacters[bytes[i] % 64];
  return true;
}

}  // namespace

std::optional<SiblingFile> CreateSiblingFile(const std::string& folder, const char* prefix,
                                             std::uint32_t permissions) {
  // A slash in prefix could lead the new file out of folder.
  if (prefix == nullptr || std::strchr(prefix, '/') != nullptr) return std::nullopt;
  // An empty folder must not add a separator, or the file would land in the root folder.
  const std::string stem = folder.empty() ? std::string(prefix) : folder + "/" + prefix;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    char part[kRandomCharacters];
    if (!RandomPart(part)) return std::nullopt;
    SiblingFile sibling;
    sibling.Path = stem;
    sibling.Path.append(part, kRandomCharacters);
    int fd;
    do {
      // O_EXCL makes the open fail when the name exists, even as a dangling symbolic link.
      fd = open(sibling.Path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                static_cast<mode_t>(permissions & 0777));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      // Only a name clash is worth another random part; other errors end the search at once.
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    struct stat status;
    if (fstat(fd, &status) != 0) {
      // Made by this call a moment ago, so it is ours to remove.
      unlink(sibling.Path.c_str());
      close(fd);
      return std::nullopt;
    }
    sibling.Descriptor = fd;
    sibling.Device = status.st_dev;
    sibling.Inode = status.st_ino;
    return sibling;
  }
  return std::nullopt;
}

bool SetDescriptorPermissions(int descriptor, std::uint32_t permissions) {
  return fchmod(descriptor, static_cast<mode_t>(permissions & 07777)) == 0;
}

bool SetDescriptorTimes(int descriptor, std::int64_t seconds, std::int64_t nanoseconds) {
  const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  return futimens(descriptor, times) == 0;
}

bool RemoveSiblingFile(const SiblingFile& sibling) {
  struct stat status;
  // lstat examines the name itself, so a symbolic link put there does not match even if it leads
  // to the created file.
  if (lstat(sibling.Path.c_str(), &status) != 0 || status.st_dev != sibling.Device ||
      status.st_ino != sibling.Inode) {
    return false;
  }
  return unlink(sibling.Path.c_str()) == 0;
}

}  // namespace picta::os
