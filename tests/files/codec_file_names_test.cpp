/*
 * Saves and reloads a small picture as PNG, TIFF and EXR under a path that works only once its
 * name has been resolved. Each case pairs a save method with its load method through member
 * pointers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <picta/core/conversion.h>
#include <picta/image/bitmap.h>
#include "support/scratch_folder.h"
#include "support/writer_fixtures.h"

namespace picta {
namespace {

// A path in the library's own spelling: backslashes, and a component that only resolution
// takes away.
std::u16string Unresolved(const test::ScratchFolder& folder, const std::string& name) {
  // The test creates no folder "nowhere", so the ".." step has to be removed from the text before
  // the file is opened.
  std::string path = folder.Path("nowhere/../" + name);
  std::replace(path.begin(), path.end(), '/', '\\');
  return basalt::WideCopy(path);
}

TEST(LibraryCodecs, ResolveTheNameBeforeOpening) {
  struct Case {
    const char* file;
    bool (ZoBitmap::*save)(const char16_t*) const;
    bool (ZoBitmap::*load)(const char16_t*, bool);
  };
  const ZoBitmap source = test::Gradient(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 4, 2);
  test::ScratchFolder folder;
  for (const Case& c : {Case{"x.png", &ZoBitmap::SavePNG, &ZoBitmap::LoadGdiplus},
                        Case{"x.tif", &ZoBitmap::SaveTIFF, &ZoBitmap::LoadTIFF},
                        Case{"x.exr", &ZoBitmap::SaveEXR, &ZoBitmap::LoadEXR}}) {
    EXPECT_TRUE((source.*c.save)(Unresolved(folder, c.file).c_str())) << c.file;
    // Looks under the plain name, so a file whose name merely contains backslashes would not pass.
    EXPECT_TRUE(std::filesystem::exists(folder.Path(c.file))) << c.file;
    ZoBitmap bitmap;
    EXPECT_TRUE((bitmap.*c.load)(Unresolved(folder, c.file).c_str(), false)) << c.file;
    EXPECT_EQ(bitmap.Width, 4) << c.file;
  }
}

}  // namespace
}  // namespace picta
