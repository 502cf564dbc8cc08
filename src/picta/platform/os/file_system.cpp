/*
 * Queries and changes files by path through direct POSIX calls, with a null path or a failed call
 * reported as false, empty or Missing. CopyFileContents works on open descriptors instead: it
 * opens both ends, compares their inodes, empties the target and only then lets CopyRemainingBytes
 * move the data, in the kernel where possible and through a buffer otherwise.
 */
#include <picta/platform/os/file_system.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <picta/platform/os/file_descriptor.h>

namespace picta::os {
namespace {

// Inode numbers are unique only within one file system, so the device must match too.
bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The bytes from the current offset of source to its end, appended at target's offset.
bool CopyRemainingBytes(int source, int target) {
  for (;;) {
    // Null offsets make the call advance both descriptors' own positions. If the kernel copy stops
    // partway, the buffer loop below therefore continues at the right byte on both sides.
    const ssize_t n = copy_file_range(source, nullptr, target, nullptr, 1u << 30, 0);
    if (n == 0) return true;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    // Not every pair of file systems can copy in the kernel; plain reads and writes can.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    break;
  }
  unsigned char buffer[16384];
  for (;;) {
    const Transfer in = ReadDescriptor(source, buffer, sizeof buffer);
    if (in.Failed) return false;
    if (in.Bytes == 0) return true;
    const Transfer out = WriteDescriptor(target, buffer, in.Bytes);
    // WriteDescriptor already loops over short writes, so a smaller count here means that no
    // further progress was possible.
    if (out.Failed || out.Bytes != in.Bytes) return false;
  }
}

}  // namespace

EntryKind KindOfEntry(const char* path) {
  struct stat status;
  // Every stat failure counts as Missing, including a dangling symbolic link or a parent folder
  // that may not be searched.
  if (path == nullptr || stat(path, &status) != 0) return EntryKind::Missing;
  if (S_ISREG(status.st_mode)) return EntryKind::RegularFile;
  if (S_ISDIR(status.st_mode)) return EntryKind::Directory;
  return EntryKind::Other;
}

// unlink removes a symbolic link itself, not the file it leads to, and on Linux refuses
// directories.
bool RemoveFile(const char* path) { return path != nullptr && unlink(path) == 0; }

bool MakeOwnerWritable(const char* path) {
  struct stat status;
  if (path == nullptr || stat(path, &status) != 0) return false;
  if ((status.st_mode & S_IWUSR) != 0) return true;
  // The mask drops the file type bits of st_mode, leaving the permission, set-id and sticky bits.
  // For example, 0100444 becomes 0444 and is set as 0644.
  return chmod(path, (status.st_mode & 07777) | S_IWUSR) == 0;
}

bool SameFile(const char* first, const char* second) {
  struct stat a;
  struct stat b;
  return first != nullptr && second != nullptr && stat(first, &a) == 0 && stat(second, &b) == 0 &&
         SameInode(a, b);
}

bool CopyFileContents(const char* source, const char* target) {
  const int in = OpenRegularFile(source, FileAccess::Read, FileCreation::MustExist,
                                 {.Sequential = true});
  if (in < 0) return false;
  struct stat from;
  if (fstat(in, &from) != 0) {
    CloseDescriptor(in);
    return false;
  }
  // Opened without truncation, so that a target that is the source itself is refused intact.
  const int out = OpenRegularFile(target, FileAccess::Write, FileCreation::OpenOrCreate, {},
                                  from.st_mode & 07777);
  if (out < 0) {
    CloseDescriptor(in);
    return false;
  }
  struct stat to;
  // Stays -1 when fstat fails or both names share an inode, so that the copy below is skipped and
  // the function returns false after closing both descriptors.
  int truncated = -1;
  // This check must come before ftruncate, which would otherwise empty the source when both names
  // lead to it.
  if (fstat(out, &to) == 0 && !SameInode(from, to)) {
    do {
      truncated = ftruncate(out, 0);
    } while (truncated != 0 && errno == EINTR);
  }
  const bool copied = truncated == 0 && CopyRemainingBytes(in, out);
  CloseDescriptor(in);
  // A write-back error can surface only at close.
  return CloseDescriptor(out) && copied;
}

bool MoveToMissingName(const char* source, const char* target) {
  if (source == nullptr || target == nullptr) return false;
  // RENAME_NOREPLACE makes the existence check and the rename one atomic step; a separate check
  // would leave a gap in which another process could create target.
  if (renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the no-replace rename: a hard link fails when the name exists.
  if (link(source, target) != 0) return false;
  if (unlink(source) == 0) return true;
  // The source name could not be removed, so the new link is taken back and the file keeps its
  // single old name.
  unlink(target);
  return false;
}

std::optional<std::string> CanonicalPath(const char* path) {
  if (path == nullptr) return std::nullopt;
  // With a null buffer realpath allocates the result itself, which must be released with free.
  char* resolved = realpath(path, nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string result(resolved);
  free(resolved);
  return result;
}

bool ReplaceFile(const char* source, const char* target) {
  // rename works only within one file system; across two it fails and both names stay as they
  // were.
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
  // utimensat expects the access time first and the modification time second.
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

bool IsWritable(const char* path) { return path != nullptr && access(path, W_OK) == 0; }

}  // namespace picta::os
