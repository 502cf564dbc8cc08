// Hostile JPEG files turned losslessly in place by a quarter, a half or three quarters, picked
// by the input's size.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <picta/core/conversion.h>
#include <picta/image/bitmap.h>
#include "quiet_output.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = "/tmp/picta-fuzz-turn-" + std::to_string(getpid()) + ".jpg";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  // An empty bitmap has even sides, which is all the turn asks of the bitmap itself.
  const picta::ZoBitmap bitmap;
  bitmap.SaveOrientation(basalt::WideCopy(path).c_str(), 90 * static_cast<std::int32_t>(1 + size % 3));
  std::remove(path.c_str());
  return 0;
}
