#include "platform/os/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/scratch_folder.h"

namespace {

TEST(ReplaceFile, TakesTheTargetsPlaceAndPermissions) {
  picta::test::ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string target = folder.Write("target", "old");
  const std::string source = folder.Write("source", "new");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(chmod(source.c_str(), 0600), 0);
  ASSERT_TRUE(picta::os::ReplaceFile(source.c_str(), target.c_str()));
  EXPECT_EQ(picta::test::ReadWhole(target), "new");
  EXPECT_EQ(picta::os::KindOfEntry(source.c_str()), picta::os::EntryKind::Missing);
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(ReplaceFile, NeedsAnExistingTarget) {
  picta::test::ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string source = folder.Write("source", "new");
  EXPECT_FALSE(picta::os::ReplaceFile(source.c_str(), folder.Path("missing").c_str()));
  EXPECT_EQ(picta::os::KindOfEntry(folder.Path("missing").c_str()), picta::os::EntryKind::Missing);
  EXPECT_EQ(picta::test::ReadWhole(source), "new");
}

}  // namespace
