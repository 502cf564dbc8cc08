/*
 * Feeds JPEG files, two loaded from disk and the others assembled from byte strings, to the
 * section reader and checks which sections stay, what they leave in the image info and what is
 * printed. The results live in the shared state behind JpegMeta(); the fixture's Load clears it
 * before reading, so a test can load several files in turn and look at the last one alone. The
 * comment test passes sections straight to JpegReadCommentSection and looks at the same state.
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

std::string Fixture(const std::string& name) {
  const std::vector<std::uint8_t> bytes = ReadBytes(DataPath(name));
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(JpegMetaTest, KeepsTheSectionsARewriteNeeds) {
  ASSERT_TRUE(Load(Fixture("jpeg/sections.jpg")));
  // JFIF dropped, APP1 Exif and APP2 kept, only the first comment, then tables, frame, scan.
  const std::vector<std::int32_t> expected = {0xE1, 0xE2, 0xDB, 0xDB, 0xFE, 0xC0,
                                              0xC4, 0xC4, 0xC4, 0xC4, 0xDA, 0x123};
  EXPECT_EQ(Types(), expected);
  EXPECT_TRUE(JpegMeta().HaveAll);
  EXPECT_EQ(Info().Comment, "first comment");
  EXPECT_EQ(Info().CameraMake, "Test");
  // ImageMagick's JFIF header: aspect ratio 1:1 without a unit.
  EXPECT_EQ(Info().JfifUnits, 0);
  EXPECT_EQ(Info().JfifXDensity, 1);
  // The image data is every byte after the scan header.
  const std::string file = Fixture("jpeg/sections.jpg");
  // Takes the first FF DA of the file for the scan marker, which holds only while no earlier
  // section contains that pair of bytes.
  const std::size_t scan = file.find("\xFF\xDA");
  // The length counts its own two bytes but not the marker: a length of 12 puts the data 14 bytes
  // after the 0xFF.
  const std::size_t data = scan + 2 +
                           (static_cast<unsigned char>(file[scan + 2]) << 8 |
                            static_cast<unsigned char>(file[scan + 3]));
  const std::vector<std::uint8_t>& image = JpegMeta().Sections.back().Data;
  EXPECT_EQ(std::string(image.begin(), image.end()), file.substr(data));
}

TEST_F(JpegMetaTest, ModesDecideWhatIsKept) {
  ASSERT_TRUE(Load(Fixture("jpeg/sections.jpg"), JPEG_READ_IMAGE));
  // Against the list above, 0xE1 and 0xFE are gone, while APP2 counts as part of the image.
  const std::vector<std::int32_t> image = {0xE2, 0xDB, 0xDB, 0xC0, 0xC4,
                                           0xC4, 0xC4, 0xC4, 0xDA, 0x123};
  EXPECT_EQ(Types(), image);
  ASSERT_TRUE(Load(Fixture("jpeg/sections.jpg"), JPEG_READ_METADATA));
  // Without the image flag the list ends at the scan header: no 0x123 entry follows.
  EXPECT_EQ(Types().back(), 0xDA);
  EXPECT_FALSE(JpegMeta().HaveAll);
}

TEST_F(JpegMetaTest, OtherApp1SectionsAreDroppedAndXmpIsMarked) {
  ASSERT_TRUE(Load(JpegFile(Section(0xE1, "http://ns.adobe.com/xap/1.0/") + Section(0xE1, "Other") +
                            Section(0xED, "Photoshop 3.0"))));
  // "Other" would stand at index 1 had it been kept; index 2 is already the photo's first table.
  EXPECT_EQ(Types()[0], JPEG_SECTION_XMP);
  EXPECT_EQ(Types()[1], 0xED);
  EXPECT_EQ(Types()[2], 0xDB);
}

TEST_F(JpegMetaTest, JfifDensitiesAndDefaults) {
  ASSERT_TRUE(Load(JpegFile(JfifSection(2, 100, 50))));
  EXPECT_EQ(Info().JfifUnits, 2);
  EXPECT_EQ(Info().JfifXDensity, 100);
  EXPECT_EQ(Info().JfifYDensity, 50);
  // Four bytes without the terminating zero: both complaints are printed, yet the load succeeds
  // and the defaults take over.
  ASSERT_TRUE(Load(JpegFile(Section(0xE0, "JFIF"))));
  EXPECT_THAT(messages_, HasSubstr("Header missing JFIF marker\n"));
  EXPECT_THAT(messages_, HasSubstr("Jfif header too short\n"));
  EXPECT_EQ(Info().JfifUnits, 1);
  EXPECT_EQ(Info().JfifXDensity, 300);
  EXPECT_EQ(Info().JfifYDensity, 300);
}

TEST_F(JpegMetaTest, PaddingBeforeAMarkerIsCountedFromElevenBytes) {
  // Ten bytes before the marker, its own 0xFF included, pass silently; eleven are reported.
  ASSERT_TRUE(Load(JpegFile(std::string(9, '\xFF') + Section(0xFE, "c"))));
  EXPECT_EQ(messages_, "");
  // Two stray bytes, eight 0xFF and the section's own 0xFF make eleven; the message says 10
  // because it leaves out the marker's own.
  ASSERT_TRUE(
      Load(JpegFile(std::string("\x01\x02", 2) + std::string(8, '\xFF') + Section(0xFE, "c"))));
  EXPECT_THAT(messages_, HasSubstr("Extraneous 10 padding bytes before section FE"));
  EXPECT_EQ(Info().Comment, "c");
}

// One input and how it must fail: by JpegMetaFatal when fatal is set, by a plain false otherwise.
// The message need only occur somewhere in the output.
struct BrokenFile {
  const char* name;
  std::string bytes;
  bool fatal;
  const char* message;
};

TEST_F(JpegMetaTest, BrokenFilesFailCleanly) {
  const std::string tables = PhotoTables();
  // Strings with a zero byte inside are given their length, since the constructor would otherwise
  // stop at that zero.
  const BrokenFile cases[] = {
      {"not a JPEG", "\x89PNG\r\n", false, "Not JPEG: "},
      {"empty", "", false, "Not JPEG: "},
      // The end-of-image marker is read with a length like any other.
      {"end of image first", "\xFF\xD8" + Section(0xFE, "c") + std::string("\xFF\xD9\0\x02", 4),
       false, "No image in jpeg!\n"},
      {"end of image at the end", "\xFF\xD8" + Section(0xFE, "c") + "\xFF\xD9", true,
       "Premature end of file?"},
      {"ends after a section", "\xFF\xD8" + Section(0xFE, "c"), true, "Error : "},
      {"ends inside the padding", "\xFF\xD8\xFF\xFF\xFF", true, "Error : "},
      {"length below 2", std::string("\xFF\xD8\xFF\xE1\x00\x01", 6), true, "invalid marker"},
      {"length past the end", std::string("\xFF\xD8\xFF\xE1\x01\x00Exif", 10), true,
       "Premature end of file?"},
      {"end inside the length", std::string("\xFF\xD8\xFF\xE1\x01", 5), true,
       "Premature end of file?"},
  };
  for (const BrokenFile& c : cases) {
    EXPECT_FALSE(Load(c.bytes)) << c.name;
    // Load returns false for both kinds of failure, so fatal_ is what tells them apart.
    EXPECT_EQ(fatal_, c.fatal) << c.name;
    EXPECT_THAT(messages_, HasSubstr(c.message)) << c.name;
    if (!c.fatal) {
      EXPECT_TRUE(JpegMeta().Sections.empty()) << c.name;
    }
  }
}

TEST_F(JpegMetaTest, MissingFileCannotBeOpened) {
  ::testing::internal::CaptureStderr();
  // Calls the reader directly because Load would write the file first.
  EXPECT_FALSE(JpegSectionsLoadFile(scratch_.Path("missing.jpg"), JPEG_READ_METADATA));
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("can't open '"));
}

TEST_F(JpegMetaTest, CommentSectionsBecomePrintableText) {
  // The literal is split before the e, which would otherwise be read as another digit of the \x00
  // escape.
  const char raw[] =
      "a\r\nb\rc\td\x01\x00"
      "e";
  const std::string contents(raw, sizeof raw - 1);
  // Dropping the marker's two bytes leaves the length field in front, the form the function takes.
  const std::string section = Section(0xFE, contents).substr(2);
  JpegReadCommentSection(std::vector<std::uint8_t>(section.begin(), section.end()));
  // The \r\n pair shrinks to \n, the lone \r and the bytes 1 and 0 become '?', and the tab stays.
  EXPECT_EQ(Info().Comment, "a\nb?c\td??e");
  // A carriage return that ends the section stays a '?', read without passing its end.
  const std::string last = Section(0xFE, "x\r").substr(2);
  JpegReadCommentSection(std::vector<std::uint8_t>(last.begin(), last.end()));
  EXPECT_EQ(Info().Comment, "x?");
  const std::string big = Section(0xFE, std::string(5000, 'k')).substr(2);
  JpegReadCommentSection(std::vector<std::uint8_t>(big.begin(), big.end()));
  // A long comment is cut, not refused: 1998 of the 5000 characters remain.
  EXPECT_EQ(Info().Comment.size(), 1998u);
}

}  // namespace
}  // namespace picta::test
