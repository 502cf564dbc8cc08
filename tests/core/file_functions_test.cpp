/*
 * Runs the file helpers of basalt and the ZoFileHandle they work on against real files in a
 * scratch folder. A handle is opened by path and mode, used through Read, Write, Seek and Tell,
 * and then closed, while the exists, delete, copy and move helpers start from paths. The fixture
 * gives each test a folder of its own. Side effects are measured from outside the handle: open
 * descriptors through /proc/self/fd, permission bits through stat, and reports through a recording
 * debugger.
 */
#include <picta/core/file_functions.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <picta/core/conversion.h>
#include <picta/core/core_allocator.h>
#include <picta/core/file_handle.h>
#include "support/file_size_limit.h"
#include "support/recording_debugger.h"
#include "support/scratch_folder.h"

namespace {

using basalt::ZoFileHandle;

std::u16string Wide(const std::string& path) { return basalt::WideCopy(path); }

// Listing /proc/self/fd opens a descriptor itself, and that one is in the count. Use the result to
// compare two calls, where the extra one cancels out, and not as an absolute number.
std::size_t OpenDescriptors() {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                std::filesystem::directory_iterator()));
}

mode_t Permissions(const std::string& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

class FileFunctions : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch.Made()); }
  picta::test::ScratchFolder scratch;
};

TEST_F(FileFunctions, ModesOpenCreateTruncateAndAppendAsTheirRulesSay) {
  const std::string missing = scratch.Path("missing");
  ZoFileHandle handle;
  EXPECT_FALSE(handle.Open(missing.c_str(), basalt::FILE_MODE_READ, false, 0));
  EXPECT_FALSE(std::filesystem::exists(missing));

  const std::string existing = scratch.Write("existing", "abcdef");
  ASSERT_TRUE(handle.Open(existing.c_str(), basalt::FILE_MODE_READ, false, 0));
  char bytes[6];
  EXPECT_TRUE(handle.Read(bytes, 6));
  EXPECT_EQ(std::string(bytes, 6), "abcdef");
  handle.Close();

  ASSERT_TRUE(handle.Open(existing.c_str(), basalt::FILE_MODE_APPEND, false, 0));
  EXPECT_EQ(handle.Tell(), 6u);
  EXPECT_TRUE(handle.Write("gh", 2));
  handle.Close();
  EXPECT_EQ(picta::test::ReadWhole(existing), "abcdefgh");

  ASSERT_TRUE(handle.Open(existing.c_str(), basalt::FILE_MODE_READ_WRITE, false, 0));
  // Read-write neither truncates nor moves to the end: it starts at 0, so the one byte X replaces
  // the a and the length stays 8.
  EXPECT_EQ(handle.Tell(), 0u);
  EXPECT_TRUE(handle.Write("X", 1));
  handle.Close();
  EXPECT_EQ(picta::test::ReadWhole(existing), "Xbcdefgh");

  ASSERT_TRUE(handle.Open(existing.c_str(), basalt::FILE_MODE_WRITE, false, 0));
  handle.Close();
  EXPECT_EQ(picta::test::ReadWhole(existing), "");

  const std::string created = scratch.Path("created");
  ASSERT_TRUE(handle.Open(created.c_str(), basalt::FILE_MODE_READ_WRITE, false, 0));
  handle.Close();
  EXPECT_TRUE(std::filesystem::is_regular_file(created));
  const std::string appended = scratch.Path("appended");
  ASSERT_TRUE(handle.Open(appended.c_str(), basalt::FILE_MODE_APPEND, false, 0));
  handle.Close();
  EXPECT_TRUE(std::filesystem::is_regular_file(appended));

  for (const std::int32_t invalid : {0, 5, -1}) {
    const std::string name = scratch.Path("invalid" + std::to_string(invalid));
    EXPECT_FALSE(handle.Open(name.c_str(), invalid, false, 0)) << invalid;
    EXPECT_FALSE(handle.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(name));
  }
}

TEST_F(FileFunctions, OpenResolvesPathMacros) {
  const std::string path = scratch.Write("a.bin", "x");
  ZoFileHandle handle;
  EXPECT_TRUE(handle.Open(("~" + path).c_str(), basalt::FILE_MODE_READ, false, 0));
  EXPECT_TRUE(handle.Open(Wide("$DATA_ROOT::" + path).c_str(), basalt::FILE_MODE_READ, false, 0));
}

TEST_F(FileFunctions, DescriptorsAreCloseOnExec) {
  const std::string path = scratch.Write("a.bin", "x");
  for (std::int32_t mode = 1; mode <= 4; ++mode) {
    ZoFileHandle handle(path.c_str(), mode, false, 0);
    ASSERT_TRUE(handle.IsOpen()) << mode;
    EXPECT_NE(fcntl(handle.Descriptor(), F_GETFD) & FD_CLOEXEC, 0) << mode;
  }
}

TEST_F(FileFunctions, OnlyRegularFilesOpen) {
  const std::string folder = scratch.Path("folder");
  const std::string fifo = scratch.Path("fifo");
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO must neither wait for a writer nor succeed.
  for (const std::string& path : {folder, fifo, std::string("/dev/null")}) {
    // An ordinary open would accept /dev/null in each mode, so the refusal has to rest on the
    // file's type and not on whether the system can open it.
    for (std::int32_t mode = 1; mode <= 4; ++mode) {
      ZoFileHandle handle;
      EXPECT_FALSE(handle.Open(path.c_str(), mode, false, 0)) << path << " mode " << mode;
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(FileFunctions, OpeningAnOpenHandleClosesItsFileFirst) {
  const std::string first = scratch.Write("first", "1");
  const std::string second = scratch.Write("second", "2");
  ZoFileHandle handle(first.c_str(), basalt::FILE_MODE_READ, false, 0);
  ASSERT_TRUE(handle.IsOpen());
  const std::size_t open = OpenDescriptors();
  ASSERT_TRUE(handle.Open(second.c_str(), basalt::FILE_MODE_READ, false, 0));
  EXPECT_EQ(OpenDescriptors(), open);
  char byte = 0;
  EXPECT_TRUE(handle.Read(&byte, 1));
  EXPECT_EQ(byte, '2');
  // A failed open leaves the handle closed, not holding the earlier file.
  EXPECT_FALSE(handle.Open(scratch.Path("missing").c_str(), basalt::FILE_MODE_READ, false, 0));
  EXPECT_FALSE(handle.IsOpen());
  EXPECT_EQ(OpenDescriptors(), open - 1);
}

TEST_F(FileFunctions, HandleIsMoveOnlyAndClosesOnce) {
  static_assert(!std::is_copy_constructible_v<ZoFileHandle>);
  static_assert(!std::is_copy_assignable_v<ZoFileHandle>);
  const std::string path = scratch.Write("a.bin", "ab");
  const std::size_t before = OpenDescriptors();
  {
    ZoFileHandle first(path.c_str(), basalt::FILE_MODE_READ, false, 0);
    ZoFileHandle second(std::move(first));
    EXPECT_FALSE(first.IsOpen());
    ZoFileHandle third;
    third = std::move(second);
    EXPECT_FALSE(second.IsOpen());
    char bytes[2];
    EXPECT_TRUE(third.Read(bytes, 2));
    // Three handle objects exist, but the descriptor was handed on from first to second to third,
    // so the process holds just one more than before.
    EXPECT_EQ(OpenDescriptors(), before + 1);
    // Both handles are empty by now, so these calls have nothing to close. The descriptor goes
    // when third leaves the block, which brings the count back to before.
    first.Close();
    second.Close();
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(FileFunctions, ZeroByteTransfersNeedNoFile) {
  picta::test::RecordingDebugger sink;
  ZoFileHandle closed;
  closed.Close();
  EXPECT_FALSE(closed.IsOpen());
  char byte = 0;
  // A transfer of 0 bytes succeeds before the state of the handle matters. With 1 byte a closed
  // handle fails and reports, as the next test shows.
  EXPECT_TRUE(basalt::ReadData(closed, &byte, 0));
  EXPECT_TRUE(basalt::WriteData(closed, &byte, 0));
  EXPECT_TRUE(sink.Reports().empty());
}

TEST_F(FileFunctions, ShortReadIsFalseWithoutReportAndFailedTransfersWarnOnce) {
  const std::string path = scratch.Write("four", "abcd");
  picta::test::RecordingDebugger sink;
  char bytes[8];
  {
    ZoFileHandle reader(path.c_str(), basalt::FILE_MODE_READ, false, 0);
    // Eight bytes are asked of a file of four. Reaching the end counts as a normal outcome: the
    // answer is false, but nothing is reported.
    EXPECT_FALSE(basalt::ReadData(reader, bytes, 8));
    EXPECT_TRUE(sink.Reports().empty());
  }
  // Each mode is paired with the transfer it does not permit and the warning expected for it. The
  // write mode also empties the file, which does no harm because the second case needs no content.
  const std::pair<std::int32_t, const char*> failures[] = {
      {basalt::FILE_MODE_WRITE, "Failed to read data"},
      {basalt::FILE_MODE_READ, "Failed to write data"},
  };
  for (const auto& [mode, message] : failures) {
    ZoFileHandle handle(path.c_str(), mode, false, 0);
    ASSERT_TRUE(handle.IsOpen());
    const std::size_t seen = sink.Reports().size();
    const bool moved = mode == basalt::FILE_MODE_WRITE ? basalt::ReadData(handle, bytes, 4)
                                                        : basalt::WriteData(handle, bytes, 4);
    EXPECT_FALSE(moved);
    const auto reports = sink.Reports();
    ASSERT_EQ(reports.size(), seen + 1) << message;
    EXPECT_EQ(reports.back().channel, 0);
    EXPECT_EQ(reports.back().level, basalt::DEBUG_LEVEL_WARNING);
    EXPECT_EQ(reports.back().message, message);
  }
  ZoFileHandle closed;
  EXPECT_FALSE(basalt::ReadData(closed, bytes, 1));
  EXPECT_EQ(sink.Reports().size(), 3u);
}

TEST_F(FileFunctions, SizeSeekAndTell) {
  const std::string path = scratch.Write("ten", "0123456789");
  ZoFileHandle handle(path.c_str(), basalt::FILE_MODE_READ, false, 0);
  EXPECT_EQ(basalt::FileSize(handle), 10);
  EXPECT_EQ(basalt::SeekFile(handle, 7), 7u);
  EXPECT_EQ(basalt::TellFile(handle), 7u);
  char bytes[3];
  EXPECT_TRUE(handle.Read(bytes, 3));
  EXPECT_EQ(std::string(bytes, 3), "789");

  // A seek that fails still answers the position asked, and no read finds the old bytes.
  EXPECT_EQ(handle.Seek(2), 2u);
  // Position 2 was valid just before, so a failed seek that kept it would let the next read
  // deliver a byte. That read must fail, so a caller who ignores a bad seek gets no data from the
  // wrong place.
  EXPECT_EQ(basalt::SeekFile(handle, UINT64_MAX), UINT64_MAX);
  EXPECT_FALSE(handle.Read(bytes, 1));

  ZoFileHandle closed;
  EXPECT_EQ(basalt::FileSize(closed), 0);
  EXPECT_EQ(basalt::TellFile(closed), 0u);
  EXPECT_EQ(basalt::SeekFile(closed, 5), 5u);
}

TEST_F(FileFunctions, OverlappedReadsKeepTheirOwnPosition) {
  const std::string path = scratch.Write("ten", "0123456789");
  ZoFileHandle handle(path.c_str(), basalt::FILE_MODE_READ, true, 0);
  ASSERT_TRUE(handle.IsOpen());
  EXPECT_EQ(handle.Seek(4), 4u);
  char bytes[4];
  EXPECT_TRUE(handle.Read(bytes, 4));
  EXPECT_EQ(std::string(bytes, 4), "4567");
  EXPECT_EQ(handle.Tell(), 8u);

  std::uint32_t transferred = 99;
  // Four bytes are asked at position 8 of 10. Starting the read succeeds although 2 are left, and
  // the short count shows up in ReadResult.
  EXPECT_TRUE(handle.ReadAsync(bytes, 4));
  // Not busy straight after the call, so the transfer must already be complete when ReadAsync
  // returns.
  EXPECT_FALSE(handle.Busy());
  EXPECT_TRUE(handle.ReadResult(true, &transferred));
  EXPECT_EQ(transferred, 2u);
  EXPECT_EQ(handle.Tell(), 8u) << "a short read leaves the position";
  EXPECT_FALSE(handle.Read(bytes, 4));
}

TEST_F(FileFunctions, FileExistsOnlyForRegularFiles) {
  const std::string file = scratch.Write("a.bin", "x");
  const std::string folder = scratch.Path("folder");
  const std::string fifo = scratch.Path("fifo");
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  EXPECT_FALSE(basalt::FileExists(u""));
  EXPECT_FALSE(basalt::FileExists(""));
  // The cast selects the wide overload, since a bare nullptr would fit both pointer types.
  EXPECT_FALSE(basalt::FileExists(static_cast<const char16_t*>(nullptr)));
  EXPECT_TRUE(basalt::FileExists(Wide(file).c_str()));
  EXPECT_TRUE(basalt::FileExists(file.c_str()));
  EXPECT_TRUE(basalt::FileExists(Wide("$DATA_ROOT::" + file).c_str()));
  EXPECT_TRUE(basalt::FileExists(("~" + file).c_str()));
  EXPECT_FALSE(basalt::FileExists(folder.c_str()));
  EXPECT_FALSE(basalt::FileExists(fifo.c_str()));
  EXPECT_FALSE(basalt::FileExists(scratch.Path("missing").c_str()));
  // The folder holds a.bin, so a pattern match would find something; the star must be taken as a
  // plain character.
  EXPECT_FALSE(basalt::FileExists(scratch.Path("*").c_str())) << "no wildcards";
}

TEST_F(FileFunctions, NamesThatDoNotFitFailEveryFunction) {
  // An existing file whose name is 511 characters long: a name cut to fit would find it.
  std::string nested = scratch.Path("");
  // Each round adds 100 characters, a folder name of 99 and a slash. From a prefix of 30 the rest
  // goes 481, 381, 281, 181, 81, and the file name then takes those 81. The prefix must be shorter
  // than 511, because the subtraction is unsigned.
  while (511 - nested.size() > 100) {
    nested += std::string(99, 'n');
    ASSERT_TRUE(std::filesystem::create_directory(nested));
    nested += "/";
  }
  nested += std::string(511 - nested.size(), 'f');
  std::ofstream(nested) << "x";
  ASSERT_TRUE(basalt::FileExists(nested.c_str()));

  // Cut to 511 characters, this would name the existing file. Each call must fail instead, and the
  // last check shows that DeleteFile did not remove the file under the shortened name.
  const std::string tooLong = nested + "g";
  ZoFileHandle handle;
  EXPECT_FALSE(basalt::FileExists(tooLong.c_str()));
  EXPECT_FALSE(handle.Open(tooLong.c_str(), basalt::FILE_MODE_READ, false, 0));
  EXPECT_FALSE(basalt::ClearReadOnly(Wide(tooLong).c_str()));
  EXPECT_FALSE(basalt::DeleteFile(tooLong.c_str()));
  EXPECT_TRUE(std::filesystem::exists(nested));
}

TEST_F(FileFunctions, DeleteRemovesFilesOnly) {
  const std::string file = scratch.Write("a.bin", "x");
  const std::string folder = scratch.Path("folder");
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  EXPECT_TRUE(basalt::DeleteFile(file.c_str()));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(basalt::DeleteFile(file.c_str()));
  EXPECT_FALSE(basalt::DeleteFile(Wide(folder).c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(FileFunctions, ClearReadOnlySetsTheOwnerWriteBitAndKeepsTheRest) {
  const std::string file = scratch.Write("a.bin", "x");
  // 0454 lacks the owner's write bit. Adding 0200 turns the first 4 into 6 and gives 0654, while
  // the group's 5 and the others' 4 stay.
  ASSERT_EQ(chmod(file.c_str(), 0454), 0);
  EXPECT_TRUE(basalt::ClearReadOnly(Wide(file).c_str()));
  EXPECT_EQ(Permissions(file), 0654u);
  EXPECT_TRUE(basalt::ClearReadOnly(Wide(file).c_str()));
  EXPECT_EQ(Permissions(file), 0654u);
  EXPECT_FALSE(basalt::ClearReadOnly(Wide(scratch.Path("missing")).c_str()));
}

// Each TEST_P of this class runs twice, with copy flags 0 and COPY_FLAG_CHUNKED, so both ways of
// copying must meet the same expectations.
class CopyFileTest : public FileFunctions, public ::testing::WithParamInterface<std::uint32_t> {
 protected:
  bool Copy(const std::string& from, const std::string& to, bool reopen = false,
            bool clearFirst = false) {
    return basalt::CopyFile(Wide(from).c_str(), Wide(to).c_str(), reopen, GetParam(), clearFirst);
  }
};

TEST_P(CopyFileTest, CopiesEmptyAndMultiChunkFilesOverAnyTarget) {
  const std::string empty = scratch.Write("empty", "");
  EXPECT_TRUE(Copy(empty, scratch.Path("empty-copy")));
  EXPECT_TRUE(std::filesystem::is_regular_file(scratch.Path("empty-copy")));
  EXPECT_EQ(std::filesystem::file_size(scratch.Path("empty-copy")), 0u);

  // Three full blocks of 65536 bytes and 17 more, so a loop over blocks also meets a partial last
  // one. The target starts larger, at four blocks, so an old tail would show up in the comparison.
  std::string bytes(3 * 65536 + 17, '\0');
  // The term i * 7 alone repeats every 256 bytes and would make the full blocks alike. Adding i /
  // 251 shifts them: byte 0 is 0, while byte 65536 gets 261 cut to 8 bits, which is 5. A block
  // written twice or in the wrong order is thus noticed.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  const std::string source = scratch.Write("source", bytes);
  const std::string target = scratch.Write("target", std::string(4 * 65536, 't'));
  EXPECT_TRUE(Copy(source, target));
  EXPECT_EQ(picta::test::ReadWhole(target), bytes);
  EXPECT_EQ(picta::test::ReadWhole(source), bytes);
}

TEST_P(CopyFileTest, MissingSourceFailsAndLeavesTheTargetAndNoBuffer) {
  const std::string target = scratch.Write("target", "keep");
  // Equal footprints before and after mean that the two failed copies gave back whatever they took
  // from the allocator.
  const std::uint64_t footprint = core_footprint();
  EXPECT_FALSE(Copy(scratch.Path("missing"), target));
  EXPECT_FALSE(Copy(scratch.Path("missing"), scratch.Path("new")));
  EXPECT_EQ(core_footprint(), footprint);
  EXPECT_EQ(picta::test::ReadWhole(target), "keep");
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("new")));
  const std::string folder = scratch.Path("folder");
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  EXPECT_FALSE(Copy(target, folder));
  EXPECT_FALSE(Copy(folder, scratch.Path("new")));
}

// A disk that fills up part-way (here a file-size limit) fails the copy and leaves the old
// target whole, with nothing beside it.
TEST_P(CopyFileTest, AFailedCopyLeavesTheTargetAsItWas) {
  const std::string source = scratch.Write("source", std::string(3 * 65536 + 17, 's'));
  const std::string old(2 * 65536 + 5, 'o');
  const std::string target = scratch.Write("target", old);
  {
    // The limit of 65636 bytes leaves room for one full block and part of a second. It ends with
    // this scope, so that the last copy can succeed.
    const picta::test::FileSizeLimit full(65536 + 100);
    EXPECT_FALSE(Copy(source, target));
    EXPECT_FALSE(Copy(source, target, true, true));
  }
  EXPECT_EQ(picta::test::ReadWhole(target), old);
  EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"source", "target"}));
  EXPECT_TRUE(Copy(source, target));
  EXPECT_EQ(picta::test::ReadWhole(target), picta::test::ReadWhole(source));
}

TEST_P(CopyFileTest, RefusesToCopyAFileOntoItself) {
  const std::string file = scratch.Write("a.bin", "content");
  const std::string link = scratch.Path("hard-link");
  const std::string symlink = scratch.Path("symbolic-link");
  ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
  ASSERT_EQ(::symlink(file.c_str(), symlink.c_str()), 0);
  // The targets are the same name, a second name for the same inode, a link that resolves to it
  // and another spelling of the path. Comparing names would miss three of them, and truncating
  // such a target would empty the source.
  for (const std::string& target : {file, link, symlink, scratch.Path("./a.bin")}) {
    EXPECT_FALSE(Copy(file, target)) << target;
    EXPECT_EQ(picta::test::ReadWhole(file), "content") << target;
  }
}

TEST_P(CopyFileTest, ClearsReadOnlyWhenAsked) {
  const std::string source = scratch.Write("source", "new");
  const std::string target = scratch.Write("target", "old");
  ASSERT_EQ(chmod(target.c_str(), 0444), 0);
  EXPECT_TRUE(Copy(source, target, false, true));
  EXPECT_EQ(Permissions(target) & S_IWUSR, S_IWUSR);
  EXPECT_EQ(picta::test::ReadWhole(target), "new");

}

TEST_P(CopyFileTest, ReopeningTheTargetKeepsItsContent) {
  const std::string source = scratch.Write("source", "new");
  const std::string target = scratch.Write("target", "older");
  // The old content is two bytes longer, so a target that was not shortened would read "newer".
  EXPECT_TRUE(Copy(source, target, true, false));
  EXPECT_EQ(picta::test::ReadWhole(target), "new");
}

INSTANTIATE_TEST_SUITE_P(PlainAndChunked, CopyFileTest,
                         ::testing::Values(0u, basalt::COPY_FLAG_CHUNKED));

TEST_F(FileFunctions, PlainCopyGivesANewTargetTheSourcesPermissions) {
  const std::string source = scratch.Write("source", "x");
  ASSERT_EQ(chmod(source.c_str(), 0640), 0);
  // The umask is process-wide, so it is set to a known value for this one call and put back
  // directly after. 022 takes nothing away from 0640, so the source's bits arrive whole; a default
  // of 0666 would have become 0644.
  const mode_t mask = umask(022);
  EXPECT_TRUE(basalt::CopyFile(Wide(source).c_str(), Wide(scratch.Path("copy")).c_str(), false, 0,
                               false));
  umask(mask);
  EXPECT_EQ(Permissions(scratch.Path("copy")), 0640u);
}

TEST_F(FileFunctions, MovesOnlyOntoAMissingName) {
  const std::string source = scratch.Write("source", "moved");
  const std::string taken = scratch.Write("taken", "stays");
  // The target exists, so the move must refuse instead of replacing it as a plain rename would,
  // and leave both files as they were.
  EXPECT_FALSE(basalt::MoveFileToMissingName(Wide(source).c_str(), Wide(taken).c_str()));
  EXPECT_EQ(picta::test::ReadWhole(source), "moved");
  EXPECT_EQ(picta::test::ReadWhole(taken), "stays");

  const std::string target = scratch.Path("target");
  EXPECT_TRUE(basalt::MoveFileToMissingName(Wide(source).c_str(), Wide(target).c_str()));
  EXPECT_FALSE(std::filesystem::exists(source));
  EXPECT_EQ(picta::test::ReadWhole(target), "moved");
  EXPECT_FALSE(basalt::MoveFileToMissingName(Wide(source).c_str(), Wide(target).c_str()));
}

}  // namespace
