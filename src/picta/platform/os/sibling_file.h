// New files created exclusively beside another under an unpredictable short name, for writing a
// replacement that is renamed into place only when complete.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace picta::os {

struct SiblingFile {
  int Descriptor = -1;  // open for reading and writing, close-on-exec
  std::string Path;
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
};

// Creates a new, empty regular file in folder ("" for the current folder) named prefix and a
// random part of 12 characters, never following or replacing anything already there. The file
// is created with permissions, less the umask; empty when no name could be made.
std::optional<SiblingFile> CreateSiblingFile(const std::string& folder, const char* prefix,
                                             std::uint32_t permissions);

// Sets the permission bits (07777 of them) of an open file.
bool SetDescriptorPermissions(int descriptor, std::uint32_t permissions);

// Sets the access and modification times of an open file.
bool SetDescriptorTimes(int descriptor, std::int64_t seconds, std::int64_t nanoseconds);

// Removes the name only while it still leads to the file created as sibling, so that a file
// someone else has put under that name is left alone.
bool RemoveSiblingFile(const SiblingFile& sibling);

}  // namespace picta::os
