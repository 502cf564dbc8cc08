#include "platform/os/temporary_file.h"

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
  const std::string keep = saved != nullptr ? saved : "";
  setenv("TMPDIR", "relative/dir", 1);
  EXPECT_EQ(picta::os::TemporaryFolder(), "/tmp");
  setenv("TMPDIR", "/var/tmp/", 1);
  EXPECT_EQ(picta::os::TemporaryFolder(), "/var/tmp");
  if (saved != nullptr) {
    setenv("TMPDIR", keep.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

TEST(TemporaryFile, RefusesPrefixWithSeparator) {
  EXPECT_FALSE(picta::os::CreateTemporaryFile("../escape"));
}

}  // namespace
