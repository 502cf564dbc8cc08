// Views of native objects whose owner is gone refuse to work instead of reaching freed memory;
// the sanitizer build runs these too.
#include <picta/managed/bitmap.h>
#include <picta/managed/mipmap.h>
#include <picta/managed/mipmap_collection.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <picta/core/conversion.h>

namespace {

using picta::Managed::ZoBitmap;
using picta::Managed::ZoEXIFProperties;
using picta::Managed::ZoMipmap;
using picta::Managed::ZoMipmapCollection;

std::u16string Data(const char* name) {
  return basalt::WideCopy(std::string(PICTA_TEST_DATA "/") + name);
}

// Each use a view offers; every one must throw std::invalid_argument once the view is dead.
void ExpectBitmapViewDead(ZoBitmap& view) {
  // IsValid and Parent still answer on a dead view, with false and null, so callers can test for
  // it without catching anything.
  EXPECT_FALSE(view.IsValid());
  EXPECT_EQ(view.Parent(), nullptr);
  EXPECT_THROW(view.Width(), std::invalid_argument);
  EXPECT_THROW(view.Pixel(0, 0), std::invalid_argument);
  EXPECT_THROW(view.EXIFProperties(), std::invalid_argument);
  EXPECT_THROW(view.Invert(), std::invalid_argument);
}

// Setters are tried as well as getters, since a late write would damage freed memory where a late
// read only returns rubbish.
void ExpectRecordViewsDead(ZoEXIFProperties& exif, ZoBitmap::ZoRawDevelopment& raw) {
  EXPECT_THROW(exif.Width(), std::invalid_argument);
  EXPECT_THROW(exif.Title(u"late"), std::invalid_argument);
  EXPECT_THROW(raw.GammaEncoding(), std::invalid_argument);
  EXPECT_THROW(raw.NoiseReductionPasses(2), std::invalid_argument);
  EXPECT_EQ(raw.Parent(), nullptr);
}

TEST(ManagedViewLifetime, RecordViewsOfADisposedBitmapRefuse) {
  ZoBitmap owner(Data("jpeg/exif_thumbnail.jpg"));
  ASSERT_TRUE(owner.IsValid());
  ZoEXIFProperties exif = owner.EXIFProperties();
  ZoBitmap::ZoRawDevelopment raw = owner.RawDevelopment();
  // The views are used once while the owner lives, so that the later exceptions can only come from
  // its disposal.
  EXPECT_EQ(exif.Width(), 64);
  raw.NoiseReductionPasses(3);
  owner.Dispose();
  ExpectRecordViewsDead(exif, raw);
}

// A view of a view is linked to the same owner: a level's EXIF record dies with the chain.
TEST(ManagedViewLifetime, ViewsOfLevelsDieWithTheirChainsOwner) {
  using Mipmap = std::optional<ZoMipmap>;
  // Each entry ends a chain in another way. The wrapper sits in an optional so that a case can
  // destroy it with reset while the views made from it are still in scope.
  const std::vector<std::pair<const char*, std::function<void(Mipmap&, ZoMipmapCollection&)>>>
      endings = {
          {"owner disposed", [](Mipmap& mipmap, ZoMipmapCollection&) { mipmap->Dispose(); }},
          {"owner destroyed", [](Mipmap& mipmap, ZoMipmapCollection&) { mipmap.reset(); }},
          {"added, then the collection disposed",
           [](Mipmap& mipmap, ZoMipmapCollection& collection) {
             // After Add the collection owns the chain, so it is the collection's Dispose that
             // ends the views, though they were made through the wrapper.
             collection.Add(&*mipmap);
             collection.Dispose();
           }},
          {"added, then the collection reloaded",
           [](Mipmap& mipmap, ZoMipmapCollection& collection) {
             collection.Add(&*mipmap);
             // Loading replaces the chains the collection held, which ends the added one just as
             // disposing does.
             collection.Load(Data("dds/cube.dds"));
           }},
      };
  for (const auto& [what, end] : endings) {
    SCOPED_TRACE(what);
    ZoMipmapCollection collection;
    Mipmap mipmap;
    mipmap.emplace(Data("dds/rgba32_mipmaps.dds"));
    ASSERT_EQ(mipmap->NumBitmaps(), 4);
    ZoBitmap level = mipmap->Bitmap(1);
    ZoBitmap top = mipmap->Bitmap();
    // The two record views come from different levels, one from level 1 and one from the top, and
    // each is two steps away from the owner.
    ZoEXIFProperties exif = level.EXIFProperties();
    ZoBitmap::ZoRawDevelopment raw = top.RawDevelopment();
    EXPECT_EQ(level.Width(), 4);
    end(mipmap, collection);
    ExpectBitmapViewDead(level);
    ExpectBitmapViewDead(top);
    ExpectRecordViewsDead(exif, raw);
  }
}

TEST(ManagedViewLifetime, ChainViewsDieWithTheCollection) {
  ZoMipmapCollection collection(Data("dds/cube_mipmaps.dds"));
  ASSERT_EQ(collection.NumMipmaps(), 6);
  ZoMipmap face = collection.Mipmap(2);
  // This view was made through a view, yet its life depends on the collection: disposing face
  // below leaves it working.
  ZoBitmap level = face.Bitmap(2);
  ZoBitmap first = collection.Bitmap();
  ZoEXIFProperties exif = first.EXIFProperties();
  face.Dispose();
  EXPECT_EQ(level.Width(), 1) << "disposing a view deletes nothing";

  // Create drops the six loaded chains, and with them each view made from them, whether through
  // face or through the collection.
  ASSERT_TRUE(collection.Create(1, ZoBitmap::PIXEL_FORMAT_RGBA, 32, 2, 2, 0xFF0000, 0xFF00, 0xFF,
                                0xFF000000));
  EXPECT_THROW(face.NumBitmaps(), std::invalid_argument);
  EXPECT_EQ(face.Parent(), nullptr);
  ExpectBitmapViewDead(level);
  ExpectBitmapViewDead(first);
  EXPECT_THROW(exif.Orientation(), std::invalid_argument);
  // The collection itself stays usable and hands out views of its new chain.
  EXPECT_EQ(collection.Bitmap().Width(), 2);
}

// Rebuilding the levels below level 0 ends the views of those levels only; reloading or
// re-creating the chain ends every level view.
TEST(ManagedViewLifetime, RebuiltLevelsEndTheirViews) {
  // topSurvives tells whether level 0 keeps its native object through the rebuild.
  struct Case {
    const char* what;
    std::function<void(ZoMipmap&)> rebuild;
    bool topSurvives;
  };
  const Case cases[] = {
      {"DestroyChildren", [](ZoMipmap& m) { m.DestroyChildren(); }, true},
      {"CreateMipmaps", [](ZoMipmap& m) { m.CreateMipmaps(1); }, true},
      {"Resize", [](ZoMipmap& m) { m.Resize(4, 4); }, true},
      {"Load", [](ZoMipmap& m) { m.Load(Data("dds/dxt5_mipmaps.dds")); }, false},
      {"Create", [](ZoMipmap& m) { m.Create(2, ZoBitmap::PIXEL_FORMAT_RGBA, 32, 4, 4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZoMipmapCollection collection(Data("dds/rgba32_mipmaps.dds"));
    ASSERT_EQ(collection.NumMipmaps(), 1);
    // Two wrappers of one chain: the rebuild through one ends the views made through the other.
    ZoMipmap through = collection.Mipmap(0);
    const ZoMipmap other = collection.Mipmap(0);
    ZoBitmap top = other.Bitmap(0);
    ZoBitmap level = other.Bitmap(2);
    c.rebuild(through);
    // A view belongs to the level it was made from and not to an index, so it stays dead even
    // where the rebuild puts a new level in the same place.
    ExpectBitmapViewDead(level);
    if (c.topSurvives) {
      // Level 0 is still the same native object, also after Resize has changed its size.
      EXPECT_EQ(top.Parent(), other.Parent()->Bitmap(0));
      EXPECT_TRUE(top.IsValid());
    } else {
      ExpectBitmapViewDead(top);
    }
    EXPECT_TRUE(other.Bitmap(0).IsValid()) << "a new view of the new level works";
  }
}

}  // namespace
