// TIFF files loaded by name: the camera RAW reader is offered them first, then libtiff's.
#include "load_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  picta::fuzz::LoadAsFile(data, size, "tif");
  return 0;
}
