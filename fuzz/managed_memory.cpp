// The object API's memory constructor: the first byte picks the name's extension (TGA, BMP or
// DDS, the formats a memory block can hold), the rest is the block. A bitmap that loads is
// previewed into a display bitmap and built into a mipmap chain.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include <picta/managed/bitmap.h>
#include <picta/managed/mipmap.h>
#include <picta/platform/clr/bitmap.h>
#include "exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const char16_t* const kNames[] = {u"memory.tga", u"memory.bmp", u"memory.dds"};
  const std::span<const std::uint8_t> block(data + 1, size - 1);
  picta::Managed::ZoBitmap bitmap(kNames[data[0] % 3], block,
                                  static_cast<std::int32_t>(block.size()));
  if (!bitmap.IsValid()) return 0;

  clr::Bitmap display(13, 9);
  bitmap.Preview(data[0] >> 4, 1, bitmap.Width(), bitmap.Height(), &display, 2, data[0] & 3);
  picta::Managed::ZoMipmap chain(&bitmap, 4);
  for (std::int32_t i = 0; i < chain.NumBitmaps(); ++i) {
    picta::fuzz::Exercise(*chain.Bitmap(i).Parent());
  }
  return 0;
}
