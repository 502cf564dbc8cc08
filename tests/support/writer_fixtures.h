// What the writer tests share: the bitmaps they save (every pixel and palette entry
// different) and a scratch folder to save them in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <picta/image/bitmap.h>
#include "support/fixtures.h"
#include "support/scratch_folder.h"

namespace picta::test {

// Empty when Create fails; a palettised one has palette entries (i, 255 - i, i / 2, 200).
inline ZoBitmap Gradient(ZoBitmap::ZoPixelFormat format, std::int32_t bits, std::int32_t w,
                         std::int32_t h) {
  ZoBitmap b;
  if (!b.Create(format, bits, w, h)) return b;
  if (b.Palette != nullptr) {
    for (int i = 0; i < 256; ++i) {
      b.Palette[i] = ZoBitmap::ZoRGBA(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                      static_cast<std::uint8_t>(i / 2), 200);
    }
  }
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      b.Pixel(x, y, ZoBitmap::ZoRGBA(static_cast<std::uint8_t>(x * 30), static_cast<std::uint8_t>(y * 50),
                                     static_cast<std::uint8_t>(x + y), static_cast<std::uint8_t>(255 - x)));
    }
  }
  return b;
}

// Target gives the wide name that the library takes, Native the same file for checking.
class WriterTest : public testing::Test {
 protected:
  std::u16string Target(const std::string& name) const { return WidePath(folder_.Path(name)); }
  std::string Native(const std::string& name) const { return folder_.Path(name); }
  ScratchFolder folder_;
};

}  // namespace picta::test
