/*
 * Calls ZoBitmap::Load and ZoBitmap::Save with arguments they must refuse and checks what is left
 * behind. The Load test looks at the bitmap itself, the Save test at the names and bytes in a
 * scratch folder. Both put something in place first, a filled bitmap or an old file, since a
 * refusal would otherwise leave nothing to compare.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <picta/core/conversion.h>
#include <picta/image/bitmap.h>
#include "support/decoder_fixtures.h"
#include "support/scratch_folder.h"

namespace picta {
namespace {

// A failed load must not leave the previous picture standing for the file that was asked for.
TEST(Load, EveryRefusedNameEmptiesTheBitmap) {
  const std::u16string tooLong(ZoBitmap::kMaxFileNameLength, u'a');
  const std::u16string missing = basalt::WideCopy(test::DataPath("no_such_file.png"));
  const struct {
    const char* what;
    const char16_t* name;
  } cases[] = {
      {"empty name", u""},
      {"null name", nullptr},
      {"name too long", tooLong.c_str()},
      {"no extension", u"picture"},
      {"missing file", missing.c_str()},
  };
  for (const auto& c : cases) {
    ZoBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 3, 2));
    // Create and this flag give the bitmap a state unlike the one expected below, so a Load that
    // returns early without clearing is caught.
    bitmap.LoadedUsingAlpha = true;
    EXPECT_FALSE(bitmap.Load(c.name, false)) << c.what;
    EXPECT_FALSE(bitmap.IsValid()) << c.what;
    EXPECT_EQ(bitmap.Width, 0) << c.what;
    EXPECT_FALSE(bitmap.LoadedUsingAlpha) << c.what;
  }
}

// A quality outside 0 to 1 is refused before any writer runs: no new file, an old one kept.
TEST(Save, QualitiesOutsideZeroToOneWriteNothing) {
  test::ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 24, 8, 8));
  const std::string old = folder.Write("old.jpg", "the old picture");
  // 1.0001 and -0.0001 lie just past the ends. NaN compares false with everything, so a check
  // written as q < 0 || q > 1 would let it through.
  const float refused[] = {85.0f, -1.0f, 1.0001f, -0.0001f, std::nanf(""),
                           std::numeric_limits<float>::infinity()};
  for (const char* name : {"new.jpg", "new.png", "new.tga", "old.jpg"}) {
    const std::u16string path = basalt::WideCopy(folder.Path(name));
    for (const float quality : refused) {
      EXPECT_FALSE(bitmap.Save(path.c_str(), quality, ZoBitmap::FILE_FORMAT_UNKNOWN, true))
          << name << " at " << quality;
      EXPECT_FALSE(bitmap.Save(path.c_str(), quality, ZoBitmap::FILE_FORMAT_JPG, false))
          << name << " at " << quality;
    }
  }
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"old.jpg"});
  EXPECT_EQ(test::ReadWhole(old), "the old picture");
  // Both ends are accepted. This runs last because it overwrites old.jpg, and it shows that the
  // path and bitmap were fit for saving.
  for (const float quality : {0.0f, 1.0f}) {
    EXPECT_TRUE(bitmap.Save(basalt::WideCopy(old).c_str(), quality, ZoBitmap::FILE_FORMAT_UNKNOWN,
                            false))
        << quality;
  }
}

}  // namespace
}  // namespace picta
