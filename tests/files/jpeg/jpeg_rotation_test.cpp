/*
 * Turns JPEG files on disk through ZoBitmap::SaveOrientation and compares most results byte for
 * byte with stored files made by jpegtran. The tests put their input into a scratch folder first,
 * because a turn replaces the file at the given path, and then call Rotate on it. The bitmap
 * supplies a size for the check but not the picture, so one blank 64 x 48 bitmap serves files of
 * other sizes. Where a turn must be refused, the file has to keep its bytes.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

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

constexpr std::int32_t kTurns[] = {90, 180, 270};

std::u16string Wide(const std::string& path) { return basalt::WideCopy(path); }

class SaveOrientation : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.Made());
    ASSERT_TRUE(bitmap_.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 64, 48));
  }
  std::string Copy(const std::string& fixture, const std::string& name) {
    return scratch_.Write(name, ReadWhole(DataPath(fixture)));
  }
  // Keeps messages on stderr out of the test log and throws them away, so callers judge the return
  // value alone. gtest allows one stderr capture at a time, so none may be running when this is
  // called.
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
    const std::string path = Copy("jpeg/exif_thumbnail.jpg", "photo.jpg");
    // Set by hand so that the check below shows the mode surviving the replacement of the file.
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
  // photo.jpg is now the file turned by 270, from the last pass of the loop.
  const std::string out = scratch_.Path("thumb.jpg");
  testing::internal::CaptureStdout();
  EXPECT_TRUE(ExtractExifThumbnail(path.c_str(), out.c_str()));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadWhole(out), ReadWhole(DataPath("jpeg/thumbnail.jpg")));
}

TEST_F(SaveOrientation, RefusalsTouchNothing) {
  const std::string before = ReadWhole(DataPath("jpeg/exif_thumbnail.jpg"));
  const std::string path = Copy("jpeg/exif_thumbnail.jpg", "photo.jpg");
  // Zero degrees is a success that changes nothing, even for a path that does not exist. Negative
  // angles are refused, so a quarter turn to the left has to be asked for as 270.
  EXPECT_TRUE(Rotate(bitmap_, path, 0));
  EXPECT_TRUE(Rotate(bitmap_, scratch_.Path("missing.jpg"), 0)) << "nothing is opened";
  EXPECT_FALSE(Rotate(bitmap_, path, 45));
  EXPECT_FALSE(Rotate(bitmap_, path, -90));
  ZoBitmap odd;
  ASSERT_TRUE(odd.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 101, 100));
  EXPECT_FALSE(Rotate(odd, path, 90)) << "the bitmap's size decides, not the file's";
  // The bytes are the same JPEG as in photo.jpg, so only the .png name can cause this refusal.
  EXPECT_FALSE(Rotate(bitmap_, Copy("jpeg/exif_thumbnail.jpg", "photo.png"), 90));
  EXPECT_FALSE(Rotate(bitmap_, scratch_.Path("missing.jpg"), 90));
  EXPECT_EQ(ReadWhole(path), before);
  // Comes after the other refusals, so that none of them can be owed to the read-only mode.
  ASSERT_TRUE(os::SetPermissions(path.c_str(), 0444));
  EXPECT_FALSE(Rotate(bitmap_, path, 90)) << "read-only";
  EXPECT_EQ(ReadWhole(path), before);
}

TEST_F(SaveOrientation, DamagedFilesAreNotReplaced) {
  // The PNG is stored under a .jpg name, so it has to be refused for its contents.
  for (const char* fixture : {"truncated.jpg", "huge_sof.jpg", "rgba_4x2.png"}) {
    const std::string path = Copy(fixture, "damaged.jpg");
    EXPECT_FALSE(Rotate(bitmap_, path, 90)) << fixture;
    EXPECT_EQ(ReadWhole(path), ReadWhole(DataPath(fixture))) << fixture;
    EXPECT_FALSE(os::StatusOfFile((path + ".tmp").c_str())) << fixture;
  }
}

// Each source beside the files jpegtran -rotate N -copy all made of it (tests/data/README.md).
struct TurnCase {
  // Kept apart from Turned because some sources lie outside jpeg/turn: cmyk.jpg turned by 90 is
  // compared with jpeg/turn/cmyk_90.jpg.
  const char* Source;
  const char* Turned;  // jpeg/turn/<Turned>_<degrees>.jpg
};

constexpr TurnCase kTurnCases[] = {
    {"jpeg/turn/sampling_2x2.jpg", "sampling_2x2"},
    {"jpeg/turn/sampling_2x1.jpg", "sampling_2x1"},
    {"jpeg/turn/sampling_1x1.jpg", "sampling_1x1"},
    {"jpeg/turn/grey.jpg", "grey"},
    // Samplings that TurboJPEG's transform does not name.
    {"jpeg/turn/sampling_4x1.jpg", "sampling_4x1"},
    {"jpeg/turn/sampling_1x4.jpg", "sampling_1x4"},
    {"jpeg/turn/sampling_2x1_1x2_1x1.jpg", "sampling_2x1_1x2_1x1"},
    {"jpeg/turn/sampling_1x1_2x2_1x1.jpg", "sampling_1x1_2x2_1x1"},
    {"jpeg/turn/convert_411.jpg", "convert_411"},
    // What the encoder keeps or drops: progressive scans, restarts, optimised or arithmetic
    // coding, partial MCUs at both far edges, an Adobe marker.
    {"jpeg/turn/progressive.jpg", "progressive"},
    {"jpeg/turn/restarts_optimised.jpg", "restarts_optimised"},
    {"jpeg/turn/arithmetic.jpg", "arithmetic"},
    {"jpeg/turn/odd_73x41.jpg", "odd_73x41"},
    {"cmyk.jpg", "cmyk"},
    // Markers: ICC and comments copied; an Exif block first means no JFIF header, and its
    // SHORT image size becomes the turned size as LONGs.
    {"jpeg/sections.jpg", "sections"},
    {"jpeg/turn/exif_first.jpg", "exif_first"},
};

TEST_F(SaveOrientation, TurnsEverySamplingAsJpegtranDoes) {
  for (const TurnCase& c : kTurnCases) {
    for (const std::int32_t degrees : kTurns) {
      // A fresh copy for each angle; otherwise 180 would be applied to a file already turned by
      // 90.
      const std::string path = Copy(c.Source, "photo.jpg");
      ASSERT_TRUE(Rotate(bitmap_, path, degrees)) << c.Source << " " << degrees;
      EXPECT_EQ(ReadWhole(path), ReadWhole(DataPath(std::string("jpeg/turn/") + c.Turned + "_" +
                                                    std::to_string(degrees) + ".jpg")))
          << c.Source << " " << degrees;
    }
  }
}

TEST_F(SaveOrientation, A411PhotoTurnedOnceTurnsBack) {
  const std::string path = Copy("jpeg/turn/convert_411.jpg", "photo.jpg");
  ASSERT_TRUE(Rotate(bitmap_, path, 90));
  ASSERT_EQ(ReadWhole(path), ReadWhole(DataPath("jpeg/turn/convert_411_90.jpg")));
  // Now 1 x 4 sampled, which must turn as well.
  ASSERT_TRUE(Rotate(bitmap_, path, 270));
  // 90 and 270 add up to a full turn. Decoded pixels are compared, so the test does not depend on
  // both files being encoded alike.
  const test::Decoded back = test::DecodeWithLayer(path);
  const test::Decoded original = test::DecodeWithLayer(DataPath("jpeg/turn/convert_411.jpg"));
  ASSERT_EQ(back.status, gdiplus::Ok);
  EXPECT_EQ(back.width, original.width);
  EXPECT_EQ(back.height, original.height);
  EXPECT_EQ(back.bgra, original.bgra);
}

TEST_F(SaveOrientation, AJpegmemLimitRestrictsNothing) {
  // The turn holds the picture's coefficients twice, 3 MB here.
  const char* old = std::getenv("JPEGMEM");
  // Copied because setenv may invalidate the string that getenv returned. Later the null test on
  // old, not an empty kept, tells an unset variable from one set to nothing.
  const std::string kept = old != nullptr ? old : "";
  // libjpeg takes its memory limit from JPEGMEM, and 1M is less than this turn needs.
  setenv("JPEGMEM", "1M", 1);
  const std::string path = Copy("jpeg/turn/memory_512.jpg", "photo.jpg");
  const bool rotated = Rotate(bitmap_, path, 90);
  // Restored before the ASSERT below, which leaves the function on failure and would pass the
  // limit on to later tests.
  if (old != nullptr) {
    setenv("JPEGMEM", kept.c_str(), 1);
  } else {
    unsetenv("JPEGMEM");
  }
  ASSERT_TRUE(rotated);
  EXPECT_EQ(ReadWhole(path), ReadWhole(DataPath("jpeg/turn/memory_512_90.jpg")));
}

TEST_F(SaveOrientation, CutOrBrokenScansAreNotReplaced) {
  const std::string whole = ReadWhole(DataPath("jpeg/turn/sampling_1x4.jpg"));
  // The first is cut at half its length; the second lacks just its last two bytes, where a JPEG's
  // end marker 0xFF 0xD9 stands.
  std::vector<std::string> damaged = {whole.substr(0, whole.size() / 2),
                                      whole.substr(0, whole.size() - 2)};
  // A marker in the middle of the entropy-coded data.
  std::string marker = whole;
  // 0xFF 0xD0 is the restart marker RST0. It overwrites two bytes, so the file keeps its length
  // and only its contents are wrong.
  marker[marker.size() / 2] = '\xFF';
  marker[marker.size() / 2 + 1] = '\xD0';
  damaged.push_back(marker);
  for (const std::string& bytes : damaged) {
    const std::string path = scratch_.Write("damaged.jpg", bytes);
    EXPECT_FALSE(Rotate(bitmap_, path, 90)) << bytes.size();
    EXPECT_EQ(ReadWhole(path), bytes);
    // Listing the whole folder catches a leftover temporary file under any name, not just .tmp.
    EXPECT_EQ(scratch_.Names(), std::vector<std::string>{"damaged.jpg"});
  }
}

}  // namespace
}  // namespace picta
