#include <picta/files/raw/tiff_directories.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <picta/image/bitmap.h>
#include "support/fixtures.h"

namespace picta {
namespace {

using test::FixturePath;

std::vector<std::uint8_t> Bytes(const std::string& name) {
  std::ifstream in(FixturePath(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A little-endian TIFF with one directory at offset 8 holding one entry.
std::vector<std::uint8_t> OneEntry(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                                   std::uint32_t value, std::uint32_t next = 0) {
  std::vector<std::uint8_t> b = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0};
  auto put = [&b](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  put(tag, 2);
  put(type, 2);
  put(count, 4);
  put(value, 4);
  put(next, 4);
  b.resize(64, 0);
  return b;
}

TEST(TiffDirectories, DirectoriesThatFitTheFileAreLeftToTheDecoder) {
  for (const char* name : {"raw/plain.dng", "raw/jpeg_preview.dng", "raw/default_scale.dng",
                           "rgb_lzw.tif", "photo.jpg"}) {
    EXPECT_TRUE(TiffDirectoriesFit(Bytes(name))) << name;
  }
  EXPECT_TRUE(TiffDirectoriesFit(OneEntry(271, 2, 30, 20)));  // a text inside the file
  // A heap file starts with a byte-order mark but holds no directories.
  std::vector<std::uint8_t> heap = {'I', 'I', 26, 0, 0, 0, 'H', 'E', 'A', 'P', 'C', 'C', 'D', 'R'};
  heap.resize(64, 0xFF);
  EXPECT_TRUE(TiffDirectoriesFit(heap));
}

TEST(TiffDirectories, EntriesAndDirectoriesOutsideTheFileAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"text longer than the file", OneEntry(271, 2, 65, 0)},
      {"text running past the end", OneEntry(271, 2, 30, 40)},
      {"sub-directory outside", OneEntry(330, 4, 1, 4000)},
      {"Exif directory outside", OneEntry(34665, 4, 1, 64)},
      {"next directory outside", OneEntry(254, 4, 1, 0, 1000)},
      {"directory that is its own successor", OneEntry(254, 4, 1, 0, 8)},
  };
  for (const Case& c : cases) EXPECT_FALSE(TiffDirectoriesFit(c.bytes)) << c.what;
}

// Files found by fuzzing whose entry counts reach far past their end (the third with another
// magic number after its byte-order mark); the decoder's own directory parser crashed on them.
TEST(TiffDirectories, FuzzedFilesAreRefusedByTheRawReader) {
  for (const char* name : {"raw/entry_counts_past_end.dng", "raw/entry_counts_past_end_2.dng",
                           "raw/entry_counts_past_end_3.dng"}) {
    ZoBitmap bitmap;
    EXPECT_FALSE(bitmap.LoadRAW(test::WidePath(FixturePath(name)).c_str(), false)) << name;
    EXPECT_FALSE(bitmap.IsValid());
  }
}

}  // namespace
}  // namespace picta
