// Camera RAW files loaded by name, developed or (for odd sizes) through their previews.
#include "load_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  picta::fuzz::LoadAsFile(data, size, "dng");
  return 0;
}
