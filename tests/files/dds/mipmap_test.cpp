/*
 * Tests ZoMipmap, a chain of bitmaps from the full picture down, and ZoMipmapCollection, which
 * holds several such chains. Chains are made blank by count, resampled from a picture or loaded
 * from a file, then resized, converted and saved, and LevelSizes turns a chain into a list to
 * compare. In a cube map each chain is one face, whereas in a volume each chain is one level and
 * its bitmaps are the slices. A refused Create or Load is expected to leave the object empty
 * rather than with its earlier levels.
 */
#include <picta/files/dds/mipmap.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <picta/core/memory_mapped_file.h>
#include <picta/files/dds/mipmap_collection.h>
#include "support/fixtures.h"
#include "support/scratch_folder.h"
#include "support/test_bitmaps.h"

namespace {

using picta::ZoBitmap;
using picta::ZoMipmap;
using picta::ZoMipmapCollection;
using RGBA = ZoBitmap::ZoRGBA;
using Sizes = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Passed for the four last arguments of each Create by count, so no chain here is built with masks
// of its own.
constexpr std::uint32_t D = ZoBitmap::kDefaultMask;

// Level 0 comes first, so one comparison checks the number of levels, their order and both sides
// of each.
Sizes LevelSizes(const ZoMipmap& chain) {
  Sizes sizes;
  for (std::int32_t i = 0; i < chain.NumBitmaps(); ++i) {
    sizes.emplace_back(chain.Bitmap(i)->Width, chain.Bitmap(i)->Height);
  }
  return sizes;
}

std::u16string Fixture(const std::string& name) {
  return picta::test::WidePath(picta::test::FixturePath(name));
}

// Reads a little-endian value, and needs o + 3 to lie inside b. The last byte is cast before its
// shift because a value from 128 up would not fit a signed int at bit 24. The bytes 0F 10 02 00
// give 0x2100F.
std::uint32_t At32(const std::vector<std::uint8_t>& b, std::size_t o) {
  return b[o] | b[o + 1] << 8 | b[o + 2] << 16 | static_cast<std::uint32_t>(b[o + 3]) << 24;
}

bool AllZero(const ZoBitmap& b) {
  for (std::int64_t i = 0; i < b.NumPixelBytes(); ++i) {
    if (b.Pixels[i] != 0) return false;
  }
  return true;
}

ZoBitmap Picture(std::int32_t width, std::int32_t height) {
  return picta::test::PatternBitmap(picta::test::kLayouts[0], width, height);
}

TEST(Mipmap, CreateByCountHalvesEachLevel) {
  ZoMipmap chain;
  // Count 0 asks for the full chain. Each side is halved and rounded down but does not go below 1:
  // after 4 x 1 comes 2 x 1, then 1 x 1, which makes 9 levels from 256.
  ASSERT_TRUE(chain.Create(0, ZoBitmap::PIXEL_FORMAT_RGBA, 32, 256, 64, D, D, D, D));
  EXPECT_EQ(
      LevelSizes(chain),
      (Sizes{{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}}));
  for (std::int32_t i = 0; i < chain.NumBitmaps(); ++i) EXPECT_TRUE(AllZero(*chain.Bitmap(i)));

  ASSERT_TRUE(chain.Create(0, ZoBitmap::PIXEL_FORMAT_RGBA, 32, 1, 1, D, D, D, D));
  EXPECT_EQ(chain.NumBitmaps(), 1);
  ASSERT_TRUE(chain.Create(3, ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 64, 5, 3, D, D, D, D));
  EXPECT_EQ(LevelSizes(chain), (Sizes{{5, 3}, {2, 1}, {1, 1}}));
  // A negative count is refused, and the three levels of the previous Create are gone as well.
  EXPECT_FALSE(chain.Create(-1, ZoBitmap::PIXEL_FORMAT_RGBA, 32, 8, 8, D, D, D, D));
  EXPECT_EQ(chain.NumBitmaps(), 0);

}

// DXT levels hold whole blocks, one block for a level smaller than a block, so that the chain
// is what a DDS reader gives and saves whole.
TEST(Mipmap, CreateByCountGivesDxtLevelsOfWholeBlocks) {
  struct Case {
    ZoBitmap::ZoPixelFormat format;
    std::int32_t width, height;
    Sizes sizes;
  };
  // Sizes are rounded up to multiples of 4 for storage, but the next halving goes on from the
  // unrounded size. So 24 x 12 passes through 12 x 6, 6 x 3, 3 x 1 and 1 x 1, stored as 12 x 8, 8
  // x 4, 4 x 4 and 4 x 4, and 64 x 64 ends with three single blocks.
  const Case cases[] = {
      {ZoBitmap::PIXEL_FORMAT_DXT1, 64, 64,
       {{64, 64}, {32, 32}, {16, 16}, {8, 8}, {4, 4}, {4, 4}, {4, 4}}},
      {ZoBitmap::PIXEL_FORMAT_DXT5, 8, 2, {{8, 4}, {4, 4}, {4, 4}, {4, 4}}},
      {ZoBitmap::PIXEL_FORMAT_DXT3, 24, 12, {{24, 12}, {12, 8}, {8, 4}, {4, 4}, {4, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << ": " << c.width << " x " << c.height);
    ZoMipmap chain;
    ASSERT_TRUE(chain.Create(0, c.format, -1, c.width, c.height, D, D, D, D));
    ASSERT_EQ(LevelSizes(chain), c.sizes);
    for (std::int32_t i = 0; i < chain.NumBitmaps(); ++i) {
      EXPECT_TRUE(chain.Bitmap(i)->IsValid()) << i;
      EXPECT_TRUE(AllZero(*chain.Bitmap(i))) << i;
    }
  }
}

// A chain rebuilt from one of its own levels copies that level before the old levels go.
TEST(Mipmap, CreateFromALevelOfTheSameChain) {
  ZoMipmap chain(Picture(16, 8), 1);
  ASSERT_EQ(chain.NumBitmaps(), 5);
  // Copied out beforehand, because after the rebuild Bitmap(1) names a different level and the old
  // one no longer exists.
  const ZoBitmap level1(*chain.Bitmap(1));
  ASSERT_TRUE(chain.Create(*chain.Bitmap(1), 1));
  EXPECT_EQ(LevelSizes(chain), (Sizes{{8, 4}, {4, 2}, {2, 1}, {1, 1}}));
  EXPECT_TRUE(picta::test::SamePixels(*chain.Bitmap(), level1));
  ASSERT_TRUE(chain.Create(*chain.Bitmap(3), -1));
  EXPECT_EQ(LevelSizes(chain), (Sizes{{1, 1}}));
  ASSERT_TRUE(chain.Create(*chain.Bitmap(0), -1));
  EXPECT_EQ(LevelSizes(chain), (Sizes{{1, 1}}));
}

TEST(Mipmap, CreateFromBitmapStopsAtMinSize) {
  struct Case {
    std::int32_t width, height, min_size;
    Sizes sizes;
  };
  // Each side of a new level is half the one above, but at least min_size. With 16, the 8 of 256 x
  // 8 is raised to 16 from level 1 on, while level 0 keeps its size; the chain ends when both
  // sides have reached 16. With -1 there is level 0 alone.
  const Case cases[] = {
      {100, 40, 1, {{100, 40}, {50, 20}, {25, 10}, {12, 5}, {6, 2}, {3, 1}, {1, 1}}},
      {256, 256, 16, {{256, 256}, {128, 128}, {64, 64}, {32, 32}, {16, 16}}},
      {256, 8, 16, {{256, 8}, {128, 16}, {64, 16}, {32, 16}, {16, 16}}},
      {8, 8, -1, {{8, 8}}},
      // Below 1 is taken as 1.
      {4, 2, 0, {{4, 2}, {2, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " min " << c.min_size);
    const ZoBitmap source = Picture(c.width, c.height);
    ZoMipmap chain(source, c.min_size);
    EXPECT_EQ(LevelSizes(chain), c.sizes);
    EXPECT_TRUE(picta::test::SamePixels(*chain.Bitmap(), source));
    EXPECT_NE(chain.Bitmap(), &source);
  }
  ZoMipmap chain(Picture(16, 16), 1);
  // The levels already there must not be added to: the count stays 5, from 16 down to 1. Here -7
  // acts like 1, although -1 given to the constructor means no further levels.
  chain.CreateMipmaps(-7);
  EXPECT_EQ(chain.NumBitmaps(), 5);
}

TEST(Mipmap, EachLevelIsResampledFromTheOneAbove) {
  ZoMipmap chain(Picture(20, 12), 1);
  ASSERT_GE(chain.NumBitmaps(), 3);
  // Level 1 is 10 x 6. Resizing a copy of it to 5 x 3 must give level 2 pixel for pixel, which
  // ties each level to the one directly above instead of to level 0.
  ZoBitmap expected(*chain.Bitmap(1));
  ASSERT_TRUE(expected.Resize(5, 3, true));
  EXPECT_TRUE(picta::test::SamePixels(*chain.Bitmap(2), expected));
}

TEST(Mipmap, DxtLevelZeroGetsNoResampledLevels) {
  ZoBitmap dxt = Picture(16, 16);
  ASSERT_TRUE(dxt.Convert(ZoBitmap::QUALITY_LOW, ZoBitmap::PIXEL_FORMAT_DXT1));
  // A minimum of 1 would give an uncompressed 16 x 16 picture five levels, but a DXT picture stays
  // alone. To get a filled DXT chain, build the levels first and convert them afterwards, as the
  // round-trip test does.
  ZoMipmap chain(dxt, 1);
  EXPECT_EQ(chain.NumBitmaps(), 1);
}

TEST(Mipmap, IndicesOutsideTheChainGiveNone) {
  ZoMipmap chain;
  EXPECT_EQ(chain.Bitmap(), nullptr);
  EXPECT_EQ(chain.Bitmap(0), nullptr);
  chain.CreateMipmaps(1);
  chain.DestroyChildren();
  EXPECT_EQ(chain.NumBitmaps(), 0);
  ASSERT_TRUE(chain.Create(0, ZoBitmap::PIXEL_FORMAT_RGBA, 32, 4, 4, D, D, D, D));
  ASSERT_EQ(chain.NumBitmaps(), 3);
  EXPECT_EQ(chain.Bitmap(-1), nullptr);
  EXPECT_EQ(chain.Bitmap(3), nullptr);
  // The last index still names a level: the 1 x 1 one.
  ASSERT_NE(chain.Bitmap(2), nullptr);
  EXPECT_EQ(chain.Bitmap(2)->Width, 1);
  EXPECT_EQ(chain.Bitmap(2)->Height, 1);
  EXPECT_EQ(chain.Bitmap(), chain.Bitmap(0));
  chain.DestroyChildren();
  EXPECT_EQ(chain.NumBitmaps(), 1);
}

TEST(Mipmap, ResizeRebuildsOnlyAChainThatHadLevels) {
  ZoMipmap single(Picture(16, 16), -1);
  ASSERT_TRUE(single.Resize(8, 4, true, 1));
  EXPECT_EQ(LevelSizes(single), (Sizes{{8, 4}}));

  ZoMipmap three(Picture(16, 16), 4);
  ASSERT_EQ(three.NumBitmaps(), 3);
  // The new minimum counts, not the 4 the chain was built with: from 32 the levels stop at 8.
  ASSERT_TRUE(three.Resize(32, 32, false, 8));
  EXPECT_EQ(LevelSizes(three), (Sizes{{32, 32}, {16, 16}, {8, 8}}));

  ZoMipmap empty;
  EXPECT_FALSE(empty.Resize(4, 4, true, 1));
}

TEST(Mipmap, ConvertGoesOnAfterAFailedLevel) {
  ZoMipmap chain;
  ASSERT_TRUE(chain.Create(0, ZoBitmap::PIXEL_FORMAT_DXT1, -1, 8, 8, D, D, D, D));
  ASSERT_EQ(chain.NumBitmaps(), 4);
  // An empty level cannot be converted; the levels on both sides of it still are.
  chain.Bitmap(1)->Destroy();
  // False means that at least one level failed, not that the chain is unchanged: levels 0, 2 and 3
  // are already converted.
  EXPECT_FALSE(chain.Convert(ZoBitmap::QUALITY_LOW, ZoBitmap::PIXEL_FORMAT_RGBA, 32));
  for (const std::int32_t i : {0, 2, 3}) {
    EXPECT_TRUE(chain.Bitmap(i)->IsPixelFormat(ZoBitmap::PIXEL_FORMAT_RGBA, 32)) << i;
  }
  EXPECT_FALSE(chain.Bitmap(1)->IsValid());

  ZoMipmap good(Picture(8, 8), 1);
  EXPECT_TRUE(good.Convert(ZoBitmap::QUALITY_HIGH, ZoBitmap::PIXEL_FORMAT_RGBA_HDR));
  for (std::int32_t i = 0; i < good.NumBitmaps(); ++i) {
    EXPECT_TRUE(good.Bitmap(i)->IsPixelFormat(ZoBitmap::PIXEL_FORMAT_RGBA_HDR)) << i;
  }
  // With no level there is none that can fail, so the answer is true, unlike Resize on an empty
  // chain.
  EXPECT_TRUE(ZoMipmap().Convert(ZoBitmap::QUALITY_LOW, ZoBitmap::PIXEL_FORMAT_RGBA));
}

TEST(MipmapLoad, DdsFilesGiveOneLevelPerMipLevel) {
  struct Case {
    const char* file;
    Sizes sizes;
  };
  const Case cases[] = {
      {"dds/rgba32_mipmaps.dds", {{8, 8}, {4, 4}, {2, 2}, {1, 1}}},
      // 30 x 30 DXT1: every level whole blocks, 3 x 3 and 1 x 1 as 4 x 4.
      {"dds/dxt1_30x30_mipmaps.dds", {{32, 32}, {16, 16}, {8, 8}, {4, 4}, {4, 4}}},
      {"dds/cube_mipmaps.dds", {{4, 4}, {2, 2}, {1, 1}}},
      {"dds/no_mipmap_caps.dds", {{16, 16}}},
      {"dds/zero_mipmap_count.dds", {{8, 8}}},
      {"dds/huge_mipmap_count.dds", {{1, 1}}},
      {"dds/rgba32.dds", {{7, 5}}},
      {"tga/rgba32.tga", {{7, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ZoMipmap chain;
    ASSERT_TRUE(chain.Load(Fixture(c.file).c_str()));
    EXPECT_EQ(LevelSizes(chain), c.sizes);
  }
  ZoMipmap chain;
  ASSERT_TRUE(chain.Load(Fixture("dds/rgba32_mipmaps.dds").c_str()));
  const std::vector<std::uint8_t> file = picta::test::ReadFixture("dds/rgba32_mipmaps.dds");
  // Pixel data starts behind the 4-byte magic and the 124-byte header. The levels follow without
  // gaps, 256, 64, 16 and 4 bytes for 32-bit pixels, so the running offset must end at the file
  // size of 468.
  std::size_t offset = 128;
  for (std::int32_t i = 0; i < chain.NumBitmaps(); ++i) {
    const auto n = static_cast<std::size_t>(chain.Bitmap(i)->NumPixelBytes());
    EXPECT_EQ(std::memcmp(chain.Bitmap(i)->Pixels, file.data() + offset, n), 0) << i;
    offset += n;
  }
  EXPECT_EQ(offset, file.size());
}

TEST(MipmapLoad, VolumeGivesTheFirstSliceOfEachLevel) {
  ZoMipmap chain;
  ASSERT_TRUE(chain.Load(Fixture("dds/volume_dxt1_64x64x4.dds").c_str()));
  ASSERT_EQ(LevelSizes(chain),
            (Sizes{{64, 64}, {32, 32}, {16, 16}, {8, 8}, {4, 4}, {4, 4}, {4, 4}}));
  for (std::int32_t level = 0; level < chain.NumBitmaps(); ++level) {
    // The first byte of a slice is 16 * level + slice in this fixture, so a plain 16 * level
    // proves slice 0.
    EXPECT_EQ(chain.Bitmap(level)->Pixels[0], 16 * level) << level;
  }
}

TEST(MipmapLoad, ChainCutShortKeepsTheLevelsThatAreThere) {
  std::vector<std::uint8_t> file = picta::test::ReadFixture("dds/rgba32_mipmaps.dds");
  // Level 0 (256 bytes) whole, 40 of level 1's 64; levels 2 and 3 missing.
  file.resize(128 + 256 + 40);
  basalt::ZoMemoryMappedFile mapped(file.data(), static_cast<std::uint32_t>(file.size()));
  ZoMipmap chain;
  ASSERT_TRUE(chain.LoadDDS(mapped));
  // Level 1 counts though 24 of its bytes are missing. Level 2 would begin at offset 448, past the
  // end at 424, so the chain stops there.
  EXPECT_EQ(LevelSizes(chain), (Sizes{{8, 8}, {4, 4}}));
}

TEST(MipmapLoad, FailuresLeaveAnEmptyChain) {
  for (const char* file : {"gradient_5x9.gif", "dds/luminance_only.dds", "dds/missing.dds",
                           "gradient_64.tif", "dds/deep_volume.dds"}) {
    SCOPED_TRACE(file);
    // Starts with three levels, so the count of 0 shows that a failed load also drops what was
    // there before.
    ZoMipmap chain(Picture(4, 4), 1);
    EXPECT_FALSE(chain.Load(Fixture(file).c_str()));
    EXPECT_EQ(chain.NumBitmaps(), 0);
  }
}

class MipmapSave : public testing::Test {
 protected:
  std::u16string Target(const std::string& name) {
    return picta::test::WidePath(folder_.Path(name));
  }
  std::vector<std::uint8_t> Written(const std::string& name) {
    const std::string bytes = picta::test::ReadWhole(folder_.Path(name));
    return {bytes.begin(), bytes.end()};
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(folder_.Path(name)); }
  picta::test::ScratchFolder folder_;
};

TEST_F(MipmapSave, ByLevelCountAndFormat) {
  ZoBitmap rgb24;
  ASSERT_TRUE(rgb24.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 24, 5, 3));
  const ZoMipmap single(rgb24, -1);
  ASSERT_TRUE(single.Save(Target("single.dds").c_str(), 1.0f, ZoBitmap::FILE_FORMAT_UNKNOWN));
  auto bytes = Written("single.dds");
  ASSERT_EQ(bytes.size(), 128u + 45);
  EXPECT_EQ(At32(bytes, 28), 1u);
  EXPECT_EQ(At32(bytes, 108), 0x1000u);

  const ZoMipmap chain(rgb24, 1);
  ASSERT_EQ(chain.NumBitmaps(), 3);
  ASSERT_TRUE(chain.Save(Target("chain.dds").c_str(), 1.0f, ZoBitmap::FILE_FORMAT_UNKNOWN));
  bytes = Written("chain.dds");
  ASSERT_EQ(bytes.size(), 128u + 45 + 6 + 3);
  // The flags at 8 announce the pitch and the level count besides the size and format; the pitch
  // at 20 is 5 * 3 = 15 bytes, and the count at 28 is 3. The caps at 108 add the complex and
  // mipmap bits to the texture bit that the single picture has alone.
  EXPECT_EQ(At32(bytes, 8), 0x2100Fu);
  EXPECT_EQ(At32(bytes, 20), 15u);
  EXPECT_EQ(At32(bytes, 28), 3u);
  EXPECT_EQ(At32(bytes, 108), 0x401008u);

  ASSERT_TRUE(chain.Save(Target("level0.tga").c_str(), 1.0f, ZoBitmap::FILE_FORMAT_UNKNOWN));
  EXPECT_TRUE(Exists("level0.tga"));
  // tif's first candidate, camera RAW, has no writer.
  EXPECT_FALSE(chain.Save(Target("a.tif").c_str(), 1.0f, ZoBitmap::FILE_FORMAT_UNKNOWN));
  EXPECT_FALSE(chain.Save(Target("a.gif").c_str(), 1.0f, ZoBitmap::FILE_FORMAT_UNKNOWN));
  // The explicit format decides over the extension: GIF is refused here although the name ends in
  // png.
  EXPECT_FALSE(chain.Save(Target("a.png").c_str(), 1.0f, ZoBitmap::FILE_FORMAT_GIF));
  EXPECT_FALSE(ZoMipmap().Save(Target("empty.dds").c_str(), 1.0f, ZoBitmap::FILE_FORMAT_DDS));
  EXPECT_FALSE(Exists("a.tif") || Exists("a.gif") || Exists("a.png") || Exists("empty.dds"));
}

TEST_F(MipmapSave, ChainsRoundTripThroughDds) {
  for (const picta::test::Layout& layout : picta::test::kLayouts) {
    // Chains with a palette are skipped because saving them as DDS is refused, as a later test
    // shows.
    if (layout.format == ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED) continue;
    SCOPED_TRACE(layout.name);
    const ZoMipmap chain(picta::test::PatternBitmap(layout, 9, 6), 1);
    ASSERT_TRUE(chain.Save(Target("a.dds").c_str(), 1.0f, ZoBitmap::FILE_FORMAT_DDS));
    ZoMipmap loaded;
    ASSERT_TRUE(loaded.Load(Target("a.dds").c_str()));
    ASSERT_EQ(LevelSizes(loaded), LevelSizes(chain));
    for (std::int32_t i = 0; i < chain.NumBitmaps(); ++i) {
      const ZoBitmap& a = *chain.Bitmap(i);
      const ZoBitmap& b = *loaded.Bitmap(i);
      for (std::int32_t y = 0; y < a.Height; ++y) {
        for (std::int32_t x = 0; x < a.Width; ++x) {
          ASSERT_EQ(b.PixelHDR(x, y), a.PixelHDR(x, y)) << i << ": " << x << "," << y;
        }
      }
    }
  }
  ZoMipmap dxt(Picture(30, 30), 1);
  ASSERT_TRUE(dxt.Convert(ZoBitmap::QUALITY_LOW, ZoBitmap::PIXEL_FORMAT_DXT5));
  ASSERT_TRUE(dxt.Save(Target("dxt.dds").c_str(), 1.0f, ZoBitmap::FILE_FORMAT_DDS));
  ZoMipmap loaded;
  ASSERT_TRUE(loaded.Load(Target("dxt.dds").c_str()));
  ASSERT_EQ(LevelSizes(loaded), LevelSizes(dxt));
  for (std::int32_t i = 0; i < dxt.NumBitmaps(); ++i) {
    EXPECT_TRUE(picta::test::SamePixels(*loaded.Bitmap(i), *dxt.Bitmap(i))) << i;
  }
}

TEST_F(MipmapSave, FullDxtChainsRoundTripWithEveryLevel) {
  for (const ZoBitmap::ZoPixelFormat format :
       {ZoBitmap::PIXEL_FORMAT_DXT1, ZoBitmap::PIXEL_FORMAT_DXT5}) {
    SCOPED_TRACE(format);
    ZoMipmap chain;
    ASSERT_TRUE(chain.Create(0, format, -1, 64, 64, D, D, D, D));
    for (std::int32_t i = 0; i < chain.NumBitmaps(); ++i) {
      ZoBitmap& level = *chain.Bitmap(i);
      for (std::int64_t b = 0; b < level.NumPixelBytes(); ++b) {
        // Adding i makes each level begin with its own index, so levels that were swapped or read
        // from a wrong offset differ.
        level.Pixels[b] = static_cast<std::uint8_t>(b * 7 + i);
      }
    }
    ASSERT_TRUE(chain.Save(Target("full.dds").c_str(), 1.0f, ZoBitmap::FILE_FORMAT_UNKNOWN));
    ZoMipmap loaded;
    ASSERT_TRUE(loaded.Load(Target("full.dds").c_str()));
    ASSERT_EQ(loaded.NumBitmaps(), 7);
    ASSERT_EQ(LevelSizes(loaded), LevelSizes(chain));
    for (std::int32_t i = 0; i < chain.NumBitmaps(); ++i) {
      const ZoBitmap& a = *chain.Bitmap(i);
      const ZoBitmap& b = *loaded.Bitmap(i);
      ASSERT_EQ(b.NumPixelBytes(), a.NumPixelBytes()) << i;
      EXPECT_EQ(std::memcmp(b.Pixels, a.Pixels, static_cast<std::size_t>(a.NumPixelBytes())), 0)
          << i;
    }
  }
}

TEST_F(MipmapSave, ChainsThatDdsCannotHoldWriteNothing) {
  // Levels held at minSize are not the halved sizes a reader expects.
  const ZoMipmap held(Picture(256, 8), 16);
  // One level in a different pixel format than its neighbours cannot be described by the single
  // format in a DDS header.
  ZoMipmap mixed(Picture(8, 8), 1);
  ASSERT_TRUE(mixed.Bitmap(1)->Convert(ZoBitmap::QUALITY_LOW, ZoBitmap::PIXEL_FORMAT_RGBA, 24));
  ZoMipmap palettised(picta::test::PatternBitmap(picta::test::kLayouts[6], 4, 4), 1);
  const ZoMipmap* refused[] = {&held, &mixed, &palettised};
  for (const ZoMipmap* chain : refused) {
    EXPECT_FALSE(chain->Save(Target("a.dds").c_str(), 1.0f, ZoBitmap::FILE_FORMAT_UNKNOWN));
    EXPECT_FALSE(Exists("a.dds"));
  }
}

TEST(MipmapCollection, CubeMapsGiveTheirFacesInOrder) {
  ZoMipmapCollection cube;
  ASSERT_TRUE(cube.Load(Fixture("dds/cube.dds").c_str()));
  EXPECT_EQ(cube.Type(), ZoMipmapCollection::COLLECTION_CUBE_FACES);
  ASSERT_EQ(cube.NumMipmaps(), 6);
  // nvassemble was given red, lime, blue, yellow, cyan and magenta faces for +X to -Z.
  const RGBA colours[6] = {RGBA(255, 0, 0, 255),   RGBA(0, 255, 0, 255),   RGBA(0, 0, 255, 255),
                           RGBA(255, 255, 0, 255), RGBA(0, 255, 255, 255), RGBA(255, 0, 255, 255)};
  for (std::int32_t f = 0; f < 6; ++f) {
    ASSERT_EQ(cube.Mipmap(f)->NumBitmaps(), 1);
    EXPECT_EQ(cube.Mipmap(f)->Bitmap()->Pixel(3, 3), colours[f]) << f;
  }

  ASSERT_TRUE(cube.Load(Fixture("dds/cube_mipmaps.dds").c_str()));
  ASSERT_EQ(cube.NumMipmaps(), 6);
  for (std::int32_t f = 0; f < 6; ++f) {
    EXPECT_EQ(LevelSizes(*cube.Mipmap(f)), (Sizes{{4, 4}, {2, 2}, {1, 1}}));
    // nvcompress wrote alpha 0 under ALPHAPIXELS, as ImageMagick decodes it too.
    RGBA expected = colours[f];
    expected.Alpha = 0;
    EXPECT_EQ(cube.Mipmap(f)->Bitmap(2)->Pixel(0, 0), expected) << f;
  }

  // Two faces are stored, so the index counts the faces present and is not a fixed face number:
  // index 1 is -Z, whose colour is entry 5.
  ASSERT_TRUE(cube.Load(Fixture("dds/cube_px_nz.dds").c_str()));
  EXPECT_EQ(cube.Type(), ZoMipmapCollection::COLLECTION_CUBE_FACES);
  ASSERT_EQ(cube.NumMipmaps(), 2);
  EXPECT_EQ(cube.Mipmap(0)->Bitmap()->Pixel(0, 0), colours[0]);
  EXPECT_EQ(cube.Mipmap(1)->Bitmap()->Pixel(0, 0), colours[5]);
  EXPECT_EQ(cube.Mipmap(2), nullptr);
  EXPECT_EQ(cube.Mipmap(-1), nullptr);
}

TEST(MipmapCollection, VolumesGiveOneChainOfSlicesPerLevel) {
  ZoMipmapCollection volume;
  ASSERT_TRUE(volume.Load(Fixture("dds/volume_dxt1_64x64x4.dds").c_str()));
  EXPECT_EQ(volume.Type(), ZoMipmapCollection::COLLECTION_VOLUME_LEVELS);
  ASSERT_EQ(volume.NumMipmaps(), 7);
  // The depth is halved along with the sides and stays at 1 once there: 4, 2, 1 and then 1 for the
  // four remaining levels.
  const std::int32_t slices[7] = {4, 2, 1, 1, 1, 1, 1};
  for (std::int32_t level = 0; level < 7; ++level) {
    const ZoMipmap& chain = *volume.Mipmap(level);
    ASSERT_EQ(chain.NumBitmaps(), slices[level]) << level;
    for (std::int32_t s = 0; s < chain.NumBitmaps(); ++s) {
      // Levels 5 and 6 would be 2 and 1 wide, but DXT1 stores whole blocks of 4.
      EXPECT_EQ(chain.Bitmap(s)->Width, std::max(4, 64 >> level));
      EXPECT_EQ(chain.Bitmap(s)->Pixels[0], 16 * level + s) << level << "/" << s;
    }
  }
  EXPECT_FALSE(volume.Load(Fixture("dds/deep_volume.dds").c_str()));
  EXPECT_EQ(volume.NumMipmaps(), 0);
}

TEST(MipmapCollection, OtherFilesGiveOneChain) {
  ZoMipmapCollection collection;
  ASSERT_TRUE(collection.Load(Fixture("dds/rgba32_mipmaps.dds").c_str()));
  EXPECT_EQ(collection.Type(), ZoMipmapCollection::COLLECTION_GENERIC);
  ASSERT_EQ(collection.NumMipmaps(), 1);
  EXPECT_EQ(collection.Mipmap(0)->NumBitmaps(), 4);

  ZoMipmapCollection png;
  ASSERT_TRUE(png.Load(Fixture("source.png").c_str()));
  // Type tells the kinds apart: a DDS that is neither cube nor volume is generic, while a PNG
  // gives unknown.
  EXPECT_EQ(png.Type(), ZoMipmapCollection::COLLECTION_UNKNOWN);
  ASSERT_EQ(png.NumMipmaps(), 1);
  EXPECT_EQ(png.Mipmap(0)->NumBitmaps(), 1);
  EXPECT_EQ(png.FirstBitmap(), png.Mipmap(0)->Bitmap());

  for (const char* file : {"dds/missing.dds", "gradient_5x9.gif", "dds/unknown_fourcc.dds"}) {
    SCOPED_TRACE(file);
    EXPECT_FALSE(png.Load(Fixture(file).c_str()));
    EXPECT_EQ(png.NumMipmaps(), 0);
    EXPECT_EQ(png.FirstBitmap(), nullptr);
  }
}

TEST(MipmapCollection, CreateAddAndOwnership) {
  ZoMipmapCollection collection;
  ASSERT_TRUE(collection.Create(3, ZoBitmap::PIXEL_FORMAT_RGBA, 32, 64, 64, D, D, D, D));
  ASSERT_EQ(collection.NumMipmaps(), 3);
  for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(collection.Mipmap(i)->NumBitmaps(), 7);
  EXPECT_EQ(collection.Type(), ZoMipmapCollection::COLLECTION_UNKNOWN);

  // The leak checker sees that added chains are deleted with the collection.
  collection.Add(new ZoMipmap(Picture(4, 4), 1));
  // Null is ignored: three chains from Create and one added make 4. The added chain belongs to the
  // collection, so the caller must not delete it.
  collection.Add(nullptr);
  EXPECT_EQ(collection.NumMipmaps(), 4);
  EXPECT_EQ(collection.Mipmap(3)->NumBitmaps(), 3);

  // Unlike the level count of ZoMipmap, a chain count of 0 is an error and not a request for as
  // many as fit; it empties the collection too.
  EXPECT_FALSE(collection.Create(0, ZoBitmap::PIXEL_FORMAT_RGBA, 32, 8, 8, D, D, D, D));
  EXPECT_EQ(collection.NumMipmaps(), 0);
}

TEST(MipmapCollection, SaveWritesTheFirstBitmapAndNeverDds) {
  picta::test::ScratchFolder folder;
  const auto target = [&](const std::string& name) {
    return picta::test::WidePath(folder.Path(name));
  };
  ZoMipmapCollection collection;
  EXPECT_FALSE(collection.Save(target("empty.tga").c_str(), ZoBitmap::FILE_FORMAT_UNKNOWN));
  collection.Add(new ZoMipmap);
  // The collection has a chain, but that chain has no level, so there is still no first bitmap to
  // write.
  EXPECT_FALSE(collection.Save(target("no_level.tga").c_str(), ZoBitmap::FILE_FORMAT_UNKNOWN));
  ASSERT_TRUE(collection.Create(2, ZoBitmap::PIXEL_FORMAT_RGBA, 32, 8, 8, D, D, D, D));
  // DDS is refused both by extension and by SaveDDS, although the collection holds complete
  // chains.
  EXPECT_FALSE(collection.Save(target("a.dds").c_str(), ZoBitmap::FILE_FORMAT_UNKNOWN));
  EXPECT_FALSE(collection.SaveDDS(target("b.dds").c_str()));
  ASSERT_TRUE(collection.Save(target("a.tga").c_str(), ZoBitmap::FILE_FORMAT_UNKNOWN));
  ZoBitmap saved;
  ASSERT_TRUE(saved.Load(target("a.tga").c_str(), false));
  EXPECT_EQ(saved.Width, 8);
  for (const char* name : {"empty.tga", "no_level.tga", "a.dds", "b.dds"}) {
    EXPECT_FALSE(std::filesystem::exists(folder.Path(name))) << name;
  }
}

}  // namespace
