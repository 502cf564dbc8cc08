/*
 * Checks how single pixels go into a bitmap's bytes and come out again, as byte colours and as
 * float colours. Each access test creates a small bitmap, writes through the pixel setters or
 * copies raw bytes in, and compares the stored bytes or the colour read back. Create has to come
 * first, since it fixes the depth, masks or component order that the accessors follow. The first
 * two tests cover the float-to-byte conversion by itself; its clamping and truncation reappear
 * wherever a float colour is read as bytes.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <picta/image/bitmap.h>

namespace {

using picta::ZoBitmap;
using RGBA = ZoBitmap::ZoRGBA;
using HDR = ZoBitmap::ZoRGBAHDR;

TEST(ToUInt8, EdgeValues) {
  struct Case {
    float in;
    std::uint8_t out;
  };
  // The expected bytes fit truncation after scaling by a factor just under 256: 0.999 x 255 =
  // 254.7 would truncate to 254, and 0.5 x 256 would give 128. Values out of range clamp, and NaN
  // gives 0.
  const Case cases[] = {
      {1.0f, 255},      {0.5f, 127},       {0.999f, 255},
      {-0.0001f, 0},    {0.0f, 0},         {-0.0f, 0},
      {1e9f, 255},      {std::numeric_limits<float>::infinity(), 255},
      {-std::numeric_limits<float>::infinity(), 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {1.0f / 255.0f, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(RGBA::ToUInt8(c.in), c.out) << c.in;
}

TEST(ToUInt8, EveryByteSurvivesTheFloatRoundTrip) {
  for (int b = 0; b < 256; ++b) {
    const RGBA c(static_cast<std::uint8_t>(b), 0, 0, 0);
    EXPECT_EQ(RGBA(HDR(c)).Red, b);
  }
}

TEST(PixelAccess, SixteenBitChannels) {
  ZoBitmap b;
  ASSERT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 16, 2, 1));
  // One alpha bit on top, then five bits each of red, green and blue. A full channel reads 31 x 8
  // = 248, not 255, because the low bits stay zero; a set alpha bit reads 128.
  const std::uint16_t raw[2] = {0x7C00, 0xFFFF};
  std::memcpy(b.Pixels, raw, sizeof raw);
  EXPECT_EQ(b.Pixel(0, 0), RGBA(248, 0, 0, 0));
  EXPECT_EQ(b.Pixel(1, 0), RGBA(248, 248, 248, 128));
  b.Pixel(0, 0, RGBA(255, 128, 7, 0));
  std::uint16_t stored;
  std::memcpy(&stored, b.Pixels, 2);
  // Red 255 >> 3 = 31 gives 0x7C00, green 128 >> 3 = 16 gives 0x0200, and blue 7 >> 3 = 0: the low
  // three bits are dropped, not rounded.
  EXPECT_EQ(stored, 0x7E00);
}

TEST(PixelAccess, TwentyFourBitsIgnoreAlpha) {
  ZoBitmap b;
  ASSERT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 24, 3, 2));
  b.Pixel(2, 1, RGBA(10, 20, 30, 0));
  EXPECT_EQ(b.Pixel(2, 1), RGBA(10, 20, 30, 255));
  // Rows are packed: pixel (2, 1) starts at (1 x 3 + 2) x 3 = 15. Rows padded to four bytes would
  // put it at 18.
  const std::uint8_t* last = b.Pixels + 15;
  EXPECT_EQ(last[0], 30);
  EXPECT_EQ(last[1], 20);
  EXPECT_EQ(last[2], 10);
}

TEST(PixelAccess, StandardAndHdr128RoundTrip) {
  ZoBitmap b;
  ASSERT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 2, 2));
  b.Pixel(1, 1, RGBA(1, 2, 3, 4));
  EXPECT_EQ(b.Pixel(1, 1), RGBA(1, 2, 3, 4));
  EXPECT_EQ(b.Pixels[12], 3);  // blue first
  // The bits of the float nearest 1 / 255, so that the comparison is exact.
  EXPECT_EQ(b.PixelHDR(1, 1).Red, 1 * std::bit_cast<float>(0x3B808081u));
  b.PixelHDR(0, 0, HDR(1.5f, -1.0f, 0.5f, 1.0f));
  EXPECT_EQ(b.Pixel(0, 0), RGBA(255, 0, 127, 255));

  ZoBitmap h;
  ASSERT_TRUE(h.Create(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128, 2, 1, 2, 1, 0, 3));
  h.PixelHDR(1, 0, HDR(3.5f, -2.0f, 0.25f, 0.75f));
  EXPECT_EQ(h.PixelHDR(1, 0), HDR(3.5f, -2.0f, 0.25f, 0.75f));
  EXPECT_EQ(h.Pixel(1, 0), RGBA(255, 0, 63, 191));
  ZoBitmap odd;
  // Red sits in component 3, green in 0, blue in 1 and alpha in 2. Unlike 2, 1, 0, 3 above, this
  // order is not its own inverse, so a lookup in the wrong direction shows.
  ASSERT_TRUE(odd.Create(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128, 1, 1, 3, 0, 1, 2));
  odd.PixelHDR(0, 0, HDR(1, 2, 3, 4));
  float stored[4];
  std::memcpy(stored, odd.Pixels, sizeof stored);
  EXPECT_EQ(stored[3], 1.0f);
  EXPECT_EQ(stored[0], 2.0f);
  EXPECT_EQ(odd.PixelHDR(0, 0), HDR(1, 2, 3, 4));
}

// 32-bit layouts other than the standard one go through their masks: the bytes in memory
// follow the masks, and every byte of the colour comes back.
TEST(PixelAccess, OtherThirtyTwoBitLayouts) {
  struct Case {
    const char* name;
    std::uint32_t red, green, blue, alpha;
    std::uint8_t bytes[4];  // in memory of the colour (red 1, green 2, blue 3, alpha 4)
    RGBA read;              // that colour read back
  };
  const Case cases[] = {
      {"ABGR", 0xFF, 0xFF00, 0xFF0000, 0xFF000000, {1, 2, 3, 4}, RGBA(1, 2, 3, 4)},
      {"RGBA from the top", 0xFF000000, 0xFF0000, 0xFF00, 0xFF, {4, 3, 2, 1}, RGBA(1, 2, 3, 4)},
      {"no alpha", 0xFF0000, 0xFF00, 0xFF, 0, {3, 2, 1, 0}, RGBA(1, 2, 3, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZoBitmap b;
    ASSERT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 3, 2, c.red, c.green, c.blue, c.alpha));
    EXPECT_FALSE(b.PixelFormatDescriptor.StandardLayout);
    b.Pixel(2, 1, RGBA(1, 2, 3, 4));
    const std::uint8_t* last = b.Pixels + 20;
    EXPECT_EQ(std::vector<std::uint8_t>(last, last + 4), std::vector<std::uint8_t>(c.bytes, c.bytes + 4));
    EXPECT_EQ(b.Pixel(2, 1), c.read);
    const HDR hdr = b.PixelHDR(2, 1);
    EXPECT_EQ(hdr.Red, 1 * std::bit_cast<float>(0x3B808081u));
    EXPECT_EQ(hdr.Blue, 3 * std::bit_cast<float>(0x3B808081u));
    // Raw bytes read through the masks.
    const std::uint8_t raw[4] = {200, 150, 100, 50};
    std::memcpy(b.Pixels, raw, 4);
    const RGBA first = b.Pixel(0, 0);
    const std::uint32_t value = 200u | 150u << 8 | 100u << 16 | 50u << 24;
    // The mask's trailing zeros are the shift: 0xFF0000 has 16, so 0x326496C8 gives 0x64 = 100. A
    // mask of 0 would ask for a shift by 32, which is undefined, so the case without alpha must be
    // decided before the call.
    const auto channel = [&](std::uint32_t mask) {
      return static_cast<std::uint8_t>((value & mask) >> std::countr_zero(mask));
    };
    EXPECT_EQ(first, RGBA(channel(c.red), channel(c.green), channel(c.blue),
                          c.alpha == 0 ? 255 : channel(c.alpha)));
    // Alpha is 1 so that the layout without alpha, which reads 255, can share the expectation.
    b.PixelHDR(1, 0, HDR(0.5f, 1.5f, -1.0f, 1.0f));
    EXPECT_EQ(b.Pixel(1, 0), RGBA(127, 255, 0, 255));
  }
}

TEST(PixelAccess, HalfFloatRounding) {
  ZoBitmap b;
  ASSERT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, -1, 1, 1));
  // 70000 is above the largest half, 65504, and becomes infinity. Halves from 0.25 to 0.5 lie
  // 1/4096 apart, so 1/3 rounds to 1365/4096 = 0.33325195.
  b.PixelHDR(0, 0, HDR(70000.0f, 1.0f / 3.0f, 1e-6f, std::numeric_limits<float>::quiet_NaN()));
  const HDR back = b.PixelHDR(0, 0);
  EXPECT_TRUE(std::isinf(back.Red));
  EXPECT_EQ(back.Green, 0.33325195f);
  EXPECT_GT(back.Blue, 0.0f);  // subnormal half, not flushed
  EXPECT_LT(back.Blue, 6.2e-5f);
  EXPECT_TRUE(std::isnan(back.Alpha));
  std::uint16_t halves[4];
  std::memcpy(halves, b.Pixels, sizeof halves);
  EXPECT_EQ(halves[0], 0x7C00);  // red is component 0
  EXPECT_EQ(b.Pixel(0, 0), RGBA(255, 85, 0, 0));
}

TEST(PixelAccess, PalettisedWritesNearestEntry) {
  ZoBitmap b;
  ASSERT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED, -1, 2, 1));
  b.Palette[3] = RGBA(100, 100, 100, 255);
  b.Palette[9] = RGBA(100, 100, 100, 255);
  b.Palette[4] = RGBA(200, 0, 0, 255);
  // Entries 3 and 9 are equal, so the tie has to go to the lower index.
  EXPECT_EQ(b.NearestPaletteEntry(RGBA(100, 100, 100, 255)), 3);
  b.Pixel(1, 0, RGBA(190, 10, 0, 250));
  EXPECT_EQ(b.Pixels[1], 4);
  EXPECT_EQ(b.Pixel(1, 0), RGBA(200, 0, 0, 255));

  ZoBitmap black;
  ASSERT_TRUE(black.Create(ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED, -1, 1, 1));
  EXPECT_EQ(black.NearestPaletteEntry(RGBA(0, 0, 0, 255)), 0);
}

TEST(PixelAccess, DxtHasNoPixelAccess) {
  ZoBitmap b;
  ASSERT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_DXT5, -1, 4, 4));
  // A 4 x 4 DXT5 picture is one block of 16 bytes; the fill makes a stray write visible.
  std::memset(b.Pixels, 0x5A, 16);
  EXPECT_EQ(b.Pixel(1, 1), RGBA(0, 0, 0, 0));
  EXPECT_EQ(b.PixelHDR(1, 1), HDR(0, 0, 0, 0));
  b.Pixel(1, 1, RGBA(1, 2, 3, 4));
  b.PixelHDR(0, 0, HDR(1, 1, 1, 1));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(b.Pixels[i], 0x5A);
}

TEST(PixelAccess, IsPixelFormat) {
  ZoBitmap b;
  ASSERT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_RGBA, -1, 1, 1));
  EXPECT_TRUE(b.IsPixelFormat(ZoBitmap::PIXEL_FORMAT_RGBA));
  // Without a depth argument the check means the default depth, not any depth.
  EXPECT_FALSE(b.IsPixelFormat(ZoBitmap::PIXEL_FORMAT_RGBA, 24));
  EXPECT_FALSE(b.IsPixelFormat(ZoBitmap::PIXEL_FORMAT_RGBA_HDR));
  ASSERT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 24, 1, 1));
  EXPECT_FALSE(b.IsPixelFormat(ZoBitmap::PIXEL_FORMAT_RGBA));
  EXPECT_TRUE(b.IsPixelFormat(ZoBitmap::PIXEL_FORMAT_RGBA, 24));
  ASSERT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, -1, 1, 1));
  EXPECT_TRUE(b.IsPixelFormat(ZoBitmap::PIXEL_FORMAT_RGBA_HDR));
  EXPECT_FALSE(b.IsPixelFormat(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128, 2, 1, 0, 3));
  ASSERT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED, -1, 1, 1));
  // For a palettised bitmap the depth and mask arguments do not count.
  EXPECT_TRUE(b.IsPixelFormat(ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED, 4, 1, 2, 3, 4));
}

}  // namespace
