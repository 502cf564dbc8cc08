/*
 * Each function makes its system calls on path names and keeps no state between calls. A null path
 * counts as a failure, and failures come back as false, Missing or an empty optional, without the
 * reason. An answer describes the moment of the call, since another process can change the name
 * right after it.
 */
#include <picta/platform/os/file_system.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace picta::os {
namespace {

// Inode numbers are unique only within one device, so both must match.
bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

EntryKind KindOfEntry(const char* path) {
  struct stat status;
  // Any failure of stat gives Missing, so a symbolic link whose target is gone does too.
  if (path == nullptr || stat(path, &status) != 0) return EntryKind::Missing;
  if (S_ISREG(status.st_mode)) return EntryKind::RegularFile;
  if (S_ISDIR(status.st_mode)) return EntryKind::Directory;
  return EntryKind::Other;
}

// unlink does not follow a symbolic link: the link goes and its target stays.
bool RemoveFile(const char* path) { return path != nullptr && unlink(path) == 0; }

bool MakeOwnerWritable(const char* path) {
  struct stat status;
  if (path == nullptr || stat(path, &status) != 0) return false;
  if ((status.st_mode & S_IWUSR) != 0) return true;
  // The mask drops the file type bits: mode 0100444 gives 0444, then 0644 with the owner's write
  // bit.
  return chmod(path, (status.st_mode & 07777) | S_IWUSR) == 0;
}

bool SameFile(const char* first, const char* second) {
  struct stat a;
  struct stat b;
  return first != nullptr && second != nullptr && stat(first, &a) == 0 && stat(second, &b) == 0 &&
         SameInode(a, b);
}

bool MoveToMissingName(const char* source, const char* target) {
  if (source == nullptr || target == nullptr) return false;
  if (renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0) return true;
  // Only these two errors lead to the fallback; others, such as EEXIST for a taken target, are
  // final.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the no-replace rename: a hard link fails when the name exists.
  if (link(source, target) != 0) return false;
  if (unlink(source) == 0) return true;
  // Source could not be removed, so the new link is taken back and the file keeps its old name.
  unlink(target);
  return false;
}

std::optional<std::string> CanonicalPath(const char* path) {
  if (path == nullptr) return std::nullopt;
  // With a null buffer realpath allocates the result with malloc, hence free below.
  char* resolved = realpath(path, nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string result(resolved);
  free(resolved);
  return result;
}

// rename fails across file systems, and succeeds without doing anything when both names are hard
// links to one file.
bool ReplaceFile(const char* source, const char* target) {
  return source != nullptr && target != nullptr && rename(source, target) == 0;
}

std::optional<FileStatus> StatusOfFile(const char* path) {
  struct stat status;
  if (path == nullptr || stat(path, &status) != 0) return std::nullopt;
  FileStatus result;
  result.Permissions = status.st_mode & 07777;
  result.Size = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
  result.Modified = {status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
  return result;
}

bool SetPermissions(const char* path, std::uint32_t permissions) {
  return path != nullptr && chmod(path, static_cast<mode_t>(permissions & 07777)) == 0;
}

bool SetFileTimes(const char* path, FileTimestamp accessed, FileTimestamp modified) {
  if (path == nullptr) return false;
  // utimensat expects the access time first.
  const struct timespec times[2] = {{accessed.Seconds, accessed.Nanoseconds},
                                    {modified.Seconds, modified.Nanoseconds}};
  return utimensat(AT_FDCWD, path, times, 0) == 0;
}

std::optional<std::string> RealPath(const char* path) {
  if (path == nullptr) return std::nullopt;
  char* resolved = realpath(path, nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string name(resolved);
  free(resolved);
  return name;
}

// access checks against the real user and group ids, not the effective ones.
bool IsWritable(const char* path) { return path != nullptr && access(path, W_OK) == 0; }

}  // namespace picta::os
