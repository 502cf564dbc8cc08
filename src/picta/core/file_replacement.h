// A new version of a file written to an exclusive sibling and renamed over the file only when
// all of it was written, so that a failed save leaves the old file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <picta/platform/os/file_system.h>
#include <picta/platform/os/sibling_file.h>

namespace basalt {

class ZoFileReplacement {
 public:
  // target is the native path of the file to write; a symbolic link stands for the file it
  // leads to, which is replaced in its own folder.
  explicit ZoFileReplacement(const std::string& target);
  // The same for a library file name, resolved first; one that does not resolve fails Open.
  explicit ZoFileReplacement(const char16_t* fileName);
  // Removes the sibling unless Commit put it in place.
  ~ZoFileReplacement();
  ZoFileReplacement(const ZoFileReplacement&) = delete;
  ZoFileReplacement& operator=(const ZoFileReplacement&) = delete;

  // Creates the sibling, with the old file's permission bits when there is one, else with
  // newFilePermissions less the umask. False when the target is anything but a regular file,
  // is read-only or may not be written by the caller, or when its folder takes no new file.
  bool Open(std::uint32_t newFilePermissions = 0666);

  // Writes at the current position; a failed or short write fails every later call and Commit.
  bool Write(const void* data, std::size_t n);
  // For the libraries that go back to patch what they wrote, and read it.
  bool Seek(std::uint64_t position);
  std::uint64_t Tell() const { return position_; }
  std::uint64_t Size() const { return end_; }
  std::size_t Read(void* buffer, std::size_t n);
  // Marks the copy as failed, for a writer that found its own error.
  void Fail() { failed_ = true; }

  // The sibling's name, while it is open.
  const std::string& Copy() const { return sibling_.Path; }

  // Closes the complete copy and renames it over the target; with keepModifiedTime the copy
  // first takes the old file's modification time as both of its times, and with durable its
  // bytes reach the device before the rename. False when any write, the close or the rename
  // failed; the target is then unchanged and the copy removed.
  bool Commit(bool keepModifiedTime, bool durable = false);

 private:
  void Discard();

  std::string target_;
  picta::os::SiblingFile sibling_;
  std::optional<picta::os::FileTimestamp> oldModified_;
  std::uint64_t position_ = 0;
  std::uint64_t end_ = 0;
  bool failed_ = false;
  bool committed_ = false;
};

// True when something exists at the native path and its owner may not write it.
bool IsReadOnlyFile(const std::string& path);

}  // namespace basalt
