/*
 * Reads a file whole into memory and lets a callback write its new version into a replacement,
 * which is committed only if the read and the callback both succeed.
 */
#include <picta/files/file_rewrite.h>

#include <new>
#include <optional>
#include <vector>

#include <picta/platform/os/file_descriptor.h>

namespace picta {
namespace {

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path) {
  const int fd = os::OpenRegularFile(path.c_str(), os::FileAccess::Read,
                                     os::FileCreation::MustExist, {.Sequential = true});
  if (fd < 0) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> bytes;
  const std::optional<std::uint64_t> size = os::DescriptorSize(fd);
  try {
    // Guards the cast below where size_t is narrower than 64 bits.
    if (size && *size <= SIZE_MAX) {
      bytes.emplace(static_cast<std::size_t>(*size));
      const os::Transfer in = os::ReadDescriptor(fd, bytes->data(), bytes->size());
      // A short read is a failure: 60 bytes of a 100-byte file give no result, not a truncated
      // one.
      if (in.Failed || in.Bytes != bytes->size()) bytes.reset();
    }
  } catch (const std::bad_alloc&) {
    bytes.reset();
  }
  os::CloseDescriptor(fd);
  return bytes;
}

}  // namespace

bool RewriteFile(const std::string& nativePath,
                 const std::function<bool(std::span<const std::uint8_t> old,
                                          basalt::ZoFileReplacement& replacement)>& write) {
  basalt::ZoFileReplacement replacement(nativePath);
  // Opened first, so that a file that may not be replaced is not read for nothing.
  if (!replacement.Open()) return false;
  const std::optional<std::vector<std::uint8_t>> old = ReadWholeFile(nativePath);
  // The order matters: Commit is reached only after write returned true. An empty file still
  // counts as read, so write then gets an empty span.
  return old && write(*old, replacement) && replacement.Commit(false);
}

}  // namespace picta
