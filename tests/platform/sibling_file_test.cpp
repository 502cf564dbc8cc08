/*
 * Checks that CreateSiblingFile makes a new, empty regular file with the requested mode and a
 * fresh name, and that RemoveSiblingFile deletes it only while its name still leads to that same
 * file. Each test works in its own ScratchFolder and closes the descriptors it receives.
 */
#include <picta/platform/os/sibling_file.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>

#include "support/scratch_folder.h"

namespace picta::os {
namespace {

// The folder itself, without the separator that Path("") ends in.
std::string FolderOf(const test::ScratchFolder& folder) {
  std::string path = folder.Path("");
  path.pop_back();
  return path;
}

TEST(SiblingFile, IsNewPrivateShortAndUnpredictable) {
  test::ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string base = folder.Path("");
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    const std::optional<SiblingFile> sibling = CreateSiblingFile(FolderOf(folder), ".p-", 0600);
    ASSERT_TRUE(sibling);
    struct stat status;
    ASSERT_EQ(fstat(sibling->Descriptor, &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    // The mask keeps the set-id and sticky bits along with the permissions, so none of those may
    // be set either.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(status.st_size, 0);
    EXPECT_EQ(status.st_ino, sibling->Inode);
    EXPECT_EQ(sibling->Path.rfind(base + ".p-", 0), 0u) << sibling->Path;
    // Three characters for the prefix ".p-" and twelve for the generated part.
    EXPECT_EQ(sibling->Path.size(), base.size() + 3 + 12);
    names.insert(sibling->Path);
    close(sibling->Descriptor);
  }
  // The set drops duplicates, so twenty entries mean that no name came up twice.
  EXPECT_EQ(names.size(), 20u);
  EXPECT_FALSE(CreateSiblingFile(folder.Path("missing"), ".p-", 0600));
  EXPECT_FALSE(CreateSiblingFile(FolderOf(folder), "a/b", 0600));
}

TEST(SiblingFile, RemovalLeavesAFileThatTookItsName) {
  test::ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  std::optional<SiblingFile> sibling = CreateSiblingFile(FolderOf(folder), "s-", 0600);
  ASSERT_TRUE(sibling);
  close(sibling->Descriptor);
  // Someone else's file moved over the name: not ours to remove.
  const std::string theirs = folder.Write("theirs", "their bytes");
  // Their file was created while ours still existed, so the two cannot share an inode number and
  // the replacement can be detected.
  ASSERT_EQ(std::rename(theirs.c_str(), sibling->Path.c_str()), 0);
  EXPECT_FALSE(RemoveSiblingFile(*sibling));
  EXPECT_EQ(test::ReadWhole(sibling->Path), "their bytes");
  // A link to our own file is not our file either.
  ASSERT_EQ(unlink(sibling->Path.c_str()), 0);
  std::optional<SiblingFile> ours = CreateSiblingFile(FolderOf(folder), "s-", 0600);
  ASSERT_TRUE(ours);
  close(ours->Descriptor);
  const std::string moved = ours->Path + "-moved";
  ASSERT_EQ(std::rename(ours->Path.c_str(), moved.c_str()), 0);
  ASSERT_EQ(symlink(moved.c_str(), ours->Path.c_str()), 0);
  // Following the link would reach our own inode and look like a match, so the name itself has to
  // be examined.
  EXPECT_FALSE(RemoveSiblingFile(*ours));
  ASSERT_EQ(unlink(ours->Path.c_str()), 0);
  // A rename keeps the inode, so once the file is back under its old name it counts as ours again
  // and can be removed.
  ASSERT_EQ(std::rename(moved.c_str(), ours->Path.c_str()), 0);
  EXPECT_TRUE(RemoveSiblingFile(*ours));
  EXPECT_EQ(access(ours->Path.c_str(), F_OK), -1);
}

}  // namespace
}  // namespace picta::os
