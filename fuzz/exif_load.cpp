// Image files whose EXIF properties are loaded through Exiv2, which finds the format from the
// bytes themselves whatever the name says.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <picta/core/conversion.h>
#include <picta/image/exif_properties.h>
#include "quiet_output.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = "/tmp/picta-fuzz-exif-" + std::to_string(getpid()) + ".jpg";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  picta::ZoEXIFProperties properties;
  properties.Load(basalt::WideCopy(path).c_str());
  std::remove(path.c_str());
  return 0;
}
