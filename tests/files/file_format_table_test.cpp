/*
 * Checks how file names lead to formats, and which formats can be opened, saved or hold high
 * dynamic range. An extension may have more than one row in the table, so a lookup takes an index
 * that counts the matches for that name and gives FILE_FORMAT_UNKNOWN past the last one. The
 * numbered list of supported formats names such an extension once, which is why 27 rows give 25
 * names. The last test has eight threads ask for that count at the same time.
 */
#include <picta/files/file_format_table.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using picta::ZoBitmap;

TEST(FileFormatTable, FormatsByName) {
  struct Case {
    const char16_t* name;
    std::uint32_t index;
    ZoBitmap::ZoFileFormat format;
  };
  // Case does not matter and the last dot decides, as in "a.b.TgA". A dot before a slash or
  // backslash belongs to a folder, and ".bmp" counts as a name without an extension.
  const Case cases[] = {
      {u"photo.JPG", 0, ZoBitmap::FILE_FORMAT_JPG},
      {u"photo.jpeg", 0, ZoBitmap::FILE_FORMAT_JPG},
      {u"photo.jpeg", 1, ZoBitmap::FILE_FORMAT_UNKNOWN},
      {u"scan.tif", 0, ZoBitmap::FILE_FORMAT_RAW},
      {u"scan.tif", 1, ZoBitmap::FILE_FORMAT_TIF},
      {u"scan.tif", 2, ZoBitmap::FILE_FORMAT_UNKNOWN},
      {u"scan.TIFF", 1, ZoBitmap::FILE_FORMAT_TIF},
      {u"a.b.TgA", 0, ZoBitmap::FILE_FORMAT_TGA},
      {u"x.Dng", 0, ZoBitmap::FILE_FORMAT_RAW},
      {u".bmp", 0, ZoBitmap::FILE_FORMAT_UNKNOWN},
      {u"name.", 0, ZoBitmap::FILE_FORMAT_UNKNOWN},
      {u"folder.old\\file", 0, ZoBitmap::FILE_FORMAT_UNKNOWN},
      {u"folder.png/file", 0, ZoBitmap::FILE_FORMAT_UNKNOWN},
      {u"noextension", 0, ZoBitmap::FILE_FORMAT_UNKNOWN},
      {u"", 0, ZoBitmap::FILE_FORMAT_UNKNOWN},
      {nullptr, 0, ZoBitmap::FILE_FORMAT_UNKNOWN},
  };
  for (const Case& c : cases) {
    // The message narrows the name one unit at a time, which stays readable because these names
    // are plain ASCII.
    EXPECT_EQ(ZoBitmap::FileFormat(c.name, c.index), c.format)
        << (c.name ? std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name))
                   : "null")
        << " #" << c.index;
  }
}

TEST(FileFormatTable, Flags) {
  struct Case {
    const char16_t* name;
    bool open, save, hdr;
  };
  // Being opened does not imply being saved: gif and cr2 only open. An unknown or absent extension
  // gives false for all three questions.
  const Case cases[] = {
      {u"scan.tif", true, true, false}, {u"a.dds", true, true, true},
      {u"a.EXR", true, true, true},     {u"a.gif", true, false, false},
      {u"a.cr2", true, false, false},   {u"a.png", true, true, false},
      {u"a.xyz", false, false, false},  {u"a", false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZoBitmap::CanOpen(c.name), c.open);
    EXPECT_EQ(ZoBitmap::CanSave(c.name), c.save);
    EXPECT_EQ(ZoBitmap::IsHighDynamicRange(c.name), c.hdr);
  }
}

TEST(FileFormatTable, NamesOf512CharactersAreRefused) {
  std::u16string name(507, u'a');
  name += u".png";
  ASSERT_EQ(name.size(), 511u);
  EXPECT_EQ(ZoBitmap::FileFormat(name.c_str(), 0), ZoBitmap::FILE_FORMAT_PNG);
  // One more character in front leaves the extension as it was, so the length alone, now 512,
  // explains the refusal.
  name = u"b" + name;
  EXPECT_EQ(ZoBitmap::FileFormat(name.c_str(), 0), ZoBitmap::FILE_FORMAT_UNKNOWN);
  EXPECT_FALSE(ZoBitmap::CanOpen(name.c_str()));
  EXPECT_FALSE(ZoBitmap::CanSave(name.c_str()));
}

TEST(FileFormatTable, SupportedFormats) {
  EXPECT_EQ(ZoBitmap::NumSupportedFormats(), 25);
  struct Case {
    std::int32_t index;
    bool saving;
    std::u16string text;
  };
  // Both lists use the same numbering: a format that cannot be saved keeps its position and gives
  // an empty text when saving is asked for, as 0 and 9 do. Numbers outside 0 to 24 give an empty
  // text too.
  const Case cases[] = {
      {0, false, u"3fr"}, {0, true, u""},    {9, false, u"gif"}, {9, true, u""},
      {10, true, u"jpeg"}, {23, true, u"tif"}, {24, true, u"tiff"}, {24, false, u"tiff"},
      {25, false, u""},   {-1, false, u""},  {22, true, u"tga"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::u16string(ZoBitmap::SupportedFormat(c.index, c.saving)), c.text)
        << c.index << " " << c.saving;
  }
  const auto table = picta::FileFormatTable();
  ASSERT_EQ(table.size(), 27u);
  EXPECT_EQ(std::u16string(table[23].extension), u"tif");
  EXPECT_EQ(table[23].format, ZoBitmap::FILE_FORMAT_RAW);
  EXPECT_EQ(table[24].format, ZoBitmap::FILE_FORMAT_TIF);
  EXPECT_EQ(std::u16string(table[10].extension), u"jpeg");
}

TEST(FileFormatTableDeathTest, FirstUseFromEightThreadsBuildsOneTable) {
  // A fresh process, so that the table really is built under contention.
  EXPECT_EXIT(
      {
        std::vector<std::thread> threads;
        std::vector<std::int32_t> counts(8);
        for (int t = 0; t < 8; ++t) {
          // The vector has its full size before the first thread starts and each thread writes its
          // own element, so the counts need no lock. They are read only after the joins.
          threads.emplace_back([&counts, t] { counts[t] = ZoBitmap::NumSupportedFormats(); });
        }
        for (std::thread& thread : threads) thread.join();
        for (std::int32_t n : counts) {
          // Status 1 means that a thread saw a wrong count, status 2 that the finished table has a
          // wrong number of rows.
          if (n != 25) std::_Exit(1);
        }
        std::_Exit(picta::FileFormatTable().size() == 27 ? 0 : 2);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
