/*
 * Builds a new version of a file beside the old one and swaps it in with a rename. Open must
 * succeed before Write, Seek or Read do anything, and Commit ends the sequence. These calls share
 * the sibling's descriptor, a position with the furthest byte written, and a failure flag that
 * stays set once raised. Commit checks that flag and the written size before the rename; any other
 * way out goes through Discard, which removes the sibling.
 */
#include <picta/core/file_replacement.h>

#include <algorithm>

#include <picta/core/debugger.h>
#include <picta/core/native_file_name.h>
#include <picta/platform/os/file_descriptor.h>
#include <picta/platform/os/file_system.h>

namespace basalt {
namespace {

// Short and fixed, so that a sibling's name fits wherever the target's does.
constexpr const char* kSiblingPrefix = ".picta-";

// The result is passed to CreateSiblingFile: "/a/b" gives "/a", "/a" gives "/", and a bare "a"
// gives empty text.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

ZoFileReplacement::ZoFileReplacement(const std::string& target)
    : target_(picta::os::CanonicalPath(target.c_str()).value_or(target)) {}

// A name that does not resolve becomes an empty target, which Open refuses.
ZoFileReplacement::ZoFileReplacement(const char16_t* fileName)
    : ZoFileReplacement(ResolvedNativeFileName(fileName).value_or(std::string())) {}

ZoFileReplacement::~ZoFileReplacement() { Discard(); }

bool ZoFileReplacement::Open(std::uint32_t newFilePermissions) {
  if (sibling_.Descriptor >= 0 || committed_ || target_.empty()) return false;
  std::uint32_t permissions = newFilePermissions;
  const picta::os::EntryKind kind = picta::os::KindOfEntry(target_.c_str());
  if (kind != picta::os::EntryKind::Missing) {
    const std::optional<picta::os::FileStatus> old = picta::os::StatusOfFile(target_.c_str());
    // The old file's own write bit is checked because a rename needs write access to the folder
    // only and would replace a read-only file.
    if (kind != picta::os::EntryKind::RegularFile || !old || (old->Permissions & 0200) == 0 ||
        !picta::os::IsWritable(target_.c_str())) {
      return false;
    }
    permissions = old->Permissions;
    // From here on, a set oldModified_ also means that an old file exists.
    oldModified_ = old->Modified;
  }
  // Owner-only until the old file's bits are set, so that a private file is never readable by
  // others, not even in part.
  std::optional<picta::os::SiblingFile> sibling =
      picta::os::CreateSiblingFile(FolderOf(target_), kSiblingPrefix,
                                   oldModified_ ? 0600 : newFilePermissions);
  if (!sibling) return false;
  sibling_ = std::move(*sibling);
  if (oldModified_ && !picta::os::SetDescriptorPermissions(sibling_.Descriptor, permissions)) {
    Discard();
    return false;
  }
  return true;
}

bool ZoFileReplacement::Write(const void* data, std::size_t n) {
  if (failed_ || sibling_.Descriptor < 0) return false;
  const picta::os::Transfer transfer = picta::os::WriteDescriptor(sibling_.Descriptor, data, n);
  position_ += transfer.Bytes;
  // The end moves only forward: after writing 100 bytes, seeking to 10 and writing 4, the position
  // is 14 and the end still 100.
  end_ = std::max(end_, position_);
  if (transfer.Failed) Report(basalt::DEBUG_LEVEL_WARNING, "Failed to write data");
  if (transfer.Failed || transfer.Bytes != n) failed_ = true;
  return !failed_;
}

bool ZoFileReplacement::Seek(std::uint64_t position) {
  if (failed_ || sibling_.Descriptor < 0) return false;
  const std::optional<std::uint64_t> now = picta::os::SeekDescriptor(sibling_.Descriptor, position);
  if (!now || *now != position) {
    failed_ = true;
    return false;
  }
  position_ = position;
  return true;
}

std::size_t ZoFileReplacement::Read(void* buffer, std::size_t n) {
  if (failed_ || sibling_.Descriptor < 0) return 0;
  const picta::os::Transfer transfer = picta::os::ReadDescriptor(sibling_.Descriptor, buffer, n);
  // A short read is no failure; the caller sees it in the returned count.
  if (transfer.Failed) failed_ = true;
  position_ += transfer.Bytes;
  return static_cast<std::size_t>(transfer.Bytes);
}

bool ZoFileReplacement::Commit(bool keepModifiedTime, bool durable) {
  if (failed_ || committed_ || sibling_.Descriptor < 0) {
    Discard();
    return false;
  }
  // The size on disk must be what was written: a write lost on the way shows here.
  const std::optional<std::uint64_t> size = picta::os::DescriptorSize(sibling_.Descriptor);
  bool complete = size && *size == end_;
  // The time is set after the last write, since a later write would change it again.
  if (complete && keepModifiedTime && oldModified_) {
    complete = picta::os::SetDescriptorTimes(sibling_.Descriptor, oldModified_->Seconds,
                                      oldModified_->Nanoseconds);
  }
  if (complete && durable) complete = picta::os::SyncDescriptorData(sibling_.Descriptor);
  // Delayed write errors surface at the close.
  const bool closed = picta::os::CloseDescriptor(sibling_.Descriptor);
  // Cleared even when the close failed, so that Discard does not close the same descriptor twice.
  sibling_.Descriptor = -1;
  if (!complete || !closed || !picta::os::ReplaceFile(sibling_.Path.c_str(), target_.c_str())) {
    Discard();
    return false;
  }
  committed_ = true;
  return true;
}

void ZoFileReplacement::Discard() {
  if (sibling_.Descriptor >= 0) {
    picta::os::CloseDescriptor(sibling_.Descriptor);
    sibling_.Descriptor = -1;
  }
  // After a commit the sibling's name has become the target, so nothing is left to remove.
  if (!committed_ && !sibling_.Path.empty()) picta::os::RemoveSiblingFile(sibling_);
  sibling_.Path.clear();
  failed_ = true;
}

// Tests the owner's write bit: 0444 gives true, 0644 false, and a path without a status false.
bool IsReadOnlyFile(const std::string& path) {
  const std::optional<picta::os::FileStatus> status = picta::os::StatusOfFile(path.c_str());
  return status && (status->Permissions & 0200) == 0;
}

}  // namespace basalt
