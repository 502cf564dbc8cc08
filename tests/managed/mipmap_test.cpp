/*
 * Exercises the managed chain and collection wrappers with data files and small bitmaps built in
 * memory. Levels are read through Sizes or through the native object behind Parent, so a wrapper's
 * result can be held against the native call's. The later tests follow ownership: a chain starts
 * out owned by its wrapper, Add moves it to the collection, and the core allocator's footprint
 * shows when its memory is released.
 */
#include <picta/managed/mipmap.h>
#include <picta/managed/mipmap_collection.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <picta/core/conversion.h>
#include <picta/core/core_allocator.h>
#include "support/scratch_folder.h"

namespace {

using picta::Managed::ZoBitmap;
using picta::Managed::ZoMipmap;
using picta::Managed::ZoMipmapCollection;

std::u16string Data(const char* name) {
  return basalt::WideCopy(std::string(PICTA_TEST_DATA "/") + name);
}

// A 16 x 8 32-bit bitmap whose pixel (x, y) is (16x, 32y, 5, 255).
void Fill(ZoBitmap& bitmap) {
  // A failed ASSERT_TRUE leaves only this helper, so the calling test carries on with a bitmap
  // that was not filled.
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 16, 8));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) bitmap.Pixel(x, y, ZoBitmap::ZoRGBA(16 * x, 32 * y, 5, 255));
  }
}

std::vector<std::pair<int, int>> Sizes(const ZoMipmap& mipmap) {
  std::vector<std::pair<int, int>> sizes;
  for (int i = 0; i < mipmap.NumBitmaps(); ++i) {
    sizes.emplace_back(mipmap.Bitmap(i).Width(), mipmap.Bitmap(i).Height());
  }
  return sizes;
}

TEST(ManagedMipmap, AChainFromABitmapHalvesDownToMinSize) {
  ZoBitmap bitmap;
  Fill(bitmap);
  const ZoMipmap full(&bitmap);
  EXPECT_EQ(Sizes(full), (std::vector<std::pair<int, int>>{{16, 8}, {8, 4}, {4, 2}, {2, 1}, {1, 1}}));
  // Each side is held at the minimum on its own: 8 x 4 would halve to 4 x 2, the height is raised
  // to 4, and the chain ends once both sides are 4.
  const ZoMipmap limited(&bitmap, 4);
  EXPECT_EQ(Sizes(limited), (std::vector<std::pair<int, int>>{{16, 8}, {8, 4}, {4, 4}}));
  // The chain works on its own copy: another native object, with equal pixels.
  EXPECT_NE(full.Bitmap().Parent(), bitmap.Parent());
  EXPECT_TRUE(full.Bitmap().Pixel(3, 5) == bitmap.Pixel(3, 5));
}

// The defaults the wrapper supplies, against the native chain called with them.
TEST(ManagedMipmap, DefaultsAreThoseOfTheNativeCalls) {
  ZoBitmap bitmap;
  Fill(bitmap);
  ZoMipmap managed(&bitmap, 1);
  picta::ZoMipmap native(*bitmap.Parent(), 1);
  // The managed call leaves out the last two arguments and the native one spells them out, so
  // equal levels below pin the wrapper to true and 1.
  ASSERT_TRUE(managed.Resize(6, 3));
  ASSERT_TRUE(native.Resize(6, 3, true, 1));
  ASSERT_EQ(managed.NumBitmaps(), native.NumBitmaps());
  for (int i = 0; i < native.NumBitmaps(); ++i) {
    const picta::ZoBitmap& level = *managed.Parent()->Bitmap(i);
    ASSERT_EQ(level.Width, native.Bitmap(i)->Width);
    EXPECT_EQ(0, std::memcmp(level.Pixels, native.Bitmap(i)->Pixels,
                             static_cast<std::size_t>(level.NumPixelBytes())))
        << "level " << i;
  }

  // Both chains need the same conversion, because the files saved from them below are compared
  // byte for byte.
  ASSERT_TRUE(managed.Convert(ZoBitmap::QUALITY_HIGH, ZoBitmap::PIXEL_FORMAT_RGBA, 16));
  ASSERT_TRUE(native.Convert(picta::ZoBitmap::QUALITY_HIGH, picta::ZoBitmap::PIXEL_FORMAT_RGBA, 16,
                             picta::ZoBitmap::kDefaultMask, picta::ZoBitmap::kDefaultMask,
                             picta::ZoBitmap::kDefaultMask, picta::ZoBitmap::kDefaultMask));
  EXPECT_EQ(managed.Bitmap(1).BitsPerPixel(), 16);

  // Saved as JPEG, where the quality shows in the bytes.
  const picta::test::ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  ASSERT_TRUE(managed.Save(basalt::WideCopy(folder.Path("managed.jpg"))));
  ASSERT_TRUE(native.Save(basalt::WideCopy(folder.Path("native.jpg")).c_str(), 1.0f,
                          picta::ZoBitmap::FILE_FORMAT_UNKNOWN));
  EXPECT_EQ(picta::test::ReadWhole(folder.Path("managed.jpg")),
            picta::test::ReadWhole(folder.Path("native.jpg")));
  ASSERT_TRUE(managed.Save(basalt::WideCopy(folder.Path("managed_60.jpg")), 0.6f));
  // A quality of 0.6 has to change the file; otherwise the comparison above could not tell a wrong
  // default quality from the right one.
  EXPECT_NE(picta::test::ReadWhole(folder.Path("managed_60.jpg")),
            picta::test::ReadWhole(folder.Path("native.jpg")));
}

TEST(ManagedMipmap, LevelsAndChainsOutsideTheRangeAreRefused) {
  ZoBitmap bitmap;
  Fill(bitmap);
  // With a minimum of 8 the level after 16 x 8 is 8 x 8 and the last one, so 0 and 1 are the valid
  // indices.
  const ZoMipmap mipmap(&bitmap, 8);
  ASSERT_EQ(mipmap.NumBitmaps(), 2);
  EXPECT_THROW(mipmap.Bitmap(2), std::out_of_range);
  EXPECT_THROW(mipmap.Bitmap(-1), std::out_of_range);

  // A file that cannot be loaded does not throw here but leaves a chain without levels. Bitmap()
  // then still returns a wrapper, one that is invalid and throws on use, while Bitmap(0) throws at
  // once.
  const ZoMipmap empty(Data("missing.dds"));
  EXPECT_EQ(empty.NumBitmaps(), 0);
  EXPECT_FALSE(empty.Bitmap().IsValid());
  EXPECT_THROW(empty.Bitmap().Width(), std::invalid_argument);
  EXPECT_THROW(empty.Bitmap(0), std::out_of_range);

  const ZoMipmapCollection collection(Data("missing.dds"));
  EXPECT_EQ(collection.NumMipmaps(), 0);
  EXPECT_THROW(collection.Mipmap(0), std::out_of_range);
  // Unlike the chain's Bitmap(), the collection's throws straight away when there is no first
  // chain.
  EXPECT_THROW(collection.Bitmap(), std::out_of_range);
}

TEST(ManagedMipmap, CollectionsLoadAndCreateChains) {
  ZoMipmapCollection cube(Data("dds/cube_mipmaps.dds"));
  ASSERT_EQ(cube.NumMipmaps(), 6);
  EXPECT_EQ(cube.Mipmap(5).NumBitmaps(), 3);
  // The collection's Bitmap() is a short way to level 0 of chain 0: both wrappers show the same
  // native object.
  EXPECT_EQ(cube.Bitmap().Parent(), cube.Mipmap(0).Bitmap(0).Parent());
  EXPECT_EQ(cube.Bitmap().Width(), 4);

  // Create replaces what was loaded: two chains are left, not six plus two.
  ASSERT_TRUE(cube.Create(2, ZoBitmap::PIXEL_FORMAT_RGBA, 32, 8, 4, 0xFF0000, 0xFF00, 0xFF,
                          0xFF000000));
  ASSERT_EQ(cube.NumMipmaps(), 2);
  EXPECT_EQ(Sizes(cube.Mipmap(1)), (std::vector<std::pair<int, int>>{{8, 4}, {4, 2}, {2, 1}, {1, 1}}));

  const picta::test::ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::u16string saved = basalt::WideCopy(folder.Path("first.tga"));
  ASSERT_TRUE(cube.Save(saved));
  EXPECT_EQ(ZoBitmap(saved).Width(), 8);
}

// The added chain has one owner from then on: disposing the added wrapper deletes nothing,
// disposing the collection deletes the chain once.
TEST(ManagedMipmap, AddHandsTheChainToTheCollection) {
  ZoBitmap bitmap;
  Fill(bitmap);
  // Taken after the bitmap is filled, so that the difference to later readings is the chain alone.
  const std::uint64_t before = core_footprint();
  {
    ZoMipmapCollection collection;
    ZoMipmap mipmap(&bitmap);
    const std::uint64_t withChain = core_footprint();
    ASSERT_GT(withChain, before);
    // The native address is kept to show that Add moves the chain itself and does not copy it.
    picta::ZoMipmap* chain = mipmap.Parent();
    collection.Add(&mipmap);
    EXPECT_THROW(collection.Add(&mipmap), std::invalid_argument) << "added twice";
    mipmap.Dispose();
    EXPECT_EQ(core_footprint(), withChain);
    EXPECT_EQ(mipmap.Parent(), chain) << "the added wrapper stays a usable view";
    EXPECT_EQ(mipmap.NumBitmaps(), 5);
    ASSERT_EQ(collection.NumMipmaps(), 1);
    EXPECT_EQ(collection.Mipmap(0).Parent(), chain);
    collection.Dispose();
    EXPECT_EQ(core_footprint(), before);
    // The wrapper stopped owning the chain at Add, so it becomes unusable when the collection
    // goes, although it was not touched itself.
    EXPECT_THROW(mipmap.NumBitmaps(), std::invalid_argument);
    EXPECT_THROW(collection.NumMipmaps(), std::invalid_argument);
    // A second Dispose has to be harmless. The footprint after the scope also covers both
    // destructors, which must not release the chain again.
    collection.Dispose();
  }
  EXPECT_EQ(core_footprint(), before);
}

TEST(ManagedMipmap, OnlyOwnersCanBeAdded) {
  ZoMipmapCollection source(Data("dds/cube.dds"));
  ASSERT_EQ(source.NumMipmaps(), 6);
  ZoMipmapCollection collection;
  // Three wrappers that own nothing follow: a view into another collection, a wrapper around a
  // native object of the test, and an owner that has given up its chain.
  ZoMipmap view = source.Mipmap(0);
  picta::ZoMipmap native;
  ZoMipmap bare(&native);
  ZoMipmap disposed(Data("dds/rgba32_mipmaps.dds"));
  disposed.Dispose();
  // The cast gives the list one element type; a bare nullptr beside the pointers would not let the
  // compiler deduce it.
  for (ZoMipmap* refused : {static_cast<ZoMipmap*>(nullptr), &view, &bare, &disposed}) {
    EXPECT_THROW(collection.Add(refused), std::invalid_argument);
  }
  // A refused Add leaves the collection as it was.
  EXPECT_EQ(collection.NumMipmaps(), 0);
}

}  // namespace
