// Bitmaps with reproducible contents for the image tests, and byte-level comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>

#include <picta/image/bitmap.h>

namespace picta::test {

struct Layout {
  const char* name;
  ZoBitmap::ZoPixelFormat format;
  std::int32_t bitsPerPixel;
  std::uint32_t red = ZoBitmap::kDefaultMask;
  std::uint32_t green = ZoBitmap::kDefaultMask;
  std::uint32_t blue = ZoBitmap::kDefaultMask;
  std::uint32_t alpha = ZoBitmap::kDefaultMask;
};

// One of every kind of uncompressed layout, standard ones first.
inline const Layout kLayouts[] = {
    {"rgba32", ZoBitmap::PIXEL_FORMAT_RGBA, 32},
    {"hdr128", ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128, 2, 1, 0, 3},
    {"rgb24", ZoBitmap::PIXEL_FORMAT_RGBA, 24},
    {"argb1555", ZoBitmap::PIXEL_FORMAT_RGBA, 16},
    {"abgr32", ZoBitmap::PIXEL_FORMAT_RGBA, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {"hdr64", ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 64},
    {"palettised", ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED, 8},
};

inline void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

// A bitmap of that layout whose pixels are random colours written through the accessors, so
// that every pixel is one the layout can hold. A palettised bitmap gets a random palette
// without repeated entries and random indices.
inline ZoBitmap PatternBitmap(const Layout& layout, std::int32_t width, std::int32_t height,
                              std::uint32_t seed = 1) {
  ZoBitmap bitmap;
  EXPECT_TRUE(bitmap.Create(layout.format, layout.bitsPerPixel, width, height, layout.red,
                            layout.green, layout.blue, layout.alpha));
  std::mt19937 random(seed);
  if (layout.format == ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED) {
    for (std::int32_t i = 0; i < 256; ++i) {
      bitmap.Palette[i] =
          ZoBitmap::ZoRGBA(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(random()),
                           static_cast<std::uint8_t>(random()), 255);
    }
    for (std::int64_t i = 0; i < bitmap.NumPixelBytes(); ++i) {
      bitmap.Pixels[i] = static_cast<std::uint8_t>(random());
    }
    return bitmap;
  }
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const std::uint32_t r = random();
      if (layout.format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR) {
        bitmap.PixelHDR(x, y,
                        ZoBitmap::ZoRGBAHDR((r & 0xFF) / 64.0f, ((r >> 8) & 0xFF) / 256.0f,
                                            ((r >> 16) & 0xFF) / 128.0f, (r >> 24) / 255.0f));
      } else {
        bitmap.Pixel(x, y, ZoBitmap::ZoRGBA(r & 0xFF, (r >> 8) & 0xFF, (r >> 16) & 0xFF, r >> 24));
      }
    }
  }
  return bitmap;
}

// Same size and the same pixel bytes.
inline ::testing::AssertionResult SamePixels(const ZoBitmap& a, const ZoBitmap& b) {
  if (a.Width != b.Width || a.Height != b.Height) {
    return ::testing::AssertionFailure()
           << a.Width << " x " << a.Height << " against " << b.Width << " x " << b.Height;
  }
  if (a.NumPixelBytes() != b.NumPixelBytes() || (a.Pixels == nullptr) != (b.Pixels == nullptr)) {
    return ::testing::AssertionFailure() << "different layouts";
  }
  if (a.Pixels != nullptr &&
      std::memcmp(a.Pixels, b.Pixels, static_cast<std::size_t>(a.NumPixelBytes())) != 0) {
    return ::testing::AssertionFailure() << "pixel bytes differ";
  }
  return ::testing::AssertionSuccess();
}

// The expected result of a pixel-moving operation: a width x height bitmap in source's
// layout whose pixel (x, y) is written through the accessors from the source pixel that
// from(x, y, sx, sy) names.
inline ZoBitmap Moved(
    const ZoBitmap& source, std::int32_t width, std::int32_t height,
    const std::function<void(std::int32_t, std::int32_t, std::int32_t&, std::int32_t&)>& from) {
  ZoBitmap target(source, 0, 0, width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      std::int32_t sx, sy;
      from(x, y, sx, sy);
      if (source.PixelFormatDescriptor.Format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR) {
        target.PixelHDR(x, y, source.PixelHDR(sx, sy));
      } else {
        target.Pixel(x, y, source.Pixel(sx, sy));
      }
    }
  }
  return target;
}

// Runs operation on a copy of bitmap once with one worker and once with sixteen; both
// results must be the same bytes. Returns the first result; the calling thread's limit is
// restored.
template <class Operation>
ZoBitmap SameWithOneAndSixteenThreads(const ZoBitmap& bitmap, Operation operation) {
  ZoBitmap single(bitmap);
  ZoBitmap many(bitmap);
  const std::uint32_t limit = ZoBitmap::MaxThreads(true);
  ZoBitmap::MaxThreads(1, true);
  const bool singleResult = operation(single);
  ZoBitmap::MaxThreads(16, true);
  const bool manyResult = operation(many);
  ZoBitmap::MaxThreads(limit, true);
  EXPECT_TRUE(singleResult);
  EXPECT_EQ(singleResult, manyResult);
  EXPECT_TRUE(SamePixels(single, many));
  return single;
}

// SameWithOneAndSixteenThreads on a pattern of each layout in kLayouts.
template <class Operation>
void SameWithOneAndSixteenThreadsInEveryLayout(std::int32_t width, std::int32_t height,
                                               Operation operation) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    SameWithOneAndSixteenThreads(PatternBitmap(layout, width, height), operation);
  }
}

// Runs operation(bitmap, areaX, areaY, areaWidth, areaHeight) on areas that start outside a
// bitmap and on a DXT bitmap: each call must be refused with the bitmap left as it was.
template <class Operation>
void ExpectAreaAndDxtRefusals(Operation operation) {
  const ZoBitmap source = PatternBitmap(kLayouts[0], 6, 4);
  ZoBitmap bitmap(source);
  EXPECT_FALSE(operation(bitmap, 6, 0, 1, 1));
  EXPECT_FALSE(operation(bitmap, 0, 4, 1, 1));
  EXPECT_TRUE(SamePixels(bitmap, source));
  ZoBitmap dxt;
  ASSERT_TRUE(dxt.Create(ZoBitmap::PIXEL_FORMAT_DXT1, -1, 8, 8));
  const ZoBitmap dxtSource(dxt);
  EXPECT_FALSE(operation(dxt, -1, -1, -1, -1));
  EXPECT_TRUE(SamePixels(dxt, dxtSource));
}

// Runs operation on a standard 32-bit bitmap, which takes the fast paths, and on the same
// colours with red and blue swapped in the layout, which goes through the accessors; both
// must give the same colours.
template <class Operation>
::testing::AssertionResult FastPathMatchesAccessors(std::int32_t width, std::int32_t height,
                                                    Operation operation) {
  ZoBitmap standard = PatternBitmap(kLayouts[0], width, height);
  ZoBitmap general;
  const Layout& swapped = kLayouts[4];
  EXPECT_TRUE(general.Create(swapped.format, swapped.bitsPerPixel, width, height, swapped.red,
                             swapped.green, swapped.blue, swapped.alpha));
  EXPECT_TRUE(standard.Copy(general, 0, 0));
  if (!operation(standard) || !operation(general)) {
    return ::testing::AssertionFailure() << "the operation failed";
  }
  ZoBitmap back(standard);
  EXPECT_TRUE(general.Copy(back, 0, 0));
  return SamePixels(standard, back);
}

}  // namespace picta::test
