/*
 * Checks the helpers that create temporary files: unique names, owner-only access, a folder taken
 * from TMPDIR, and refusal of names that already exist. The created files stay on disk until they
 * are unlinked, so the tests remove them at the end.
 */
#include <picta/platform/os/temporary_file.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

TEST(TemporaryFile, CreatesUniqueOwnerOnlyFilesWithPrefix) {
  const auto a = picta::os::CreateTemporaryFile("Velmora-");
  const auto b = picta::os::CreateTemporaryFile("Velmora-");
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  const std::string folder = picta::os::TemporaryFolder() + "/Velmora-";
  EXPECT_EQ(a->rfind(folder, 0), 0u);
  EXPECT_EQ(a->substr(a->size() - 4), ".tmp");
  struct stat st {};
  ASSERT_EQ(stat(a->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 0);
  unlink(a->c_str());
  unlink(b->c_str());
}

TEST(TemporaryFile, FolderIgnoresRelativeTmpdir) {
  const char* saved = std::getenv("TMPDIR");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string keep = saved != nullptr ? saved : "";
  setenv("TMPDIR", "relative/dir", 1);
  EXPECT_EQ(picta::os::TemporaryFolder(), "/tmp");
  setenv("TMPDIR", "/var/tmp/", 1);
  // The trailing slash is dropped, so a caller can append "/" and a name.
  EXPECT_EQ(picta::os::TemporaryFolder(), "/var/tmp");
  if (saved != nullptr) {
    setenv("TMPDIR", keep.c_str(), 1);
  } else {
    // A variable that was unset is removed again, since an empty TMPDIR is not the same as none.
    unsetenv("TMPDIR");
  }
}

TEST(TemporaryFile, RefusesPrefixWithSeparator) {
  // Such a prefix would place the file outside the temporary folder.
  EXPECT_FALSE(picta::os::CreateTemporaryFile("../escape"));
}

}  // namespace

namespace {

TEST(TemporaryFile, UniqueFilesBesideAStemAndExclusiveNames) {
  const auto stem = picta::os::CreateTemporaryFile("Velmora-");
  ASSERT_TRUE(stem);
  // The stem is a full path, so the new file lands in the same folder, with the stem's name and a
  // dot in front of its unique part.
  const auto beside = picta::os::CreateUniqueFile(*stem + ".");
  ASSERT_TRUE(beside);
  EXPECT_EQ(beside->rfind(*stem + ".", 0), 0u);
  const std::string jpeg = *stem + ".jpg";
  EXPECT_TRUE(picta::os::CreateExclusiveFile(jpeg));
  EXPECT_FALSE(picta::os::CreateExclusiveFile(jpeg));  // already there
  struct stat st {};
  ASSERT_EQ(stat(jpeg.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string link = *stem + ".link";
  ASSERT_EQ(symlink("/nonexistent/target", link.c_str()), 0);
  EXPECT_FALSE(picta::os::CreateExclusiveFile(link));  // a dangling link is not followed
  // Unlinking the link removes the link itself, not what it points to.
  for (const std::string& name : {*stem, *beside, jpeg, link}) unlink(name.c_str());
}

}  // namespace
