/*
 * Opens, positions, reads and writes files through one owned descriptor. The open calls form a
 * chain: 8-bit names are widened, 16-bit names are resolved, and OpenNative closes the old
 * descriptor, maps the mode to an access and creation rule and opens the new one. A plain handle
 * uses the descriptor's own position, while an overlapped one reads at offset_ and leaves the
 * descriptor's position to its writes.
 */
#include <picta/core/file_handle.h>

#include <optional>
#include <utility>

#include <picta/core/debugger.h>
#include <picta/core/native_file_name.h>
#include <picta/platform/os/file_descriptor.h>

namespace basalt {
namespace {

constexpr const char* kReadFailed = "Failed to read data";

struct ModeRule {
  picta::os::FileAccess access;
  picta::os::FileCreation creation;
};

// Append differs from write only in not truncating: it is no separate kind of access, so
// OpenNative has to move to the end itself.
std::optional<ModeRule> RuleOf(std::int32_t mode) {
  using picta::os::FileAccess;
  using picta::os::FileCreation;
  switch (mode) {
    case FILE_MODE_READ: return ModeRule{FileAccess::Read, FileCreation::MustExist};
    case FILE_MODE_WRITE: return ModeRule{FileAccess::Write, FileCreation::Truncate};
    case FILE_MODE_READ_WRITE: return ModeRule{FileAccess::ReadWrite, FileCreation::OpenOrCreate};
    case FILE_MODE_APPEND: return ModeRule{FileAccess::Write, FileCreation::OpenOrCreate};
    default: return std::nullopt;
  }
}

// Flags that do not suit the mode are dropped without an error. Flags of 6 (2 + 4) give
// WriteThrough and ReadOnce in mode 2, but only ReadOnce in mode 3.
picta::os::FileHints HintsOf(std::int32_t mode, std::uint32_t flags) {
  picta::os::FileHints hints;
  hints.Sequential = mode == FILE_MODE_READ && (flags & FILE_FLAG_RANDOM_ACCESS) == 0;
  hints.WriteThrough =
      (mode == FILE_MODE_WRITE || mode == FILE_MODE_APPEND) && (flags & FILE_FLAG_WRITE_THROUGH);
  hints.ReadOnce = (flags & FILE_FLAG_NO_BUFFERING) != 0;
  return hints;
}

}  // namespace

ZoFileHandle::ZoFileHandle(const char* path, std::int32_t mode, bool overlapped,
                           std::uint32_t flags) {
  // The result is lost here, so the creator has to ask IsOpen.
  Open(path, mode, overlapped, flags);
}

// The source is left with -1, so its destructor closes nothing. Its other fields keep their old
// values until the next open resets them.
ZoFileHandle::ZoFileHandle(ZoFileHandle&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      overlapped_(other.overlapped_),
      offset_(other.offset_),
      transferred_(other.transferred_) {}

ZoFileHandle& ZoFileHandle::operator=(ZoFileHandle&& other) noexcept {
  // Without this test, a self-move would close the descriptor and lose the file.
  if (this != &other) {
    Close();
    descriptor_ = std::exchange(other.descriptor_, -1);
    overlapped_ = other.overlapped_;
    offset_ = other.offset_;
    transferred_ = other.transferred_;
  }
  return *this;
}

bool ZoFileHandle::Open(const char16_t* path, std::int32_t mode, bool overlapped,
                        std::uint32_t flags) {
  return OpenFile(path, mode, this, overlapped, flags);
}

bool ZoFileHandle::Open(const char* path, std::int32_t mode, bool overlapped,
                        std::uint32_t flags) {
  return OpenFile(path, mode, this, overlapped, flags);
}

bool ZoFileHandle::OpenNative(const char* nativePath, std::int32_t mode, bool overlapped,
                              std::uint32_t flags) {
  // Closing comes before the mode is checked, so a failed open of any kind leaves the handle
  // closed, not on its previous file.
  Close();
  overlapped_ = overlapped;
  offset_ = 0;
  transferred_ = 0;
  const auto rule = RuleOf(mode);
  if (!rule) return false;
  descriptor_ =
      picta::os::OpenRegularFile(nativePath, rule->access, rule->creation, HintsOf(mode, flags));
  if (descriptor_ < 0) return false;
  // The position is set once, at opening. Writes do not return to the end by themselves after a
  // later seek or after another writer has extended the file.
  if (mode == FILE_MODE_APPEND) SeekFile(*this, static_cast<std::uint64_t>(FileSize(*this)));
  return true;
}

void ZoFileHandle::Close() {
  // The member becomes -1 before the system call runs, so a repeated Close finds nothing to close.
  if (descriptor_ >= 0) picta::os::CloseDescriptor(std::exchange(descriptor_, -1));
}

// An overlapped seek only records the position; nothing is checked until a read uses it.
std::uint64_t ZoFileHandle::Seek(std::uint64_t position) {
  if (!overlapped_) return SeekFile(*this, position);
  offset_ = position;
  return position;
}

std::uint64_t ZoFileHandle::Tell() const { return overlapped_ ? offset_ : TellFile(*this); }

// The overlapped path joins the two asynchronous steps and adds the test for a full count, since
// ReadAsync also gives true for a short read. If 50 of 100 bytes arrive, ReadResult hands over 50
// and Read gives false.
bool ZoFileHandle::Read(void* buffer, std::uint32_t n) {
  if (!overlapped_) return ReadData(*this, buffer, n);
  std::uint32_t transferred = 0;
  return ReadAsync(buffer, n) && ReadResult(true, &transferred) && transferred == n;
}

bool ZoFileHandle::ReadAsync(void* buffer, std::uint32_t n) {
  // Cleared first, so that ReadResult gives 0 after a failed or empty read, not the count of the
  // one before.
  transferred_ = 0;
  if (n == 0) return true;
  const picta::os::Transfer transfer =
      overlapped_ ? picta::os::ReadDescriptorAt(descriptor_, buffer, n, offset_)
                  : picta::os::ReadDescriptor(descriptor_, buffer, n);
  if (transfer.Failed) {
    Report(DEBUG_LEVEL_WARNING, kReadFailed);
    return false;
  }
  transferred_ = static_cast<std::uint32_t>(transfer.Bytes);
  // A short read leaves the position where it was.
  if (overlapped_ && transferred_ == n) offset_ += n;
  return true;
}

bool ZoFileHandle::ReadResult(bool, std::uint32_t* transferred) {
  if (transferred != nullptr) *transferred = transferred_;
  return true;
}

// Writes go to the descriptor's position even on an overlapped handle, where Seek and Tell deal
// with offset_ instead.
bool ZoFileHandle::Write(const void* data, std::uint32_t n) { return WriteData(*this, data, n); }

bool OpenFile(const char16_t* path, std::int32_t mode, ZoFileHandle* out, bool overlapped,
              std::uint32_t flags) {
  if (out == nullptr) return false;
  const auto native = ResolvedNativeFileName(path);
  if (!native) {
    // OpenNative is not reached on this path, so the old file must be closed here to keep the rule
    // that a failed open leaves the handle closed.
    out->Close();
    return false;
  }
  return out->OpenNative(native->c_str(), mode, overlapped, flags);
}

bool OpenFile(const char* path, std::int32_t mode, ZoFileHandle* out, bool overlapped,
              std::uint32_t flags) {
  if (out == nullptr) return false;
  const auto wide = WideFileName(path);
  if (!wide) {
    out->Close();
    return false;
  }
  return OpenFile(wide->c_str(), mode, out, overlapped, flags);
}

void CloseFile(ZoFileHandle& handle) { handle.Close(); }

std::int64_t FileSize(const ZoFileHandle& handle) {
  const auto size = picta::os::DescriptorSize(handle.Descriptor());
  return size ? static_cast<std::int64_t>(*size) : 0;
}

std::uint64_t SeekFile(ZoFileHandle& handle, std::uint64_t position) {
  if (const auto now = picta::os::SeekDescriptor(handle.Descriptor(), position)) return *now;
  // The next read must find the end of the file, not the bytes at the old position.
  picta::os::SeekDescriptorToEnd(handle.Descriptor());
  return position;
}

std::uint64_t TellFile(const ZoFileHandle& handle) {
  return picta::os::DescriptorOffset(handle.Descriptor()).value_or(0);
}

bool ReadData(ZoFileHandle& handle, void* buffer, std::uint32_t n) {
  // Zero bytes succeed before the descriptor or buffer is touched, even on a closed handle.
  if (n == 0) return true;
  const picta::os::Transfer transfer = picta::os::ReadDescriptor(handle.Descriptor(), buffer, n);
  if (transfer.Failed) {
    Report(DEBUG_LEVEL_WARNING, kReadFailed);
    return false;
  }
  return transfer.Bytes == n;
}

bool WriteData(ZoFileHandle& handle, const void* data, std::uint32_t n) {
  if (n == 0) return true;
  const picta::os::Transfer transfer = picta::os::WriteDescriptor(handle.Descriptor(), data, n);
  if (transfer.Failed) {
    Report(DEBUG_LEVEL_WARNING, "Failed to write data");
    return false;
  }
  return transfer.Bytes == n;
}

}  // namespace basalt
