/*
 * Checks the managed bitmap wrapper against the native bitmap behind it: who deletes the native
 * object, which arguments are refused and with which exception, and how properties, files and
 * pixel operations reach the native record. Many tests start from the small picture made by Fill,
 * act through managed calls, then compare the managed getters with known values or with the native
 * object that Parent() returns. No bitmap is shared between tests, so each one sets up its own
 * before it reads or changes pixels.
 */
#include <picta/managed/bitmap.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <picta/core/conversion.h>
#include <picta/core/core_allocator.h>
#include "support/scratch_folder.h"

namespace {

using picta::Managed::ZoBitmap;

// A file that cannot be opened gives an empty vector, not an error, so callers must assert that
// the result is not empty. Binary mode keeps the bytes free of newline translation.
std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A 3 x 2 32-bit bitmap whose pixel (x, y) is (10x, 10y, 7, 255).
void Fill(ZoBitmap& bitmap) {
  // A failed ASSERT leaves this helper but not the test that called it, which then goes on with an
  // unfilled bitmap.
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 3, 2));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) bitmap.Pixel(x, y, ZoBitmap::ZoRGBA(10 * x, 10 * y, 7, 255));
  }
}

TEST(ManagedBitmap, AnOwnerDeletesItsBitmapOnceAndThenRefusesWork) {
  // Measured before the wrapper exists, so equality after Dispose, while the wrapper is still in
  // scope, shows that nothing it allocated remains.
  const std::uint64_t before = core_footprint();
  ZoBitmap owner;
  Fill(owner);
  EXPECT_GT(core_footprint(), before);
  owner.Dispose();
  EXPECT_EQ(core_footprint(), before);
  owner.Dispose();
  EXPECT_FALSE(owner.IsValid());
  EXPECT_EQ(owner.Parent(), nullptr);
  // Once disposed, the wrapper has no native bitmap: IsValid answers false, but calls that need
  // the bitmap throw.
  EXPECT_THROW(owner.Width(), std::invalid_argument);
  EXPECT_THROW(owner.Blur(1, 1, false), std::invalid_argument);
}

TEST(ManagedBitmap, AViewNeverDeletesAndStaysUsableAfterDispose) {
  picta::ZoBitmap native;
  ASSERT_TRUE(native.Create(picta::ZoBitmap::PIXEL_FORMAT_RGBA, 32, 2, 2));
  {
    // A pointer to a native bitmap makes a view, whereas a pointer to a managed one makes a copy
    // that owns its bitmap.
    ZoBitmap view(&native);
    view.Dispose();
    view.Dispose();
    EXPECT_EQ(view.Parent(), &native);
    EXPECT_TRUE(view.IsValid());
    view.Pixel(1, 1, ZoBitmap::ZoRGBA(1, 2, 3, 4));
  }
  // By now two Dispose calls and the view's destructor have run, and the native bitmap still holds
  // the pixel written after them.
  EXPECT_TRUE(native.IsValid());
  EXPECT_EQ(native.Pixel(1, 1), picta::ZoBitmap::ZoRGBA(1, 2, 3, 4));
}

TEST(ManagedBitmap, NullObjectsAreRefused) {
  ZoBitmap bitmap;
  Fill(bitmap);
  const ZoBitmap* none = nullptr;
  // Braces are needed here: ZoBitmap(none) as a statement would declare a new variable called none
  // instead of calling the constructor. The typed pointer selects the managed overload, which a
  // bare nullptr could not do.
  EXPECT_THROW(ZoBitmap{none}, std::invalid_argument);
  EXPECT_THROW(ZoBitmap(none, 0, 0, 1, 1), std::invalid_argument);
  EXPECT_THROW(ZoBitmap(none, 1, 1, false), std::invalid_argument);
  EXPECT_THROW(bitmap.Copy(nullptr, 0, 0, -1, -1, -1, -1), std::invalid_argument);
  EXPECT_THROW(bitmap.RawDevelopment(nullptr), std::invalid_argument);
  // A null native pointer passes construction and is refused on use, so the exception comes from
  // Width.
  EXPECT_THROW(ZoBitmap(static_cast<picta::ZoBitmap*>(nullptr)).Width(), std::invalid_argument);
  EXPECT_FALSE(ZoBitmap(static_cast<picta::ZoBitmap*>(nullptr)).IsValid());
}

TEST(ManagedBitmap, CopyingConstructorsOwnNewBitmaps) {
  ZoBitmap source;
  Fill(source);
  const ZoBitmap clone(&source);
  const ZoBitmap area(&source, 1, 0, 2, 2);
  const ZoBitmap resized(&source, 6, 4, false);
  EXPECT_NE(clone.Parent(), source.Parent());
  EXPECT_TRUE(clone.Pixel(2, 1) == source.Pixel(2, 1));
  EXPECT_EQ(area.Width(), 2);
  // The area starts at (1, 0), so its pixel (0, 1) is source pixel (1, 1), which is (10, 10, 7,
  // 255).
  EXPECT_TRUE(area.Pixel(0, 1) == source.Pixel(1, 1));
  EXPECT_EQ(resized.Width(), 6);
  EXPECT_EQ(resized.Height(), 4);
}

TEST(ManagedBitmap, PixelsOutsideTheBitmapAreRefused) {
  ZoBitmap bitmap;
  // Before Create there are no pixels, so even (0, 0) is out of range.
  EXPECT_THROW(bitmap.Pixel(0, 0), std::out_of_range);
  Fill(bitmap);
  EXPECT_TRUE(bitmap.Pixel(2, 1) == ZoBitmap::ZoRGBA(20, 10, 7, 255));
  // Each pair steps just past one edge while the other coordinate stays valid: x = -1, x = 3 (the
  // width), y = -1 and y = 2 (the height).
  for (const auto& [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}}) {
    EXPECT_THROW(bitmap.Pixel(x, y), std::out_of_range) << x << "," << y;
    EXPECT_THROW(bitmap.PixelHDR(x, y, ZoBitmap::ZoRGBAHDR()), std::out_of_range);
  }
}

TEST(ManagedBitmap, HdrPixelsAreWrittenAsBytes) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128, 1, 1));
  // Storing as bytes clamps and truncates: 2.0 becomes 255, -1.0 becomes 0, and 0.5 * 255 = 127.5
  // becomes 127, so green reads back as about 0.498.
  bitmap.PixelHDR(0, 0, ZoBitmap::ZoRGBAHDR(2.0f, 0.5f, -1.0f, 1.0f));
  const ZoBitmap::ZoRGBAHDR stored = bitmap.PixelHDR(0, 0);
  EXPECT_EQ(stored.Red(), 1.0f);
  EXPECT_FLOAT_EQ(stored.Green(), 127.0f / 255.0f);
  EXPECT_EQ(stored.Blue(), 0.0f);
  EXPECT_EQ(bitmap.Pixel(0, 0).Red(), 255);
  EXPECT_EQ(bitmap.Pixel(0, 0).Green(), 127);
}

TEST(ManagedBitmap, PropertiesReadTheNativeRecord) {
  ZoBitmap bitmap;
  Fill(bitmap);
  EXPECT_EQ(bitmap.BitsPerPixel(), 32);
  EXPECT_EQ(bitmap.BytesPerPixel(), 4);
  EXPECT_EQ(bitmap.NumPixelBytes(), 24);
  EXPECT_EQ(bitmap.Pixels(), bitmap.Parent()->Pixels);
  EXPECT_EQ(bitmap.PixelFormat(), ZoBitmap::PIXEL_FORMAT_RGBA);
  EXPECT_FALSE(bitmap.IsCompressed() || bitmap.IsPalettised() || bitmap.IsHighDynamicRange());

  // Starts from 2.0 so that the 1.0 below can come only from the setter.
  bitmap.Parent()->PremultipliedAlphaPower = 2.0f;
  bitmap.UsesPremultipliedAlpha(false);
  EXPECT_EQ(bitmap.Parent()->PremultipliedAlphaPower, 1.0f);
  bitmap.ExposurePoint(0.25f);
  EXPECT_EQ(bitmap.Parent()->ExposurePoint, 0.25f);

  ASSERT_TRUE(bitmap.Convert(ZoBitmap::QUALITY_LOW, ZoBitmap::PIXEL_FORMAT_DXT1));
  EXPECT_TRUE(bitmap.IsCompressed());
  // Half a byte per pixel has no whole-byte size, so BytesPerPixel is 0 and cannot be used to
  // compute offsets in compressed data.
  EXPECT_EQ(bitmap.BitsPerPixel(), 4);
  EXPECT_EQ(bitmap.BytesPerPixel(), 0);
}

TEST(ManagedBitmap, CancelAndResetReturnThePreviousFlag) {
  ZoBitmap bitmap;
  // Each call returns the flag as it was before the call, hence false then true, and true then
  // false for the reset.
  EXPECT_FALSE(bitmap.Cancel());
  EXPECT_TRUE(bitmap.Cancel());
  EXPECT_TRUE(bitmap.ResetCancelled());
  EXPECT_FALSE(bitmap.ResetCancelled());
}

TEST(ManagedBitmap, RecordViewsReachTheEmbeddedRecords) {
  ZoBitmap bitmap;
  Fill(bitmap);
  EXPECT_EQ(bitmap.EXIFProperties().Width(), 3);
  EXPECT_EQ(bitmap.EXIFProperties().Height(), 2);

  // The setter works through a view, so the 5 lands in the bitmap's own record. Passing a settings
  // object below overwrites that record, taking the 5 back to 0.
  bitmap.RawDevelopment().NoiseReductionPasses(5);
  EXPECT_EQ(bitmap.Parent()->RawDevelopmentSettings.NoiseReductionPasses, 5);
  const ZoBitmap::ZoRawDevelopment defaults;
  bitmap.RawDevelopment(&defaults);
  EXPECT_EQ(bitmap.Parent()->RawDevelopmentSettings.NoiseReductionPasses, 0);
}

TEST(ManagedBitmap, FilesLoadIntoTheWrapperAndSaveWithTheDefaults) {
  const picta::test::ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::u16string missing = basalt::WideCopy(folder.Path("missing.tga"));
  // A missing file does not throw: the wrapper is left invalid with width 0, and the same object
  // can still load another file later.
  ZoBitmap bitmap(missing);
  EXPECT_FALSE(bitmap.IsValid());
  EXPECT_EQ(bitmap.Width(), 0);

  ZoBitmap source;
  Fill(source);
  const std::u16string saved = basalt::WideCopy(folder.Path("saved.bmp"));
  ASSERT_TRUE(source.Save(saved));
  ASSERT_TRUE(bitmap.Load(saved));
  EXPECT_TRUE(bitmap.Pixel(2, 1) == source.Pixel(2, 1));
  EXPECT_EQ(ZoBitmap::FileFormat(saved), ZoBitmap::FILE_FORMAT_BMP);
  EXPECT_TRUE(ZoBitmap::CanSave(u"x.tga"));
  EXPECT_FALSE(ZoBitmap::CanSave(u"x.gif"));
  EXPECT_GT(ZoBitmap::NumSupportedFormats(), 0);
  EXPECT_FALSE(ZoBitmap::SupportedFormat(0, false).empty());
}

TEST(ManagedBitmap, MemoryBlocksAreReadInTheFormatOfTheName) {
  const std::vector<std::uint8_t> tga = FileBytes(PICTA_TEST_DATA "/tga/grey8.tga");
  const std::vector<std::uint8_t> png = FileBytes(PICTA_TEST_DATA "/rgb_4x2.png");
  // Without these checks, missing test data would let the expected failures below pass for the
  // wrong reason.
  ASSERT_FALSE(tga.empty());
  ASSERT_FALSE(png.empty());
  const auto size = [](const std::vector<std::uint8_t>& bytes) {
    return static_cast<std::int32_t>(bytes.size());
  };

  EXPECT_TRUE(ZoBitmap(u"grey8.tga", tga, size(tga)).IsValid());
  EXPECT_FALSE(ZoBitmap(u"rgb.png", png, size(png)).IsValid());
  // The same bytes load under a .tga name, so the name decides how they are read, not their
  // content.
  EXPECT_FALSE(ZoBitmap(u"grey8.bmp", tga, size(tga)).IsValid());
  // A size beyond the array, or zero, gives an invalid bitmap, while an empty array throws.
  EXPECT_FALSE(ZoBitmap(u"grey8.tga", tga, size(tga) + 1).IsValid());
  EXPECT_FALSE(ZoBitmap(u"grey8.tga", tga, 0).IsValid());
  EXPECT_THROW(ZoBitmap(u"grey8.tga", std::span<const std::uint8_t>(), 0), std::out_of_range);
}

TEST(ManagedBitmap, HistogramFillsTheArrayOnlyOnSuccess) {
  ZoBitmap bitmap;
  Fill(bitmap);
  // No bin can be negative, so -1 shows whether the refused hue request wrote anything.
  std::vector<float> analysis(8, -1.0f);
  EXPECT_FALSE(bitmap.Histogram(analysis, true, ZoBitmap::ATTRIBUTE_HUE));
  EXPECT_EQ(analysis, std::vector<float>(8, -1.0f));
  ASSERT_TRUE(bitmap.Histogram(analysis, true, ZoBitmap::ATTRIBUTE_LUMINANCE));
  float sum = 0.0f;
  for (float bin : analysis) sum += bin;
  EXPECT_NEAR(sum, 1.0f, 1e-5f);
}

TEST(ManagedBitmap, CurvesNeedAsManyVerticalAsHorizontalPoints) {
  ZoBitmap bitmap;
  Fill(bitmap);
  const std::vector<float> horizontal{0.0f, 0.3f, 0.6f, 1.0f};
  const std::vector<float> shortVertical{0.0f, 0.3f, 0.6f};
  // The native call takes two curve pointers and one count, so a shorter vertical array would be
  // read past its end if the lengths were not compared first.
  EXPECT_THROW(bitmap.StretchEqualise(0, 1, 0, 1, ZoBitmap::ATTRIBUTE_BRIGHTNESS, horizontal,
                                      shortVertical, ZoBitmap::ATTRIBUTE_BRIGHTNESS, false, 1.0f),
               std::out_of_range);
  EXPECT_THROW(bitmap.FromEqualiser(horizontal, shortVertical, ZoBitmap::ZoRGBA()),
               std::out_of_range);
}

TEST(ManagedBitmap, StretchIsStretchEqualiseWithoutCurves) {
  ZoBitmap stretched;
  Fill(stretched);
  // Copied before Stretch runs, so both bitmaps start from the same pixels. The null curves, zero
  // points, brightness, false and 1.0 below are the values Stretch has to match.
  picta::ZoBitmap expected(*stretched.Parent());
  ASSERT_TRUE(stretched.Stretch(0.1f, 0.5f, 0.0f, 1.0f, ZoBitmap::ATTRIBUTE_LUMINANCE));
  ASSERT_TRUE(expected.StretchEqualise(0.1f, 0.5f, 0.0f, 1.0f,
                                       picta::ZoBitmap::ATTRIBUTE_LUMINANCE, nullptr, nullptr, 0,
                                       picta::ZoBitmap::ATTRIBUTE_BRIGHTNESS, false, 1.0f));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_TRUE(stretched.Pixel(x, y) == ZoBitmap::ZoRGBA(expected.Pixel(x, y)));
    }
  }
}

TEST(ManagedBitmap, CopyWritesThisAreaIntoTheOtherBitmap) {
  ZoBitmap source;
  Fill(source);
  ZoBitmap destination;
  ASSERT_TRUE(destination.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 4, 4));
  // The destination position (1, 2) comes first, then the source area at (1, 0), 2 x 2. Source (2,
  // 1) therefore lands at (1 + 1, 2 + 1) = (2, 3), and pixels outside that area keep their initial
  // value.
  ASSERT_TRUE(source.Copy(&destination, 1, 2, 1, 0, 2, 2));
  EXPECT_TRUE(destination.Pixel(1, 2) == source.Pixel(1, 0));
  EXPECT_TRUE(destination.Pixel(2, 3) == source.Pixel(2, 1));
  EXPECT_TRUE(destination.Pixel(0, 0) == ZoBitmap::ZoRGBA());
}

}  // namespace
