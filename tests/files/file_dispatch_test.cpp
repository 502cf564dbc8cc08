/*
 * Loads five unusable names into a bitmap that already holds a picture, and checks that each load
 * returns false and leaves the bitmap empty with its alpha flag cleared.
 */
#include <gtest/gtest.h>

#include <string>

#include <picta/core/conversion.h>
#include <picta/image/bitmap.h>
#include "support/decoder_fixtures.h"

namespace picta {
namespace {

// A failed load must not leave the previous picture standing for the file that was asked for.
TEST(Load, EveryRefusedNameEmptiesTheBitmap) {
  // The cases below hold bare pointers into these two strings, so both must outlive the loop.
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
    // Set beforehand, so that finding it false afterwards proves the failed load reset it.
    bitmap.LoadedUsingAlpha = true;
    EXPECT_FALSE(bitmap.Load(c.name, false)) << c.what;
    EXPECT_FALSE(bitmap.IsValid()) << c.what;
    EXPECT_EQ(bitmap.Width, 0) << c.what;
    EXPECT_FALSE(bitmap.LoadedUsingAlpha) << c.what;
  }
}

}  // namespace
}  // namespace picta
