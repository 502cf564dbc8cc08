// A mapped file that reads a disk file on demand through a file handle.
#pragma once

#include <cstdint>

#include <picta/core/file_handle.h>
#include <picta/core/mapped_file.h>

namespace basalt {

class ZoStorageMappedFile : public ZoMappedFile {
 public:
  // Opens path for reading; IsOpen tells whether that worked.
  explicit ZoStorageMappedFile(const char16_t* path);
  ~ZoStorageMappedFile() override { Close(); }

  bool Open(const char16_t* path, std::int32_t mode, bool overlapped) override;
  bool IsOpen() const override { return file_.IsOpen(); }
  void Close() override { file_.Close(); }
  std::uint64_t Size() const override;
  std::uint64_t SetPosition(std::uint64_t position) override { return file_.Seek(position); }
  std::uint64_t Position() const override { return file_.Tell(); }
  bool Read(void* out, std::uint32_t n) override { return file_.Read(out, n); }
  bool ReadAsync(void* out, std::uint32_t n) override { return file_.ReadAsync(out, n); }
  bool ReadResult(bool wait, std::uint32_t* transferred) override {
    return file_.ReadResult(wait, transferred);
  }

 private:
  ZoFileHandle file_;
};

}  // namespace basalt
