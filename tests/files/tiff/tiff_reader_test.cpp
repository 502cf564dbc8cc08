#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include <picta/core/conversion.h>
#include <picta/image/bitmap.h>
#include "support/decoder_fixtures.h"
#include "support/recording_debugger.h"
#include "support/scratch_folder.h"

namespace picta {
namespace {

std::u16string WideData(const std::string& name) { return basalt::WideCopy(test::DataPath(name)); }

TEST(LoadTIFF, RgbLzwFileInRedFirstLayout) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadTIFF(WideData("rgb_lzw.tif").c_str(), false));
  EXPECT_TRUE(
      bitmap.IsPixelFormat(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000));
  EXPECT_TRUE(bitmap.LoadedUsingAlpha);
  ASSERT_EQ(bitmap.Width, 4);
  ASSERT_EQ(bitmap.Height, 2);
  for (int i = 0; i < 8; ++i) {
    const int* p = test::kPattern[i];
    EXPECT_EQ(bitmap.Pixel(i % 4, i / 4), ZoBitmap::ZoRGBA(p[0], p[1], p[2], 255)) << "pixel " << i;
    EXPECT_EQ(bitmap.Pixels[4 * i], p[0]);  // red first in memory
  }
}

TEST(LoadTIFF, UnassociatedAlphaComesBackStraight) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadTIFF(WideData("rgba_unassociated.tif").c_str(), false));
  for (int i = 0; i < 8; ++i) {
    const int* p = test::kPattern[i];
    const ZoBitmap::ZoRGBA got = bitmap.Pixel(i % 4, i / 4);
    EXPECT_EQ(got.Alpha, p[3]) << "pixel " << i;
    // Stored colour, also under a zero alpha.
    EXPECT_EQ(got.Red, p[0]) << "pixel " << i;
    EXPECT_EQ(got.Green, p[1]) << "pixel " << i;
    EXPECT_EQ(got.Blue, p[2]) << "pixel " << i;
  }
}

TEST(LoadTIFF, DamagedMissingAndForeignFilesFail) {
  for (const char* file : {"truncated.tif", "strip_past_end.tif", "no_such_file.tif", "photo.jpg",
                           "tiff_huge_declared.tif"}) {
    ZoBitmap bitmap;
    EXPECT_FALSE(bitmap.LoadTIFF(WideData(file).c_str(), false)) << file;
    EXPECT_FALSE(bitmap.IsValid()) << file;
  }
  ZoBitmap whole;
  EXPECT_TRUE(whole.LoadTIFF(WideData("gradient_64.tif").c_str(), false));
  EXPECT_EQ(whole.Width, 64);
}

void ExpectSamePicture(const ZoBitmap& got, const ZoBitmap& expected, const std::string& what) {
  ASSERT_EQ(got.Width, expected.Width) << what;
  ASSERT_EQ(got.Height, expected.Height) << what;
  for (std::int32_t y = 0; y < expected.Height; ++y) {
    for (std::int32_t x = 0; x < expected.Width; ++x) {
      EXPECT_EQ(got.Pixel(x, y), expected.Pixel(x, y)) << what << " at " << x << "," << y;
    }
  }
}

// tiff/orientation_N.tif (and palette_orientation_N.tif) store the same rows, tagged N; each
// must load as the first turned the way its tag says it is displayed.
TEST(LoadTIFF, EveryOrientationLoadsAsDisplayed) {
  using Turn = std::function<bool(ZoBitmap&)>;
  const Turn mirror = [](ZoBitmap& b) { return b.Mirror(); };
  const Turn flip = [](ZoBitmap& b) { return b.Flip(); };
  const Turn clockwise = [](ZoBitmap& b) { return b.RotateClockwise(); };
  const Turn anticlockwise = [](ZoBitmap& b) { return b.RotateAntiClockwise(); };
  const struct {
    int orientation;
    std::vector<Turn> turns;
  } cases[] = {
      {1, {}},
      {2, {mirror}},
      {3, {clockwise, clockwise}},
      {4, {flip}},
      {5, {anticlockwise, flip}},  // transposed
      {6, {clockwise}},
      {7, {anticlockwise, mirror}},  // transposed the other way
      {8, {anticlockwise}},
  };
  // The palette set goes through libtiff's RGBA interface; it has the transposed two and 1.
  const std::pair<const char*, std::vector<int>> sets[] = {
      {"tiff/orientation_", {1, 2, 3, 4, 5, 6, 7, 8}}, {"tiff/palette_orientation_", {1, 5, 7}}};
  for (const auto& [prefix, orientations] : sets) {
    ZoBitmap upright;
    ASSERT_TRUE(upright.LoadTIFF(WideData(std::string(prefix) + "1.tif").c_str(), false));
    ASSERT_EQ(upright.Width, 5);
    ASSERT_EQ(upright.Height, 3);
    for (std::int32_t i = 0; i < 15; ++i) {
      const std::int32_t x = i % 5, y = i / 5;
      EXPECT_EQ(upright.Pixel(x, y),
                ZoBitmap::ZoRGBA(40 * x % 256, 60 * y % 256, (13 * x * y + 7) % 256, 255))
          << prefix << " at " << x << "," << y;
    }
    for (const int orientation : orientations) {
      const auto& c = cases[orientation - 1];
      ASSERT_EQ(c.orientation, orientation);
      const std::string name = prefix + std::to_string(orientation) + ".tif";
      ZoBitmap expected(upright);
      for (const Turn& turn : c.turns) ASSERT_TRUE(turn(expected));
      ZoBitmap got;
      ASSERT_TRUE(got.LoadTIFF(WideData(name).c_str(), false)) << name;
      ExpectSamePicture(got, expected, name);
    }
  }
}

// Stored samples arrive as they are: colour under low and zero alpha included, 16-bit samples
// rounded to the nearest 8-bit value. Pillow reads the 8-bit files the same way.
TEST(LoadTIFF, CommonLayoutsKeepTheStoredSamples) {
  const int eightBit[8][4] = {{18, 19, 21, 2},     {200, 100, 50, 0}, {255, 0, 0, 255},
                              {0, 255, 0, 128},    {1, 2, 3, 1},      {250, 251, 252, 254},
                              {0, 0, 0, 0},        {128, 64, 32, 77}};
  const int rounded[8][4] = {{19, 19, 21, 2},   {200, 100, 50, 0},   {255, 0, 0, 255},
                             {0, 255, 1, 128},  {1, 2, 3, 1},        {250, 251, 251, 253},
                             {0, 0, 0, 0},      {128, 64, 32, 77}};
  const struct {
    const char* file;
    const int (*pixels)[4];
    bool grey;
    bool alpha;
  } cases[] = {
      {"tiff/rgba8_lzw.tif", eightBit, false, true},
      {"tiff/rgba8_tiled_deflate.tif", eightBit, false, true},
      {"tiff/grey_alpha8_packbits.tif", eightBit, true, true},
      {"tiff/rgba16_lzw.tif", rounded, false, true},
      {"tiff/grey16.tif", rounded, true, false},
  };
  for (const auto& c : cases) {
    ZoBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadTIFF(WideData(c.file).c_str(), false)) << c.file;
    ASSERT_EQ(bitmap.Width, 4) << c.file;
    ASSERT_EQ(bitmap.Height, 2) << c.file;
    for (int i = 0; i < 8; ++i) {
      const int* p = c.pixels[i];
      const ZoBitmap::ZoRGBA want = c.grey
                                        ? ZoBitmap::ZoRGBA(p[0], p[0], p[0], c.alpha ? p[3] : 255)
                                        : ZoBitmap::ZoRGBA(p[0], p[1], p[2], p[3]);
      EXPECT_EQ(bitmap.Pixel(i % 4, i / 4), want) << c.file << " pixel " << i;
    }
  }
}

// A TIFF of one strip (or one tile) of data bytes, declaring a width x height image of bits-bit
// grey (1-bit: black is 1) with that compression; the strip is said to lie at stripOffset. The
// tile is the image's size unless tileSide says otherwise.
std::string TinyTiff(std::uint32_t width, std::uint32_t height, std::uint16_t bits,
                     std::uint16_t compression, bool tiled, const std::string& data,
                     std::uint32_t stripOffset = 8, std::uint32_t tileSide = 0) {
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t value;
  };
  constexpr std::uint16_t kShort = 3, kLong = 4;
  std::vector<Entry> entries = {{256, kLong, width},
                                {257, kLong, height},
                                {258, kShort, bits},
                                {259, kShort, compression},
                                {262, kShort, std::uint16_t(bits == 1 ? 0 : 1)},
                                {277, kShort, 1}};
  if (tiled) {
    entries.insert(entries.end(), {{322, kLong, tileSide != 0 ? tileSide : width},
                                   {323, kLong, tileSide != 0 ? tileSide : height},
                                   {324, kLong, stripOffset},
                                   {325, kLong, std::uint32_t(data.size())}});
  } else {
    entries.insert(entries.begin() + 5, {273, kLong, stripOffset});
    entries.insert(entries.end(), {{278, kLong, height}, {279, kLong, std::uint32_t(data.size())}});
  }
  std::string out = "II*";
  out += '\0';
  const auto put = [&out](std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
  };
  const std::uint32_t ifd = 8 + static_cast<std::uint32_t>((data.size() + 1) / 2 * 2);
  put(ifd, 4);
  out += data;
  out.resize(ifd, '\0');
  put(entries.size(), 2);
  for (const Entry& e : entries) {
    put(e.tag, 2);
    put(e.type, 2);
    put(1, 4);
    put(e.value, 4);
  }
  put(0, 4);
  return out;
}

// The virtual memory the process holds now, from /proc.
std::uint64_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// 0 when the file is refused with no allocation failing on the way, in an address space that
// leaves 512 MiB free.
int LoadWithLittleAddressSpace(const std::u16string& name) {
  const test::RecordingDebugger reports;
  const rlimit limit = {AddressSpaceInUse() + (512u << 20), RLIM_INFINITY};
  if (setrlimit(RLIMIT_AS, &limit) != 0) return 3;
  ZoBitmap bitmap;
  if (bitmap.LoadTIFF(name.c_str(), false)) return 1;
  return reports.Reports().empty() ? 0 : 2;
}

// Tiny files declaring 16384 x 16384 (a bitmap of 1 GiB) must be refused before the bitmap is
// allocated: in a child whose address space leaves no room for it, an allocation would be
// reported, and none is.
TEST(LoadTIFFDeathTest, TinyFilesDeclaringHugeImagesAreRefusedBeforeAllocating) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 40 KB would have passed a bound of pixels per file byte; fax rows need no more than a bit
  // each, and codecs without a known ratio keep such a bound, so they get 200 bytes.
  const struct {
    const char* what;
    std::uint16_t bits, compression;
    bool tiled;
    std::size_t bytes;
  } cases[] = {
      {"uncompressed", 8, 1, false, 40000},   {"uncompressed tile", 8, 1, true, 40000},
      {"LZW", 8, 5, false, 40000},            {"JPEG", 8, 7, false, 40000},
      {"deflate", 8, 8, false, 40000},        {"deflate tile", 8, 32946, true, 40000},
      {"PackBits", 8, 32773, false, 40000},   {"PackBits, 1-bit", 1, 32773, false, 40000},
      {"fax group 4", 1, 4, false, 200},      {"fax group 3", 1, 3, false, 200},
      {"LZMA", 8, 34925, false, 200},         {"zstd", 8, 50000, false, 200},
  };
  const test::ScratchFolder folder;
  for (const auto& c : cases) {
    const std::string path = folder.Write(
        "huge.tif",
        TinyTiff(16384, 16384, c.bits, c.compression, c.tiled, std::string(c.bytes, '\x55')));
    const std::u16string name = basalt::WideCopy(path);
    EXPECT_EXIT(std::_Exit(LoadWithLittleAddressSpace(name)), ::testing::ExitedWithCode(0), "")
        << c.what;
  }
  // Uncompressed: a file as long as the image, whose strip is said to start near its end.
  const std::uint32_t length = 16384u * 16384u + 4096u;
  const std::string path =
      folder.Write("strip_outside.tif", TinyTiff(16384, 16384, 8, 1, false, "", length - 100));
  ASSERT_EQ(truncate(path.c_str(), length), 0);  // sparse: it costs nothing
  EXPECT_EXIT(std::_Exit(LoadWithLittleAddressSpace(basalt::WideCopy(path))),
              ::testing::ExitedWithCode(0), "")
      << "strip outside the file";
}

// The same files declaring sizes that their bytes can hold are read, so the bounds are not
// refusing everything.
TEST(LoadTIFF, SmallImagesWithinTheirCodecsBoundsAreNotRefused) {
  const test::ScratchFolder folder;
  const std::string path =
      folder.Write("fits.tif", TinyTiff(10, 20, 8, 1, false, std::string(200, '\x40')));
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadTIFF(basalt::WideCopy(path).c_str(), false));
  EXPECT_EQ(bitmap.Pixel(9, 19), ZoBitmap::ZoRGBA(0x40, 0x40, 0x40, 255));
}

// Blank scanned pages made by ImageMagick and tiffcp, whose few hundred bytes stand for far more
// pixels than any ratio bound allows; Pillow reads each as one grey level throughout.
TEST(LoadTIFF, BlankPagesBeyondTheRatioBoundsLoad) {
  const struct {
    const char* file;
    std::int32_t width, height;
    std::uint8_t grey;
  } cases[] = {
      {"tiff/blank_g4_2480x3508.tif", 2480, 3508, 255},  // A4 at 300 dpi
      {"tiff/blank_g4_1728x2292.tif", 1728, 2292, 255},  // a fax page
      {"tiff/blank_g4_1700x2200.tif", 1700, 2200, 255},  // US letter at 200 dpi
      {"tiff/grey200_zstd_4000x4000.tif", 4000, 4000, 200},
  };
  for (const auto& c : cases) {
    ZoBitmap bitmap;
    if (!bitmap.LoadTIFF(WideData(c.file).c_str(), false)) {
      ADD_FAILURE() << c.file << " is refused";
      continue;
    }
    ASSERT_EQ(bitmap.Width, c.width) << c.file;
    ASSERT_EQ(bitmap.Height, c.height) << c.file;
    const ZoBitmap::ZoRGBA want(c.grey, c.grey, c.grey, 255);
    std::uint64_t wrong = 0;
    for (std::int32_t y = 0; y < c.height; ++y) {
      for (std::int32_t x = 0; x < c.width; ++x) wrong += bitmap.Pixel(x, y) != want;
    }
    EXPECT_EQ(wrong, 0u) << c.file;
  }
}

// Whatever its compression ratio, an image whose bitmap and decoded bytes stay within 63 MiB is
// read, and one just beyond keeps to its codec's ratio. 4096 x 4032 RGBA is exactly 63 MiB.
TEST(LoadTIFF, RatioBoundsApplyFromTheAllowanceOn) {
  const test::ScratchFolder folder;
  const std::string junk(200, '\x55');
  const struct {
    const char* what;
    std::string path;
    bool loads;
  } cases[] = {
      {"blank page at the allowance", test::DataPath("tiff/blank_g4_4096x4032.tif"), true},
      {"16-bit RGBA beyond the allowance, within its ratio",
       test::DataPath("tiff/rgba16_zstd_3000x3000.tif"), true},
      {"fax at the allowance", folder.Write("fax_at.tif", TinyTiff(4096, 4032, 1, 4, false, junk)),
       true},
      {"fax beyond", folder.Write("fax_beyond.tif", TinyTiff(4096, 4033, 1, 4, false, junk)),
       false},
      {"zstd beyond", folder.Write("zstd_beyond.tif", TinyTiff(4096, 4033, 8, 50000, false, junk)),
       false},
      // A tile larger than the picture is decoded whole: its bytes count, not the picture's.
      {"deflate tile within",
       folder.Write("tile_within.tif", TinyTiff(16, 16, 8, 8, true, junk, 8, 8112)), true},
      {"deflate tile beyond",
       folder.Write("tile_beyond.tif", TinyTiff(16, 16, 8, 8, true, junk, 8, 8128)), false},
  };
  for (const auto& c : cases) {
    ZoBitmap bitmap;
    EXPECT_EQ(bitmap.LoadTIFF(basalt::WideCopy(c.path).c_str(), false), c.loads) << c.what;
  }
}

// ImageMagick's LZW files with bytes of one strip or tile destroyed: the rest comes out as the
// PNG that ImageMagick wrote from the whole file, through the sample reader (RGB, strips and
// tiles) and libtiff's RGBA interface (palette) alike. The damaged part is whatever libtiff makes
// of it.
TEST(LoadTIFF, ReadsOnPastADamagedStripOrTile) {
  const struct {
    const char* name;
    std::int32_t left, top, right, bottom;  // the damaged strip or tile
  } cases[] = {
      {"tiff/damaged_lzw_rgb", 0, 16, 48, 24},
      {"tiff/damaged_lzw_palette", 0, 16, 48, 24},
      {"tiff/damaged_lzw_tile", 16, 16, 32, 32},
  };
  for (const auto& c : cases) {
    const std::string base(c.name);
    ZoBitmap expected;
    ASSERT_TRUE(expected.LoadGdiplus(WideData(base + ".png").c_str(), false)) << c.name;
    ZoBitmap got;
    if (!got.LoadTIFF(WideData(base + ".tif").c_str(), false)) {
      ADD_FAILURE() << c.name << " is refused";
      continue;
    }
    ASSERT_EQ(got.Width, 48) << c.name;
    ASSERT_EQ(got.Height, 40) << c.name;
    ASSERT_EQ(expected.Width, 48) << c.name;
    ASSERT_EQ(expected.Height, 40) << c.name;
    for (std::int32_t y = 0; y < got.Height; ++y) {
      for (std::int32_t x = 0; x < got.Width; ++x) {
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) continue;
        ASSERT_EQ(got.Pixel(x, y), expected.Pixel(x, y)) << c.name << " at " << x << "," << y;
      }
    }
  }
}

// Opening a named pipe for reading waits for a writer; the reader must refuse it at once. Should
// it wait, the test writes nothing and closes, so that it fails rather than hangs.
TEST(LoadTIFF, NamedPipeIsRefusedWithoutWaiting) {
  const test::ScratchFolder folder;
  const std::string fifo = folder.Path("pipe.tif");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::u16string name = basalt::WideCopy(fifo);
  for (const bool throughLoad : {false, true}) {
    std::future<bool> loaded = std::async(std::launch::async, [&name, throughLoad] {
      ZoBitmap bitmap;
      return throughLoad ? bitmap.Load(name.c_str(), false) : bitmap.LoadTIFF(name.c_str(), false);
    });
    if (loaded.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "the reader waits on the pipe" << (throughLoad ? " (Load)" : "");
      while (loaded.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) close(writer);
      }
    }
    EXPECT_FALSE(loaded.get());
  }
}

}  // namespace
}  // namespace picta
