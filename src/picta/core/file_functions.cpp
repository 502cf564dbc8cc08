#include <picta/core/file_functions.h>

#include <algorithm>
#include <memory>
#include <optional>

#include <picta/core/core_allocator.h>
#include <picta/core/file_handle.h>
#include <picta/core/file_replacement.h>
#include <picta/core/native_file_name.h>
#include <picta/platform/os/file_system.h>

namespace basalt {
namespace {

constexpr std::uint32_t kChunkBytes = 65536;
constexpr std::uint32_t kChunkAlignment = 16384;

struct CoreFree {
  void operator()(void* block) const { core_free(block); }
};

// A name that cannot be widened gives false without calling action. The pointer is valid only
// during the call, so action must not keep it.
template <class Action>
bool WithWideName(const char* path, Action action) {
  const auto wide = WideFileName(path);
  return wide && action(wide->c_str());
}

// Copies the source into a new version of the target, which takes the target's place only
// when all of it was written, so that a failure leaves the target as it was. A target that is
// made anew gets the source's permission bits.
bool CopyThroughReplacement(const char* source, const char* target, bool durable) {
  const std::unique_ptr<void, CoreFree> buffer(core_malloc(kChunkBytes, kChunkAlignment));
  if (!buffer) return false;
  ZoFileHandle from;
  if (!from.OpenNative(source, FILE_MODE_READ, false, 0)) return false;
  const std::optional<picta::os::FileStatus> status = picta::os::StatusOfFile(source);
  ZoFileReplacement to(target);
  if (!status || !to.Open(status->Permissions & 0777)) return false;
  for (std::uint64_t remaining = static_cast<std::uint64_t>(FileSize(from)); remaining != 0;) {
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(remaining, kChunkBytes));
    if (!from.Read(buffer.get(), n) || !to.Write(buffer.get(), n)) return false;
    remaining -= n;
  }
  return to.Commit(false, durable);
}

}  // namespace

bool FileExists(const char16_t* path) {
  if (path == nullptr || path[0] == 0) return false;
  const auto native = ResolvedNativeFileName(path);
  return native && picta::os::KindOfEntry(native->c_str()) == picta::os::EntryKind::RegularFile;
}

bool FileExists(const char* path) {
  return WithWideName(path, [](const char16_t* wide) { return FileExists(wide); });
}

bool DeleteFile(const char16_t* path) {
  const auto native = ResolvedNativeFileName(path);
  return native && picta::os::RemoveFile(native->c_str());
}

bool DeleteFile(const char* path) {
  return WithWideName(path, [](const char16_t* wide) { return DeleteFile(wide); });
}

bool ClearReadOnly(const char16_t* path) {
  const auto native = ResolvedNativeFileName(path);
  return native && picta::os::MakeOwnerWritable(native->c_str());
}

bool CopyFile(const char16_t* source, const char16_t* target, bool reopenTarget,
              std::uint32_t flags, bool clearReadOnlyFirst) {
  const auto from = ResolvedNativeFileName(source);
  const auto to = ResolvedNativeFileName(target);
  if (!from || !to) return false;
  // Writing a file over itself would empty it before its first byte is read.
  if (picta::os::SameFile(from->c_str(), to->c_str())) return false;
  if (clearReadOnlyFirst) picta::os::MakeOwnerWritable(to->c_str());
  // The plain and the chunked copy differ only in the chunked one's write-through target,
  // which becomes a new version that reaches the device before it takes the target's place.
  if (!CopyThroughReplacement(from->c_str(), to->c_str(), (flags & COPY_FLAG_CHUNKED) != 0)) {
    return false;
  }
  if (!reopenTarget) return true;
  picta::os::MakeOwnerWritable(to->c_str());
  ZoFileHandle reopened;
  return reopened.OpenNative(to->c_str(), FILE_MODE_APPEND, false, 0);
}

bool MoveFileToMissingName(const char16_t* source, const char16_t* target) {
  const auto from = ResolvedNativeFileName(source);
  const auto to = ResolvedNativeFileName(target);
  return from && to && picta::os::MoveToMissingName(from->c_str(), to->c_str());
}

}  // namespace basalt
