// OpenEXR files loaded by name: the size check over the chunk table, then the library's reader.
#include "load_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  picta::fuzz::LoadAsFile(data, size, "exr");
  return 0;
}
