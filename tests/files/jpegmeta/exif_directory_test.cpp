/*
 * Runs the Exif directory parser over whole camera files and over small TIFF blocks built entry by
 * entry. Load reads a complete JPEG, while ParseExif takes one APP1 section; results are read from
 * Info() and complaints from messages_. ImageInfo is shared state, so several tests clear it
 * between blocks. Offsets in the hand-built blocks count from the TIFF header, so changing the
 * number of entries moves everything after them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/jpegmeta/jpeg_bytes.h"
#include "files/jpegmeta/meta_fixture.h"

namespace picta::test {
namespace {

using ::testing::HasSubstr;

struct CameraFile {
  const char* name;
  std::uint32_t thumbnailOffset;
  const char* make;
  std::int32_t orientation;
};

TEST_F(JpegMetaTest, CameraFilesLocateTheirThumbnail) {
  const std::vector<std::uint8_t> thumbnail = ReadBytes(DataPath("jpeg/thumbnail.jpg"));
  for (const CameraFile& c :
       {CameraFile{"jpeg/exif_thumbnail.jpg", 180, "Canon", 6},
        CameraFile{"jpeg/exif_thumbnail_motorola.jpg", 210, "BigEndian", 8}}) {
    const std::vector<std::uint8_t> file = ReadBytes(DataPath(c.name));
    ASSERT_TRUE(Load(std::string(file.begin(), file.end()), JPEG_READ_METADATA)) << c.name;
    EXPECT_EQ(Info().ThumbnailOffset, c.thumbnailOffset) << c.name;
    EXPECT_EQ(Info().ThumbnailSize, thumbnail.size()) << c.name;
    EXPECT_TRUE(Info().ThumbnailAtEnd) << c.name;
    EXPECT_EQ(Info().CameraMake, c.make) << c.name;
    EXPECT_EQ(Info().Orientation, c.orientation) << c.name;
    const JpegMetaSection* exif = JpegSectionFind(JPEG_MARKER_APP1);
    ASSERT_NE(exif, nullptr);
    // The 8 covers two length bytes and the six of the Exif identifier before the TIFF header.
    // Nothing follows the thumbnail: in the first file it runs from 188 to the section's end.
    EXPECT_EQ(exif->Size(), 8 + c.thumbnailOffset + thumbnail.size()) << c.name;
    EXPECT_TRUE(
        std::equal(thumbnail.begin(), thumbnail.end(), exif->Data.begin() + 8 + c.thumbnailOffset))
        << c.name;
    EXPECT_EQ(messages_, "") << c.name;
  }
  const std::vector<std::uint8_t> file = ReadBytes(DataPath("jpeg/exif_thumbnail.jpg"));
  ASSERT_TRUE(Load(std::string(file.begin(), file.end()), JPEG_READ_METADATA));
  EXPECT_FLOAT_EQ(Info().XResolution, 72.0f);
  EXPECT_FLOAT_EQ(Info().YResolution, 72.0f);
  EXPECT_EQ(Info().ResolutionUnit, 2);
}

// IFD0 at 8 with an Orientation entry and, when description is set, an ImageDescription whose
// 8 bytes lie at descriptionAt; IFD1 at 26 or 38 with the thumbnail's offset and length; the
// thumbnail's bytes follow at thumbnailAt.
TiffBytes ThumbnailTiff(bool motorola, std::uint32_t offset, std::uint32_t length,
                        const std::string& thumbnail, bool description = false) {
  TiffBytes tiff(motorola);
  // The TIFF header takes 8 bytes and a directory 2, then 12 per entry, then 4 for the link: 8 +
  // 18 = 26 with one entry, 8 + 30 = 38 with two. IFD1 has two entries, so the thumbnail starts at
  // 56 or 68.
  const std::uint32_t ifd1 = description ? 38 : 26;
  tiff.U32(8).U16(description ? 2 : 1).Entry(0x0112, 3, 1, 1);
  // Eight bytes do not fit the entry's four-byte value field, so it holds an offset: 38 + 30 + 10
  // = 78 for a ten-byte thumbnail.
  if (description)
    tiff.Entry(0x010E, 2, 8, ifd1 + 30 + static_cast<std::uint32_t>(thumbnail.size()));
  tiff.U32(ifd1);
  tiff.U16(2).Entry(0x0201, 4, 1, offset).Entry(0x0202, 4, 1, length).U32(0);
  tiff.Text(thumbnail);
  if (description) tiff.Text(std::string("picture", 8));
  return tiff;
}

TEST_F(JpegMetaTest, ThumbnailPositionsStayInsideTheBlock) {
  const std::string thumb = "0123456789";
  for (const bool motorola : {false, true}) {
    ParseExif(ExifSection(ThumbnailTiff(motorola, 56, 10, thumb)));
    EXPECT_EQ(Info().ThumbnailOffset, 56u);
    EXPECT_EQ(Info().ThumbnailSize, 10u);
    EXPECT_TRUE(Info().ThumbnailAtEnd);
    // The length entry's value: IFD1 at 26, its second entry, 8 bytes into it.
    EXPECT_EQ(Info().ThumbnailSizeOffset, 26 + 2 + 12 + 8);
    EXPECT_EQ(messages_, "");
  }
  // Without the reset, the size of 10 left by the loop could satisfy the next check.
  JpegMeta().ImageInfo = {};
  // The data ends at 66, so of the 100 bytes claimed from offset 56 only 10 exist.
  ParseExif(ExifSection(ThumbnailTiff(false, 56, 100, thumb)));
  EXPECT_EQ(Info().ThumbnailSize, 10u) << "a length past the data is clipped to its end";
  JpegMeta().ImageInfo = {};
  ParseExif(ExifSection(ThumbnailTiff(false, 1000, 10, thumb)));
  EXPECT_EQ(Info().ThumbnailOffset, 0u) << "an offset beyond the data records no thumbnail";
  EXPECT_EQ(Info().ThumbnailSize, 0u);
  JpegMeta().ImageInfo = {};
  ParseExif(ExifSection(ThumbnailTiff(false, 68, 10, thumb, true)));
  EXPECT_EQ(Info().ThumbnailOffset, 68u);
  EXPECT_FALSE(Info().ThumbnailAtEnd) << "a value lies after the thumbnail";
}

TEST_F(JpegMetaTest, DirectoryChainThatLinksBackEndsAtTheNestingLimit) {
  TiffBytes tiff(false);
  // The link to the next directory is 8, the directory's own offset. Its single Orientation entry
  // is therefore read again on each visit, which brings the second message, and the repeated value
  // 3 survives.
  tiff.U32(8).U16(1).Entry(0x0112, 3, 1, 3).U32(8);
  ParseExif(ExifSection(tiff));
  EXPECT_THAT(messages_,
              HasSubstr("Maximum Exif directory nesting exceeded (corrupt Exif header)"));
  EXPECT_THAT(messages_, HasSubstr("More than two orientation in Exif"));
  EXPECT_EQ(Info().Orientation, 3);
}

TEST_F(JpegMetaTest, DirectoriesThatBranchIntoThemselvesEndSoon) {
  // Every entry links back: without a bound the walk would visit 400^5 directories.
  TiffBytes tiff(false);
  tiff.U32(8).U16(400);
  // Tag 0x8769 points to a subdirectory. A nesting limit alone bounds the depth and not the number
  // of visits, so the entries have to be counted across directories.
  for (int i = 0; i < 400; ++i) tiff.Entry(0x8769, 4, 1, 8);
  tiff.U32(0);
  ParseExif(ExifSection(tiff));
  EXPECT_THAT(messages_, HasSubstr("Too many Exif directory entries (corrupt Exif header)"));
}

TEST_F(JpegMetaTest, UserCommentLosesItsTrailingSpacesInTheBlock) {
  TiffBytes tiff(false);
  // The directory ends at 26, where the 16 bytes of the comment begin: an 8-byte character code,
  // then the text padded with spaces.
  tiff.U32(8).U16(1).Entry(0x9286, 7, 16, 26).U32(0).Text(std::string("ASCII\0\0\0Hello   ", 16));
  const std::string section = ExifSection(tiff);
  ParseExif(section);
  EXPECT_EQ(Info().Comment, "Hello");
  EXPECT_EQ(std::string(exif_.end() - 16, exif_.end()), std::string("ASCII\0\0\0Hello\0\0\0", 16));
  // exif_ lacks the two marker bytes of the section; trimming writes NULs over the spaces and
  // leaves the size alone.
  EXPECT_EQ(exif_.size(), section.size() - 2);
  // A comment that came first stays.
  JpegMeta().ImageInfo = {};
  JpegMeta().ImageInfo.Comment = "earlier";
  ParseExif(section);
  EXPECT_EQ(Info().Comment, "earlier");
  EXPECT_EQ(std::string(exif_.end() - 16, exif_.end()), std::string("ASCII\0\0\0Hello   ", 16));
}

struct Malformed {
  const char* message;
  std::string section;  // the APP1 section
};

std::string Exif(const std::string& tiff) {
  return Section(0xE1, std::string("Exif\0\0", 6) + tiff);
}

TEST_F(JpegMetaTest, MalformedBlocksWarnAndStayInside) {
  // Builds a block with one entry and no next directory. It is 26 bytes long, so a value of 5000
  // points far outside.
  const auto ifd = [](std::uint16_t tag, std::uint16_t format, std::uint32_t count,
                      std::uint32_t value) {
    TiffBytes t(false);
    t.U32(8).U16(1).Entry(tag, format, count, value).U32(0);
    return ExifSection(t);
  };
  TiffBytes suspicious(false);
  suspicious.U32(20).To(20).U16(1).Entry(0x0112, 3, 1, 6).U32(0).To(60);
  TiffBytes shortDirectory(false);
  shortDirectory.U32(8).U16(3).Entry(0x0112, 3, 1, 6);
  TiffBytes threeOrientations(false);
  threeOrientations.U32(8)
      .U16(3)
      .Entry(0x0112, 3, 1, 1)
      .Entry(0x0112, 3, 1, 2)
      .Entry(0x0112, 3, 1, 3)
      .U32(0);
  TiffBytes farLink(false);
  farLink.U32(8).U16(1).Entry(0x0112, 3, 1, 1).U32(5000);
  TiffBytes gps(false);
  // The GPS directory at 26 carries two faults, one for each of the two GPS cases below: a
  // latitude in format 3 instead of 5, and a value pointer of 9000.
  gps.U32(8)
      .U16(1)
      .Entry(0x8825, 4, 1, 26)
      .U32(0)
      .U16(2)
      .Entry(0x0002, 3, 1, 1)
      .Entry(0x0004, 5, 1, 9000);
  TiffBytes canon(false);
  canon.U32(8).U16(2).Entry(0x010F, 2, 6, 44).Entry(0x927C, 7, 6, 38).U32(0);
  // The maker note takes 38 to 43: a count of 50 entries that six bytes cannot hold, then four
  // filler bytes. The make string follows at 44, where its entry points.
  canon.U16(50).Text(std::string("ab\0\0Canon\0", 10));
  // The pointer 0xFFFFFFF8 plus 10 bytes wraps to 2 in 32 bits, so a check on the sum alone would
  // take it as inside. The first IFD offset of 4 lies within the 8-byte TIFF header itself.
  const Malformed cases[] = {
      {"Incorrect Exif header", Section(0xE1, "Exif\0")},
      {"Incorrect Exif header",
       Section(0xE1, std::string("Exif\0X", 6) + MinimalTiff(false).Bytes())},
      {"Invalid Exif alignment marker.", Exif("IM*\0")},
      {"Invalid Exif alignment marker.", Section(0xE1, std::string("Exif\0\0I", 7))},
      {"Invalid Exif start (1)", Exif(std::string("II+\0\x08\0\0\0", 8))},
      {"Invalid Exif start (1)", Exif("II")},
      {"invalid offset for first Exif IFD value", Exif(std::string("II*\0", 4))},
      {"invalid offset for first Exif IFD value", Exif(std::string("II*\0\x04\0\0\0", 8))},
      {"Suspicious offset of first Exif IFD value", ExifSection(suspicious)},
      {"Illegally sized Exif subdirectory (0 entries)",
       Exif(std::string("II*\0\x08\0\0\0\x01", 9))},
      {"Illegally sized Exif subdirectory (3 entries)", ExifSection(shortDirectory)},
      {"Illegal number format 13 for tag 0112 in Exif", ifd(0x0112, 13, 1, 1)},
      {"Too many components 65537 for tag 010f in Exif", ifd(0x010F, 2, 65537, 26)},
      {"Illegal value pointer for tag 010f in Exif", ifd(0x010F, 2, 10, 5000)},
      {"Illegal value pointer for tag 010f in Exif", ifd(0x010F, 2, 10, 0xFFFFFFF8u)},
      {"Undefined rotation value 9 in Exif", ifd(0x0112, 3, 1, 9)},
      {"More than two orientation in Exif", ExifSection(threeOrientations)},
      {"Illegal subdirectory link in Exif header", ExifSection(farLink)},
      {"Illegal Exif or interop ofset directory link", ifd(0x8769, 4, 1, 5000)},
      {"Illegal GPS directory link in Exif", ifd(0x8825, 4, 1, 5000)},
      {"Inappropriate format (3) for Exif GPS coordinates!", ExifSection(gps)},
      {"Illegal value pointer for Exif gps tag 0004", ExifSection(gps)},
      {"Illegally sized Exif makernote subdir (50 entries)", ExifSection(canon)},
      {"Illegal format code 2 in Exif header", ifd(0x0201, 2, 4, 0)},
  };
  for (const Malformed& c : cases) {
    JpegMeta().ImageInfo = {};
    ParseExif(c.section);
    EXPECT_THAT(messages_, HasSubstr(c.message)) << c.message;
    EXPECT_EQ(Info().ThumbnailOffset, 0u) << c.message;
  }
  JpegMeta().ImageInfo = {};
  ParseExif(ExifSection(suspicious));
  EXPECT_EQ(Info().Orientation, 6) << "a suspicious first offset is still walked";
  // 9 lies outside the valid 1 to 8, and the 6 from the parse before may not survive it.
  ParseExif(ifd(0x0112, 3, 1, 9));
  EXPECT_EQ(Info().Orientation, 0);
}

TEST_F(JpegMetaTest, ValuesTooShortForTheirFormatConvertToZero) {
  // A rational with no components has no bytes: its inline field and the next entry's first
  // bytes are no value of it.
  TiffBytes tiff(false);
  // Read anyway, the value would be 0x12345678 over 0x00010001, the next entry's tag and format,
  // or about 4660 instead of 0.
  tiff.U32(8).U16(2).Entry(0x011A, 5, 0, 0x12345678).Entry(0x0001, 1, 1, 0).U32(0);
  ParseExif(ExifSection(tiff));
  EXPECT_FLOAT_EQ(Info().XResolution, 0.0f);
}

}  // namespace
}  // namespace picta::test
