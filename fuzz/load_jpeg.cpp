// JPEG files loaded by name, through the format table and the reader it picks.
#include "load_file.h"
#include "quiet_output.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  picta::fuzz::LoadAsFile(data, size, "jpeg");
  return 0;
}
