// Every sliced colour operation gives the same bytes whatever the number of slices.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include <picta/image/bitmap.h>
#include "support/test_bitmaps.h"

namespace picta::test {
namespace {

// Control points shared by the stretch cases. The 4 passed with them is the length of both arrays,
// so it must change if points are added.
constexpr float kCurveX[] = {0.0f, 0.3f, 0.6f, 1.0f};
constexpr float kCurveY[] = {0.1f, 0.5f, 0.7f, 0.9f};

// One operation with its arguments bound. The name serves only to identify the case in a failure
// trace.
struct SlicedCase {
  const char* name;
  std::function<bool(ZoBitmap&)> operation;
};

// Several cases work on part of the bitmap, so slices also have to be cut from an area that starts
// away from the origin. The local contrast case, for example, covers columns 0 to 29 and rows 3 to
// 35 of the 31 by 37 bitmap.
const SlicedCase kSlicedCases[] = {
    {"sepia", [](ZoBitmap& b) { return b.Sepia(0.8f, 1, 1, -1, -1); }},
    {"local contrast",
     [](ZoBitmap& b) { return b.BrightnessContrast(0.3f, false, 0.6f, true, 2.0f, 0.5f, 0, 3, 30, 33); }},
    {"contrast", [](ZoBitmap& b) { return b.BrightnessContrast(-0.3f, true, -0.6f, false, 0.0f, 0.2f); }},
    {"gamma", [](ZoBitmap& b) { return b.Gamma(0.4f, 0.8f, 2, 0, 20, -1); }},
    {"hue", [](ZoBitmap& b) { return b.HueSaturation(0.3f, 0.6f, 2, 1, -1, 30); }},
    {"saturation", [](ZoBitmap& b) { return b.HueSaturation(0.0f, -0.4f); }},
    {"temperature", [](ZoBitmap& b) { return b.TemperatureSaturation(0.5f, 0.5f, 0, 4, 20, -1); }},
    {"equalise", [](ZoBitmap& b) { return b.EqualiseBrightness(ZoBitmap::ATTRIBUTE_LUMINANCE, 1, 2, -1, -1); }},
    {"stretch brightness",
     [](ZoBitmap& b) {
       return b.StretchEqualise(0.4f, 0.6f, 0.5f, 0.8f, ZoBitmap::ATTRIBUTE_BRIGHTNESS, kCurveX, kCurveY, 4,
                                ZoBitmap::ATTRIBUTE_BRIGHTNESS, true, 0.3f);
     }},
    {"stretch saturation",
     [](ZoBitmap& b) {
       return b.StretchEqualise(0.5f, 0.8f, 0.5f, 1.2f, ZoBitmap::ATTRIBUTE_LUMINANCE, kCurveX, kCurveY, 4,
                                ZoBitmap::ATTRIBUTE_SATURATION, true, 0.5f, 0, 5, -1, -1);
     }},
    {"stretch hue",
     [](ZoBitmap& b) {
       return b.StretchEqualise(0.5f, 1.0f, 0.5f, 1.0f, ZoBitmap::ATTRIBUTE_BRIGHTNESS, kCurveX, kCurveY, 4,
                                ZoBitmap::ATTRIBUTE_HUE, false, 0.5f);
     }},
};

TEST(ColourSlices, SameWithOneAndSixteenThreads) {
  for (const Layout& layout : {kLayouts[0], kLayouts[1], kLayouts[5]}) {
    // 37 rows do not divide evenly by 16, so sixteen slices of whole rows cannot all have the same
    // height. The source is const and serves every case of this layout.
    const ZoBitmap source = PatternBitmap(layout, 31, 37);
    for (const SlicedCase& c : kSlicedCases) {
      SCOPED_TRACE(testing::Message() << layout.name << ", " << c.name);
      // The helper's result must also differ from the source. An operation that did nothing would
      // agree with itself for any number of threads and prove nothing.
      EXPECT_FALSE(SamePixels(SameWithOneAndSixteenThreads(source, c.operation), source));
    }
  }
}

}  // namespace
}  // namespace picta::test
