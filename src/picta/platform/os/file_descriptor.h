// Open regular files as descriptors and move bytes through them, looping over short counts
// and interruptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace picta::os {

enum class FileAccess { Read, Write, ReadWrite };

enum class FileCreation {
  MustExist,
  Truncate,      // created when missing, emptied when present
  OpenOrCreate,  // created when missing, kept when present
};

struct FileHints {
  bool Sequential = false;    // the file will be read from start to end
  bool WriteThrough = false;  // each write reaches the device before it returns
  bool ReadOnce = false;      // the data need not stay in the page cache
};

// A close-on-exec descriptor of a regular file, or -1. Anything else at path (a directory, a
// FIFO, a device) is refused without being opened for I/O. A file it creates gets permissions
// less the umask.
int OpenRegularFile(const char* path, FileAccess access, FileCreation creation, FileHints hints,
                    std::uint32_t permissions = 0666);

// False when the system reported an error (the descriptor is released all the same).
bool CloseDescriptor(int descriptor);

std::optional<std::uint64_t> DescriptorSize(int descriptor);

// Returns once the file's data have reached the device; false when the system reports an error.
bool SyncDescriptorData(int descriptor);

// The offset now in force, or empty when the move failed.
std::optional<std::uint64_t> SeekDescriptor(int descriptor, std::uint64_t offset);
std::optional<std::uint64_t> SeekDescriptorToEnd(int descriptor);
std::optional<std::uint64_t> DescriptorOffset(int descriptor);

struct Transfer {
  std::uint64_t Bytes = 0;
  bool Failed = false;  // the system refused; else fewer than asked means end of file
};

Transfer ReadDescriptor(int descriptor, void* buffer, std::size_t count);
// Reads at offset without moving the descriptor's own position.
Transfer ReadDescriptorAt(int descriptor, void* buffer, std::size_t count, std::uint64_t offset);
Transfer WriteDescriptor(int descriptor, const void* data, std::size_t count);

}  // namespace picta::os
