/*
 * Turns JPEG files on disk through ZoBitmap::SaveOrientation and compares the result byte for byte
 * with stored pictures. Each test copies a fixture into a scratch folder, calls Rotate with a
 * bitmap and a path, then reads the file back, so the stored pictures stay untouched. The bitmap
 * contributes its size, while the picture data comes from the file.
 */
#include <gtest/gtest.h>

#include <string>

#include <picta/core/conversion.h>
#include <picta/files/jpegmeta/exif_thumbnail.h>
#include <picta/image/bitmap.h>
#include <picta/platform/os/file_system.h>
#include "support/decoder_fixtures.h"
#include "support/scratch_folder.h"

namespace picta {
namespace {

using test::DataPath;
using test::ReadWhole;

std::u16string Wide(const std::string& path) { return basalt::WideCopy(path); }

class SaveOrientation : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.Made());
    // No pixel is set: the expected files are turned copies of the JPEG on disk, and what the
    // bitmap brings is its 64 x 48 size. With a 101 x 100 bitmap the same file is refused below.
    ASSERT_TRUE(bitmap_.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 64, 48));
  }
  std::string Copy(const std::string& fixture, const std::string& name) {
    return scratch_.Write(name, ReadWhole(DataPath(fixture)));
  }
  bool Rotate(const ZoBitmap& bitmap, const std::string& path, std::int32_t degrees) {
    testing::internal::CaptureStderr();
    const bool rotated = bitmap.SaveOrientation(Wide(path).c_str(), degrees);
    testing::internal::GetCapturedStderr();
    return rotated;
  }

  test::ScratchFolder scratch_;
  ZoBitmap bitmap_;
};

TEST_F(SaveOrientation, TurnsTheFileAsJpegtranDoes) {
  for (const std::int32_t degrees : {90, 180, 270}) {
    // A fresh copy in each pass, or 180 degrees would start from the picture already turned by 90.
    const std::string path = Copy("jpeg/exif_thumbnail.jpg", "photo.jpg");
    ASSERT_TRUE(os::SetPermissions(path.c_str(), 0640));
    ASSERT_TRUE(Rotate(bitmap_, path, degrees)) << degrees;
    EXPECT_EQ(ReadWhole(path), ReadWhole(DataPath("jpeg/exif_thumbnail_rotated_" +
                                                  std::to_string(degrees) + ".jpg")))
        << degrees;
    EXPECT_EQ(os::StatusOfFile(path.c_str())->Permissions, 0640u);
    EXPECT_FALSE(os::StatusOfFile((path + ".tmp").c_str())) << degrees;
  }
  // The thumbnail is not turned.
  const std::string path = scratch_.Path("photo.jpg");
  // The path still holds the result of the last pass, 270 degrees.
  const std::string out = scratch_.Path("thumb.jpg");
  testing::internal::CaptureStdout();
  EXPECT_TRUE(ExtractExifThumbnail(path.c_str(), out.c_str()));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadWhole(out), ReadWhole(DataPath("jpeg/thumbnail.jpg")));
}

TEST_F(SaveOrientation, RefusalsTouchNothing) {
  const std::string before = ReadWhole(DataPath("jpeg/exif_thumbnail.jpg"));
  const std::string path = Copy("jpeg/exif_thumbnail.jpg", "photo.jpg");
  EXPECT_TRUE(Rotate(bitmap_, path, 0));
  EXPECT_TRUE(Rotate(bitmap_, scratch_.Path("missing.jpg"), 0)) << "nothing is opened";
  EXPECT_FALSE(Rotate(bitmap_, path, 45));
  EXPECT_FALSE(Rotate(bitmap_, path, -90));
  ZoBitmap odd;
  ASSERT_TRUE(odd.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 101, 100));
  EXPECT_FALSE(Rotate(odd, path, 90)) << "the bitmap's size decides, not the file's";
  // A JPEG by content under a .png name: the name alone is enough for a refusal.
  EXPECT_FALSE(Rotate(bitmap_, Copy("jpeg/exif_thumbnail.jpg", "photo.png"), 90));
  EXPECT_FALSE(Rotate(bitmap_, scratch_.Path("missing.jpg"), 90));
  EXPECT_EQ(ReadWhole(path), before);
  // Made read-only last, so the refusals above cannot come from the permissions.
  ASSERT_TRUE(os::SetPermissions(path.c_str(), 0444));
  EXPECT_FALSE(Rotate(bitmap_, path, 90)) << "read-only";
  EXPECT_EQ(ReadWhole(path), before);
}

TEST_F(SaveOrientation, DamagedFilesAreNotReplaced) {
  // The PNG is copied under a .jpg name as well, so its content has to be what fails.
  for (const char* fixture : {"truncated.jpg", "huge_sof.jpg", "rgba_4x2.png"}) {
    const std::string path = Copy(fixture, "damaged.jpg");
    EXPECT_FALSE(Rotate(bitmap_, path, 90)) << fixture;
    EXPECT_EQ(ReadWhole(path), ReadWhole(DataPath(fixture))) << fixture;
    EXPECT_FALSE(os::StatusOfFile((path + ".tmp").c_str())) << fixture;
  }
}

}  // namespace
}  // namespace picta
