// The sequential-read interface that the image readers take, so that one reader serves a file
// on disk and a block in memory.
#pragma once

#include <cstdint>

#include <picta/core/file_name.h>

namespace basalt {

class ZoMappedFile {
 public:
  ZoMappedFile() = default;
  virtual ~ZoMappedFile() = default;
  ZoMappedFile(const ZoMappedFile&) = delete;
  ZoMappedFile& operator=(const ZoMappedFile&) = delete;

  virtual bool Open(const char16_t* path, std::int32_t mode, bool overlapped) = 0;
  virtual bool IsOpen() const = 0;
  virtual void Close() = 0;
  virtual std::uint64_t Size() const = 0;
  // The position now in force.
  virtual std::uint64_t SetPosition(std::uint64_t position) = 0;
  virtual std::uint64_t Position() const = 0;
  // Copies n bytes to out and advances, or fails and changes nothing.
  virtual bool Read(void* out, std::uint32_t n) = 0;
  virtual bool ReadAsync(void* out, std::uint32_t n) = 0;
  virtual bool ReadResult(bool wait, std::uint32_t* transferred) = 0;

  const ZoFileName& Name() const { return name_; }

 protected:
  ZoFileName name_;
};

}  // namespace basalt
