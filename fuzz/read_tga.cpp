// TGA data from a memory block.
#include <cstddef>
#include <cstdint>

#include "exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  picta::ZoBitmap bitmap;
  bitmap.Read(data, static_cast<std::uint32_t>(size), picta::ZoBitmap::FILE_FORMAT_TGA, false);
  // The result of Read is not needed here, because Exercise returns at once for an invalid bitmap.
  picta::fuzz::Exercise(bitmap);
  return 0;
}
