// An OpenEXR file read through a descriptor of ours: a stream for the library's C++ reader, and
// the check that the file's bytes can hold the pixels it declares.
#pragma once

#include <ImfIO.h>

#include <cstdint>
#include <optional>

#include <picta/files/exr/exr_memory.h>

namespace picta {

class ExrDescriptorStream : public Imf::IStream {
 public:
  ExrDescriptorStream(const char* name, int descriptor, std::uint64_t size)
      : Imf::IStream(name), descriptor_(descriptor), size_(size) {}

  bool read(char c[], int n) override;
  std::uint64_t tellg() override { return position_; }
  void seekg(std::uint64_t position) override { position_ = position; }

 private:
  int descriptor_;
  std::uint64_t size_;
  std::uint64_t position_ = 0;
};

// The chunks of part 0 and its picture, when part 0 is a flat image whose chunk table fits the
// file, whose level-0 chunks all lie inside it, and which makes (our block and the library's
// buffers) no more than kExrAllowance or no more than its compression could have packed into the
// bytes that are there. Checked before anything in proportion to the declared size is allocated.
std::optional<ExrLayout> ExrPixelsFitFile(const char* name, int descriptor, std::uint64_t size);

}  // namespace picta
