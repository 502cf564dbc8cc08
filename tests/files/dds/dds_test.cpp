/*
 * Checks reading and writing of DDS files against fixtures, computed pictures and raw header
 * fields. Most reader tests run twice, once from a file and once from a memory block, and expect
 * the same bitmap either way. The writer tests save into a scratch folder, look at the bytes
 * themselves and often load the file again, so header and reader are checked against each other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <picta/image/bitmap.h>
#include "support/fixtures.h"
#include "support/scratch_folder.h"
#include "support/test_bitmaps.h"

namespace {

using picta::ZoBitmap;
using picta::test::ReadFixture;
using picta::test::SourcePixel;
using RGBA = ZoBitmap::ZoRGBA;
using HDR = ZoBitmap::ZoRGBAHDR;

// Joins four bytes, lowest first. The top byte is widened to unsigned before the shift, since a
// value of 0x80 or more would otherwise reach the sign bit of an int.
std::uint32_t At32(const std::vector<std::uint8_t>& b, std::size_t o) {
  return b[o] | b[o + 1] << 8 | b[o + 2] << 16 | static_cast<std::uint32_t>(b[o + 3]) << 24;
}

bool ReadDds(ZoBitmap& b, const std::vector<std::uint8_t>& bytes) {
  return b.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()), ZoBitmap::FILE_FORMAT_DDS,
                false);
}

bool LoadFixture(ZoBitmap& b, const std::string& name) {
  const std::u16string path = picta::test::WidePath(picta::test::FixturePath("dds/" + name));
  return b.Load(path.c_str(), false);
}

// The same file through Load (a file read on demand) and through Read (a memory block).
class DdsReader : public testing::TestWithParam<bool> {
 protected:
  // The parameter picks the path: true loads by file name, false hands over the bytes of the same
  // fixture.
  bool Open(ZoBitmap& b, const std::string& name) {
    return GetParam() ? LoadFixture(b, name) : ReadDds(b, ReadFixture("dds/" + name));
  }
};

// The generator names the two runs, so a failure report ends in Load or Read rather than in 0 or
// 1.
INSTANTIATE_TEST_SUITE_P(LoadAndRead, DdsReader, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Load" : "Read";
                         });

TEST_P(DdsReader, ImageMagickUncompressedFilesShowTheSourcePicture) {
  struct Case {
    const char* file;
    std::int32_t bits;
    bool alpha;
  };
  for (const Case& c : {Case{"rgba32.dds", 32, true}, Case{"rgb24.dds", 24, false}}) {
    SCOPED_TRACE(c.file);
    ZoBitmap b;
    ASSERT_TRUE(Open(b, c.file));
    EXPECT_EQ(b.PixelFormatDescriptor.Format, ZoBitmap::PIXEL_FORMAT_RGBA);
    EXPECT_EQ(b.PixelFormatDescriptor.BitsPerPixel, c.bits);
    EXPECT_EQ(b.Width, picta::test::kSourceWidth);
    EXPECT_EQ(b.Height, picta::test::kSourceHeight);
    EXPECT_EQ(b.UsesAlpha, c.alpha);
    EXPECT_EQ(b.LoadedUsingAlpha, c.alpha);
    EXPECT_FALSE(b.UsesPremultipliedAlpha);
    EXPECT_EQ(b.PremultipliedAlphaPower, 1.0f);
    for (std::int32_t y = 0; y < b.Height; ++y) {
      for (std::int32_t x = 0; x < b.Width; ++x) {
        RGBA expected = SourcePixel(x, y);
        // The 24-bit file stores no alpha, so its pixels must read as opaque.
        if (!c.alpha) expected.Alpha = 255;
        ASSERT_EQ(b.Pixel(x, y), expected) << x << "," << y;
      }
    }
  }
}

// DXT blocks are kept as stored; decoded, they match ImageMagick's own decoding.
TEST_P(DdsReader, DxtFilesKeepTheirBlocks) {
  struct Case {
    const char* file;
    const char* decoded;
    ZoBitmap::ZoPixelFormat format;
    std::int32_t side, stored_side;
  };
  // Stored sides are rounded up to whole 4 x 4 blocks: 30 becomes 32, while 16 already fits.
  const Case cases[] = {
      {"dxt1_30x30.dds", "dds/dxt1_30x30.rgba", ZoBitmap::PIXEL_FORMAT_DXT1, 30, 32},
      {"dxt5_mipmaps.dds", "dds/dxt5_mipmaps.rgba", ZoBitmap::PIXEL_FORMAT_DXT5, 16, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ZoBitmap b;
    ASSERT_TRUE(Open(b, c.file));
    EXPECT_EQ(b.PixelFormatDescriptor.Format, c.format);
    EXPECT_EQ(b.Width, c.stored_side);
    EXPECT_EQ(b.Height, c.stored_side);
    const std::vector<std::uint8_t> file = ReadFixture(std::string("dds/") + c.file);
    // The surface starts at byte 128, after the 4-byte magic and the 124-byte header. This
    // comparison has to come before Convert, which replaces the blocks.
    const auto stored = static_cast<std::size_t>(b.NumPixelBytes());
    EXPECT_EQ(std::memcmp(b.Pixels, file.data() + 128, stored), 0);

    ASSERT_TRUE(b.Convert(ZoBitmap::QUALITY_HIGH, ZoBitmap::PIXEL_FORMAT_RGBA, 32));
    const std::vector<std::uint8_t> expected = ReadFixture(c.decoded);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(c.side * c.side * 4));
    int worst = 0;
    // Walks just the 30 x 30 pixels of the reference; the two padding columns and rows of the
    // bitmap have no counterpart in it.
    for (std::int32_t y = 0; y < c.side; ++y) {
      for (std::int32_t x = 0; x < c.side; ++x) {
        const std::uint8_t* e = expected.data() + (y * c.side + x) * 4;
        const RGBA p = b.Pixel(x, y);
        // Compares red, green and blue but not alpha, and keeps the largest difference, so one
        // check at the end covers the whole picture.
        for (int k = 0; k < 3; ++k) {
          const int got = k == 0 ? p.Red : k == 1 ? p.Green : p.Blue;
          worst = std::max(worst, std::abs(got - e[k]));
        }
      }
    }
    // Decoders round the interpolated colours differently.
    EXPECT_LE(worst, 3);
  }
}

TEST_P(DdsReader, FloatSurfacesAreRedFirst) {
  // Every value here fits a half float exactly, 65504 being the largest finite one, so both files
  // can be compared without a tolerance.
  const HDR expected[2] = {HDR(0.5f, 1.0f, 2.0f, 0.25f), HDR(-1.0f, 0.0f, 65504.0f, 1.0f)};
  for (const auto& [file, bits] : {std::pair{"half_float.dds", 64}, std::pair{"float.dds", 128}}) {
    SCOPED_TRACE(file);
    ZoBitmap b;
    ASSERT_TRUE(Open(b, file));
    EXPECT_EQ(b.PixelFormatDescriptor.Format, ZoBitmap::PIXEL_FORMAT_RGBA_HDR);
    EXPECT_EQ(b.PixelFormatDescriptor.BitsPerPixel, bits);
    // For float pixels the masks hold channel positions rather than bits: red is 0 and alpha is 3.
    EXPECT_EQ(b.PixelFormatDescriptor.RedMask, 0u);
    EXPECT_EQ(b.PixelFormatDescriptor.AlphaMask, 3u);
    EXPECT_TRUE(b.UsesAlpha);
    EXPECT_EQ(b.PixelHDR(0, 0), expected[0]);
    EXPECT_EQ(b.PixelHDR(1, 0), expected[1]);
  }
}

TEST_P(DdsReader, AlphaMaskOnlyWithAlphaPixels) {
  ZoBitmap b;
  ASSERT_TRUE(Open(b, "rgb16_alpha_mask_without_flag.dds"));
  EXPECT_EQ(b.PixelFormatDescriptor.BitsPerPixel, 16);
  // With red in bits 10 to 14, bit 15 is left over. The alpha mask must be dropped, or the pixels
  // below would gain alpha from that bit.
  EXPECT_EQ(b.PixelFormatDescriptor.RedMask, 0x7C00u);
  EXPECT_EQ(b.PixelFormatDescriptor.AlphaMask, 0u);
  EXPECT_FALSE(b.UsesAlpha);
  // Full 5-bit channels read back as 0xF8; the set top bit is not taken as alpha.
  EXPECT_EQ(b.Pixel(0, 0), RGBA(0xF8, 0, 0, 255));
  EXPECT_EQ(b.Pixel(1, 0), RGBA(0, 0, 0xF8, 255));
}

TEST_P(DdsReader, RowsStartAtThePitch) {
  ZoBitmap b;
  ASSERT_TRUE(Open(b, "padded_pitch.dds"));
  ASSERT_EQ(b.Width, 5);
  ASSERT_EQ(b.Height, 3);
  for (std::int32_t y = 0; y < 3; ++y) {
    for (std::int32_t x = 0; x < 5; ++x) {
      // Each colour is made from its own position, so a row read from the wrong offset differs
      // from its neighbours at once.
      ASSERT_EQ(b.Pixel(x, y), RGBA(x, y, x + y, 255)) << x << "," << y;
    }
  }
}

TEST_P(DdsReader, SurfaceCutShortKeepsItsWholeRows) {
  // Rows 0 to 2 are whole, row 3 is cut, row 4 missing.
  ZoBitmap b;
  ASSERT_TRUE(Open(b, "truncated_rows.dds"));
  for (std::int32_t y = 0; y < b.Height; ++y) {
    for (std::int32_t x = 0; x < b.Width; ++x) {
      // Row 3 comes back as zeros throughout, including the pixels whose bytes were in the file.
      ASSERT_EQ(b.Pixel(x, y), y < 3 ? SourcePixel(x, y) : RGBA(0, 0, 0, 0)) << x << "," << y;
    }
  }
}

TEST_P(DdsReader, MalformedFilesFail) {
  for (const char* file :
       {"short_header.dds", "wrong_magic.dds", "luminance_only.dds", "unknown_fourcc.dds",
        "rgb8.dds", "huge_rgba_declared.dds", "huge_dxt5_declared.dds", "width_top_bit.dds",
        "height_all_ones.dds"}) {
    // Names the file in the failure message, as the loop shares its checks between all cases.
    SCOPED_TRACE(file);
    ZoBitmap b;
    EXPECT_FALSE(Open(b, file));
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(b.PixelFormatDescriptor.Format, ZoBitmap::PIXEL_FORMAT_UNKNOWN);
  }
}

TEST(DdsReaderBlocks, DxtCutShortKeepsItsWholeBlocks) {
  // A 32 x 32 stored surface is 64 blocks of 8 bytes, 512 in all.
  const std::vector<std::uint8_t> whole = ReadFixture("dds/dxt1_30x30.dds");
  // 300 bytes of the 512: 37 whole blocks and half of the 38th.
  const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + 128 + 300);
  ZoBitmap b;
  ASSERT_TRUE(ReadDds(b, cut));
  ASSERT_EQ(b.NumPixelBytes(), 512);
  // 37 blocks of 8 bytes make 296. The 4 bytes left over are half a block and must not be copied.
  EXPECT_EQ(std::memcmp(b.Pixels, whole.data() + 128, 296), 0);
  for (std::size_t i = 296; i < 512; ++i) ASSERT_EQ(b.Pixels[i], 0) << i;

  // Less than half of a surface is refused rather than made up of zeros.
  const std::vector<std::uint8_t> scrap(whole.begin(), whole.begin() + 128 + 255);
  // 255 bytes is one short of half of 512. The bitmap was valid after the read above, so the next
  // check also shows that failure clears it.
  EXPECT_FALSE(ReadDds(b, scrap));
  EXPECT_FALSE(b.IsValid());
}

TEST(DdsReaderBlocks, EmptyBlockAndNullPointerFail) {
  ZoBitmap b;
  const std::uint8_t nothing[1] = {0};
  // The pointer is good here, so the zero size alone must cause the failure; the next call turns
  // this round.
  EXPECT_FALSE(b.Read(nothing, 0, ZoBitmap::FILE_FORMAT_DDS, false));
  EXPECT_FALSE(b.Read(nullptr, 128, ZoBitmap::FILE_FORMAT_DDS, false));
  EXPECT_FALSE(b.IsValid());
}

// Gives each writer test a scratch folder of its own, since gtest builds a new fixture object per
// test. Target names a file for the library and Written reads the same file back.
class DdsWriter : public testing::Test {
 protected:
  std::u16string Target(const std::string& name) {
    return picta::test::WidePath(folder_.Path(name));
  }
  // Copies the characters into unsigned bytes, so that At32 does not spread the sign of values
  // from 0x80 up.
  std::vector<std::uint8_t> Written(const std::string& name) {
    const std::string bytes = picta::test::ReadWhole(folder_.Path(name));
    return {bytes.begin(), bytes.end()};
  }
  picta::test::ScratchFolder folder_;
};

TEST_F(DdsWriter, HeaderByLayout) {
  struct Case {
    const char* name;
    ZoBitmap::ZoPixelFormat format;
    std::int32_t bits;
    std::uint32_t masks[4];
    bool premultiplied;
    std::uint32_t flags, pitch, pf_flags, fourcc, bit_count;
  };
  constexpr std::uint32_t D = ZoBitmap::kDefaultMask;
  constexpr auto RGBA_ = ZoBitmap::PIXEL_FORMAT_RGBA;
  constexpr auto HDR_ = ZoBitmap::PIXEL_FORMAT_RGBA_HDR;
  // The pitch is the exact row length for five pixels, without padding: 5 x 3 = 15 for 24 bits and
  // 5 x 16 = 80 for 128 bits. In the pixel format flags, bit 0x1 goes with alpha, 0x4 with a
  // format code, 0x40 with masks and 0x8000 with premultiplied alpha.
  const Case cases[] = {
      {"rgb24", RGBA_, 24, {D, D, D, D}, false, 0x2100F, 15, 0x40, 0, 24},
      {"rgba32", RGBA_, 32, {D, D, D, D}, true, 0x2100F, 20, 0x8041, 0, 32},
      {"argb1555", RGBA_, 16, {D, D, D, D}, false, 0x2100F, 10, 0x41, 0, 16},
      {"rgb565", RGBA_, 16, {0xF800, 0x7E0, 0x1F, 0}, false, 0x2100F, 10, 0x40, 0, 16},
      {"hdr64", HDR_, 64, {D, D, D, D}, false, 0x2100F, 40, 0x5, 113, 0},
      {"hdr64 premultiplied", HDR_, 64, {D, D, D, D}, true, 0x2100F, 40, 0x8005, 113, 0},
      {"hdr128", HDR_, 128, {D, D, D, D}, false, 0x2100F, 80, 0x5, 116, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZoBitmap b;
    ASSERT_TRUE(b.Create(c.format, c.bits, 5, 3, c.masks[0], c.masks[1], c.masks[2], c.masks[3]));
    b.UsesPremultipliedAlpha = c.premultiplied;
    // No format is given, so the choice has to come from the .dds ending.
    ASSERT_TRUE(b.Save(Target("a.dds").c_str(), 1.0f, ZoBitmap::FILE_FORMAT_UNKNOWN, false));
    const auto bytes = Written("a.dds");
    // Three rows of the pitch follow the 128 header bytes, with nothing after them.
    ASSERT_EQ(bytes.size(), 128 + 3 * c.pitch);
    EXPECT_EQ(std::memcmp(bytes.data(), "DDS ", 4), 0);
    EXPECT_EQ(At32(bytes, 4), 124u);
    EXPECT_EQ(At32(bytes, 8), c.flags);
    // Height comes before width in the header: 3 at offset 12, then 5 at 16.
    EXPECT_EQ(At32(bytes, 12), 3u);
    EXPECT_EQ(At32(bytes, 16), 5u);
    EXPECT_EQ(At32(bytes, 20), c.pitch);
    EXPECT_EQ(At32(bytes, 24), 0u);
    EXPECT_EQ(At32(bytes, 28), 1u);
    EXPECT_EQ(At32(bytes, 76), 32u);
    EXPECT_EQ(At32(bytes, 80), c.pf_flags);
    EXPECT_EQ(At32(bytes, 84), c.fourcc);
    EXPECT_EQ(At32(bytes, 88), c.bit_count);
    const std::uint32_t* masks = &b.PixelFormatDescriptor.RedMask;
    // Float layouts are identified by their code, so their mask fields are zero although the
    // descriptor holds channel positions.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(At32(bytes, 92 + 4 * k), c.fourcc ? 0 : masks[k]) << k;
    EXPECT_EQ(At32(bytes, 108), 0x1000u);
    EXPECT_EQ(At32(bytes, 112), 0u);

    ZoBitmap loaded;
    ASSERT_TRUE(loaded.Load(Target("a.dds").c_str(), false));
    // The loaded alpha setting must follow bit 0x1 of the saved flags, as in rgb565, whose alpha
    // mask is 0.
    EXPECT_EQ(loaded.UsesAlpha, (c.pf_flags & 1) != 0);
    EXPECT_EQ(loaded.UsesPremultipliedAlpha, c.premultiplied);
  }
}

TEST_F(DdsWriter, DxtHeaderAndBlocks) {
  for (const auto format : {ZoBitmap::PIXEL_FORMAT_DXT1, ZoBitmap::PIXEL_FORMAT_DXT5}) {
    SCOPED_TRACE(format);
    ZoBitmap b = picta::test::PatternBitmap(picta::test::kLayouts[0], 8, 4);
    ASSERT_TRUE(b.Convert(ZoBitmap::QUALITY_LOW, format));
    // Set by hand because it decides the alpha bit checked below: 0x5 for DXT5 against 0x4 for
    // DXT1.
    b.UsesAlpha = format == ZoBitmap::PIXEL_FORMAT_DXT5;
    ASSERT_TRUE(b.SaveDDS(Target("a.dds").c_str()));
    const auto bytes = Written("a.dds");
    const auto size = static_cast<std::size_t>(b.NumPixelBytes());
    ASSERT_EQ(bytes.size(), 128 + size);
    EXPECT_EQ(At32(bytes, 8), 0xA1007u);
    // Block formats store the size of the whole surface here, not of a row: 8 x 4 pixels are two
    // blocks, 16 bytes in DXT1 and 32 in DXT5. The header flags change to match, with 0x80000 in
    // place of 0x8.
    EXPECT_EQ(At32(bytes, 20), size);
    EXPECT_EQ(At32(bytes, 80), format == ZoBitmap::PIXEL_FORMAT_DXT5 ? 0x5u : 0x4u);
    const char* fourcc = format == ZoBitmap::PIXEL_FORMAT_DXT5 ? "DXT5" : "DXT1";
    EXPECT_EQ(std::memcmp(bytes.data() + 84, fourcc, 4), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 128, b.Pixels, size), 0);
  }
}

TEST_F(DdsWriter, RoundTripKeepsLayoutAndColours) {
  for (const picta::test::Layout& layout : picta::test::kLayouts) {
    // DDS saving refuses palettised bitmaps, as RefusedLayoutsLeaveAnExistingFileAlone checks.
    if (layout.format == ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED) continue;
    SCOPED_TRACE(layout.name);
    const ZoBitmap source = picta::test::PatternBitmap(layout, 6, 5);
    ASSERT_TRUE(source.Save(Target("a.dds").c_str(), 1.0f, ZoBitmap::FILE_FORMAT_DDS, false));
    ZoBitmap loaded;
    ASSERT_TRUE(loaded.Load(Target("a.dds").c_str(), false));
    EXPECT_EQ(loaded.PixelFormatDescriptor.Format, layout.format);
    EXPECT_EQ(loaded.PixelFormatDescriptor.BitsPerPixel, source.PixelFormatDescriptor.BitsPerPixel);
    for (std::int32_t y = 0; y < 5; ++y) {
      for (std::int32_t x = 0; x < 6; ++x) {
        // Float files are red first, so a bitmap in another channel order is reordered.
        ASSERT_EQ(loaded.PixelHDR(x, y), source.PixelHDR(x, y)) << x << "," << y;
      }
    }
  }
}

TEST_F(DdsWriter, RefusedLayoutsLeaveAnExistingFileAlone) {
  // The old content must survive, so a layout has to be refused before the target is opened for
  // writing.
  const std::string existing = "keep me";
  folder_.Write("a.dds", existing);
  // Entry 6 is taken to be the palettised layout; reordering kLayouts would change what this
  // tests.
  ZoBitmap palettised = picta::test::PatternBitmap(picta::test::kLayouts[6], 4, 4);
  ZoBitmap eight;
  // Eight bits split into three red, three green and two blue, without alpha.
  ASSERT_TRUE(eight.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 8, 4, 4, 0xE0, 0x1C, 0x3, 0));
  const ZoBitmap empty;
  const ZoBitmap* refused[] = {&palettised, &eight, &empty};
  for (const ZoBitmap* b : refused) {
    EXPECT_FALSE(b->Save(Target("a.dds").c_str(), 1.0f, ZoBitmap::FILE_FORMAT_DDS, false));
    EXPECT_EQ(picta::test::ReadWhole(folder_.Path("a.dds")), existing);
  }
  // A refusal must not leave an empty new file behind either.
  EXPECT_FALSE(palettised.SaveDDS(Target("new.dds").c_str()));
  EXPECT_FALSE(std::filesystem::exists(folder_.Path("new.dds")));
}

TEST_F(DdsWriter, UnwritablePathFails) {
  const ZoBitmap b = picta::test::PatternBitmap(picta::test::kLayouts[0], 2, 2);
  // The test never makes the folder "missing", so the file cannot be created.
  EXPECT_FALSE(b.SaveDDS(Target("missing/a.dds").c_str()));
}

}  // namespace
