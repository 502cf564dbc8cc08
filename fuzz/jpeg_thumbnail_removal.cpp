// A JPEG saved over a hostile JPEG with its Exif kept: the old file loses its thumbnail in place,
// then its Exif block is carried into the new file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <picta/core/conversion.h>
#include <picta/image/bitmap.h>
#include "quiet_output.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static picta::ZoBitmap* const bitmap = [] {
    auto* b = new picta::ZoBitmap;
    b->Create(picta::ZoBitmap::PIXEL_FORMAT_RGBA, 24, 8, 8);
    return b;
  }();
  const std::string path = "/tmp/picta-fuzz-thumb-" + std::to_string(getpid()) + ".jpg";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  bitmap->SaveJPEG(basalt::WideCopy(path).c_str(), 75, true);
  std::remove(path.c_str());
  return 0;
}
