// EXIF Load, Save and Clone against files tagged by the exiv2 tool, read back through Exiv2.
#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <picta/core/conversion.h>
#include <picta/files/exif/exif_values.h>
#include <picta/image/bitmap.h>
#include <picta/platform/os/file_time.h>
#include "support/fixtures.h"
#include "support/scratch_folder.h"

namespace picta {
namespace {

using test::FixturePath;
using test::ReadWhole;
using test::ScratchFolder;
using test::WidePath;

// Checks how image metadata moves between files and a ZoEXIFProperties record, with tests that
// work on real files on disk. Load tests read fixtures directly; tests that write first copy a
// fixture into a ScratchFolder, so the fixtures stay as they are. After a write, Metadata reads
// the file on its own, so an error shared by Save and Load can't cancel itself out. Decoded
// compares pixels before and after a write, and FolderEntries shows whether a temporary file was
// left behind. Save's expected fractions, such as 0/2, follow from the FloatToRationalText cases.
std::uint64_t FileTime(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h,
                       std::int32_t mi, std::int32_t s) {
  // The result is dereferenced with no check, so the arguments must form a time the conversion
  // accepts.
  return *os::FileTimeFromCalendar({y, mo, d, h, mi, s, 0});
}

// Uses EXPECT because ASSERT returns without a value and can't stand in a function that returns
// one. After a failed Load the record is still returned, and the caller's own checks run on it.
ZoEXIFProperties Loaded(const std::string& path) {
  ZoEXIFProperties record;
  EXPECT_TRUE(record.Load(WidePath(path).c_str())) << path;
  return record;
}

// Returns the path of the copy. Save and Clone rewrite a file in place, so they must be given a
// copy and not the fixture itself.
std::string Copied(const ScratchFolder& folder, const std::string& fixture,
                   const std::string& name) {
  return folder.Write(name, ReadWhole(FixturePath(fixture)));
}

std::vector<std::string> FolderEntries(const ScratchFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path(""))) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives entries in no fixed order; sorting lets tests compare against a
  // literal list, which must therefore be in alphabetical order too.
  std::sort(names.begin(), names.end());
  return names;
}

// What Exiv2 itself reads from a file, independently of the record.
struct Metadata {
  // A copy of the image's data, since the image itself is destroyed when the constructor ends.
  Exiv2::ExifData exif;
  std::string comment;
  bool iptc = false;
  bool xmp = false;

  explicit Metadata(const std::string& path) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // Exiv2 0.27's std::auto_ptr
    // The explicit FileIo makes the path a plain file name. The image takes over the io object,
    // and release() hands the image from the deprecated auto_ptr to the unique_ptr, so each has
    // one owner.
    Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(path));
    const std::unique_ptr<Exiv2::Image> image(Exiv2::ImageFactory::open(io).release());
#pragma GCC diagnostic pop
    // The containers read below are empty until this call has filled them.
    image->readMetadata();
    exif = image->exifData();
    comment = image->comment();
    iptc = !image->iptcData().empty();
    xmp = !image->xmpData().empty();
  }

  bool Has(const char* key) const { return exif.findKey(Exiv2::ExifKey(key)) != exif.end(); }
  // A missing key throws, which fails the one test that asked for it.
  const Exiv2::Exifdatum& At(const char* key) const {
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found == exif.end()) throw std::out_of_range(std::string(key) + " is not in the file");
    return *found;
  }
  // Gives the stored value as text, not the interpreted wording that Exiv2's print would give.
  std::string Text(const char* key) const { return At(key).toString(); }
  // Shows the raw value, including terminators and charset headers. The buffer gets its size first
  // because copy writes through a bare pointer and can't check the length. The byte order matters
  // only for values whose components are wider than one byte.
  std::vector<std::uint8_t> Bytes(const char* key) const {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(At(key).size()));
    At(key).copy(bytes.data(), Exiv2::littleEndian);
    return bytes;
  }
};

// Copies the pixels out, so the result outlives the bitmap and can be compared with a second
// decode after the file has been rewritten.
std::vector<std::uint8_t> Decoded(const std::string& path) {
  ZoBitmap bitmap;
  EXPECT_TRUE(bitmap.Load(WidePath(path).c_str(), false)) << path;
  return std::vector<std::uint8_t>(bitmap.Pixels, bitmap.Pixels + bitmap.NumPixelBytes());
}

// The float checks allow a few units of rounding, because a fraction such as 1/60 has no exact
// binary form. Coordinates are three numbers (degrees, minutes, seconds) and the reference is held
// as the letter's code.
TEST(ExifLoad, ReadsEveryKeyOfTheTable) {
  const ZoEXIFProperties r = Loaded(FixturePath("exif/all_keys.jpg"));
  EXPECT_EQ(r.CameraMake, "Velmora");
  EXPECT_EQ(r.CameraModel, "Model 7");
  EXPECT_EQ(r.Orientation, 8);
  EXPECT_EQ(r.Width, 16);
  EXPECT_EQ(r.Height, 16);
  EXPECT_EQ(r.FlashUsed, 0);
  EXPECT_FLOAT_EQ(r.FocalLength, 5.6f);
  EXPECT_EQ(r.FocalLength35mmEquiv, 35);
  EXPECT_FLOAT_EQ(r.ExposureTime, 1.0f / 60);
  EXPECT_FLOAT_EQ(r.ExposureBias, -1.0f / 3);
  EXPECT_EQ(r.ExposureProgram, 2);
  EXPECT_EQ(r.ExposureMode, 0);
  EXPECT_FLOAT_EQ(r.ApertureFNumber, 4.0f);
  EXPECT_FLOAT_EQ(r.DigitalZoomRatio, 2.0f);
  EXPECT_EQ(r.ISO, 100);
  EXPECT_EQ(r.Whitebalance, 0);
  EXPECT_EQ(r.LightSource, 4);
  EXPECT_EQ(r.MeteringMode, 2);
  EXPECT_EQ(r.LatitudeRef, 'N');
  EXPECT_FLOAT_EQ(r.Latitude[0], 51.0f);
  EXPECT_FLOAT_EQ(r.Latitude[1], 30.0f);
  EXPECT_FLOAT_EQ(r.Latitude[2], 12.34f);
  EXPECT_EQ(r.LongitudeRef, 'E');
  EXPECT_FLOAT_EQ(r.Longitude[0], 13.0f);
  EXPECT_FLOAT_EQ(r.Longitude[1], 24.0f);
  EXPECT_FLOAT_EQ(r.Longitude[2], 0.0f);
  EXPECT_FLOAT_EQ(r.Altitude, 250.5f);
  // The XP keys win over Artist and over the JPEG comment; their UTF-16 comes through whole,
  // a surrogate pair included.
  EXPECT_EQ(std::u16string(r.Title), u"Title \u00E9 \U0001F600");
  EXPECT_EQ(std::u16string(r.Author), u"Ann");
  EXPECT_EQ(std::u16string(r.Comments), u"XP comment");
  EXPECT_EQ(r.TimeTaken, FileTime(2010, 5, 16, 14, 3, 22));
  EXPECT_EQ(r.ColourSpace, ZoEXIFProperties::COLOUR_SPACE_SRGB);
  EXPECT_EQ(r.ICCProfile, nullptr);
  EXPECT_EQ(r.BelowSeaLevel, 0);
}

TEST(ExifLoad, AbsentKeysReadAsNone) {
  const ZoEXIFProperties r = Loaded(FixturePath("exif/comment_only.jpg"));
  EXPECT_EQ(r.CameraMake, "Velmora");
  EXPECT_EQ(r.CameraModel, "");
  // -1 means that the key is absent, since 0 can be a real value: all_keys.jpg gives FlashUsed 0.
  // Orientation reads -1 here too, although a fresh record holds 1, so a successful Load replaces
  // the default even when there is no key.
  for (std::int32_t value : {r.Orientation, r.Width, r.Height, r.FlashUsed, r.ISO,
                             r.LatitudeRef, r.LongitudeRef, r.MeteringMode}) {
    EXPECT_EQ(value, -1);
  }
  // For floats, absent and zero look the same: the longitude seconds in all_keys.jpg are a real 0.
  // For a position, the reference letter tells them apart, being -1 when absent.
  for (float value : {r.FocalLength, r.ExposureTime, r.Latitude[0], r.Latitude[2],
                      r.Longitude[1]}) {
    EXPECT_EQ(value, 0.0f);
  }
  EXPECT_EQ(r.Altitude, -1.0f);  // an absent reference counts as below sea level
  EXPECT_TRUE(r.Title.empty());
  // Artist untrimmed, with no XPAuthor; the file's comment before UserComment.
  EXPECT_EQ(std::u16string(r.Author), u"  Bob  ");
  EXPECT_EQ(std::u16string(r.Comments), u"JPEG comment");
  EXPECT_EQ(r.TimeTaken, 0u);  // an all-zero date
  EXPECT_EQ(r.ColourSpace, ZoEXIFProperties::COLOUR_SPACE_UNCALIBRATED);  // 65535
}

TEST(ExifLoad, UserCommentShortDateAndShortCoordinates) {
  const ZoEXIFProperties r = Loaded(FixturePath("exif/user_comment_only.jpg"));
  // Together the fixtures show the order for Comments: XPComment, then the JPEG comment, then
  // UserComment, whose charset header isn't part of the text.
  EXPECT_EQ(std::u16string(r.Comments), u"User comment");
  // A full date such as "2010:05:16 14:03:22" has 19 characters; a shorter one gives 0, the same
  // value as no date.
  EXPECT_EQ(r.TimeTaken, 0u);  // 18 characters
  EXPECT_EQ(r.ColourSpace, ZoEXIFProperties::COLOUR_SPACE_UNCALIBRATED);  // no key
  // Two components of three: the third reads as 0, and the keys after it are still read.
  EXPECT_EQ(r.LatitudeRef, 'S');
  EXPECT_FLOAT_EQ(r.Latitude[0], 51.0f);
  EXPECT_FLOAT_EQ(r.Latitude[1], 30.0f);
  EXPECT_EQ(r.Latitude[2], 0.0f);
  EXPECT_EQ(std::u16string(r.Title), u"Short GPS");
}

TEST(ExifLoad, AltitudeBelowSeaLevelAndAdobeColourSpace) {
  const ZoEXIFProperties r = Loaded(FixturePath("exif_tags.jpg"));
  EXPECT_EQ(r.Altitude, -1.0f);  // reference 1, whatever the altitude says
  EXPECT_EQ(r.ColourSpace, ZoEXIFProperties::COLOUR_SPACE_ADOBE_RGB);
  EXPECT_EQ(std::u16string(r.Author), u"  Artist Name  ");
  // Load doesn't change the case, so code that tests the hemisphere must expect both 'n' and 'N'.
  EXPECT_EQ(r.LatitudeRef, 'n');  // the letter as the file has it
  EXPECT_EQ(r.TimeTaken, FileTime(2011, 6, 17, 15, 4, 23));
}

TEST(ExifLoad, FailuresLeaveTheRecordAtItsDefaults) {
  ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string text = folder.Write("text.jpg", "not an image at all");
  const std::string truncated =
      folder.Write("truncated.jpg", ReadWhole(FixturePath("exif/all_keys.jpg")).substr(0, 100));
  // photo.jpg decodes as an image in the Clone test but fails here, so a readable image alone
  // isn't enough for Load. The last path is the folder itself.
  for (const std::string& path : {FixturePath("photo.jpg"), folder.Path("missing.jpg"), text,
                                  truncated, folder.Path("")}) {
    ZoEXIFProperties record;
    // Values other than the defaults go in first; without them the checks below couldn't tell a
    // reset record from an untouched one.
    record.Orientation = 5;
    record.CameraMake = "old";
    const std::uint8_t icc[4] = {1, 2, 3, 4};
    record.SetICCProfile(icc, 4);
    EXPECT_FALSE(record.Load(WidePath(path).c_str())) << path;
    // A failed Load gives the default 1, not the -1 that a successful Load gives for an absent
    // key.
    EXPECT_EQ(record.Orientation, 1) << path;
    EXPECT_TRUE(record.CameraMake.empty()) << path;
    EXPECT_EQ(record.ICCProfile, nullptr) << path;
  }
}

// A bitmap load (whose decoder reads the property items through Exiv2) and an EXIF load, each
// the first of its road in the process, start at the same moment: Exiv2's one-time set-up must
// be the same for both. ThreadSanitizer shows a set-up guarded twice as a race.
TEST(ExifLoad, BothRoadsToExiv2AtOnce) {
  // The set-up happens once per process, so this test can show a race only if nothing earlier in
  // the same process has used Exiv2; run it on its own for that.
  const std::string photo = FixturePath("exif_tags.jpg");
  // Neither thread passes the latch until both have arrived. Each builds its object before that,
  // so only the two Load calls compete.
  std::latch start(2);
  // Each flag is written by one thread and read only after the joins, which order the accesses, so
  // no atomics are needed.
  bool bitmapLoaded = false;
  bool recordLoaded = false;
  std::thread bitmapRoad([&] {
    ZoBitmap bitmap;
    start.arrive_and_wait();
    bitmapLoaded = bitmap.Load(WidePath(photo).c_str(), false);
  });
  std::thread recordRoad([&] {
    ZoEXIFProperties record;
    start.arrive_and_wait();
    recordLoaded = record.Load(WidePath(photo).c_str());
  });
  bitmapRoad.join();
  recordRoad.join();
  EXPECT_TRUE(bitmapLoaded);
  EXPECT_TRUE(recordLoaded);
}

TEST(ExifLoad, ABareDashIsAFileNotStandardInput) {
  ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  Copied(folder, "exif/all_keys.jpg", "-");
  const std::filesystem::path before = std::filesystem::current_path();
  // The name must reach Load as a bare "-", since a folder in front would take away its special
  // meaning. The working directory belongs to the whole process, so it's restored before the
  // checks, and no ASSERT may return in between.
  std::filesystem::current_path(folder.Path(""));
  ZoEXIFProperties record;
  const bool loaded = record.Load(u"-");
  std::filesystem::current_path(before);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(record.CameraMake, "Velmora");
}

struct RationalCase {
  float x;
  const char* text;
};

TEST(FloatToRationalText, SearchesTheFirstFractionWithinTolerance) {
  // The exact text is pinned, not just the value: fractions aren't reduced, so 0 gives 0/2 and
  // -1.0e9 gives -2000000000/2. 1000000.1f is really 1000000.125, and 7000001/7 = 1000000.1428...
  // rounds to that same float. Above 2^24 floats lie 2 apart: 16777219 is halfway between two of
  // them and rounds to 16777220, so it is found first. NaN gives 1/1, and both infinities saturate
  // to the same magnitude.
  const RationalCase cases[] = {
      {0.004f, "1/250"},      {50.0f, "50/1"},          {5.6f, "28/5"},
      {1.0f, "1/1"},          {0.0f, "0/2"},            {0.5f, "1/2"},
      {-0.33f, "-33/100"},    {1.0f / 3, "1/3"},        {0.1f, "1/10"},
      {std::nanf(""), "1/1"}, {1000000.1f, "7000001/7"}, {12345.678f, "382716/31"},
      // From 2^24 a float stands for several integers: the first one that gives it.
      {16777220.0f, "16777219/1"}, {-1.0e9f, "-2000000000/2"},
      // Beyond the search: the integer part, saturated.
      {1073741824.0f, "1073741824/1"}, {INFINITY, "2147483647/1"}, {-INFINITY, "-2147483647/1"},
  };
  for (const RationalCase& c : cases) {
    std::int32_t n = 0, d = 0;
    const basalt::ZoString text = FloatToRationalText(c.x, n, d);
    EXPECT_EQ(text, c.text) << c.x;
    // The two output numbers must agree with the text, so a caller may use either form.
    EXPECT_EQ(text, std::to_string(n) + "/" + std::to_string(d)) << c.x;
  }
}

TEST(ExifSave, DefaultRecordWritesTheAlwaysKeysAndKeepsTheRest) {
  ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string path = Copied(folder, "exif/all_keys.jpg", "photo.jpg");
  // Must be taken before Save, which rewrites this same path.
  const std::vector<std::uint8_t> pixels = Decoded(path);
  const ZoEXIFProperties record;
  ASSERT_TRUE(record.Save(WidePath(path).c_str()));

  const Metadata m(path);
  // A bias of 0 becomes 0/2, as in the fraction table. Exiv2 rationals compare as pairs, so {0, 1}
  // would not match.
  EXPECT_EQ(m.At("Exif.Photo.ExposureBiasValue").toRational(), (Exiv2::Rational{0, 2}));
  EXPECT_EQ(m.At("Exif.Photo.ColorSpace").toLong(), 1);
  // Empty text still gets the eight-byte charset header: "ASCII" padded with three zeros.
  EXPECT_EQ(m.Bytes("Exif.Photo.UserComment"),
            std::vector<std::uint8_t>({'A', 'S', 'C', 'I', 'I', 0, 0, 0}));
  // Empty texts are written too, so saving a fresh record wipes the title, author and comments the
  // file had. To keep them, Load the record from the file before saving.
  EXPECT_EQ(m.Text("Exif.Image.ImageDescription"), "");
  EXPECT_EQ(m.Text("Exif.Image.Artist"), "");
  for (const char* key : {"Exif.Image.XPTitle", "Exif.Image.XPAuthor", "Exif.Image.XPComment"}) {
    // An empty XP text is stored as its UTF-16 terminator alone, two zero bytes.
    EXPECT_EQ(m.Bytes(key), std::vector<std::uint8_t>({0, 0})) << key;
  }
  EXPECT_EQ(m.At("Exif.Image.Orientation").toLong(), 1);  // the default is 1, which is written
  // Keys whose condition fails keep the file's values; keys outside the table stay.
  EXPECT_EQ(m.Text("Exif.Photo.DateTimeOriginal"), "2010:05:16 14:03:22");
  EXPECT_EQ(m.At("Exif.Photo.PixelXDimension").toLong(), 16);
  EXPECT_EQ(m.At("Exif.Photo.Flash").toLong(), 0);
  EXPECT_EQ(m.At("Exif.Photo.SceneCaptureType").toLong(), 1);
  // Unlike the title, an empty CameraMake isn't written, and the file's value stays.
  EXPECT_EQ(m.Text("Exif.Image.Make"), "Velmora");
  EXPECT_EQ(m.At("Exif.GPSInfo.GPSAltitude").toFloat(), 250.5f);
  EXPECT_FALSE(m.iptc);
  EXPECT_FALSE(m.xmp);
  EXPECT_EQ(m.comment, "");
  EXPECT_EQ(Decoded(path), pixels);
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>({"photo.jpg"}));
}

TEST(ExifSave, ConditionsDecideWhichKeysAreWritten) {
  ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string path = Copied(folder, "exif/all_keys.jpg", "photo.jpg");
  ZoEXIFProperties record;
  record.Orientation = 0;      // not written
  record.FlashUsed = 0;        // written: only -1 is left out
  record.Width = 70000;        // a pixel dimension may take 32 bits
  record.ISO = 70000;          // any other key that does not fit 16 bits is left out
  record.FocalLength = -3.0f;  // not positive: left out
  // Left out as well: FNumber keeps the file's 4/1 below.
  record.ApertureFNumber = std::nanf("");
  record.ExposureTime = 0.004f;
  record.TimeTaken = std::uint64_t{1} << 63;  // no calendar time: no date is written
  record.ColourSpace = ZoEXIFProperties::COLOUR_SPACE_UNCALIBRATED;
  ASSERT_TRUE(record.Save(WidePath(path).c_str()));

  const Metadata m(path);
  EXPECT_EQ(m.At("Exif.Image.Orientation").toLong(), 8);
  EXPECT_EQ(m.At("Exif.Photo.Flash").toLong(), 0);
  EXPECT_EQ(m.At("Exif.Photo.PixelXDimension").toLong(), 70000);
  // The file's own 100 stays. Cutting 70000 to 16 bits would have stored 70000 - 65536 = 4464.
  EXPECT_EQ(m.At("Exif.Photo.ISOSpeedRatings").toLong(), 100);
  EXPECT_EQ(m.At("Exif.Photo.FocalLength").toRational(), (Exiv2::Rational{28, 5}));
  EXPECT_EQ(m.At("Exif.Photo.FNumber").toRational(), (Exiv2::Rational{4, 1}));
  EXPECT_EQ(m.At("Exif.Photo.ExposureTime").toRational(), (Exiv2::Rational{1, 250}));
  EXPECT_EQ(m.Text("Exif.Photo.DateTimeOriginal"), "2010:05:16 14:03:22");
  EXPECT_EQ(m.At("Exif.Photo.ColorSpace").toLong(), 65535);
}

TEST(ExifSave, SaveThenLoadGivesTheRecordBack) {
  ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string path = Copied(folder, "exif/comment_only.jpg", "photo.jpg");
  ZoEXIFProperties record;
  record.CameraMake = "Maker";
  record.CameraModel = "Model";
  record.TimeTaken = FileTime(2011, 1, 2, 3, 4, 5);
  record.Title = u"A title";
  record.Author = u"An author";
  record.Comments = u"Some comments";
  record.Width = 640;
  record.FocalLength = 5.6f;
  record.ColourSpace = ZoEXIFProperties::COLOUR_SPACE_ADOBE_RGB;
  ASSERT_TRUE(record.Save(WidePath(path).c_str()));

  const Metadata m(path);
  EXPECT_EQ(m.Text("Exif.Photo.DateTimeOriginal"), "2011:01:02 03:04:05");
  EXPECT_EQ(m.Text("Exif.Image.ImageDescription"), "A title");
  EXPECT_EQ(m.Text("Exif.Image.Artist"), "An author");
  // Comments also goes to the JPEG comment, replacing the "JPEG comment" this fixture came with.
  EXPECT_EQ(m.comment, "Some comments");
  const ZoEXIFProperties back = Loaded(path);
  EXPECT_EQ(back.CameraMake, "Maker");
  EXPECT_EQ(back.CameraModel, "Model");
  EXPECT_EQ(back.TimeTaken, record.TimeTaken);
  EXPECT_EQ(std::u16string(back.Title), u"A title");
  EXPECT_EQ(std::u16string(back.Author), u"An author");
  EXPECT_EQ(std::u16string(back.Comments), u"Some comments");
  EXPECT_EQ(back.Width, 640);
  EXPECT_FLOAT_EQ(back.FocalLength, 5.6f);
  EXPECT_EQ(back.ColourSpace, ZoEXIFProperties::COLOUR_SPACE_ADOBE_RGB);
}

// In a TIFF the tags that locate and describe the pixels share a directory with tags such as Make,
// so a metadata write that disturbed them would damage the image.
TEST(ExifSave, TiffKeepsItsPixels) {
  ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string path = Copied(folder, "gradient_64.tif", "scan.tif");
  ZoBitmap before;
  ASSERT_TRUE(before.LoadTIFF(WidePath(path).c_str(), false));
  ZoEXIFProperties record;
  record.CameraMake = "Scanner";
  ASSERT_TRUE(record.Save(WidePath(path).c_str()));
  EXPECT_EQ(Metadata(path).Text("Exif.Image.Make"), "Scanner");
  ZoBitmap after;
  ASSERT_TRUE(after.LoadTIFF(WidePath(path).c_str(), false));
  // The sizes must match before std::equal runs, because it reads as many bytes from the second
  // buffer as the first one holds.
  ASSERT_EQ(after.NumPixelBytes(), before.NumPixelBytes());
  EXPECT_TRUE(std::equal(before.Pixels, before.Pixels + before.NumPixelBytes(), after.Pixels));
}

TEST(ExifSave, KeepsPermissionsAndWritesThroughSymbolicLinks) {
  ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string path = Copied(folder, "exif/all_keys.jpg", "photo.jpg");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  // The link's target is relative and resolves against the folder the link is in.
  std::filesystem::create_symlink("photo.jpg", folder.Path("link.jpg"));
  ZoEXIFProperties record;
  record.CameraMake = "Linked";
  ASSERT_TRUE(record.Save(WidePath(folder.Path("link.jpg")).c_str()));
  // Renaming a new file over the given path would have replaced the link with a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("link.jpg")));
  EXPECT_EQ(Metadata(path).Text("Exif.Image.Make"), "Linked");
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  // The mask drops the file type and keeps the permission bits along with setuid, setgid and
  // sticky.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>({"link.jpg", "photo.jpg"}));
}

TEST(ExifSave, FailuresLeaveTheFileAsItWasAndNothingBeside) {
  ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string text = folder.Write("text.jpg", "not an image at all");
  const std::string locked = Copied(folder, "exif/all_keys.jpg", "locked.jpg");
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  const ZoEXIFProperties record;
  EXPECT_FALSE(record.Save(WidePath(folder.Path("missing.jpg")).c_str()));
  EXPECT_FALSE(record.Save(WidePath(text).c_str()));
  EXPECT_EQ(ReadWhole(text), "not an image at all");
  // Root may write to a file of mode 0444, so under root a failed open can't be what refuses this.
  EXPECT_FALSE(record.Save(WidePath(locked).c_str()));  // read-only, also for root
  EXPECT_EQ(ReadWhole(locked), ReadWhole(FixturePath("exif/all_keys.jpg")));
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>({"locked.jpg", "text.jpg"}));
}

TEST(ExifClone, CopiesTheSourceExifIntoTheTarget) {
  ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string target = Copied(folder, "photo.jpg", "target.jpg");
  const std::vector<std::uint8_t> pixels = Decoded(target);
  // The copied values come from the source file and not from this record: the target ends up with
  // the source's Orientation 8, while a default record holds 1.
  const ZoEXIFProperties record;
  ASSERT_TRUE(record.Clone(WidePath(target).c_str(),
                           WidePath(FixturePath("exif/all_keys.jpg")).c_str()));
  const Metadata source(FixturePath("exif/all_keys.jpg"));
  const Metadata copy(target);
  for (const Exiv2::Exifdatum& datum : source.exif) {
    // These two hold the offsets of the Exif and GPS directories, which depend on each file's
    // layout and may rightly differ.
    if (datum.key() == "Exif.Image.ExifTag" || datum.key() == "Exif.Image.GPSTag") continue;
    // Checked first because At throws for a missing key. Only the source's keys are looked up, so
    // extra keys in the target would pass.
    ASSERT_TRUE(copy.Has(datum.key().c_str())) << datum.key();
    EXPECT_EQ(copy.At(datum.key().c_str()).toString(), datum.toString()) << datum.key();
  }
  EXPECT_EQ(Decoded(target), pixels);
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>({"target.jpg"}));
}

TEST(ExifClone, TheTargetKeepsItsProfileCommentAndXmp) {
  ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string target = Copied(folder, "exif/profile_comment_xmp.jpg", "target.jpg");
  const ZoEXIFProperties record;
  ASSERT_TRUE(record.Clone(WidePath(target).c_str(),
                           WidePath(FixturePath("exif/all_keys.jpg")).c_str()));
  const Metadata copy(target);
  // Proves that Clone did write, so the kept comment and XMP below aren't just those of an
  // untouched file.
  EXPECT_EQ(copy.Text("Exif.Image.Make"), "Velmora");
  EXPECT_EQ(copy.comment, "Target comment");
  EXPECT_TRUE(copy.xmp);
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.Load(WidePath(target).c_str(), false));
  // The profile is compared by size only, against the whole .icc file.
  EXPECT_EQ(bitmap.EXIFRecord.ICCProfileSize,
            static_cast<std::int32_t>(ReadWhole(FixturePath("wide_gamut.icc")).size()));
}

TEST(ExifClone, FailuresLeaveTheTargetAsItWas) {
  ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string target = Copied(folder, "exif/comment_only.jpg", "target.jpg");
  const std::string fifo = folder.Path("fifo.jpg");
  // A plain open of a FIFO for reading waits for a writer, and there is none here, so a Clone that
  // did that would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string text = folder.Write("text.jpg", "not an image at all");
  const ZoEXIFProperties record;
  const std::string source = FixturePath("exif/all_keys.jpg");
  for (const std::string& from : {folder.Path("missing.jpg"), fifo, text}) {
    EXPECT_FALSE(record.Clone(WidePath(target).c_str(), WidePath(from).c_str())) << from;
  }
  // Now the source is good and the target is bad: first not an image, then not there. The list at
  // the end shows that missing.jpg wasn't created.
  EXPECT_FALSE(record.Clone(WidePath(text).c_str(), WidePath(source).c_str()));
  EXPECT_FALSE(record.Clone(WidePath(folder.Path("missing.jpg")).c_str(),
                            WidePath(source).c_str()));
  EXPECT_EQ(ReadWhole(target), ReadWhole(FixturePath("exif/comment_only.jpg")));
  EXPECT_EQ(ReadWhole(text), "not an image at all");
  EXPECT_EQ(FolderEntries(folder),
            std::vector<std::string>({"fifo.jpg", "target.jpg", "text.jpg"}));
}

}  // namespace
}  // namespace picta
