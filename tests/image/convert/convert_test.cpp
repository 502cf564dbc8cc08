/*
 * Checks ZoBitmap::Convert between pixel layouts: which conversions are granted, what layout,
 * pixels and side data come out, and that a refused one changes nothing. The sources are small
 * bitmaps with known contents, built afresh in each test. Results are compared with a table of
 * expected layouts, with a bitmap filled through the pixel accessors, or with values worked out by
 * hand. The tests share constants and builders but no bitmaps, so they do not depend on each
 * other's order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <half.h>
#include <string>
#include <vector>

#include "support/conversion_fixtures.h"
#include <picta/image/bitmap.h>
#include "support/test_bitmaps.h"

namespace picta::test {
namespace {

// Asks Convert to choose the value itself; it stands in for the bit count as well as for the
// masks.
constexpr std::uint32_t D = ZoBitmap::kDefaultMask;

enum class Source { Rgba32, Rgba24, Rgba16, Palettised, Hdr64, Hdr128, Dxt1, Dxt2, Dxt4, Empty };

// The last entry has alpha 0, so a conversion that drops the palette's alpha or forces it to 255
// shows up.
const ZoRGBA kPalette[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 0}};

// Differs for every pixel of a 4 by 4 bitmap and does not overflow a byte there: (3, 3) gives 120,
// 150, 54, 90. Alpha stays at 90 or below, so a carried alpha cannot be mistaken for an opaque
// 255.
ZoRGBA Colour(std::int32_t x, std::int32_t y) {
  return ZoRGBA(static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(50 * y),
                static_cast<std::uint8_t>(7 * x + 11 * y), static_cast<std::uint8_t>(30 * y));
}

// Makes a 4 by 4 bitmap of the given layout, or a ZoBitmap without pixels for Empty. The
// uncompressed ones hold Colour and the palettised one cycles through kPalette. The DXT blocks are
// left as Create made them, so tests on those can check the layout but not the colours.
ZoBitmap MakeSource(Source source) {
  ZoBitmap b;
  const auto fill = [&b] {
    for (std::int32_t y = 0; y < b.Height; ++y) {
      for (std::int32_t x = 0; x < b.Width; ++x) b.Pixel(x, y, Colour(x, y));
    }
  };
  switch (source) {
    case Source::Rgba32:
      return MakeRgba(4, 4, Colour);
    case Source::Rgba24:
      EXPECT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 24, 4, 4));
      fill();
      break;
    case Source::Rgba16:
      EXPECT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 16, 4, 4));
      fill();
      break;
    case Source::Palettised:
      EXPECT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED, -1, 4, 4));
      for (int i = 0; i < 4; ++i) b.Palette[i] = kPalette[i];
      // Indices go straight into the block, one byte a pixel; with rows of 4 the index equals the
      // column.
      for (int i = 0; i < 16; ++i) b.Pixels[i] = static_cast<std::uint8_t>(i % 4);
      break;
    case Source::Hdr64:
      EXPECT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, -1, 4, 4));
      fill();
      break;
    case Source::Hdr128:
      return MakeHdr(4, 4, [](std::int32_t x, std::int32_t y) { return ZoRGBAHDR(Colour(x, y)); });
    case Source::Dxt1:
      EXPECT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_DXT1, -1, 4, 4));
      break;
    case Source::Dxt2:
      EXPECT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_DXT2, -1, 4, 4));
      break;
    case Source::Dxt4:
      EXPECT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_DXT4, -1, 4, 4));
      break;
    case Source::Empty:
      break;
  }
  return b;
}

// For HDR layouts the four mask fields hold each channel's position within the pixel instead of
// bit masks: 2, 1, 0, 3 puts blue first and red third.
struct Descriptor {
  ZoBitmap::ZoPixelFormat format;
  std::uint32_t bits, red, green, blue, alpha;
};

// One row of the table. The result and usesAlpha are read only when converted is true, so refused
// rows fill them with kNone and false.
struct ConvertCase {
  const char* name;
  Source source;
  Descriptor target;  // as asked
  bool converted;
  Descriptor result;  // afterwards, when converted
  bool usesAlpha;
};

constexpr auto RGBA = ZoBitmap::PIXEL_FORMAT_RGBA;
constexpr auto HDR = ZoBitmap::PIXEL_FORMAT_RGBA_HDR;
constexpr auto PAL = ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED;
constexpr auto DXT1 = ZoBitmap::PIXEL_FORMAT_DXT1;
constexpr auto DXT5 = ZoBitmap::PIXEL_FORMAT_DXT5;
constexpr auto UNKNOWN = ZoBitmap::PIXEL_FORMAT_UNKNOWN;
constexpr Descriptor kRgba32{RGBA, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
constexpr Descriptor kRgba24{RGBA, 24, 0xFF0000, 0xFF00, 0xFF, 0};
// Five bits a colour and one for alpha: 0x7C00 covers bits 10 to 14, 0x8000 is bit 15.
constexpr Descriptor kRgba16{RGBA, 16, 0x7C00, 0x3E0, 0x1F, 0x8000};
constexpr Descriptor kHdr64{HDR, 64, 0, 1, 2, 3};
constexpr Descriptor kHdr128{HDR, 128, 2, 1, 0, 3};
constexpr Descriptor kDefault{RGBA, D, D, D, D, D};
constexpr Descriptor kNone{UNKNOWN, 0, 0, 0, 0, 0};

// The refused rows cover palettised and DXT targets, DXT2 and DXT4 sources, palettised to HDR,
// empty bitmaps, unknown formats, and layouts with an unsupported bit count, a channel wider than
// 8 bits or an HDR position above 3. In the granted rows usesAlpha follows the target, not the
// source: 24 to 32 expects true although the source stores no alpha.
const ConvertCase kConvertCases[] = {
    {"32 to defaults", Source::Rgba32, kDefault, true, kRgba32, true},
    {"32 to 24", Source::Rgba32, {RGBA, 24, D, D, D, D}, true, kRgba24, false},
    {"24 to 32", Source::Rgba24, kDefault, true, kRgba32, true},
    {"32 to 16", Source::Rgba32, {RGBA, 16, D, D, D, D}, true, kRgba16, true},
    {"32 to own masks", Source::Rgba32, {RGBA, 32, 0xFF, 0xFF00, 0xFF0000, 0}, true,
     {RGBA, 32, 0xFF, 0xFF00, 0xFF0000, 0}, false},
    {"32 to HDR", Source::Rgba32, {HDR, D, D, D, D, D}, true, kHdr64, true},
    {"32 to HDR 128", Source::Rgba32, {HDR, 128, 2, 1, 0, 3}, true, kHdr128, true},
    {"HDR to same", Source::Hdr64, {HDR, D, D, D, D, D}, true, kHdr64, true},
    {"HDR 64 to 128", Source::Hdr64, {HDR, 128, 2, 1, 0, 3}, true, kHdr128, true},
    {"HDR to 32", Source::Hdr128, kDefault, true, kRgba32, true},
    {"palettised to 32", Source::Palettised, kDefault, true, kRgba32, true},
    // At 8 bits the default masks are all 0: a layout that would keep no colour at all.
    {"palettised to 8 without masks", Source::Palettised, {RGBA, 8, D, D, D, D}, false, kNone,
     false},
    {"32 to 8 without masks", Source::Rgba32, {RGBA, 8, D, D, D, D}, false, kNone, false},
    {"DXT1 to 8 without masks", Source::Dxt1, {RGBA, 8, D, D, D, D}, false, kNone, false},
    {"palettised to 8 with masks", Source::Palettised, {RGBA, 8, 0xE0, 0x1C, 0x3, 0}, true,
     {RGBA, 8, 0xE0, 0x1C, 0x3, 0}, false},
    {"32 to 8 alpha only", Source::Rgba32, {RGBA, 8, 0, 0, 0, 0xFF}, true,
     {RGBA, 8, 0, 0, 0, 0xFF}, true},
    {"DXT1 to 32", Source::Dxt1, kDefault, true, kRgba32, true},
    {"DXT1 to 16", Source::Dxt1, {RGBA, 16, D, D, D, D}, true, kRgba16, true},
    {"DXT1 to HDR", Source::Dxt1, {HDR, D, D, D, D, D}, true, kHdr64, true},
    {"DXT1 to palettised", Source::Dxt1, {PAL, D, D, D, D, D}, false, kNone, false},
    {"DXT1 to DXT5", Source::Dxt1, {DXT5, D, D, D, D, D}, false, kNone, false},
    {"DXT2 to 32", Source::Dxt2, kDefault, false, kNone, false},
    {"DXT4 to 32", Source::Dxt4, kDefault, false, kNone, false},
    {"32 to palettised", Source::Rgba32, {PAL, D, D, D, D, D}, false, kNone, false},
    {"palettised to palettised", Source::Palettised, {PAL, D, D, D, D, D}, false, kNone, false},
    {"palettised to HDR", Source::Palettised, {HDR, D, D, D, D, D}, false, kNone, false},
    {"32 to unknown", Source::Rgba32, {UNKNOWN, D, D, D, D, D}, false, kNone, false},
    {"32 to no format", Source::Rgba32, {static_cast<ZoBitmap::ZoPixelFormat>(99), 32, D, D, D, D},
     false, kNone, false},
    {"empty to 32", Source::Empty, kDefault, false, kNone, false},
    {"empty to HDR", Source::Empty, {HDR, D, D, D, D, D}, false, kNone, false},
    {"empty to DXT1", Source::Empty, {DXT1, D, D, D, D, D}, false, kNone, false},
    {"32 to 12 bits", Source::Rgba32, {RGBA, 12, D, D, D, D}, false, kNone, false},
    {"32 to a 9-bit channel", Source::Rgba32, {RGBA, 32, 0x1FF, 0xFE00, 0, 0}, false, kNone,
     false},
    {"32 to HDR 32 bits", Source::Rgba32, {HDR, 32, D, D, D, D}, false, kNone, false},
    {"32 to HDR index 4", Source::Rgba32, {HDR, 64, 0, 1, 2, 4}, false, kNone, false},
};

TEST(Convert, EveryPairGivesItsLayoutOrLeavesTheBitmapUnchanged) {
  for (const ConvertCase& c : kConvertCases) {
    SCOPED_TRACE(c.name);
    ZoBitmap bitmap = MakeSource(c.source);
    const ZoBitmap before(bitmap);
    // Kept to tell whether a refusal left the same allocation in place; equal bytes in a new block
    // would not be enough.
    const std::uint8_t* block = bitmap.Pixels;
    const Descriptor& t = c.target;
    // A wrong answer ends the test here, because the checks below are picked by the expected
    // outcome and would make no sense for the other one.
    ASSERT_EQ(bitmap.Convert(ZoBitmap::QUALITY_HIGH, t.format, t.bits, t.red, t.green, t.blue,
                             t.alpha),
              c.converted);
    const ZoBitmap::ZoPixelFormatDescriptor& d = bitmap.PixelFormatDescriptor;
    if (!c.converted) {
      EXPECT_EQ(bitmap.Pixels, block);
      EXPECT_EQ(BlockBytes(bitmap), BlockBytes(before));
      EXPECT_EQ(d.Format, before.PixelFormatDescriptor.Format);
      EXPECT_EQ(d.BitsPerPixel, before.PixelFormatDescriptor.BitsPerPixel);
      EXPECT_EQ(d.AlphaMask, before.PixelFormatDescriptor.AlphaMask);
      EXPECT_EQ(bitmap.Palette != nullptr, before.Palette != nullptr);
      continue;
    }
    EXPECT_EQ(d.Format, c.result.format);
    EXPECT_EQ(static_cast<std::uint32_t>(d.BitsPerPixel), c.result.bits);
    EXPECT_EQ(d.RedMask, c.result.red);
    EXPECT_EQ(d.GreenMask, c.result.green);
    EXPECT_EQ(d.BlueMask, c.result.blue);
    EXPECT_EQ(d.AlphaMask, c.result.alpha);
    EXPECT_EQ(bitmap.UsesAlpha, c.usesAlpha);
    // No granted target is palettised, so a palette left over from the source would be stale.
    EXPECT_EQ(bitmap.Palette, nullptr);
    // The 16 pixels are expected without row padding: 24 bits give 48 bytes, 128 bits give 256.
    EXPECT_EQ(bitmap.NumPixelBytes(), 16 * static_cast<std::int64_t>(c.result.bits) / 8);
  }
}

// Between the uncompressed layouts every pixel goes through the accessors: as floats from an
// HDR source, as bytes otherwise, in any number of slices.
TEST(Convert, MovesEveryPixelThroughTheAccessors) {
  for (const Layout& from : kLayouts) {
    for (const Layout& to : kLayouts) {
      // Convert refuses these pairs, as the table above shows, so there would be no result to
      // compare.
      if (to.format == PAL || (from.format == PAL && to.format == HDR)) continue;
      SCOPED_TRACE(testing::Message() << from.name << " to " << to.name);
      // 33 rows do not share out evenly among 16 threads, which puts the slice boundaries to the
      // test.
      const ZoBitmap source = PatternBitmap(from, 7, 33);
      ZoBitmap want;
      // Created with the target's own masks, so the accessors pack each value just as the
      // converted bitmap should hold it.
      ASSERT_TRUE(want.Create(to.format, to.bitsPerPixel, 7, 33, to.red, to.green, to.blue,
                              to.alpha));
      for (std::int32_t y = 0; y < 33; ++y) {
        for (std::int32_t x = 0; x < 7; ++x) {
          if (from.format == HDR) {
            want.PixelHDR(x, y, source.PixelHDR(x, y));
          } else {
            want.Pixel(x, y, source.Pixel(x, y));
          }
        }
      }
      const ZoBitmap got = SameWithOneAndSixteenThreads(source, [&](ZoBitmap& b) {
        return b.Convert(ZoBitmap::QUALITY_LOW, to.format, to.bitsPerPixel, to.red, to.green,
                         to.blue, to.alpha);
      });
      EXPECT_TRUE(SamePixels(got, want));
      // The flag is compared apart from the pixels, since equal colours alone would not show that
      // the layout is classified alike.
      EXPECT_EQ(got.PixelFormatDescriptor.StandardLayout, want.PixelFormatDescriptor.StandardLayout);
    }
  }
  ZoBitmap::MaxThreads(16, true);
}

// The source already has the default 32-bit layout, so Convert must succeed without allocating;
// the table checks only the layout for this case, not the pointer.
TEST(Convert, SameLayoutKeepsTheBlock) {
  ZoBitmap bitmap = MakeSource(Source::Rgba32);
  const std::uint8_t* block = bitmap.Pixels;
  EXPECT_TRUE(bitmap.Convert(ZoBitmap::QUALITY_LOW, RGBA));
  EXPECT_EQ(bitmap.Pixels, block);
}

// Going through 24 bits loses alpha for good: pixel (3, 3) starts with alpha 90 and reads 255 both
// at 24 bits and after the return to 32. The palettised and HDR results must keep their alpha, so
// they are compared with the unchanged colours.
TEST(Convert, CarriesColoursAcrossLayouts) {
  ZoBitmap rgba = MakeSource(Source::Rgba32);
  ASSERT_TRUE(rgba.Convert(ZoBitmap::QUALITY_HIGH, RGBA, 24));
  ZoBitmap back(rgba);
  ASSERT_TRUE(back.Convert(ZoBitmap::QUALITY_HIGH, RGBA, 32));
  ZoBitmap palettised = MakeSource(Source::Palettised);
  ASSERT_TRUE(palettised.Convert(ZoBitmap::QUALITY_HIGH, RGBA));
  ZoBitmap hdr = MakeSource(Source::Rgba32);
  ASSERT_TRUE(hdr.Convert(ZoBitmap::QUALITY_HIGH, HDR, 128, 2, 1, 0, 3));
  for (std::int32_t y = 0; y < 4; ++y) {
    for (std::int32_t x = 0; x < 4; ++x) {
      ZoRGBA opaque = Colour(x, y);
      opaque.Alpha = 255;
      EXPECT_EQ(rgba.Pixel(x, y), opaque);
      EXPECT_EQ(back.Pixel(x, y), opaque);
      EXPECT_EQ(palettised.Pixel(x, y), kPalette[(y * 4 + x) % 4]);
      EXPECT_EQ(hdr.PixelHDR(x, y), ZoRGBAHDR(Colour(x, y)));
    }
  }
}

// The target has no alpha channel, yet LoadedUsingAlpha must stay true: it is kept as a record,
// unlike UsesAlpha, which follows the new layout. The exposure and the EXIF orientation must
// likewise outlive the replaced pixels.
TEST(Convert, KeepsTheRecordApartFromTheLayout) {
  ZoBitmap bitmap = MakeSource(Source::Rgba32);
  bitmap.LoadedUsingAlpha = true;
  bitmap.ExposurePoint = 3.0f;
  bitmap.EXIFProperties().Orientation = 6;
  ASSERT_TRUE(bitmap.Convert(ZoBitmap::QUALITY_HIGH, RGBA, 24));
  EXPECT_TRUE(bitmap.LoadedUsingAlpha);
  EXPECT_EQ(bitmap.ExposurePoint, 3.0f);
  EXPECT_EQ(bitmap.EXIFProperties().Orientation, 6);
}

// Each channel runs through all 256 byte values in a different order, the last one by wrapping: x
// = 200 gives alpha 328 - 256 = 72. A half float has 11 significant bits, enough to keep
// neighbouring byte values apart, so the way back must restore them exactly.
TEST(Convert, EveryByteSurvivesHalfFloats) {
  ZoBitmap bitmap = MakeRgba(256, 1, [](std::int32_t x, std::int32_t) {
    const auto b = static_cast<std::uint8_t>(x);
    return ZoRGBA(b, static_cast<std::uint8_t>(255 - b), static_cast<std::uint8_t>(b ^ 0x55),
                  static_cast<std::uint8_t>(b + 128));
  });
  const ZoBitmap source(bitmap);
  ASSERT_TRUE(bitmap.Convert(ZoBitmap::QUALITY_HIGH, HDR));
  // The pixels are read below as 16-bit halves, which holds only for the 64-bit layout, so the
  // test stops if another one was chosen.
  ASSERT_EQ(bitmap.PixelFormatDescriptor.BitsPerPixel, 64);
  for (std::int32_t x = 0; x < 256; ++x) {
    const ZoRGBAHDR want(source.Pixel(x, 0));
    const auto* halves = reinterpret_cast<const std::uint16_t*>(bitmap.PixelAddress(x, 0));
    // Comparing bit patterns checks the rounding to half as well as the position: red comes first
    // and alpha last in the default HDR layout.
    EXPECT_EQ(halves[0], half(want.Red).bits());
    EXPECT_EQ(halves[3], half(want.Alpha).bits());
  }
  ASSERT_TRUE(bitmap.Convert(ZoBitmap::QUALITY_HIGH, RGBA));
  // The whole block is compared, which also covers green and blue.
  EXPECT_EQ(BlockBytes(bitmap), BlockBytes(source));
}

// Makes a one-row HDR bitmap with one opaque grey pixel for each luminance, so x indexes the list
// directly.
ZoBitmap Greys(std::vector<float> luminances) {
  return MakeHdr(static_cast<std::int32_t>(luminances.size()), 1,
                 [&](std::int32_t x, std::int32_t) {
                   const float l = luminances[x];
                   return ZoRGBAHDR(l, l, l, 1.0f);
                 });
}

// The exposure point is the middle of the range and the range its full width, so 0 to 4 spreads
// over the bytes. Luminance 2 gives (2 - 2) / 4 + 0.5 = 0.5, or 127.5 of 255, and the expected 127
// shows that the fraction is cut off, not rounded up.
TEST(Convert, MapsTheExposureOntoBytes) {
  ZoBitmap bitmap = Greys({2.0f, 4.0f, 0.0f});
  bitmap.ExposurePoint = 2.0f;
  bitmap.ExposureRange = 4.0f;
  ASSERT_TRUE(bitmap.Convert(ZoBitmap::QUALITY_HIGH, RGBA));
  EXPECT_EQ(bitmap.Pixel(0, 0), ZoRGBA(127, 127, 127, 255));
  EXPECT_EQ(bitmap.Pixel(1, 0), ZoRGBA(255, 255, 255, 255));
  EXPECT_EQ(bitmap.Pixel(2, 0), ZoRGBA(0, 0, 0, 255));
}

// With a range of 0 the same formula would divide 0 by 0, as the luminance equals the exposure
// point; the result must still be the middle value 127.
TEST(Convert, ExposureWithoutRangeMapsToMiddleGrey) {
  ZoBitmap bitmap = Greys({2.0f, 2.0f});
  bitmap.ExposurePoint = 2.0f;
  bitmap.ExposureRange = 0.0f;
  ASSERT_TRUE(bitmap.Convert(ZoBitmap::QUALITY_HIGH, RGBA));
  EXPECT_EQ(bitmap.Pixel(0, 0), ZoRGBA(127, 127, 127, 255));
}

}  // namespace
}  // namespace picta::test
