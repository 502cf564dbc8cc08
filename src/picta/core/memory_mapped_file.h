// A mapped file whose whole content is in memory: a disk file read in at open, or a caller's
// block wrapped without copying.
#pragma once

#include <cstdint>

#include <picta/core/mapped_file.h>

namespace basalt {

class ZoMemoryMappedFile : public ZoMappedFile {
 public:
  // Reads the file at path (resolved when opened); IsOpen tells whether that worked.
  explicit ZoMemoryMappedFile(const char16_t* path);
  // Wraps data, which must outlive this object and is never freed by it.
  ZoMemoryMappedFile(const void* data, std::uint32_t size);
  ~ZoMemoryMappedFile() override { Close(); }

  // Reads the whole file through a file handle; mode and overlapped are ignored. Files of
  // 4 GiB or more are refused.
  bool Open(const char16_t* path, std::int32_t mode, bool overlapped) override;
  bool IsOpen() const override { return data_ != nullptr; }
  // Keeps the position.
  void Close() override;
  std::uint64_t Size() const override { return size_; }
  // Any position is accepted; reads beyond the end fail.
  std::uint64_t SetPosition(std::uint64_t position) override;
  std::uint64_t Position() const override { return position_; }
  bool Read(void* out, std::uint32_t n) override;
  bool ReadAsync(void* out, std::uint32_t n) override;
  bool ReadResult(bool wait, std::uint32_t* transferred) override;

 private:
  const std::uint8_t* data_ = nullptr;
  std::uint64_t size_ = 0;
  std::uint64_t position_ = 0;
  std::uint32_t lastTransfer_ = 0;
  bool ownsData_ = false;
};

}  // namespace basalt
