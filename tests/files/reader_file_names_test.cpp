#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/conversion.h"
#include "image/bitmap.h"
#include "support/decoder_fixtures.h"

namespace picta {
namespace {

// The fixture's path in the library's own spelling: backslashes, and a component that only
// resolution takes away.
std::u16string Unresolved(const std::string& name) {
  std::string path = test::DataPath("nowhere/../" + name);
  std::replace(path.begin(), path.end(), '/', '\\');
  return basalt::WideCopy(path);
}

TEST(LibraryReaders, ResolveTheNameBeforeOpening) {
  struct Case {
    const char* file;
    bool (ZoBitmap::*reader)(const char16_t*, bool);
  };
  for (const Case& c : {Case{"rgba_4x2.png", &ZoBitmap::LoadGdiplus},
                        Case{"rgb_lzw.tif", &ZoBitmap::LoadTIFF}}) {
    ZoBitmap bitmap;
    EXPECT_TRUE((bitmap.*c.reader)(Unresolved(c.file).c_str(), false)) << c.file;
    EXPECT_EQ(bitmap.Width, 4) << c.file;
  }
}

}  // namespace
}  // namespace picta
