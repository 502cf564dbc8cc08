/*
 * Checks how a bitmap's alpha is detected and how colour is scaled by it. A table of layouts is
 * filled with one alpha value per case, and the detected usage must come back both as the return
 * value and in the stored flags. The later tests multiply colour by alpha and divide it out again;
 * UsesPremultipliedAlpha links the two calls, as multiplying sets it, dividing clears it, and a
 * repeated multiplication must change nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/conversion_fixtures.h"
#include <picta/image/bitmap.h>

namespace picta::test {
namespace {

struct AlphaCase {
  const char* name;
  ZoBitmap::ZoPixelFormat format;
  std::int32_t bits;
  std::uint8_t alpha;  // written into every pixel
  bool usesAlpha;
  bool transparent;
};

TEST(DetermineAlphaUsage, ReadsWhatTheLayoutHolds) {
  // TransparentAlpha has to be read together with UsesAlpha: the 24-bit and palettised rows expect
  // it true while UsesAlpha is false.
  const AlphaCase cases[] = {
      {"opaque 32", ZoBitmap::PIXEL_FORMAT_RGBA, 32, 255, false, false},
      {"clear 32", ZoBitmap::PIXEL_FORMAT_RGBA, 32, 0, true, true},
      {"half 32", ZoBitmap::PIXEL_FORMAT_RGBA, 32, 128, true, false},
      {"24 bits", ZoBitmap::PIXEL_FORMAT_RGBA, 24, 0, false, true},
      {"16 bits, alpha bit set", ZoBitmap::PIXEL_FORMAT_RGBA, 16, 255, false, false},
      {"16 bits, alpha bit clear", ZoBitmap::PIXEL_FORMAT_RGBA, 16, 0, true, true},
      {"opaque HDR", ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 64, 255, false, false},
      {"half HDR", ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128, 128, true, false},
      {"palettised", ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED, 8, 0, false, true},
  };
  for (const AlphaCase& c : cases) {
    SCOPED_TRACE(c.name);
    ZoBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(c.format, c.bits, 3, 2));
    for (std::int32_t y = 0; y < 2; ++y) {
      for (std::int32_t x = 0; x < 3; ++x) bitmap.Pixel(x, y, ZoRGBA(10, 20, 30, c.alpha));
    }
    EXPECT_EQ(bitmap.DetermineAlphaUsage(), c.usesAlpha);
    EXPECT_EQ(bitmap.UsesAlpha, c.usesAlpha);
    EXPECT_EQ(bitmap.TransparentAlpha, c.transparent);
  }
}

TEST(DetermineAlphaUsage, LeavesDxtAlone) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_DXT5, -1, 4, 4));
  // Set by hand, so the test can expect the value already there to come back.
  bitmap.UsesAlpha = true;
  EXPECT_TRUE(bitmap.DetermineAlphaUsage());
  EXPECT_FALSE(bitmap.TransparentAlpha);
}

TEST(PremultipliedAlpha, DivisionUndoesTheMultiplication) {
  ZoBitmap hdr = MakeHdr(3, 1, [](std::int32_t x, std::int32_t) {
    return x == 0 ? ZoRGBAHDR(0.8f, 0.6f, 0.4f, 0.5f)
                  : x == 1 ? ZoRGBAHDR(0.3f, 0.2f, 0.1f, 0.0f) : ZoRGBAHDR(0.9f, 0.1f, 0.5f, 1.0f);
  });
  const ZoBitmap source(hdr);
  ASSERT_TRUE(hdr.MultiplyColourByAlpha(1.0f));
  EXPECT_TRUE(hdr.UsesPremultipliedAlpha);
  EXPECT_EQ(hdr.PremultipliedAlphaPower, 1.0f);
  EXPECT_EQ(hdr.PixelHDR(1, 0), ZoRGBAHDR(0.0f, 0.0f, 0.0f, 0.0f));
  const std::vector<std::uint8_t> once = BlockBytes(hdr);
  // The flag is already set, so this call must succeed without scaling again; otherwise the first
  // red, 0.8 * 0.5 = 0.4, would drop to 0.2.
  ASSERT_TRUE(hdr.MultiplyColourByAlpha(1.0f));
  EXPECT_EQ(BlockBytes(hdr), once);

  ASSERT_TRUE(hdr.DivideColourByAlpha());
  EXPECT_FALSE(hdr.UsesPremultipliedAlpha);
  EXPECT_EQ(hdr.PremultipliedAlphaPower, 1.0f);
  const ZoRGBAHDR back = hdr.PixelHDR(0, 0), want = source.PixelHDR(0, 0);
  EXPECT_FLOAT_EQ(back.Red, want.Red);
  EXPECT_FLOAT_EQ(back.Green, want.Green);
  EXPECT_FLOAT_EQ(back.Blue, want.Blue);
  // Alpha 0 wiped this colour out during the multiplication, so division cannot restore 0.3, 0.2,
  // 0.1 and must give zeros rather than infinities.
  EXPECT_EQ(hdr.PixelHDR(1, 0), ZoRGBAHDR(0.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(hdr.PixelHDR(2, 0), source.PixelHDR(2, 0));
  EXPECT_TRUE(hdr.DivideColourByAlpha());
}

TEST(PremultipliedAlpha, BytesComeBackWithinRounding) {
  ZoBitmap bitmap = MakeRgba(16, 1, [](std::int32_t x, std::int32_t) {
    return ZoRGBA(200, 100, 50, static_cast<std::uint8_t>(128 + x * 8));
  });
  const ZoBitmap source(bitmap);
  ASSERT_TRUE(bitmap.MultiplyColourByAlpha(2.2f));
  // Plain scaling would leave 200 * 128 / 255, about 100. The power 2.2 gives a factor near 0.22
  // and a red near 44, so one byte step grows to about 4.6 on the way back, hence the tolerance of
  // 5 below.
  EXPECT_LT(bitmap.Pixel(0, 0).Red, 60);
  ASSERT_TRUE(bitmap.DivideColourByAlpha());
  for (std::int32_t x = 0; x < 16; ++x) {
    EXPECT_NEAR(bitmap.Pixel(x, 0).Red, 200, 5);
    EXPECT_NEAR(bitmap.Pixel(x, 0).Blue, 50, 5);
    EXPECT_EQ(bitmap.Pixel(x, 0).Alpha, source.Pixel(x, 0).Alpha);
  }
}

TEST(PremultipliedAlpha, OtherFormatsAnswerWithoutChange) {
  ZoBitmap dxt;
  ASSERT_TRUE(dxt.Create(ZoBitmap::PIXEL_FORMAT_DXT1, -1, 4, 4));
  EXPECT_FALSE(dxt.MultiplyColourByAlpha(1.0f));
  // With the flag clear, division answers true, so it is set here to reach the refusal.
  dxt.UsesPremultipliedAlpha = true;
  EXPECT_FALSE(dxt.DivideColourByAlpha());

  ZoBitmap palettised;
  ASSERT_TRUE(palettised.Create(ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED, -1, 4, 4));
  EXPECT_TRUE(palettised.MultiplyColourByAlpha(1.0f));
  EXPECT_FALSE(palettised.UsesPremultipliedAlpha);
}

}  // namespace
}  // namespace picta::test
