// Feeds bytes to Load through a temporary file with the extension that picks the reader.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <picta/core/conversion.h>
#include "exercise.h"

namespace picta::fuzz {

inline void LoadAsFile(const std::uint8_t* data, std::size_t size, const char* extension) {
  const std::string path =
      "/tmp/picta-fuzz-" + std::to_string(getpid()) + "." + std::string(extension);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  const std::u16string wide = basalt::WideCopy(path);
  ZoBitmap bitmap;
  // Odd sizes take the thumbnail road, so that both are explored.
  bitmap.Load(wide.c_str(), size % 2 == 1);
  Exercise(bitmap);
  std::remove(path.c_str());
}

}  // namespace picta::fuzz
