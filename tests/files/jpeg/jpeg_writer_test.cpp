/*
 * Encodes bitmaps through ZoBitmap::SaveJPEG, and once through Save, and checks what is left on
 * disk. Results are compared with stored reference files or with an Exif block trimmed separately;
 * a failed save must leave the old file's bytes as they were. The Save helper keeps the standard
 * output of its last call in out_, where a "Modified: " line shows that the old file's thumbnail
 * was removed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <picta/core/conversion.h>
#include <picta/files/jpegmeta/exif_thumbnail.h>
#include "files/jpegmeta/jpeg_bytes.h"
#include <picta/image/bitmap.h>
#include <picta/platform/os/file_system.h>
#include "support/decoder_fixtures.h"
#include "support/file_size_limit.h"
#include "support/fixtures.h"
#include "support/scratch_folder.h"

namespace picta {
namespace {

using test::DataPath;
using test::ReadWhole;

std::u16string Wide(const std::string& path) { return basalt::WideCopy(path); }

// The 7 x 5 source picture in the layout given.
ZoBitmap SourceBitmap(std::int32_t bitsPerPixel) {
  ZoBitmap bitmap;
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this function
  // returns a bitmap.
  EXPECT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, bitsPerPixel, test::kSourceWidth,
                            test::kSourceHeight));
  for (std::int32_t y = 0; y < test::kSourceHeight; ++y) {
    for (std::int32_t x = 0; x < test::kSourceWidth; ++x)
      bitmap.Pixel(x, y, test::SourcePixel(x, y));
  }
  return bitmap;
}

class SaveJPEG : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch_.Made()); }

  // Runs the writer with the component's report lines kept apart.
  bool Save(const ZoBitmap& bitmap, const std::string& path, std::int32_t quality, bool preserve) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool saved = bitmap.SaveJPEG(Wide(path).c_str(), quality, preserve);
    out_ = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return saved;
  }

  test::ScratchFolder scratch_;
  // Standard output of the latest Save only: each call overwrites it, so it has to be checked
  // before the next one.
  std::string out_;
};

TEST_F(SaveJPEG, EncodesLikeTheReferenceEncoder) {
  // cjpeg from the same pixels; colours are read through the pixel accessor in any layout.
  for (const std::int32_t bits : {32, 24}) {
    const ZoBitmap bitmap = SourceBitmap(bits);
    const std::string path = scratch_.Path("q90.jpg");
    ASSERT_TRUE(Save(bitmap, path, 90, false)) << bits;
    EXPECT_EQ(ReadWhole(path), ReadWhole(DataPath("jpeg/source_q90.jpg"))) << bits;
  }
  // Save takes quality x 100, computed in double and truncated: 0.57f gives 56.
  const std::string path = scratch_.Path("q56.jpg");
  // As a double 0.57f is about 0.56999999, times 100 about 56.999999, cut to 56. A product taken
  // in float would round to 57 and choose another quality.
  ASSERT_TRUE(
      SourceBitmap(32).Save(Wide(path).c_str(), 0.57f, ZoBitmap::FILE_FORMAT_UNKNOWN, false));
  EXPECT_EQ(ReadWhole(path), ReadWhole(DataPath("jpeg/source_q56.jpg")));
}

TEST_F(SaveJPEG, EveryByteOrderEncodesTheSameFile) {
  // Some layouts go to the library as stored, the others pixel by pixel: the file is the same.
  struct Layout {
    std::int32_t bits;
    std::uint32_t red, green, blue, alpha;
  };
  // The masks select each channel's bits in the pixel value. The second row repeats the first
  // without an alpha mask, and the fourth puts alpha in the lowest byte with red above it, so
  // neither a missing nor a moved alpha may change the file.
  const Layout layouts[] = {
      {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {32, 0xFF0000, 0xFF00, 0xFF, 0},
      {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000}, {32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF},
      {24, 0xFF0000, 0xFF00, 0xFF, 0},          {24, 0xFF, 0xFF00, 0xFF0000, 0},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(testing::Message() << l.bits << " bits, red " << std::hex << l.red);
    ZoBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, l.bits, test::kSourceWidth,
                              test::kSourceHeight, l.red, l.green, l.blue, l.alpha));
    for (std::int32_t y = 0; y < test::kSourceHeight; ++y) {
      for (std::int32_t x = 0; x < test::kSourceWidth; ++x)
        bitmap.Pixel(x, y, test::SourcePixel(x, y));
    }
    const std::string path = scratch_.Path("layout.jpg");
    ASSERT_TRUE(Save(bitmap, path, 90, false));
    EXPECT_EQ(ReadWhole(path), ReadWhole(DataPath("jpeg/source_q90.jpg")));
  }
}

TEST_F(SaveJPEG, CarriesTheOldExifBlockWithoutItsThumbnail) {
  // What the block becomes once its thumbnail is removed.
  const std::string trimmed =
      scratch_.Write("trimmed.jpg", ReadWhole(DataPath("jpeg/exif_thumbnail.jpg")));
  testing::internal::CaptureStdout();
  RemoveExifThumbnailInPlace(trimmed.c_str());
  testing::internal::GetCapturedStdout();
  const std::string trimmedFile = ReadWhole(trimmed);
  const test::MarkerSegment block = test::MarkerSegments(trimmedFile)[0];
  ASSERT_EQ(block.marker, 0xE1);

  const std::string path =
      scratch_.Write("photo.jpg", ReadWhole(DataPath("jpeg/exif_thumbnail.jpg")));
  ASSERT_TRUE(Save(SourceBitmap(32), path, 90, true));
  const std::string saved = ReadWhole(path);
  const std::vector<test::MarkerSegment> segments = test::MarkerSegments(saved);
  ASSERT_GE(segments.size(), 2u);
  EXPECT_EQ(segments[0].marker, 0xE0);
  // Two marker bytes and two length bytes come before the identifier. The explicit 5 keeps its
  // closing NUL, which a plain literal would lose.
  EXPECT_EQ(saved.substr(segments[0].offset + 4, 5), std::string("JFIF\0", 5));
  EXPECT_EQ(segments[1].marker, 0xE1);
  // A segment's length counts its own two bytes but not the marker, so 2 + length spans the whole
  // segment.
  EXPECT_EQ(saved.substr(segments[1].offset, 2 + segments[1].length),
            trimmedFile.substr(block.offset, 2 + block.length));
  EXPECT_THAT(out_, testing::HasSubstr("Modified: "));

  // Without preservation the old file still loses its thumbnail first, and nothing is carried.
  const std::string plain =
      scratch_.Write("plain.jpg", ReadWhole(DataPath("jpeg/exif_thumbnail.jpg")));
  ASSERT_TRUE(Save(SourceBitmap(32), plain, 90, false));
  EXPECT_THAT(out_, testing::HasSubstr("Modified: "));
  EXPECT_EQ(ReadWhole(plain), ReadWhole(DataPath("jpeg/source_q90.jpg")));
}

TEST_F(SaveJPEG, NothingToCarryFromAMissingOrForeignFile) {
  const std::string missing = scratch_.Path("new.jpg");
  const std::string foreign = scratch_.Write("foreign.jpg", ReadWhole(DataPath("rgba_4x2.png")));
  // The first pass creates the file; the second replaces PNG data that carries a .jpg name. With
  // no Exif block to carry, both give the plain reference file even though preservation is on.
  for (const std::string& path : {missing, foreign}) {
    ASSERT_TRUE(Save(SourceBitmap(32), path, 90, true)) << path;
    EXPECT_EQ(ReadWhole(path), ReadWhole(DataPath("jpeg/source_q90.jpg"))) << path;
  }
}

TEST_F(SaveJPEG, FailuresLeaveTheExistingFileAsItWas) {
  const std::string before = ReadWhole(DataPath("jpeg/photo_64x48.jpg"));
  ZoBitmap empty;
  ZoBitmap dxt = SourceBitmap(32);
  ASSERT_TRUE(dxt.Convert(ZoBitmap::QUALITY_LOW, ZoBitmap::PIXEL_FORMAT_DXT1));
  const std::string path = scratch_.Write("old.jpg", before);
  EXPECT_FALSE(Save(empty, path, 90, true)) << "a library error: no image to encode";
  EXPECT_FALSE(Save(dxt, path, 90, true));
  EXPECT_EQ(ReadWhole(path), before);
  // The failures above ran on a writable file, so they come from the bitmaps; this one has a good
  // bitmap and comes from the permissions.
  ASSERT_TRUE(os::SetPermissions(path.c_str(), 0444));
  EXPECT_FALSE(Save(SourceBitmap(32), path, 90, true)) << "read-only";
  EXPECT_EQ(ReadWhole(path), before);
  EXPECT_FALSE(os::StatusOfFile((path + ".tmp").c_str()));
  // On a path that did not exist, a failed save may not leave a partial file behind.
  EXPECT_FALSE(Save(dxt, scratch_.Path("dxt.jpg"), 90, true));
  EXPECT_FALSE(os::StatusOfFile(scratch_.Path("dxt.jpg").c_str()));
}

TEST_F(SaveJPEG, AnUnencodableBitmapIsRefusedBeforeTheOldFileIsTouched) {
  // The old file's Exif thumbnail would be the first thing to go.
  const std::string before = ReadWhole(DataPath("jpeg/exif_thumbnail.jpg"));
  ZoBitmap tooWide;
  // libjpeg takes sides up to 65500, so 65501 is one too many, tried once in each direction.
  ASSERT_TRUE(tooWide.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 65501, 1));
  ZoBitmap tooTall;
  ASSERT_TRUE(tooTall.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 24, 1, 65501));
  const ZoBitmap empty;
  const ZoBitmap* const bitmaps[] = {&empty, &tooWide, &tooTall};
  for (const ZoBitmap* bitmap : bitmaps) {
    SCOPED_TRACE(bitmap->Width);
    const std::string path = scratch_.Write("camera.jpg", before);
    for (const bool preserve : {true, false}) {
      EXPECT_FALSE(Save(*bitmap, path, 90, preserve));
      EXPECT_EQ(ReadWhole(path), before);
      // Without a "Modified: " line, no thumbnail removal was reported.
      EXPECT_EQ(out_, "");
    }
  }
}

TEST_F(SaveJPEG, AFullDiskLeavesTheOldFileWithItsThumbnail) {
  const std::string before = ReadWhole(DataPath("jpeg/exif_thumbnail.jpg"));
  const std::string path = scratch_.Write("camera.jpg", before);
  ZoBitmap noise;
  ASSERT_TRUE(noise.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 64, 64));
  // A fixed seed gives the same noise in each run, and noise compresses badly, so the picture
  // outgrows the limit below.
  std::uint32_t state = 7;
  for (std::int32_t y = 0; y < 64; ++y) {
    for (std::int32_t x = 0; x < 64; ++x) {
      state = state * 1664525u + 1013904223u;
      // The low bits of such a generator repeat after short periods, so the colours come from its
      // upper bytes.
      noise.Pixel(x, y, ZoBitmap::ZoRGBA(state >> 24, state >> 16, state >> 8, 255));
    }
  }
  for (const bool preserve : {true, false}) {
    {
      // Room for the old file without its thumbnail, none for the new picture.
      const test::FileSizeLimit full(before.size() + 64);
      // Trimming the old file would fit within the limit, so a writer that did this first and in
      // place would have lost the thumbnail by the time the encoding fails.
      EXPECT_FALSE(Save(noise, path, 90, preserve));
    }
    EXPECT_EQ(ReadWhole(path), before);
    EXPECT_EQ(scratch_.Names(), std::vector<std::string>{"camera.jpg"});
  }
}

TEST_F(SaveJPEG, TheReplacedFileKeepsItsPermissions) {
  const std::string path =
      scratch_.Write("private.jpg", ReadWhole(DataPath("jpeg/photo_64x48.jpg")));
  ASSERT_TRUE(os::SetPermissions(path.c_str(), 0600));
  ASSERT_TRUE(Save(SourceBitmap(32), path, 90, false));
  EXPECT_EQ(os::StatusOfFile(path.c_str())->Permissions, 0600u);
}

TEST_F(SaveJPEG, SavingThroughASymbolicLinkReplacesTheFileItLeadsTo) {
  const std::string file = scratch_.Write("file.jpg", ReadWhole(DataPath("jpeg/photo_64x48.jpg")));
  const std::string link = scratch_.Path("link.jpg");
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  ASSERT_TRUE(Save(SourceBitmap(32), link, 90, false));
  EXPECT_EQ(ReadWhole(file), ReadWhole(DataPath("jpeg/source_q90.jpg")));
  // Had the save put a regular file in the link's place, the link path would resolve to itself and
  // the old photo would remain in file.jpg.
  EXPECT_EQ(os::CanonicalPath(link.c_str()), os::CanonicalPath(file.c_str()));
}

}  // namespace
}  // namespace picta
