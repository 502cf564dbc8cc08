// TGA files loaded by name, through the format table and the storage mapped file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/conversion.h"
#include "exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/picta-fuzz-" + std::to_string(getpid()) + ".tga";
  static const std::u16string wide = basalt::WideCopy(path);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  picta::ZoBitmap bitmap;
  bitmap.Load(wide.c_str(), false);
  picta::fuzz::Exercise(bitmap);
  return 0;
}
