// The changes made to an existing photo in place (EXIF Save and Clone, the lossless rotation,
// the thumbnail removal): complete or not at all, and nothing left beside the photo.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <picta/files/jpegmeta/exif_thumbnail.h>
#include <picta/image/bitmap.h>
#include <picta/image/exif_properties.h>
#include "support/file_size_limit.h"
#include "support/fixtures.h"
#include "support/scratch_folder.h"

namespace picta {
namespace {

using test::ReadWhole;
using test::WidePath;

// The photo has to carry an Exif thumbnail, or the removal would have nothing to change.
constexpr const char* kPhoto = "jpeg/exif_thumbnail.jpg";

struct Rewriter {
  // Also compared as text in the last test to leave one operation out, so a new wording has to be
  // made in both places.
  const char* name;
  // Reports success where the operation reports it; the thumbnail removal does not.
  std::function<bool(const std::string& path)> rewrite;
  // Room that lets an older copy-then-write rewrite copy the photo but not finish it.
  std::int64_t roomBeyondPhoto;
};

const std::vector<Rewriter>& Rewriters() {
  // For the limited run to fail, the result must be larger than the photo plus the room. The two
  // EXIF operations therefore have to add more than 16 bytes, and the other two may not shrink the
  // photo by 600 or more. This matters when the photo or the texts are changed.
  static const std::vector<Rewriter> rewriters = {
      {"EXIF Save",
       [](const std::string& path) {
         ZoEXIFProperties record;
         record.Title = u"A title that makes the Exif block grow";
         record.Comments = u"A comment that makes it grow further";
         return record.Save(WidePath(path).c_str());
       },
       16},
      {"EXIF Clone",
       [](const std::string& path) {
         // The photo to be changed is the first argument, and the fixture that provides the record
         // is the second.
         const ZoEXIFProperties record;
         return record.Clone(WidePath(path).c_str(),
                             WidePath(test::FixturePath("exif/all_keys.jpg")).c_str());
       },
       16},
      {"SaveOrientation",
       // An empty bitmap passes the even-size test.
       [](const std::string& path) { return ZoBitmap().SaveOrientation(WidePath(path).c_str(), 90); },
       -600},
      {"thumbnail removal",
       [](const std::string& path) {
         // With no result to go by, a change in the bytes counts as success. A photo without a
         // thumbnail would therefore be reported as a failure.
         const std::string before = ReadWhole(path);
         RemoveExifThumbnailInPlace(path.c_str());
         return ReadWhole(path) != before;
       },
       -600},
  };
  return rewriters;
}

class InPlaceRewrite : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.Made()); }
  test::ScratchFolder folder_;
  // The untouched bytes. The tests write them out again before each operation, so that none works
  // on the result of another.
  const std::string photo_ = ReadWhole(test::FixturePath(kPhoto));
};

TEST_F(InPlaceRewrite, AFullDiskLeavesThePhotoAndNoSibling) {
  for (const Rewriter& r : Rewriters()) {
    SCOPED_TRACE(r.name);
    const std::string path = folder_.Write("photo.jpg", photo_);
    const std::vector<std::string> names = folder_.Names();
    {
      // The sum is made in signed numbers because the room may be negative: a photo of 5000 bytes
      // with -600 gives a limit of 4400.
      const test::FileSizeLimit full(static_cast<std::uint64_t>(
          static_cast<std::int64_t>(photo_.size()) + r.roomBeyondPhoto));
      // The messages of the operations are caught and dropped. GoogleTest allows one capture of a
      // stream at a time, so each has to be fetched before the next begins.
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      EXPECT_FALSE(r.rewrite(path));
      testing::internal::GetCapturedStdout();
      testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(ReadWhole(path), photo_);
    EXPECT_EQ(folder_.Names(), names);
    testing::internal::CaptureStdout();
    // The same operation without the limit succeeds, so the limit was what stopped it.
    EXPECT_TRUE(r.rewrite(path));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(folder_.Names(), names);
  }
}

TEST_F(InPlaceRewrite, FilesUnderNamesOfOldCopiesAndLinksThereSurvive) {
  const std::string victim = folder_.Write("victim", "someone else's file");
  for (const Rewriter& r : Rewriters()) {
    SCOPED_TRACE(r.name);
    const std::string path = folder_.Write("photo.jpg", photo_);
    for (const bool linkFirst : {false, true}) {
      const std::string link = path + (linkFirst ? ".tmp" : ".t");
      const std::string own = path + (linkFirst ? ".t" : ".tmp");
      // The names swap roles in the second round and are used again by the next operation. Both
      // must be free, or create_symlink throws.
      std::filesystem::remove(link);
      std::filesystem::remove(own);
      std::filesystem::create_symlink(victim, link);
      folder_.Write(own.substr(own.rfind('/') + 1), "the user's own");
      // The previous round has already changed the photo. Without the original bytes, the
      // thumbnail removal would find nothing to remove and report false.
      folder_.Write("photo.jpg", photo_);
      const std::vector<std::string> names = folder_.Names();
      testing::internal::CaptureStdout();
      EXPECT_TRUE(r.rewrite(path));
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(ReadWhole(own), "the user's own");
      EXPECT_TRUE(std::filesystem::is_symlink(link));
      EXPECT_EQ(ReadWhole(victim), "someone else's file");
      EXPECT_EQ(folder_.Names(), names);
    }
  }
}

TEST_F(InPlaceRewrite, ThePhotoKeepsItsPermissionBits) {
  for (const Rewriter& r : Rewriters()) {
    SCOPED_TRACE(r.name);
    for (const std::uint32_t mode : {0600u, 0640u}) {
      // Restores the content for the second mode as well, again because the thumbnail removal only
      // succeeds on a photo that still has its thumbnail.
      const std::string path = folder_.Write("photo.jpg", photo_);
      ASSERT_EQ(chmod(path.c_str(), mode), 0);
      testing::internal::CaptureStdout();
      EXPECT_TRUE(r.rewrite(path));
      testing::internal::GetCapturedStdout();
      struct stat status;
      ASSERT_EQ(stat(path.c_str(), &status), 0);
      // The mask drops the file type, which st_mode holds beside the permission bits.
      EXPECT_EQ(status.st_mode & 07777, mode);
    }
  }
}

TEST_F(InPlaceRewrite, NamesUpToTheLongestTheSystemTakesCanBeRewritten) {
  for (const Rewriter& r : Rewriters()) {
    // The thumbnail component takes paths of at most 258 characters, folder included.
    if (std::string(r.name) == "thumbnail removal") continue;
    SCOPED_TRACE(r.name);
    for (const std::size_t length : {245u, 250u, 255u}) {
      // The length includes the four characters of ".jpg", so 255 gives 251 times 'n'. A name that
      // long leaves no room for a copy named by adding a suffix.
      const std::string name = std::string(length - 4, 'n') + ".jpg";
      const std::string path = folder_.Write(name, photo_);
      EXPECT_TRUE(r.rewrite(path)) << length;
      EXPECT_NE(ReadWhole(path), photo_) << length;
      // The whole folder is compared with this one name, which works only because each round
      // removes its photo at the end.
      EXPECT_EQ(folder_.Names(), std::vector<std::string>{name});
      std::filesystem::remove(path);
    }
  }
}

}  // namespace
}  // namespace picta
