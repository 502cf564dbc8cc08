/*
 * Checks LoadGdiplus on its two roads: the full load, and the thumbnail load chosen by the second
 * argument. Both fill the pixels and the EXIFRecord, including the size of an embedded colour
 * profile, but only the full load applies that profile. Thumbnails are scaled so that their longer
 * side is 252. Expected pixels come either from constants or from a second decoder in the test
 * support. A failed load on either road must leave the bitmap invalid.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <picta/core/conversion.h>
#include <picta/image/bitmap.h>
#include "support/decoder_fixtures.h"
#include <picta/platform/os/file_time.h>

namespace picta {
namespace {

using test::DataPath;

std::u16string WideData(const std::string& name) { return basalt::WideCopy(DataPath(name)); }

struct ThumbnailCase {
  const char* file;
  std::int32_t width;
  std::int32_t height;
};

TEST(LoadGdiplus, ThumbnailsHaveALongSideOf252) {
  // The short side follows the proportions: 500 * 252 / 1000 = 126. For 1000x3 that is 0.756,
  // which must become 1 and not an empty picture. The 300x300 case is scaled down to 252 as well.
  for (const ThumbnailCase& c : {ThumbnailCase{"size_1000x500.png", 252, 126},
                                 ThumbnailCase{"size_500x1000.png", 126, 252},
                                 ThumbnailCase{"size_300x300.png", 252, 252},
                                 ThumbnailCase{"size_1000x3.png", 252, 1}}) {
    ZoBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadGdiplus(WideData(c.file).c_str(), true)) << c.file;
    EXPECT_EQ(bitmap.Width, c.width) << c.file;
    EXPECT_EQ(bitmap.Height, c.height) << c.file;
    // The record carries the size of the scaled picture, not that of the file.
    EXPECT_EQ(bitmap.EXIFRecord.Width, c.width) << c.file;
    EXPECT_EQ(bitmap.EXIFRecord.Height, c.height) << c.file;
    EXPECT_EQ(bitmap.Pixel(c.width - 1, c.height - 1), ZoBitmap::ZoRGBA(20, 40, 200, 255)) << c.file;
  }
}

TEST(LoadGdiplus, FullLoadKeepsTheSizeAndPixels) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadGdiplus(WideData("rgba_4x2.png").c_str(), false));
  EXPECT_EQ(bitmap.Width, 4);
  EXPECT_EQ(bitmap.Height, 2);
  EXPECT_TRUE(bitmap.IsPixelFormat(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000));
  EXPECT_EQ(bitmap.EXIFRecord.Width, 4);
  // The colours are not multiplied by alpha: a premultiplied green would read 128 here instead of
  // 255.
  EXPECT_EQ(bitmap.Pixel(1, 0), ZoBitmap::ZoRGBA(0, 255, 0, 128));
  EXPECT_EQ(bitmap.Pixel(1, 1), ZoBitmap::ZoRGBA(200, 100, 50, 64));
}

TEST(LoadGdiplus, LoadedUsingAlphaFollowsWhatTheFileCarries) {
  // The format alone does not decide: png, gif and bmp each appear with a file that gives true and
  // one that gives false.
  const std::vector<std::pair<const char*, bool>> cases = {
      {"rgba_4x2.png", true},   {"rgb_4x2.png", false},    {"palette_transparent.png", true},
      {"transparent.gif", true}, {"interlaced.gif", false}, {"bgr24.bmp", false},
      {"bitfields_alpha.bmp", true}, {"photo.jpg", false}};
  for (const auto& [file, alpha] : cases) {
    ZoBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadGdiplus(WideData(file).c_str(), false)) << file;
    EXPECT_EQ(bitmap.LoadedUsingAlpha, alpha) << file;
  }
}

TEST(LoadGdiplus, ColourManagementOnlyOnTheFullRoad) {
  ZoBitmap managed, thumbnail;
  ASSERT_TRUE(managed.LoadGdiplus(WideData("wide_gamut_profile.jpg").c_str(), false));
  ASSERT_TRUE(thumbnail.LoadGdiplus(WideData("wide_gamut_profile.jpg").c_str(), true));
  const test::Decoded plain = test::DecodeWithLayer(DataPath("wide_gamut_profile.jpg"), false);
  // The reference stores blue first, so p[2] is red and p[1] is green.
  const std::vector<int> p = plain.At(8, 8);
  // In a picture 16 pixels wide, column 8 corresponds to column 8 * 252 / 16 = 126 of the
  // thumbnail.
  const ZoBitmap::ZoRGBA m = managed.Pixel(8, 8), t = thumbnail.Pixel(126, 126);
  // Applying the profile has to lower red by more than 10, which keeps the two roads apart. The
  // thumbnail stays within 2 of the plain decode, a margin that allows for scaling.
  EXPECT_LT(m.Red + 10, p[2]);
  EXPECT_NEAR(t.Red, p[2], 2);
  EXPECT_NEAR(t.Green, p[1], 2);
  // Both roads carry the profile itself.
  EXPECT_EQ(managed.EXIFRecord.ICCProfileSize, 568);
  EXPECT_EQ(thumbnail.EXIFRecord.ICCProfileSize, 568);
}

// Found by fuzzing: an embedded profile whose colour space signature is no known one. It is
// not applied, and reading its signature must not be undefined (clang's sanitizers see it).
TEST(LoadGdiplus, AProfileOfAnUnknownColourSpaceIsNotApplied) {
  const std::string name = "jpeg/unknown_colour_space_profile.jpg";
  ZoBitmap managed;
  // Refusing such a file is accepted too, provided that no pixels remain. If it does load, its red
  // values must equal those of a decode without colour management.
  if (!managed.LoadGdiplus(WideData(name).c_str(), false)) {
    EXPECT_FALSE(managed.IsValid());
    return;
  }
  const test::Decoded plain = test::DecodeWithLayer(DataPath(name), false);
  ASSERT_EQ(static_cast<std::uint32_t>(managed.Width), plain.width);
  for (std::int32_t y = 0; y < managed.Height; ++y) {
    for (std::int32_t x = 0; x < managed.Width; ++x) {
      EXPECT_EQ(managed.Pixel(x, y).Red, plain.At(x, y)[2]) << x << ", " << y;
    }
  }
}

TEST(LoadGdiplus, ExifTagsFillTheRecord) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadGdiplus(WideData("exif_tags.jpg").c_str(), false));
  const ZoEXIFProperties& e = bitmap.EXIFRecord;
  EXPECT_EQ(std::string(e.CameraMake), "Maker");
  EXPECT_EQ(std::string(e.CameraModel), "Model X");
  EXPECT_EQ(std::u16string(e.Title), u"XP title");  // XPTitle comes after the description
  EXPECT_EQ(std::u16string(e.Author), u"Artist Name");
  EXPECT_EQ(std::u16string(e.Comments), u"Comment here");
  EXPECT_EQ(e.Orientation, 6);  // not the thumbnail's 3
  EXPECT_EQ(e.TimeTaken, *os::FileTimeFromCalendar({2011, 6, 17, 15, 4, 23, 0}));
  // Minus two thirds as the nearest float, compared exactly and not within a tolerance.
  EXPECT_EQ(e.ExposureBias, -0.6666667f);
  EXPECT_FLOAT_EQ(e.ExposureTime, 0.004f);
  EXPECT_FLOAT_EQ(e.ApertureFNumber, 2.8f);
  EXPECT_EQ(e.ISO, 400);
  EXPECT_EQ(e.FlashUsed, 25);
  EXPECT_EQ(e.FocalLength, 50.0f);
  EXPECT_EQ(e.FocalLength35mmEquiv, 75);
  EXPECT_EQ(e.ColourSpace, ZoEXIFProperties::COLOUR_SPACE_ADOBE_RGB);
  EXPECT_EQ(e.MeteringMode, 5);
  EXPECT_EQ(e.LightSource, 1);
  EXPECT_EQ(e.ExposureProgram, 3);
  EXPECT_EQ(e.ExposureMode, 1);
  EXPECT_EQ(e.Whitebalance, 1);
  EXPECT_FLOAT_EQ(e.DigitalZoomRatio, 1.5f);
  EXPECT_EQ(e.LatitudeRef, 'N');  // written as "n"; not the interoperability index "R98"
  EXPECT_FLOAT_EQ(e.Latitude[2], 12.34f);
  EXPECT_EQ(e.LongitudeRef, 'W');
  EXPECT_EQ(e.Longitude[1], 7.0f);
  EXPECT_EQ(e.BelowSeaLevel, 1);
  EXPECT_FLOAT_EQ(e.Altitude, 123.4f);
  EXPECT_EQ(e.ICCProfileSize, 0);
  // Below sea level the text replaces the number, although Altitude itself holds 123.4. The next
  // test shows the text with a number.
  EXPECT_EQ(std::string(e.AltitudeText()), "Below sea level");
  // 25 is 16 + 8 + 1: the lowest bit says that the flash fired, and the other two together stand
  // for automatic mode.
  EXPECT_EQ(std::string(e.FlashUsedText()), "Yes (auto)");
}

// Without an XPTitle the description stays as the title, whereas in the test above the XPTitle
// won.
TEST(LoadGdiplus, DescriptionAloneGivesTheTitleTrimmed) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadGdiplus(WideData("exif_plain.jpg").c_str(), false));
  EXPECT_EQ(std::u16string(bitmap.EXIFRecord.Title), u"Only a description");
  EXPECT_EQ(bitmap.EXIFRecord.BelowSeaLevel, 0);
  EXPECT_EQ(std::string(bitmap.EXIFRecord.AltitudeText()), "12.5 m");
  EXPECT_EQ(bitmap.EXIFRecord.Orientation, 1);
}

TEST(LoadGdiplus, BigEndianExif) {
  ZoBitmap bitmap;
  // Loaded as a thumbnail, which shows that the tags are read on that road too, here with the high
  // byte first.
  ASSERT_TRUE(bitmap.LoadGdiplus(WideData("exif_big_endian.jpg").c_str(), true));
  const ZoEXIFProperties& e = bitmap.EXIFRecord;
  EXPECT_EQ(std::string(e.CameraMake), "BigEndian");
  EXPECT_EQ(e.Orientation, 8);  // read, never applied
  EXPECT_EQ(bitmap.Width, 252);
  EXPECT_EQ(std::string(e.ExposureTimeText()), "1/60");
  EXPECT_EQ(e.ISO, 200);
  EXPECT_EQ(e.ExposureBias, -0.6666667f);
  EXPECT_EQ(e.BelowSeaLevel, 1);
  EXPECT_FLOAT_EQ(e.Altitude, 2.5f);
}

TEST(LoadGdiplus, FailuresLeaveNoPixels) {
  // The last file is a colour profile and not a picture. The others are cut short or do not exist.
  for (const char* file : {"truncated.png", "truncated.jpg", "no_such_file.bmp", "wide_gamut.icc"}) {
    ZoBitmap bitmap;
    EXPECT_FALSE(bitmap.LoadGdiplus(WideData(file).c_str(), false)) << file;
    // The second attempt uses the bitmap that the first one left behind, so a failure must also
    // leave it fit for another load.
    EXPECT_FALSE(bitmap.LoadGdiplus(WideData(file).c_str(), true)) << file;
    EXPECT_FALSE(bitmap.IsValid()) << file;
  }
  ZoBitmap bitmap;
  EXPECT_FALSE(bitmap.LoadGdiplus(nullptr, false));
  // The length alone rules this name out, as 512 characters are refused by the format lookup as
  // well.
  EXPECT_FALSE(bitmap.LoadGdiplus(std::u16string(512, u'a').c_str(), false));
}

}  // namespace
}  // namespace picta
