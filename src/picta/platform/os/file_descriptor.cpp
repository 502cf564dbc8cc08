#include <picta/platform/os/file_descriptor.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace picta::os {
namespace {

int OpenFlags(FileAccess access, FileCreation creation, FileHints hints) {
  // Non-blocking only while the kind of file is checked: opening a FIFO must not wait for a
  // writer.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  switch (access) {
    case FileAccess::Read: flags |= O_RDONLY; break;
    case FileAccess::Write: flags |= O_WRONLY; break;
    case FileAccess::ReadWrite: flags |= O_RDWR; break;
  }
  switch (creation) {
    case FileCreation::MustExist: break;
    case FileCreation::Truncate: flags |= O_CREAT | O_TRUNC; break;
    case FileCreation::OpenOrCreate: flags |= O_CREAT; break;
  }
  if (hints.WriteThrough) flags |= O_DSYNC;
  return flags;
}

// A transfer of count bytes by repeated calls of step(done, left), which returns what the
// system call returned.
template <class Step>
Transfer Repeat(std::size_t count, Step step) {
  Transfer transfer;
  while (transfer.Bytes < count) {
    const ssize_t n = step(transfer.Bytes, count - transfer.Bytes);
    if (n < 0) {
      if (errno == EINTR) continue;
      transfer.Failed = true;
      break;
    }
    if (n == 0) break;
    transfer.Bytes += static_cast<std::uint64_t>(n);
  }
  return transfer;
}

}  // namespace

int OpenRegularFile(const char* path, FileAccess access, FileCreation creation, FileHints hints,
                    std::uint32_t permissions) {
  if (path == nullptr) return -1;
  // Looking first keeps devices from being opened at all (opening some has side effects).
  struct stat seen;
  if (stat(path, &seen) == 0) {
    if (!S_ISREG(seen.st_mode)) return -1;
  } else if (errno != ENOENT || creation == FileCreation::MustExist) {
    return -1;
  }
  int descriptor;
  do {
    descriptor = open(path, OpenFlags(access, creation, hints), static_cast<mode_t>(permissions));
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return -1;
  // The name may have been replaced since it was looked at.
  struct stat opened;
  const int status = fcntl(descriptor, F_GETFL);
  if (fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode) || status < 0 ||
      fcntl(descriptor, F_SETFL, status & ~O_NONBLOCK) != 0) {
    close(descriptor);
    return -1;
  }
  if (hints.Sequential) posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
  if (hints.ReadOnce) posix_fadvise(descriptor, 0, 0, POSIX_FADV_NOREUSE);
  return descriptor;
}

bool CloseDescriptor(int descriptor) {
  // Linux releases the descriptor even when close reports EINTR, so it is never retried.
  return close(descriptor) == 0;
}

std::optional<std::uint64_t> DescriptorSize(int descriptor) {
  struct stat status;
  if (fstat(descriptor, &status) != 0 || status.st_size < 0) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

bool SyncDescriptorData(int descriptor) {
  int result;
  do {
    result = fdatasync(descriptor);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

std::optional<std::uint64_t> SeekDescriptor(int descriptor, std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return std::nullopt;
  const off_t now = lseek(descriptor, static_cast<off_t>(offset), SEEK_SET);
  if (now < 0) return std::nullopt;
  return static_cast<std::uint64_t>(now);
}

std::optional<std::uint64_t> SeekDescriptorToEnd(int descriptor) {
  const off_t now = lseek(descriptor, 0, SEEK_END);
  if (now < 0) return std::nullopt;
  return static_cast<std::uint64_t>(now);
}

std::optional<std::uint64_t> DescriptorOffset(int descriptor) {
  const off_t now = lseek(descriptor, 0, SEEK_CUR);
  if (now < 0) return std::nullopt;
  return static_cast<std::uint64_t>(now);
}

Transfer ReadDescriptor(int descriptor, void* buffer, std::size_t count) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  return Repeat(count, [&](std::uint64_t done, std::size_t left) {
    return read(descriptor, bytes + done, left);
  });
}

Transfer ReadDescriptorAt(int descriptor, void* buffer, std::size_t count, std::uint64_t offset) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
  return Repeat(count, [&](std::uint64_t done, std::size_t left) -> ssize_t {
    // No file reaches beyond the largest offset: there the file has ended.
    if (offset > kLargest - done) return 0;
    return pread(descriptor, bytes + done, left, static_cast<off_t>(offset + done));
  });
}

Transfer WriteDescriptor(int descriptor, const void* data, std::size_t count) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  return Repeat(count, [&](std::uint64_t done, std::size_t left) {
    return write(descriptor, bytes + done, left);
  });
}

}  // namespace picta::os
