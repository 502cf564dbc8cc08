// An owned file descriptor and the handle-level file functions: open by mode, size, seek,
// and whole reads and writes that report system failures to the diagnostics sink.
#pragma once

#include <cstdint>

namespace basalt {

enum ZoFileMode : std::int32_t {
  FILE_MODE_READ = 1,        // the file must exist
  FILE_MODE_WRITE = 2,       // created, or emptied when it exists
  FILE_MODE_READ_WRITE = 3,  // opened, or created when missing
  FILE_MODE_APPEND = 4,      // opened, or created when missing; positioned at the end
};

// Open flags.
inline constexpr std::uint32_t FILE_FLAG_RANDOM_ACCESS = 1;  // mode 1: no sequential-read hint
inline constexpr std::uint32_t FILE_FLAG_WRITE_THROUGH = 2;  // modes 2 and 4
inline constexpr std::uint32_t FILE_FLAG_NO_BUFFERING = 4;   // a hint: data need not stay cached

// Move-only, so that a descriptor is closed exactly once: Linux hands a closed number to the
// next open at once, and a second close would close another thread's file.
class ZoFileHandle {
 public:
  ZoFileHandle() = default;
  ZoFileHandle(const char* path, std::int32_t mode, bool overlapped, std::uint32_t flags);
  ~ZoFileHandle() { Close(); }
  ZoFileHandle(ZoFileHandle&& other) noexcept;
  ZoFileHandle& operator=(ZoFileHandle&& other) noexcept;
  ZoFileHandle(const ZoFileHandle&) = delete;
  ZoFileHandle& operator=(const ZoFileHandle&) = delete;

  // Closes what is open, then resolves path and opens it by mode (see OpenFile).
  bool Open(const char16_t* path, std::int32_t mode, bool overlapped, std::uint32_t flags);
  bool Open(const char* path, std::int32_t mode, bool overlapped, std::uint32_t flags);
  // The same for a name already resolved and in native form.
  bool OpenNative(const char* nativePath, std::int32_t mode, bool overlapped,
                  std::uint32_t flags);
  // Harmless on a closed handle.
  void Close();

  bool IsOpen() const { return descriptor_ >= 0; }
  // -1 when closed.
  int Descriptor() const { return descriptor_; }

  // Overlapped handles keep their own position, which only their reads advance.
  std::uint64_t Seek(std::uint64_t position);
  std::uint64_t Tell() const;
  bool Read(void* buffer, std::uint32_t n);
  // Reads n bytes, at the handle's own position when overlapped, else at the file's. The read
  // completes before ReadAsync returns, so Busy is never true; ReadResult hands over its count.
  bool ReadAsync(void* buffer, std::uint32_t n);
  bool Busy() const { return false; }
  bool ReadResult(bool wait, std::uint32_t* transferred);
  bool Write(const void* data, std::uint32_t n);

 private:
  int descriptor_ = -1;
  bool overlapped_ = false;
  std::uint64_t offset_ = 0;
  std::uint32_t transferred_ = 0;
};

// Resolves path and opens it into *out, closing what out held first. Only regular files open;
// the descriptor is close-on-exec. Any mode outside 1 to 4 fails.
bool OpenFile(const char16_t* path, std::int32_t mode, ZoFileHandle* out, bool overlapped,
              std::uint32_t flags);
bool OpenFile(const char* path, std::int32_t mode, ZoFileHandle* out, bool overlapped,
              std::uint32_t flags);
void CloseFile(ZoFileHandle& handle);
// 0 when the system cannot tell.
std::int64_t FileSize(const ZoFileHandle& handle);
// The new position; position itself when the move fails, which leaves the file at its end.
std::uint64_t SeekFile(ZoFileHandle& handle, std::uint64_t position);
// 0 when the system cannot tell.
std::uint64_t TellFile(const ZoFileHandle& handle);
// True when n is 0 or all n bytes moved. A system failure is reported as a Warning; an end of
// file that comes first is false without a report.
bool ReadData(ZoFileHandle& handle, void* buffer, std::uint32_t n);
bool WriteData(ZoFileHandle& handle, const void* data, std::uint32_t n);

}  // namespace basalt
