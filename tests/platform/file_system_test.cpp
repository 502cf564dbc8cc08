/*
 * Runs file replacement, status, permissions, times and stream opening on real files. Each test
 * works in a scratch folder of its own and stops at once if that could not be made. Results are
 * checked by reading contents back or by asking for a status, and a missing file shows as an empty
 * status or a false return.
 */
#include <picta/platform/os/file_system.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include <picta/platform/os/file_stream.h>
#include "support/scratch_folder.h"

namespace picta::os {
namespace {

using test::ReadWhole;
using test::ScratchFolder;

TEST(FileSystem, ReplaceFileSwapsInTheNewContents) {
  ScratchFolder scratch;
  ASSERT_TRUE(scratch.Made());
  const std::string old = scratch.Write("old", "old contents");
  const std::string fresh = scratch.Write("new", "new");
  EXPECT_TRUE(ReplaceFile(fresh.c_str(), old.c_str()));
  EXPECT_EQ(ReadWhole(old), "new");
  EXPECT_FALSE(StatusOfFile(fresh.c_str()));
  EXPECT_FALSE(ReplaceFile(fresh.c_str(), old.c_str())) << "the source is gone";
  // A failed replacement must leave the target as it was.
  EXPECT_EQ(ReadWhole(old), "new");
}

TEST(FileSystem, StatusCarriesPermissionsSizeAndTimes) {
  ScratchFolder scratch;
  ASSERT_TRUE(scratch.Made());
  const std::string path = scratch.Write("f", "12345");
  ASSERT_TRUE(SetPermissions(path.c_str(), 0604));
  // The two times differ, so swapped arguments would show, and 999999999 is the largest nanosecond
  // part, so any rounding up would carry into the seconds.
  const FileTimestamp accessed{1200000000, 5}, modified{1300000000, 999999999};
  ASSERT_TRUE(SetFileTimes(path.c_str(), accessed, modified));
  const std::optional<FileStatus> status = StatusOfFile(path.c_str());
  ASSERT_TRUE(status);
  EXPECT_EQ(status->Permissions, 0604u);
  EXPECT_EQ(status->Size, 5u);
  EXPECT_EQ(status->Modified.Seconds, modified.Seconds);
  EXPECT_EQ(status->Modified.Nanoseconds, modified.Nanoseconds);
  EXPECT_FALSE(StatusOfFile(scratch.Path("missing").c_str()));
  EXPECT_FALSE(SetPermissions(scratch.Path("missing").c_str(), 0600));
}

TEST(FileStream, OnlyRegularFilesOpen) {
  ScratchFolder scratch;
  ASSERT_TRUE(scratch.Made());
  const std::string fifo = scratch.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // An ordinary open of a FIFO for reading waits until a writer comes; none does here, so the call
  // has to return null by itself.
  EXPECT_EQ(OpenRegularFileStream(fifo.c_str(), FileAccess::Read, FileCreation::MustExist),
            nullptr);
  EXPECT_EQ(
      OpenRegularFileStream(scratch.Path("").c_str(), FileAccess::Read, FileCreation::MustExist),
      nullptr);
  const std::string path = scratch.Path("made");
  FileStream out = OpenRegularFileStream(path.c_str(), FileAccess::Write, FileCreation::Truncate);
  ASSERT_NE(out, nullptr);
  std::fputs("written", out.get());
  // Closed by hand to check that the buffered text was flushed; release keeps the stream's owner
  // from closing it again.
  EXPECT_EQ(std::fclose(out.release()), 0);
  const FileStream in =
      OpenRegularFileStream(path.c_str(), FileAccess::Read, FileCreation::MustExist);
  ASSERT_NE(in, nullptr);
  // Seven bytes are read into eight zeroed ones, which leaves the terminator for the string below.
  char text[8] = {};
  EXPECT_EQ(std::fread(text, 1, 7, in.get()), 7u);
  EXPECT_EQ(std::string(text), "written");
}

}  // namespace
}  // namespace picta::os
