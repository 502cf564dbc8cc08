/*
 * Exercises ZoFileReplacement, which gathers new content in a separate copy and gives it the
 * target's name at Commit. Open comes first, then Write, Seek and Read on the copy; until Commit
 * succeeds the target keeps its old content. A copy that is not committed is removed when the
 * object goes, which the tests check by listing the scratch folder.
 */
#include <picta/core/file_replacement.h>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace basalt {
namespace {

using picta::test::ReadWhole;

class FileReplacement : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.Made()); }
  picta::test::ScratchFolder folder_;
};

// Gives 0 when the file cannot be examined, so a missing copy does not pass for 0600.
std::uint32_t ModeOf(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST_F(FileReplacement, APrivateFileStaysPrivateWhileItsCopyIsWritten) {
  const std::string path = folder_.Write("private", "old");
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  ZoFileReplacement replacement(path);
  ASSERT_TRUE(replacement.Open());
  EXPECT_EQ(ModeOf(replacement.Copy()), 0600u);
  EXPECT_TRUE(replacement.Write("new", 3));
  EXPECT_EQ(ReadWhole(path), "old");
  EXPECT_TRUE(replacement.Commit(false));
  EXPECT_EQ(ReadWhole(path), "new");
  EXPECT_EQ(ModeOf(path), 0600u);
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"private"});
}

TEST_F(FileReplacement, AnUnfinishedCopyIsRemovedAndTheFileKept) {
  const std::string path = folder_.Write("file", "old");
  {
    ZoFileReplacement abandoned(path);
    ASSERT_TRUE(abandoned.Open());
    EXPECT_TRUE(abandoned.Write("half", 4));
  }
  {
    ZoFileReplacement failed(path);
    ASSERT_TRUE(failed.Open());
    // From here on Write and Commit refuse, so a half-written copy cannot reach the target.
    failed.Fail();
    EXPECT_FALSE(failed.Write("more", 4));
    EXPECT_FALSE(failed.Commit(false));
  }
  EXPECT_EQ(ReadWhole(path), "old");
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"file"});
}

TEST_F(FileReplacement, ACommitThatCannotRenameLeavesBothAlone) {
  const std::string path = folder_.Path("target");
  ZoFileReplacement replacement(path);
  ASSERT_TRUE(replacement.Open());
  EXPECT_TRUE(replacement.Write("new", 3));
  // A folder took the name meanwhile; a file does not replace it.
  ASSERT_TRUE(std::filesystem::create_directory(path));
  folder_.Write("target/inside", "kept");
  EXPECT_FALSE(replacement.Commit(false));
  EXPECT_EQ(ReadWhole(path + "/inside"), "kept");
  // The replacement is still alive here, so the failed Commit itself has removed the copy.
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"target"});
}

TEST_F(FileReplacement, SomeoneElsesFileUnderTheCopysNameIsNotRemoved) {
  const std::string path = folder_.Write("file", "old");
  std::string copy;
  {
    ZoFileReplacement replacement(path);
    ASSERT_TRUE(replacement.Open());
    copy = replacement.Copy();
    const std::string theirs = folder_.Write("theirs", "their bytes");
    // Puts another file under the copy's name before the destructor runs, which therefore has to
    // tell its own file from a stranger's and cannot go by name.
    std::filesystem::rename(theirs, copy);
  }
  EXPECT_EQ(ReadWhole(copy), "their bytes");
  EXPECT_EQ(ReadWhole(path), "old");
}

TEST_F(FileReplacement, KeepsTheModifiedTimeOnRequest) {
  const std::string path = folder_.Write("dated", "old");
  const struct timespec times[2] = {{1000000000, 5}, {1200000000, 7}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  ZoFileReplacement replacement(path);
  ASSERT_TRUE(replacement.Open());
  EXPECT_TRUE(replacement.Write("new", 3));
  ASSERT_TRUE(replacement.Commit(true));
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mtim.tv_sec, 1200000000);
  EXPECT_EQ(status.st_mtim.tv_nsec, 7);
  // The first pair given to utimensat is the access time, the second the modified time.
  // Commit(true) leaves the modified time in both, so 1200000000 is expected here and not
  // 1000000000.
  EXPECT_EQ(status.st_atim.tv_sec, 1200000000);
}

TEST_F(FileReplacement, SeeksBackAndReadsWhatItWrote) {
  const std::string path = folder_.Path("patched");
  ZoFileReplacement replacement(path);
  ASSERT_TRUE(replacement.Open());
  EXPECT_TRUE(replacement.Write("abcdef", 6));
  // At 1 the X replaces the b and the position moves to 2; the read takes cde from there, and the
  // size stays 6.
  EXPECT_TRUE(replacement.Seek(1));
  EXPECT_TRUE(replacement.Write("X", 1));
  EXPECT_EQ(replacement.Tell(), 2u);
  char back[4] = {};
  EXPECT_EQ(replacement.Read(back, 3), 3u);
  EXPECT_EQ(std::string(back), "cde");
  EXPECT_EQ(replacement.Size(), 6u);
  ASSERT_TRUE(replacement.Commit(false));
  EXPECT_EQ(ReadWhole(path), "aXcdef");
}

}  // namespace
}  // namespace basalt
