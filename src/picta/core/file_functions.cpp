/*
 * Turns names into resolved native paths and hands them to the platform layer, giving false when a
 * name cannot be resolved. The 8-bit overloads widen their name and call the 16-bit ones, so both
 * kinds resolve alike. CopyFile resolves both names and compares the files they lead to before it
 * changes anything, then copies through two ZoFileHandles or leaves the copy to the platform.
 */
#include <picta/core/file_functions.h>

#include <algorithm>
#include <memory>

#include <picta/core/core_allocator.h>
#include <picta/core/file_handle.h>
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

bool CopyInChunks(const char* source, const char* target, std::uint32_t flags) {
  const std::unique_ptr<void, CoreFree> buffer(core_malloc(kChunkBytes, kChunkAlignment));
  if (!buffer) return false;
  ZoFileHandle from;
  // The names are native already; Open would resolve them a second time.
  if (!from.OpenNative(source, FILE_MODE_READ, false, 0)) return false;
  // Opened only once the source is, so that a missing source never empties the target.
  ZoFileHandle to;
  if (!to.OpenNative(target, FILE_MODE_WRITE, false, flags)) return false;
  // The size is taken once, so bytes appended to the source meanwhile are left out, and a source
  // that shrinks makes Read fail. A file of 150000 bytes goes as chunks of 65536, 65536 and 18928.
  for (std::uint64_t remaining = static_cast<std::uint64_t>(FileSize(from)); remaining != 0;) {
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(remaining, kChunkBytes));
    if (!from.Read(buffer.get(), n) || !WriteData(to, buffer.get(), n)) return false;
    remaining -= n;
  }
  return true;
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
  // The result is ignored because the target need not exist yet; the copy itself finds out whether
  // it can be written.
  if (clearReadOnlyFirst) picta::os::MakeOwnerWritable(to->c_str());
  const bool copied = (flags & COPY_FLAG_CHUNKED) != 0
                          ? CopyInChunks(from->c_str(), to->c_str(), flags)
                          : picta::os::CopyFileContents(from->c_str(), to->c_str());
  if (!copied) return false;
  if (!reopenTarget) return true;
  // Opening for appending needs write access. When that open fails the function gives false,
  // although the contents have been copied.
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
