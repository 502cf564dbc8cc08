/*
 * Holds a whole file, or a block lent by the caller, in memory and serves reads as copies from a
 * moving position. Open stores the block in the members only after the file has been read
 * completely, so a failed Open leaves no data behind. ownsData_ tells the allocated block, which
 * Close frees, from a lent one, which must outlive its use here.
 */
#include <picta/core/memory_mapped_file.h>

#include <cstring>

#include <picta/core/core_allocator.h>
#include <picta/core/file_handle.h>

namespace basalt {
namespace {

constexpr std::uint64_t kLargestFile = 0xFFFFFFFFull;

}  // namespace

ZoMemoryMappedFile::ZoMemoryMappedFile(const char16_t* path) { Open(path, FILE_MODE_READ, false); }

ZoMemoryMappedFile::ZoMemoryMappedFile(const void* data, std::uint32_t size)
    : data_(static_cast<const std::uint8_t*>(data)), size_(data != nullptr ? size : 0) {}

bool ZoMemoryMappedFile::Open(const char16_t* path, std::int32_t, bool) {
  Close();
  name_ = ZoFileName(path);
  position_ = 0;
  lastTransfer_ = 0;
  if (name_.Empty() || !name_.Fits()) return false;
  // Read through the handle rather than mapped: a file truncated under a mapping would end the
  // process at the next read.
  ZoFileHandle file;
  if (!file.Open(name_.Text(), FILE_MODE_READ, false, 0)) return false;
  const auto size = static_cast<std::uint64_t>(FileSize(file));
  // Read takes a 32-bit count, to which the size is cast below: 4294967297 bytes would become 1.
  if (size > kLargestFile) return false;
  auto* block = static_cast<std::uint8_t*>(core_malloc(size, 1));
  if (block == nullptr) return false;
  if (!file.Read(block, static_cast<std::uint32_t>(size))) {
    core_free(block);
    return false;
  }
  data_ = block;
  size_ = size;
  ownsData_ = true;
  return true;
}

void ZoMemoryMappedFile::Close() {
  if (ownsData_) core_free(const_cast<std::uint8_t*>(data_));
  ownsData_ = false;
  data_ = nullptr;
  size_ = 0;
}

// A position past the end is accepted here; Read then fails, even for 0 bytes.
std::uint64_t ZoMemoryMappedFile::SetPosition(std::uint64_t position) {
  position_ = position;
  return position;
}

// With size_ 10 and position_ 8, n of 2 passes and n of 3 fails without moving the position.
bool ZoMemoryMappedFile::Read(void* out, std::uint32_t n) {
  // Written so that no sum can wrap past the end.
  if (position_ > size_ || n > size_ - position_) return false;
  // memcpy requires valid pointers even for 0 bytes, and data_ is null after Close.
  if (n != 0) std::memcpy(out, data_ + position_, n);
  position_ += n;
  return true;
}

bool ZoMemoryMappedFile::ReadAsync(void* out, std::uint32_t n) {
  const bool read = Read(out, n);
  lastTransfer_ = read ? n : 0;
  return read;
}

bool ZoMemoryMappedFile::ReadResult(bool, std::uint32_t* transferred) {
  if (transferred != nullptr) *transferred = lastTransfer_;
  return true;
}

}  // namespace basalt
