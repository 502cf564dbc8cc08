/*
 * Runs ExtractExifThumbnail and RemoveExifThumbnailInPlace on camera fixtures and hand-built JPEGs
 * and judges them by file bytes, messages and return values. Extraction copies the thumbnail into
 * a second file, while removal rewrites the given file and leaves it alone if other data follows
 * the thumbnail in the Exif block. Calls go through Captured, as the messages are part of what is
 * checked; the threaded test has one capture round all its threads instead. Several tests call
 * removal and then extraction on the same path, to see what a reader finds afterwards.
 */
#include <picta/files/jpegmeta/exif_thumbnail.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "files/jpegmeta/jpeg_bytes.h"
#include <picta/core/conversion.h>
#include <picta/image/bitmap.h>
#include <picta/platform/os/file_system.h>
#include "support/file_size_limit.h"
#include "support/scratch_folder.h"

namespace picta::test {
namespace {

using ::testing::HasSubstr;

struct Output {
  std::string out;
  std::string err;
};

// The captures are process-wide and do not nest, so an action must not call Captured again. A
// check that fails inside the action still fails the test, but the text gtest prints to stdout
// lands in out.
template <class Action>
Output Captured(Action action) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  action();
  Output o;
  o.out = ::testing::internal::GetCapturedStdout();
  o.err = ::testing::internal::GetCapturedStderr();
  return o;
}

std::string Fixture(const std::string& name) { return ReadWhole(DataPath(name)); }

// The Modified, Skipping and Not JPEG messages show the path with backslashes, while Created shows
// it as given, so only the former are compared through this.
std::string Backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

class ExifThumbnail : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch_.Made()); }
  ScratchFolder scratch_;
};

struct CameraFile {
  const char* name;
  // Counted from the TIFF header inside the Exif block, not from the start of the file.
  std::size_t thumbnailOffset;
};
const CameraFile kCameraFiles[] = {{"jpeg/exif_thumbnail.jpg", 180},
                                   {"jpeg/exif_thumbnail_motorola.jpg", 210}};

TEST_F(ExifThumbnail, ExtractionWritesExactlyTheThumbnail) {
  for (const CameraFile& c : kCameraFiles) {
    // The "&i" has to reach both the file name and the message unchanged.
    const std::string out = scratch_.Path("thumb&i.jpg");
    bool extracted = false;
    const Output o =
        Captured([&] { extracted = ExtractExifThumbnail(DataPath(c.name).c_str(), out.c_str()); });
    EXPECT_TRUE(extracted) << c.name;
    EXPECT_EQ(ReadWhole(out), Fixture("jpeg/thumbnail.jpg")) << c.name;
    EXPECT_EQ(o.out, "Created: '" + out + "'\n") << c.name;
  }
}

TEST_F(ExifThumbnail, RemovalCutsTheBlockWhereTheThumbnailBegan) {
  for (const CameraFile& c : kCameraFiles) {
    const std::string before = Fixture(c.name);
    const std::string path = scratch_.Write("camera.jpg", before);
    // A fixed old time, and below a mode set by hand, so that the later checks show both being
    // carried over to the rewritten file.
    const os::FileTimestamp stamp{1000000000, 123456789};
    ASSERT_TRUE(os::SetFileTimes(path.c_str(), stamp, stamp));
    ASSERT_TRUE(os::SetPermissions(path.c_str(), 0640));
    const Output o = Captured([&] { EXPECT_EQ(RemoveExifThumbnailInPlace(path.c_str()), 0); });
    EXPECT_EQ(o.out, "Modified: " + Backslashed(path) + "\n") << c.name;
    const std::string after = ReadWhole(path);
    // The Exif block now opens the file (no JFIF header) and ends where the thumbnail began.
    const std::vector<MarkerSegment> segments = MarkerSegments(after);
    ASSERT_GE(segments.size(), 2u) << c.name;
    EXPECT_EQ(segments[0].marker, 0xE1) << c.name;
    EXPECT_EQ(segments[0].offset, 2u) << c.name;
    // The length counts its own 2 bytes, the 6-byte Exif signature and the TIFF bytes kept: 8 +
    // 180 = 188 for the first file, 8 + 210 = 218 for the second.
    EXPECT_EQ(segments[0].length, 8 + c.thumbnailOffset) << c.name;
    // In the old file the Exif block is the second segment, hence index 1 here and 0 in the new
    // one.
    const MarkerSegment old = MarkerSegments(before)[1];
    ASSERT_EQ(old.marker, 0xE1);
    // Only the length field and the thumbnail-length entry's value differ.
    const std::string oldBlock = before.substr(old.offset + 4, segments[0].length - 2);
    // Contents begin at 6 in the new file, after 2 bytes each of SOI, marker and length. The
    // section's length field thus lies outside both strings, and the one or two bytes that may
    // differ belong to the entry's value.
    const std::string newBlock = after.substr(6, segments[0].length - 2);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < oldBlock.size(); ++i) differing += oldBlock[i] != newBlock[i];
    EXPECT_GE(differing, 1u) << c.name;
    EXPECT_LE(differing, 2u) << c.name;
    // What follows the Exif block, image data included, has to be carried over byte for byte.
    EXPECT_EQ(after.substr(4 + segments[0].length), before.substr(old.offset + 2 + old.length))
        << c.name;
    const std::optional<os::FileStatus> status = os::StatusOfFile(path.c_str());
    ASSERT_TRUE(status);
    EXPECT_EQ(status->Modified.Seconds, stamp.Seconds) << c.name;
    EXPECT_EQ(status->Modified.Nanoseconds, stamp.Nanoseconds) << c.name;
    EXPECT_EQ(status->Permissions, 0640u) << c.name;
    EXPECT_FALSE(os::StatusOfFile((path + ".t").c_str())) << c.name;
    // What is left reads as a block without a thumbnail.
    const std::string out = scratch_.Path("none.jpg");
    // Starts as true, so the check below cannot pass on a value the call never set.
    bool extracted = true;
    const Output again =
        Captured([&] { extracted = ExtractExifThumbnail(path.c_str(), out.c_str()); });
    EXPECT_FALSE(extracted) << c.name;
    EXPECT_EQ(again.err, "Image contains no thumbnail\n") << c.name;
  }
}

// IFD0 with the resolution entries, IFD1 with a 10-byte thumbnail that ends the block.
TiffBytes ResolutionTiff(std::uint32_t unit) {
  TiffBytes tiff(false);
  // IFD0 fills bytes 8 to 49: the count, three 12-byte entries from 10 on, and at 46 the offset 66
  // of IFD1. The resolutions follow as rationals, 240/1 at 50 and 120/1 at 58.
  tiff.U32(8)
      .U16(3)
      .Entry(0x011A, 5, 1, 50)
      .Entry(0x011B, 5, 1, 58)
      .Entry(0x0128, 3, 1, unit)
      .U32(66);
  tiff.U32(240).U32(1).U32(120).U32(1);
  // IFD1 starts at 66. Its entries at 68 and 80 give the thumbnail's offset 96 and length 10, so
  // the text fills 96 to 105.
  tiff.U16(2).Entry(0x0201, 4, 1, 96).Entry(0x0202, 4, 1, 10).U32(0).Text("0123456789");
  return tiff;
}

struct Rewrite {
  const char* name;
  std::string sections;
  std::string jfif;  // the header the rewritten file starts with after SOI
};

TEST_F(ExifThumbnail, RewriteStartsWithJfifUnlessExifComesFirst) {
  const std::string xmp = Section(0xE1, "http://ns.adobe.com/xap/1.0/\0<x/>");
  // Exif writes inches as 2 and centimetres as 3, JFIF as 1 and 2, so the unit drops by one. With
  // Exif unit 1 (none) an existing JFIF header is kept, and without one 300 x 300 per inch is
  // written. The comment or XMP section in front keeps the Exif block from coming first; a JFIF
  // header alone does not, as the last row shows.
  const Rewrite cases[] = {
      {"Exif unit inches", Section(0xFE, "c") + ExifSection(ResolutionTiff(2)),
       JfifSection(1, 240, 120)},
      {"Exif unit centimetres", Section(0xFE, "c") + ExifSection(ResolutionTiff(3)),
       JfifSection(2, 240, 120)},
      {"no Exif unit", JfifSection(2, 100, 50) + xmp + ExifSection(ResolutionTiff(1)),
       JfifSection(2, 100, 50)},
      {"no JFIF header", xmp + ExifSection(ResolutionTiff(1)), JfifSection(1, 300, 300)},
      {"Exif first", JfifSection(2, 100, 50) + ExifSection(ResolutionTiff(2)), ""},
  };
  for (const Rewrite& c : cases) {
    const std::string path = scratch_.Write("r.jpg", JpegFile(c.sections));
    Captured([&] { RemoveExifThumbnailInPlace(path.c_str()); });
    const std::string after = ReadWhole(path);
    EXPECT_EQ(after.substr(2, c.jfif.size()), c.jfif) << c.name;
    // MarkerSegments starts reading at index 2, so cutting the header's size off the front puts
    // that index on the section behind it: byte 20 after an 18-byte JFIF section. In the last row
    // nothing is cut, and the check for 0xE0 is what shows that the old header is gone.
    const std::vector<MarkerSegment> segments = MarkerSegments(after.substr(c.jfif.size()));
    ASSERT_FALSE(segments.empty()) << c.name;
    EXPECT_NE(segments[0].marker, 0xE0) << c.name;
  }
}

TEST_F(ExifThumbnail, ThumbnailBeforeOtherDataIsExtractedButNotRemoved) {
  TiffBytes tiff(false);
  tiff.U32(8).U16(1).Entry(0x010E, 2, 8, 66).U32(26);
  // IFD1 at 26 puts the thumbnail at 56 to 65, and the text that IFD0 points to follows at 66.
  // Removal cuts the block where the thumbnail begins, which would take that text along, so the
  // file must stay as it is.
  tiff.U16(2)
      .Entry(0x0201, 4, 1, 56)
      .Entry(0x0202, 4, 1, 10)
      .U32(0)
      .Text("0123456789")
      .Text(std::string("picture", 8));
  const std::string bytes = JpegFile(ExifSection(tiff));
  const std::string path = scratch_.Write("middle.jpg", bytes);
  const std::string out = scratch_.Path("t.jpg");
  // Removal runs first, so the extraction also proves that the thumbnail is still there.
  const Output o = Captured([&] {
    RemoveExifThumbnailInPlace(path.c_str());
    EXPECT_TRUE(ExtractExifThumbnail(path.c_str(), out.c_str()));
  });
  EXPECT_EQ(ReadWhole(path), bytes);
  EXPECT_EQ(o.out.find("Modified"), std::string::npos);
  EXPECT_EQ(ReadWhole(out), "0123456789");
}

TEST_F(ExifThumbnail, ReadOnlyFilesAreSkippedByRemovalOnly) {
  const std::string before = Fixture("jpeg/exif_thumbnail.jpg");
  const std::string path = scratch_.Write("ro.jpg", before);
  ASSERT_TRUE(os::SetPermissions(path.c_str(), 0444));
  const Output o = Captured([&] { RemoveExifThumbnailInPlace(path.c_str()); });
  EXPECT_EQ(o.out, "Skipping readonly file '" + Backslashed(path) + "'\n");
  EXPECT_EQ(ReadWhole(path), before);
  const std::string out = scratch_.Path("t.jpg");
  Captured([&] { EXPECT_TRUE(ExtractExifThumbnail(path.c_str(), out.c_str())); });
  EXPECT_EQ(ReadWhole(out), Fixture("jpeg/thumbnail.jpg"));
}

TEST_F(ExifThumbnail, MissingFilesAndLongNamesEndWithAFatalError) {
  const std::string out = scratch_.Path("t.jpg");
  const std::string missing = scratch_.Path("missing.jpg");
  // Longer than any path the system takes.
  const std::string tooLong = scratch_.Path(std::string(4096 - scratch_.Path("").size(), 'n'));
  // Linux counts the terminating zero in its path limit of 4096, so 4096 characters are one too
  // many.
  ASSERT_EQ(tooLong.size(), 4096u);
  struct Case {
    std::string path;
    const char* message;
  };
  for (const Case& c : {Case{missing, "\nError : No such file\nin file '"},
                        Case{tooLong, "\nError : filename too long\n"}}) {
    bool extracted = true;
    const Output o = Captured([&] {
      extracted = ExtractExifThumbnail(c.path.c_str(), out.c_str());
      RemoveExifThumbnailInPlace(c.path.c_str());
    });
    EXPECT_FALSE(extracted) << c.message;
    EXPECT_THAT(o.err, HasSubstr(c.message));
    EXPECT_FALSE(os::StatusOfFile(out.c_str())) << c.message;
  }
}

// Paths past the 259 characters of a 260-byte buffer are ordinary on Linux: both entries take
// them, and so does a JPEG save over a photo, which must not carry the old thumbnail over.
TEST_F(ExifThumbnail, LongPathsAreTaken) {
  // Grows by 51 characters a step: from a length of 30 it would stop at 336 after six. Names of 50
  // stay under the 255 bytes Linux allows for one name, so only the whole path is long.
  std::string folder = scratch_.Path("");
  while (folder.size() < 300) folder += std::string(50, 'd') + "/";
  ASSERT_TRUE(std::filesystem::create_directories(folder));
  const std::string camera = folder + "camera.jpg";
  const std::string photo = folder + "photo.jpg";
  const std::string before = Fixture("jpeg/exif_thumbnail.jpg");
  const std::string thumbnail = Fixture("jpeg/thumbnail.jpg");
  // If the fixture did not hold these exact bytes, the searches below would find nothing even when
  // no thumbnail had been removed.
  ASSERT_NE(before.find(thumbnail), std::string::npos);
  for (const std::string& path : {camera, photo}) {
    std::ofstream(path, std::ios::binary) << before;
    ASSERT_EQ(ReadWhole(path), before);
  }

  const std::string out = folder + "thumbnail.jpg";
  Captured([&] { EXPECT_TRUE(ExtractExifThumbnail(camera.c_str(), out.c_str())); });
  EXPECT_EQ(ReadWhole(out), thumbnail);
  Captured([&] { RemoveExifThumbnailInPlace(camera.c_str()); });
  const std::string removed = ReadWhole(camera);
  EXPECT_LT(removed.size(), before.size());
  EXPECT_EQ(removed.find(thumbnail), std::string::npos);

  // photo.jpg still holds the camera picture, so a save that took over its Exif block unchanged
  // would bring the old thumbnail into the new file.
  ZoBitmap picture;
  ASSERT_TRUE(picture.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 24, 16, 16));
  Captured([&] {
    EXPECT_TRUE(picture.Save(basalt::WideCopy(photo).c_str(), 0.9f, ZoBitmap::FILE_FORMAT_JPG,
                             true));
  });
  const std::string saved = ReadWhole(photo);
  EXPECT_NE(saved, before);
  EXPECT_EQ(saved.find(thumbnail), std::string::npos) << "the old picture's thumbnail came along";
}

TEST_F(ExifThumbnail, FilesThatAreNoJpegStayAsTheyWere) {
  const std::string path = scratch_.Write("plain.jpg", "not a picture");
  const Output o = Captured([&] { RemoveExifThumbnailInPlace(path.c_str()); });
  EXPECT_THAT(o.err, HasSubstr("Not JPEG: " + Backslashed(path) + "\n"));
  EXPECT_EQ(ReadWhole(path), "not a picture");
}

TEST_F(ExifThumbnail, FailedWriteBackLeavesTheOldFile) {
  const std::string before = Fixture("jpeg/exif_thumbnail.jpg");
  const std::string path = scratch_.Write("camera.jpg", before);
  // A user's own files under the names an older rewrite used are none of its business.
  scratch_.Write("camera.jpg.t", "mine");
  scratch_.Write("camera.jpg.tmp", "mine too");
  // Taken after the two extra files are written, so the comparison at the end shows anything the
  // failed rewrite left behind.
  const std::vector<std::string> names = scratch_.Names();
  Output o;
  {
    // The disk fills up part-way through the rewritten copy.
    const FileSizeLimit full(256);
    o = Captured([&] { RemoveExifThumbnailInPlace(path.c_str()); });
  }
  EXPECT_THAT(o.err, HasSubstr("Could not write the file"));
  EXPECT_EQ(ReadWhole(path), before);
  EXPECT_EQ(ReadWhole(path + ".t"), "mine");
  EXPECT_EQ(ReadWhole(path + ".tmp"), "mine too");
  EXPECT_EQ(scratch_.Names(), names);
}

TEST_F(ExifThumbnail, EntriesFromSeveralThreadsRunOneAfterTheOther) {
  std::vector<std::thread> threads;
  // Each thread adds to its own element, so no lock is needed.
  std::vector<int> good(4, 0);
  ::testing::internal::CaptureStdout();
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while earlier threads are still running.
    threads.emplace_back([&, t] {
      // Neighbouring threads read files whose thumbnails start at 180 and 210, so state mixed up
      // between calls would give wrong bytes.
      const CameraFile& c = kCameraFiles[t % 2];
      const std::string out = scratch_.Path("t" + std::to_string(t) + ".jpg");
      for (int i = 0; i < 25; ++i) {
        // Counts a pass only if the call succeeded and the file read back holds the whole
        // thumbnail, which makes 25 for each thread.
        good[t] += ExtractExifThumbnail(DataPath(c.name).c_str(), out.c_str()) &&
                   ReadWhole(out) == Fixture("jpeg/thumbnail.jpg");
      }
    });
  }
  // Joined before the capture ends and the counts are read, since the threads print to the
  // captured stdout and write to good.
  for (std::thread& thread : threads) thread.join();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(good, std::vector<int>(4, 25));
}

}  // namespace
}  // namespace picta::test
