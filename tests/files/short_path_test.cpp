/*
 * Runs the short-path helpers on a fixed buffer of kShortPathChars: CopyPath260 fills it, then
 * SetExtension260 edits the extension in place. Whatever does not fit is cut, and the result stays
 * a terminated string.
 */
#include <picta/files/short_path.h>

#include <gtest/gtest.h>

#include <string>

namespace picta {
namespace {

struct ExtensionCase {
  std::string path;
  const char* extension;
  std::string expected;
};

TEST(SetExtension260, ReplacesCutsOrAppendsTheExtension) {
  const std::string long258(258, 'p');
  // The last two cases hit the limit of 259 characters: 258 plus the dot leaves no room for "jpg",
  // and 255 plus ".jpeg" would make 260, so the "g" is lost.
  const ExtensionCase cases[] = {
      {"/tmp/Velmora-ab12.tmp", "jpg", "/tmp/Velmora-ab12.jpg"},
      {"name.tar.gz", "zip", "name.tar.zip"},
      {"name.", "jpg", "name.jpg"},
      {"name.tmp", "", "name"},
      {"name", "jpg", "name.jpg"},
      {"name", "", "name"},
      // A dot in a folder is not the file's extension.
      {"/tmp/a.b/name", "jpg", "/tmp/a.b/name.jpg"},
      {"C:\\a.b\\name", "jpg", "C:\\a.b\\name.jpg"},
      {long258, "jpg", long258 + "."},
      {long258.substr(0, 255) + ".tmp", "jpeg", long258.substr(0, 255) + ".jpe"},
  };
  for (const ExtensionCase& c : cases) {
    char buffer[kShortPathChars];
    // Without this fill, the zero check on the tail below could pass on memory that merely
    // happened to be zero.
    std::fill(buffer, buffer + kShortPathChars, 'x');
    CopyPath260(buffer, c.path.c_str());
    SetExtension260(buffer, c.extension);
    EXPECT_EQ(std::string(buffer), c.expected) << c.path << " " << c.extension;
    for (std::size_t i = c.expected.size(); i < kShortPathChars; ++i)
      ASSERT_EQ(buffer[i], 0) << c.path;
  }
}

TEST(CopyPath260, KeepsAtMost259Characters) {
  char buffer[kShortPathChars];
  const std::string text(300, 'a');
  CopyPath260(buffer, text.c_str());
  EXPECT_EQ(std::string(buffer), text.substr(0, 259));
}

}  // namespace
}  // namespace picta
