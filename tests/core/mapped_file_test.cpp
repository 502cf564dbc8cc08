/*
 * Runs one set of read, position and close tests over three sources behind ZoMappedFile: a wrapped
 * memory block, a file loaded into memory and a file read from storage. The MappedFile fixture
 * writes the bytes to a scratch folder and builds the kind named by the test parameter. Separate
 * tests then cover what differs between the classes, such as who owns the block, how names are
 * kept, the size limit and files that change on disk.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include <picta/core/conversion.h>
#include <picta/core/memory_mapped_file.h>
#include <picta/core/storage_mapped_file.h>
#include "support/recording_debugger.h"
#include "support/scratch_folder.h"

namespace {

constexpr char kTenBytes[] = "0123456789";

enum class Kind { Block, MemoryFile, StorageFile };

class MappedFile : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch.Made()); }

  std::unique_ptr<basalt::ZoMappedFile> Make(const std::string& bytes) {
    // Kept in the fixture because the Block kind reads this memory in place; a local copy would be
    // gone once Make returns.
    block_ = bytes;
    const std::u16string path = basalt::WideCopy(scratch.Write("data.bin", bytes));
    switch (GetParam()) {
      case Kind::Block:
        return std::make_unique<basalt::ZoMemoryMappedFile>(block_.data(),
                                                            static_cast<std::uint32_t>(block_.size()));
      case Kind::MemoryFile: return std::make_unique<basalt::ZoMemoryMappedFile>(path.c_str());
      case Kind::StorageFile: return std::make_unique<basalt::ZoStorageMappedFile>(path.c_str());
    }
    return nullptr;
  }

  picta::test::ScratchFolder scratch;

 private:
  std::string block_;
};

TEST_P(MappedFile, ReadsUpToTheEndAndNoFurther) {
  picta::test::RecordingDebugger sink;
  // The explicit length keeps the literal's terminator out of the content.
  const auto file = Make(std::string(kTenBytes, 10));
  ASSERT_TRUE(file->IsOpen());
  EXPECT_EQ(file->Size(), 10u);
  char out[16] = {};
  EXPECT_TRUE(file->Read(out, 10));
  EXPECT_EQ(std::string(out, 10), kTenBytes);
  EXPECT_EQ(file->Position(), 10u);
  // At the end, one more byte fails and the position stays at 10, while a read of zero bytes still
  // succeeds.
  EXPECT_FALSE(file->Read(out, 1));
  EXPECT_EQ(file->Position(), 10u);
  EXPECT_TRUE(file->Read(out, 0));

  EXPECT_EQ(file->SetPosition(4), 4u);
  // 4 + 7 goes one byte past the size of 10, and the read fails as a whole. Six bytes from the
  // same position end exactly at 10.
  EXPECT_FALSE(file->Read(out, 7));
  EXPECT_TRUE(file->SetPosition(4) == 4u && file->Read(out, 6));
  EXPECT_EQ(std::string(out, 6), "456789");

  // A position past the end is accepted as given; it is the next read that fails.
  EXPECT_EQ(file->SetPosition(20), 20u);
  EXPECT_FALSE(file->Read(out, 1));
  // The largest position plus any count wraps past zero: the read must still fail.
  file->SetPosition(UINT64_MAX);
  // In 64 bits the sums wrap to 0 and 9, both within the 10 bytes, so comparing position plus
  // count with the size would let these reads through.
  EXPECT_FALSE(file->Read(out, 1));
  EXPECT_FALSE(file->Read(out, 10));
  EXPECT_TRUE(sink.Reports().empty()) << "running out of data is no system failure";
}

// Having no bytes is not the same as having failed to open, so callers must ask IsOpen and not
// judge by the size.
TEST_P(MappedFile, EmptyContentIsOpenWithSizeZero) {
  const auto file = Make("");
  ASSERT_TRUE(file->IsOpen());
  EXPECT_EQ(file->Size(), 0u);
  char out = 0;
  EXPECT_TRUE(file->Read(&out, 0));
  EXPECT_FALSE(file->Read(&out, 1));
}

TEST_P(MappedFile, AsyncReadsReportTheirByteCount) {
  const auto file = Make(std::string(kTenBytes, 10));
  char out[10];
  // A value the read cannot give, so the check shows that ReadResult stored the count.
  std::uint32_t transferred = 99;
  // Asynchronous reads start at the current position too: five bytes from 2 are "23456".
  file->SetPosition(2);
  EXPECT_TRUE(file->ReadAsync(out, 5));
  EXPECT_TRUE(file->ReadResult(true, &transferred));
  EXPECT_EQ(transferred, 5u);
  EXPECT_EQ(std::string(out, 5), "23456");
}

TEST_P(MappedFile, CloseLeavesItClosed) {
  const auto file = Make(std::string(kTenBytes, 10));
  file->Close();
  EXPECT_FALSE(file->IsOpen());
  EXPECT_EQ(file->Size(), 0u);
  char out = 0;
  EXPECT_FALSE(file->Read(&out, 1));
  // A second Close must do no harm.
  file->Close();
}

INSTANTIATE_TEST_SUITE_P(Kinds, MappedFile,
                         ::testing::Values(Kind::Block, Kind::MemoryFile, Kind::StorageFile),
                         [](const auto& info) {
                           switch (info.param) {
                             case Kind::Block: return "Block";
                             case Kind::MemoryFile: return "MemoryFile";
                             case Kind::StorageFile: return "StorageFile";
                           }
                           return "";
                         });

TEST(MemoryMappedFile, WrappedBlockIsNeitherCopiedNorFreed) {
  char block[] = "abcdefghij";
  {
    basalt::ZoMemoryMappedFile file(block, 10);
    EXPECT_TRUE(file.Name().Empty());
    EXPECT_EQ(file.SetPosition(3), 3u);
    // Changed after the file object was made: a private copy would still give 'd'.
    block[3] = 'D';
    char out = 0;
    EXPECT_TRUE(file.Read(&out, 1));
    EXPECT_EQ(out, 'D');
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Position(), 4u) << "closing does not rewind";
  }
  // The block is a local array, which the file's destructor must leave alone; the one changed
  // letter is the test's own.
  EXPECT_STREQ(block, "abcDefghij");
}

TEST(MemoryMappedFile, OpenKeepsTheNameUnresolvedAndRefusesWhatItCannotRead) {
  picta::test::ScratchFolder scratch;
  ASSERT_TRUE(scratch.Made());
  // The built-in resolver expands "~" to nothing, so the file is found, while Name still shows the
  // "~".
  const std::u16string path = basalt::WideCopy(std::string("~").append(scratch.Write("a.bin", "xyz")));
  basalt::ZoMemoryMappedFile file(path.c_str());
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(std::u16string(file.Name().Text()), path);
  EXPECT_EQ(file.SetPosition(2), 2u);

  // A failed open also gives up the file that was open before, so the object does not go on
  // serving the old content.
  EXPECT_FALSE(file.Open(u"", 1, false));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Position(), 0u) << "a new open starts at 0";
  EXPECT_FALSE(file.Open(basalt::WideCopy(scratch.Path("missing")).c_str(), 1, false));
  EXPECT_FALSE(file.IsOpen());
  const std::u16string tooLong(basalt::kFileNameChars, u'a');
  EXPECT_FALSE(file.Open(tooLong.c_str(), 1, false));
  // After three refusals the same object can still be opened.
  EXPECT_TRUE(file.Open(path.c_str(), 1, false));
}

// A file of 4 GiB or more cannot be held in one block: it is refused before any allocation,
// so no size is cut to 32 bits and nothing is reported. Sparse files cost no disk space.
TEST(MemoryMappedFile, RefusesAFileOf4GiBOrMore) {
  picta::test::ScratchFolder scratch;
  ASSERT_TRUE(scratch.Made());
  // Cut to 32 bits these sizes would become 0 and 10, which pass for an empty and a tiny file.
  for (const std::uint64_t size : {std::uint64_t{1} << 32, (std::uint64_t{1} << 32) + 10}) {
    SCOPED_TRACE(size);
    const std::string path = scratch.Write("huge.bin", "");
    // Grows the empty file to the full size without writing data. Where the file system refuses
    // that, the test is skipped, not failed.
    if (truncate(path.c_str(), static_cast<off_t>(size)) != 0) {
      GTEST_SKIP() << "the temporary folder holds no file of " << size << " bytes";
    }
    picta::test::RecordingDebugger sink;
    basalt::ZoMemoryMappedFile file(basalt::WideCopy(path).c_str());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Size(), 0u);
    char out = 0;
    EXPECT_FALSE(file.Read(&out, 1));
    EXPECT_TRUE(sink.Reports().empty()) << "no block was asked for";
  }
}

TEST(StorageMappedFile, MissingFileIsClosedWithSizeZero) {
  picta::test::ScratchFolder scratch;
  ASSERT_TRUE(scratch.Made());
  basalt::ZoStorageMappedFile file(basalt::WideCopy(scratch.Path("missing")).c_str());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Size(), 0u);
  // Unlike the refused names of the memory class, this is checked right after construction: a file
  // that did not open keeps no name.
  EXPECT_TRUE(file.Name().Empty());
}

TEST(StorageMappedFile, ReadsWhatIsOnDiskNow) {
  picta::test::ScratchFolder scratch;
  ASSERT_TRUE(scratch.Made());
  const std::string path = scratch.Write("a.bin", kTenBytes);
  basalt::ZoStorageMappedFile file(basalt::WideCopy(path).c_str());
  ASSERT_TRUE(file.IsOpen());
  // A file cut short while it is read gives a failed read, not a crash.
  ASSERT_EQ(truncate(path.c_str(), 4), 0);
  char out[8];
  // The size follows the file after it was opened, so it is now 4 and the eight bytes asked for
  // next are not there.
  EXPECT_EQ(file.Size(), 4u);
  EXPECT_FALSE(file.Read(out, 8));
}

}  // namespace
