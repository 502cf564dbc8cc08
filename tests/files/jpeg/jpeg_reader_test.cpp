/*
 * Checks LoadJPEG pixel by pixel against stored raw data and a direct TurboJPEG decode, and checks
 * that broken input empties the bitmap. The ThumbnailLoad tests go through Load with the thumbnail
 * flag set. There the Exif thumbnail is written to a temporary file and loaded from it, and the
 * whole image is used when there is no thumbnail or it does not load. These tests point TMPDIR at
 * an empty folder of their own, so that a forgotten temporary file shows.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <turbojpeg.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <picta/core/conversion.h>
#include "files/jpegmeta/jpeg_bytes.h"
#include <picta/image/bitmap.h>
#include "support/decoder_fixtures.h"
#include "support/scratch_folder.h"

namespace picta {
namespace {

using test::DataPath;

std::u16string Wide(const std::string& path) { return basalt::WideCopy(path); }

void ExpectStandardLayout(const ZoBitmap& bitmap) {
  EXPECT_TRUE(bitmap.IsPixelFormat(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 0x00FF0000, 0x0000FF00,
                                   0x000000FF, 0xFF000000));
}

TEST(LoadJPEG, FullDecodeMatchesImageMagick) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadJPEG(Wide(DataPath("jpeg/photo_64x48.jpg")).c_str(), false));
  ExpectStandardLayout(bitmap);
  ASSERT_EQ(bitmap.Width, 64);
  ASSERT_EQ(bitmap.Height, 48);
  EXPECT_FALSE(bitmap.LoadedUsingAlpha);
  const std::vector<std::uint8_t> rgb = test::ReadBytes(DataPath("jpeg/photo_64x48.rgb"));
  // The raw file has no header, just three bytes for each pixel, row after row. The size is
  // checked first because the loop below indexes the data without further tests.
  ASSERT_EQ(rgb.size(), 64u * 48 * 3);
  for (std::int32_t y = 0; y < 48; ++y) {
    for (std::int32_t x = 0; x < 64; ++x) {
      const std::uint8_t* p = rgb.data() + (y * 64 + x) * 3;
      // Compared exactly, so a decoder setting that shifts a channel by a single step already
      // fails here.
      ASSERT_EQ(bitmap.Pixel(x, y), ZoBitmap::ZoRGBA(p[0], p[1], p[2], 255)) << x << "," << y;
    }
  }
}

TEST(LoadJPEG, GreyBecomesEqualChannels) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadJPEG(Wide(DataPath("jpeg/grey.jpg")).c_str(), false));
  ExpectStandardLayout(bitmap);
  // One byte for each pixel, which has to turn up in all three colour channels.
  const std::vector<std::uint8_t> grey = test::ReadBytes(DataPath("jpeg/grey.gray"));
  ASSERT_EQ(grey.size(), static_cast<std::size_t>(bitmap.Width * bitmap.Height));
  for (std::int32_t y = 0; y < bitmap.Height; ++y) {
    for (std::int32_t x = 0; x < bitmap.Width; ++x) {
      const std::uint8_t g = grey[y * bitmap.Width + x];
      ASSERT_EQ(bitmap.Pixel(x, y), ZoBitmap::ZoRGBA(g, g, g, 255)) << x << "," << y;
    }
  }
}

TEST(LoadJPEG, FourComponentsAreKeptUnconverted) {
  const std::vector<std::uint8_t> file = test::ReadBytes(DataPath("cmyk.jpg"));
  tjhandle decoder = tjInitDecompress();
  int width = 0, height = 0, subsampling = 0, colourSpace = 0;
  ASSERT_EQ(tjDecompressHeader3(decoder, file.data(), file.size(), &width, &height, &subsampling,
                                &colourSpace),
            0);
  // Four bytes for each pixel. The pitch of 0 passed below tells TurboJPEG that the rows follow
  // one another without padding, which the index in the loop relies on.
  std::vector<std::uint8_t> cmyk(static_cast<std::size_t>(width * height * 4));
  ASSERT_EQ(
      tjDecompress2(decoder, file.data(), file.size(), cmyk.data(), width, 0, height, TJPF_CMYK, 0),
      0);
  tjDestroy(decoder);
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadJPEG(Wide(DataPath("cmyk.jpg")).c_str(), false));
  EXPECT_TRUE(bitmap.LoadedUsingAlpha);
  ASSERT_EQ(bitmap.Width, width);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const std::uint8_t* p = cmyk.data() + (y * width + x) * 4;
      // The four components go into red, green, blue and alpha in this order. The fourth one
      // occupies the alpha channel, and the bitmap reports LoadedUsingAlpha although the file has
      // no transparency.
      ASSERT_EQ(bitmap.Pixel(x, y), ZoBitmap::ZoRGBA(p[0], p[1], p[2], p[3])) << x << "," << y;
    }
  }
}

TEST(LoadJPEG, BrokenFilesLeaveTheBitmapEmpty) {
  // The list has a file cut short, one that does not exist and a PNG, which LoadJPEG must refuse
  // instead of passing it to another decoder.
  for (const char* name : {"truncated.jpg", "huge_sof.jpg", "photo.jpg.missing", "rgba_4x2.png"}) {
    ZoBitmap bitmap;
    // The bitmap starts with a valid picture, so being invalid afterwards proves that the failed
    // load cleared it.
    ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 2, 2));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(bitmap.LoadJPEG(Wide(DataPath(name)).c_str(), true)) << name;
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(bitmap.IsValid()) << name;
  }
}

class ThumbnailLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.Made());
    const char* old = getenv("TMPDIR");
    // Copied at once, because setenv may invalidate the pointer that getenv returned. The optional
    // stays empty when the variable was not set, so that TearDown can remove it instead of leaving
    // an empty value.
    if (old != nullptr) oldTemp_ = old;
    temp_ = scratch_.Path("temp");
    std::filesystem::create_directory(temp_);
    setenv("TMPDIR", temp_.c_str(), 1);
  }
  void TearDown() override {
    if (oldTemp_) {
      setenv("TMPDIR", oldTemp_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  bool TempFolderEmpty() const { return std::filesystem::is_empty(temp_); }

  test::ScratchFolder scratch_;
  std::string temp_;
  std::optional<std::string> oldTemp_;
};

TEST_F(ThumbnailLoad, ExifThumbnailIsLoadedAtItsOwnSize) {
  ZoBitmap bitmap, reference;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(bitmap.Load(Wide(DataPath("jpeg/exif_thumbnail.jpg")).c_str(), true));
  // The message proves that the thumbnail passed through the temporary folder. Otherwise the
  // folder being empty at the end would show nothing.
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              testing::HasSubstr("Created: '" + temp_ + "/Velmora-"));
  ASSERT_TRUE(reference.Load(Wide(DataPath("jpeg/thumbnail.jpg")).c_str(), false));
  ASSERT_EQ(bitmap.Width, 16);
  ASSERT_EQ(bitmap.Height, 12);
  for (std::int32_t y = 0; y < 12; ++y) {
    for (std::int32_t x = 0; x < 16; ++x) EXPECT_EQ(bitmap.Pixel(x, y), reference.Pixel(x, y));
  }
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(ThumbnailLoad, WithoutAnExifThumbnailTheWholeImageIsDecoded) {
  ZoBitmap bitmap;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(bitmap.Load(Wide(DataPath("jpeg/photo_64x48.jpg")).c_str(), true));
  // The message tells why the full size is expected here: the search for a thumbnail took place
  // and found none.
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              testing::HasSubstr("Image contains no thumbnail"));
  EXPECT_EQ(bitmap.Width, 64);
  EXPECT_EQ(bitmap.Height, 48);
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(ThumbnailLoad, AThumbnailThatDoesNotLoadFallsBackToTheImage) {
  // The block's thumbnail is ten bytes of text.
  test::TiffBytes tiff(false);
  // After the 8 bytes of header, the first directory takes 2 + 12 + 4 bytes: a count, one entry
  // and the offset of the next directory. That one therefore starts at 8 + 18 = 26.
  tiff.U32(8).U16(1).Entry(0x0112, 3, 1, 1).U32(26);
  // The second directory takes 2 + 2 * 12 + 4 = 30 bytes, so the text starts at 26 + 30 = 56. Tag
  // 0x0201 holds this offset and 0x0202 the length of 10; both must follow any change of the
  // layout.
  tiff.U16(2).Entry(0x0201, 4, 1, 56).Entry(0x0202, 4, 1, 10).U32(0).Text("0123456789");
  const std::string path =
      scratch_.Write("text_thumbnail.jpg", test::JpegFile(test::ExifSection(tiff)));
  ZoBitmap bitmap;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(bitmap.Load(Wide(path).c_str(), true));
  // The text was written out as a thumbnail first, so the size of 64 by 48 below comes from the
  // fallback and not from a missing thumbnail.
  EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::HasSubstr("Created: '"));
  EXPECT_EQ(bitmap.Width, 64);
  EXPECT_EQ(bitmap.Height, 48);
  EXPECT_TRUE(TempFolderEmpty());
}

}  // namespace
}  // namespace picta
