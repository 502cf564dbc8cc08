/*
 * Checks SetExifImageSize, which sets the two size entries of an Exif block in place, against
 * 56-byte blocks written out by hand. One test compares the entries in both byte orders, the other
 * damages the little-endian block and demands that the rest stays as it was. Both rely on the
 * fixed layout: the Exif directory starts at 26, its height entry fills bytes 28 to 39 and its
 * width entry 40 to 51.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <picta/files/jpeg/exif_image_size.h>

namespace picta {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A TIFF header, IFD0 with only the Exif directory pointer (at offset 26), and an Exif
// directory with PixelYDimension (LONG 40) and PixelXDimension (SHORT 72), little-endian.
Bytes IntelBlock() {
  return {'I', 'I', 0x2A, 0, 8, 0, 0, 0,
          1, 0, 0x69, 0x87, 4, 0, 1, 0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0,
          2, 0,
          0x03, 0xA0, 4, 0, 1, 0, 0, 0, 40, 0, 0, 0,
          0x02, 0xA0, 3, 0, 1, 0, 0, 0, 72, 0, 0, 0,
          0, 0, 0, 0};
}

Bytes MotorolaBlock() {
  return {'M', 'M', 0, 0x2A, 0, 0, 0, 8,
          0, 1, 0x87, 0x69, 0, 4, 0, 0, 0, 1, 0, 0, 0, 26, 0, 0, 0, 0,
          0, 2,
          0xA0, 0x03, 0, 4, 0, 0, 0, 1, 0, 0, 0, 40,
          0xA0, 0x02, 0, 3, 0, 0, 0, 1, 0, 72, 0, 0,
          0, 0, 0, 0};
}

TEST(SetExifImageSize, WritesBothSidesAsLongsInTheBlocksOrder) {
  Bytes intel = IntelBlock();
  // 0x12345 does not fit in 16 bits, so the width entry, a SHORT before, has to become type 4
  // (LONG) with four value bytes.
  SetExifImageSize(intel, 0x12345, 72);
  const Bytes intelX = {0x02, 0xA0, 4, 0, 1, 0, 0, 0, 0x45, 0x23, 0x01, 0};
  const Bytes intelY = {0x03, 0xA0, 4, 0, 1, 0, 0, 0, 72, 0, 0, 0};
  EXPECT_EQ(Bytes(intel.begin() + 28, intel.begin() + 40), intelY);
  EXPECT_EQ(Bytes(intel.begin() + 40, intel.begin() + 52), intelX);

  Bytes motorola = MotorolaBlock();
  SetExifImageSize(motorola, 0x12345, 72);
  const Bytes motorolaX = {0xA0, 0x02, 0, 4, 0, 0, 0, 1, 0, 0x01, 0x23, 0x45};
  const Bytes motorolaY = {0xA0, 0x03, 0, 4, 0, 0, 0, 1, 0, 0, 0, 72};
  EXPECT_EQ(Bytes(motorola.begin() + 28, motorola.begin() + 40), motorolaY);
  EXPECT_EQ(Bytes(motorola.begin() + 40, motorola.begin() + 52), motorolaX);
}

TEST(SetExifImageSize, ReadsAndWritesNothingBeyondTheBlock) {
  struct Damage {
    const char* What;
    std::size_t Position;
    std::uint8_t Value;
    std::size_t Keep;  // bytes of the block kept
    bool SetsHeight;   // entries that still lie wholly inside are set
    bool SetsWidth;
  };
  // Position 4 is the low byte of IFD0's offset, 8 of its entry count, 18 of the Exif directory's
  // offset and 26 of that directory's count. Writing 'I' at 0 changes nothing, so those rows only
  // cut the block: 48 bytes keep the height entry but lose the width's value at 48 to 51.
  const Damage cases[] = {
      {"no byte order", 0, 'X', 56, false, false},
      {"IFD0 past the end", 4, 200, 56, false, false},
      {"IFD0 counts more entries than there are", 8, 200, 56, true, true},
      {"Exif directory past the end", 18, 200, 56, false, false},
      {"Exif directory counts more entries than there are", 26, 200, 56, true, true},
      {"Exif directory cut in its first entry", 0, 'I', 30, false, false},
      {"Exif directory cut in its second entry", 0, 'I', 48, true, false},
      {"header only", 0, 'I', 6, false, false},
  };
  Bytes set = IntelBlock();
  SetExifImageSize(set, 1, 2);
  for (const Damage& d : cases) {
    Bytes block = IntelBlock();
    block[d.Position] = d.Value;
    block.resize(d.Keep);
    // Expected is the damaged block plus entries taken from an intact block given the same sizes,
    // so a write anywhere else shows up.
    Bytes expected = block;
    if (d.SetsHeight) std::copy(set.begin() + 28, set.begin() + 40, expected.begin() + 28);
    if (d.SetsWidth) std::copy(set.begin() + 40, set.begin() + 52, expected.begin() + 40);
    SetExifImageSize(block, 1, 2);
    EXPECT_EQ(block, expected) << d.What;
  }
}

}  // namespace
}  // namespace picta
