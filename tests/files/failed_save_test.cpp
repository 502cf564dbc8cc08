// What every writer leaves behind when it cannot finish: the old file as it was, and nothing
// beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <picta/files/dds/mipmap.h>
#include <picta/files/dds/mipmap_collection.h>
#include <picta/image/bitmap.h>
#include "support/file_size_limit.h"
#include "support/fixtures.h"
#include "support/scratch_folder.h"

namespace picta {
namespace {

using test::ReadWhole;
using test::WidePath;

// Noise, so that no codec squeezes it below the size limits used here.
ZoBitmap Noise() {
  // EXPECT_TRUE rather than ASSERT_TRUE, because a fatal assertion can only be used in a function
  // that returns void.
  ZoBitmap b;
  EXPECT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 48, 48));
  // The fixed seed and the unsigned arithmetic, which wraps at 32 bits, give the same picture on
  // every run, so a failure can be repeated.
  std::uint32_t state = 12345;
  for (std::int32_t y = 0; y < 48; ++y) {
    for (std::int32_t x = 0; x < 48; ++x) {
      state = state * 1664525u + 1013904223u;
      // In a generator of this kind the low bits repeat soonest, the lowest byte within 256 steps,
      // so the channels come from the upper three bytes.
      b.Pixel(x, y, ZoBitmap::ZoRGBA(static_cast<std::uint8_t>(state >> 24),
                                     static_cast<std::uint8_t>(state >> 16),
                                     static_cast<std::uint8_t>(state >> 8), 255));
    }
  }
  return b;
}

// One way of saving a bitmap under a name: each writer, the mipmap chain and the collection.
struct Saver {
  // Written without the dot, which the tests add. "dds" and "tga" occur twice in the list, so a
  // test that goes through it meets the same names again.
  const char* extension;
  std::function<bool(const ZoBitmap&, const std::u16string&)> save;
};

bool SaveByName(const ZoBitmap& b, const std::u16string& name) {
  // The format is passed as unknown, so the extension in the name is all that tells the entries
  // using this function apart.
  return b.Save(name.c_str(), 0.9f, ZoBitmap::FILE_FORMAT_UNKNOWN, true);
}

const std::vector<Saver>& Savers() {
  static const std::vector<Saver> savers = {
      {"tga", SaveByName},
      {"bmp", SaveByName},
      {"png", SaveByName},
      {"tif", SaveByName},
      {"exr", SaveByName},
      {"dds", SaveByName},
      {"jpg", SaveByName},
      {"dds", [](const ZoBitmap& b, const std::u16string& name) {
         const ZoMipmap chain(b, 1);
         return chain.Save(name.c_str(), 1.0f, ZoBitmap::FILE_FORMAT_UNKNOWN);
       }},
      {"tga", [](const ZoBitmap& b, const std::u16string& name) {
         ZoMipmapCollection collection;
         collection.Add(new ZoMipmap(b, -1));
         return collection.Save(name.c_str(), ZoBitmap::FILE_FORMAT_UNKNOWN);
       }},
  };
  return savers;
}

class FailedSave : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.Made()); }
  test::ScratchFolder folder_;
  const ZoBitmap bitmap_ = Noise();
};

// Keeps the permission, set-id and sticky bits and drops the file type. A failed stat gives 0,
// which equals none of the modes expected below.
std::uint32_t ModeOf(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST_F(FailedSave, AFullDiskLeavesTheOldFileAndNoSibling) {
  for (const Saver& s : Savers()) {
    const std::string name = std::string("old.") + s.extension;
    SCOPED_TRACE(name);
    const std::string old(300, 'o');
    const std::string path = folder_.Write(name, old);
    const std::vector<std::string> names = folder_.Names();
    {
      // The noise holds 48 * 48 * 3 = 6912 bytes of colour, so no writer can finish within 256.
      // The limit lasts until the end of the block, and the second save needs it gone.
      const test::FileSizeLimit full(256);
      EXPECT_FALSE(s.save(bitmap_, WidePath(path)));
    }
    EXPECT_EQ(ReadWhole(path), old);
    EXPECT_EQ(folder_.Names(), names);
    // The same save with room to spare works, so it was the disk that failed it.
    EXPECT_TRUE(s.save(bitmap_, WidePath(path)));
    EXPECT_NE(ReadWhole(path), old);
    EXPECT_EQ(folder_.Names(), names);
  }
}

TEST_F(FailedSave, ATargetThatCannotBeReplacedIsRefusedUntouched) {
  for (const Saver& s : Savers()) {
    SCOPED_TRACE(s.extension);
    const std::string ext = std::string(".") + s.extension;
    // An extension that comes up twice finds the folder of its first round, and create_directory
    // returns false for one that exists.
    std::filesystem::remove_all(folder_.Path("folder" + ext));
    ASSERT_TRUE(std::filesystem::create_directory(folder_.Path("folder" + ext)));
    folder_.Write("folder" + ext + "/inside", "kept");
    folder_.Write("read-only" + ext, "read-only bytes");
    // Renaming over a file asks for write permission on the folder, not on the file, so a writer
    // that replaces by renaming has to look at these bits itself.
    ASSERT_EQ(chmod(folder_.Path("read-only" + ext).c_str(), 0444), 0);
    folder_.Write("plain", "a file, not a folder");
    std::filesystem::remove(folder_.Path("pipe" + ext));
    ASSERT_EQ(mkfifo(folder_.Path("pipe" + ext).c_str(), 0600), 0);
    const std::vector<std::string> names = folder_.Names();
    // Tests run as root, which may write anywhere: these are the refusals root meets too.
    EXPECT_FALSE(s.save(bitmap_, WidePath(folder_.Path("folder" + ext))));
    EXPECT_FALSE(s.save(bitmap_, WidePath(folder_.Path("read-only" + ext))));
    EXPECT_FALSE(s.save(bitmap_, WidePath(folder_.Path("missing/new" + ext))));
    EXPECT_FALSE(s.save(bitmap_, WidePath(folder_.Path("plain/new" + ext))));
    // Opening a pipe for writing normally waits until somebody reads it, so a writer that simply
    // opened its target would hang here instead of returning false.
    EXPECT_FALSE(s.save(bitmap_, WidePath(folder_.Path("pipe" + ext))));
    EXPECT_TRUE(std::filesystem::is_fifo(folder_.Path("pipe" + ext)));
    EXPECT_EQ(ReadWhole(folder_.Path("folder" + ext + "/inside")), "kept");
    EXPECT_EQ(ReadWhole(folder_.Path("read-only" + ext)), "read-only bytes");
    EXPECT_EQ(folder_.Names(), names);
  }
}

TEST_F(FailedSave, TheNewFileKeepsTheOldPermissionBits) {
  // The mask belongs to the whole process, so it is set to a known value here and put back after
  // the loop. With 022 a file created with 0666 ends up as 0666 & ~022 = 0644.
  const mode_t oldMask = umask(022);
  for (const Saver& s : Savers()) {
    SCOPED_TRACE(s.extension);
    // None of these is 0644, so a writer that gives its new file the default bits and forgets the
    // old ones fails in each round.
    for (const std::uint32_t mode : {0600u, 0640u, 0604u}) {
      const std::string path = folder_.Write(std::string("kept.") + s.extension, "old");
      ASSERT_EQ(chmod(path.c_str(), mode), 0);
      EXPECT_TRUE(s.save(bitmap_, WidePath(path)));
      EXPECT_EQ(ModeOf(path), mode);
      std::filesystem::remove(path);
    }
    const std::string fresh = folder_.Path(std::string("fresh.") + s.extension);
    EXPECT_TRUE(s.save(bitmap_, WidePath(fresh)));
    EXPECT_EQ(ModeOf(fresh), 0644u);
    // The extensions that come up twice must find no file under this name the second time either.
    std::filesystem::remove(fresh);
  }
  umask(oldMask);
}

TEST_F(FailedSave, FilesUnderNamesOfOldCopiesAndLinksThereSurvive) {
  const std::string victim = folder_.Write("victim", "someone else's file");
  for (const Saver& s : Savers()) {
    SCOPED_TRACE(s.extension);
    const std::string path = folder_.Write(std::string("photo.") + s.extension, "old");
    // The names an older writer predicted for its copies: a file of the user's under one, a
    // link planted towards another file under the other, each way round.
    for (const bool linkFirst : {false, true}) {
      const std::string link = path + (linkFirst ? ".tmp" : ".t");
      const std::string own = path + (linkFirst ? ".t" : ".tmp");
      // Removing a link leaves its target alone. Both names have to be free, because they swap
      // roles in the second round and create_symlink throws when its name is taken.
      std::filesystem::remove(link);
      std::filesystem::remove(own);
      std::filesystem::create_symlink(victim, link);
      folder_.Write(own.substr(own.rfind('/') + 1), "the user's own");
      const std::vector<std::string> names = folder_.Names();
      EXPECT_TRUE(s.save(bitmap_, WidePath(path)));
      EXPECT_EQ(ReadWhole(own), "the user's own");
      EXPECT_TRUE(std::filesystem::is_symlink(link));
      EXPECT_EQ(ReadWhole(victim), "someone else's file");
      EXPECT_EQ(folder_.Names(), names);
    }
  }
}

TEST_F(FailedSave, NamesUpToTheLongestTheSystemTakesCanBeSaved) {
  for (const Saver& s : Savers()) {
    SCOPED_TRACE(s.extension);
    // The usual Linux file systems take names of up to 255 bytes. A copy named by adding ".tmp"
    // would need 249, 254 and 259 bytes, so only the last length rules that scheme out.
    for (const std::size_t length : {245u, 250u, 255u}) {
      const std::string ext = std::string(".") + s.extension;
      const std::string name = std::string(length - ext.size(), 'n') + ext;
      const std::string path = folder_.Write(name, "old");
      EXPECT_TRUE(s.save(bitmap_, WidePath(path))) << length;
      EXPECT_NE(ReadWhole(path), "old") << length;
      EXPECT_EQ(folder_.Names(), std::vector<std::string>{name});
      std::filesystem::remove(path);
    }
  }
}

}  // namespace
}  // namespace picta
