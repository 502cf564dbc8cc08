// The Exif header and directory walk, as far as the thumbnail and the record's fields need it.
#include <picta/files/jpegmeta/exif_directory.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include <picta/files/jpegmeta/exif_numbers.h>
#include <picta/files/jpegmeta/jpeg_meta_state.h>
#include <picta/files/jpegmeta/messages.h>

namespace picta {
namespace {

// Levels 0 to 4 are walked. Exif and interop links add a level, and so does the link to the next
// directory, so directories that point at each other come to an end.
constexpr int kMaxNesting = 4;
constexpr std::uint32_t kMaxComponents = 65536;
constexpr std::uint64_t kEntryBytes = 12;
// Real blocks hold a few hundred entries, maker notes included.
constexpr std::uint32_t kMaxEntriesPerBlock = 65536;
constexpr std::uint64_t kTiffHeader = 8;  // after the two length bytes and "Exif\0\0"

constexpr std::uint16_t TAG_MAKE = 0x010F;
constexpr std::uint16_t TAG_ORIENTATION = 0x0112;
constexpr std::uint16_t TAG_X_RESOLUTION = 0x011A;
constexpr std::uint16_t TAG_Y_RESOLUTION = 0x011B;
constexpr std::uint16_t TAG_RESOLUTION_UNIT = 0x0128;
constexpr std::uint16_t TAG_THUMBNAIL_OFFSET = 0x0201;
constexpr std::uint16_t TAG_THUMBNAIL_LENGTH = 0x0202;
constexpr std::uint16_t TAG_EXIF_OFFSET = 0x8769;
constexpr std::uint16_t TAG_INTEROP_OFFSET = 0xA005;
constexpr std::uint16_t TAG_GPS_OFFSET = 0x8825;
constexpr std::uint16_t TAG_MAKER_NOTE = 0x927C;
constexpr std::uint16_t TAG_USER_COMMENT = 0x9286;
constexpr std::uint16_t TAG_XP_COMMENT = 0x9C9C;

// A value of an entry: its position from the TIFF header and its bytes. A value of at most
// four bytes is the entry's last four bytes, all of which are readable.
struct ExifValue {
  std::uint64_t Position = 0;
  std::uint64_t ByteCount = 0;
  // Holds four bytes for a short value even when ByteCount is less, so text readers cut it by
  // ByteCount while links read all four.
  std::span<std::uint8_t> Bytes;
  std::uint16_t Format = 0;

  double Number() const { return ExifConvertNumber(Bytes, Format); }
};

std::uint32_t TruncatedU32(double value) {
  // A damaged entry can hold any number, and converting a double outside the target type's range
  // is undefined in C++, so the limits go in before the cast.
  return static_cast<std::uint32_t>(
      ExifTruncate(value, 0, std::numeric_limits<std::uint32_t>::max()));
}

std::int32_t TruncatedI32(double value) {
  return static_cast<std::int32_t>(ExifTruncate(value, std::numeric_limits<std::int32_t>::min(),
                                                std::numeric_limits<std::int32_t>::max()));
}

// Text of at most limit bytes from bytes, ending at the first zero byte.
std::string TextOf(std::span<const std::uint8_t> bytes, std::uint64_t limit) {
  const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(limit, bytes.size()));
  const auto* begin = reinterpret_cast<const char*>(bytes.data());
  return std::string(begin, std::find(begin, begin + n, '\0'));
}

void ReadOrientation(const ExifValue& value) {
  JpegMetaImageInfo& info = JpegMeta().ImageInfo;
  if (info.OrientationCount >= 2) {
    JpegMetaWarning("More than two orientation in Exif");
    return;
  }
  // The first orientation wins: a second is counted but its value is not read, and a third only
  // warns. A first value of 9 ends up as 0 after the warning.
  if (info.OrientationCount == 0) info.Orientation = TruncatedI32(value.Number());
  if (info.Orientation < 0 || info.Orientation > 8) {
    JpegMetaWarning("Undefined rotation value %d in Exif", info.Orientation);
    info.Orientation = 0;
  }
  ++info.OrientationCount;
}

void ReadUserComment(const ExifWalk& walk, const ExifValue& value) {
  JpegMetaImageInfo& info = JpegMeta().ImageInfo;
  if (info.HasComment()) return;
  const std::span<std::uint8_t> bytes = value.Bytes.first(value.ByteCount);
  // Trailing spaces become zeros in the caller's block itself, so that TextOf stops before the
  // padding.
  for (std::size_t i = bytes.size(); i-- > 0 && bytes[i] == ' ';) bytes[i] = 0;
  const std::uint64_t k = std::min<std::uint64_t>(
      {value.ByteCount, walk.Length() - value.Position, kJpegMetaMaxComment - 1});
  if (k > 5 && std::memcmp(bytes.data(), "ASCII", 5) == 0) {
    // The text starts at the first of positions 5 to 9 that is neither zero nor space: with ASCII,
    // three zero bytes and Hello, that is position 8. When all of them are blank, no comment is
    // recorded.
    for (std::uint64_t a = 5; a < 10 && a < k; ++a) {
      if (bytes[a] != 0 && bytes[a] != ' ') {
        info.Comment = TextOf(bytes.subspan(a), k - a);
        return;
      }
    }
    return;
  }
  info.Comment = TextOf(bytes, k);
}

void FollowLink(ExifWalk& walk, const ExifValue& value, int level, bool gps) {
  const std::uint32_t target = ExifGet32(value.Bytes, 0);
  if (target > walk.Length()) {
    JpegMetaWarning(gps ? "Illegal GPS directory link in Exif"
                        : "Illegal Exif or interop ofset directory link");
  } else if (gps) {
    ReadExifGpsDirectory(walk, target);
  } else {
    ExifProcessDirectory(walk, target, level + 1);
  }
}

}  // namespace

// One budget serves the whole walk, because the nesting limit alone does not bound the work:
// directories with several links each could multiply the entries visited. Exhausted keeps the
// warning to one and tells the directories further up the recursion to stop.
bool ExifWalk::TakeEntry() {
  if (EntriesLeft > 0) {
    --EntriesLeft;
    return true;
  }
  if (!Exhausted) JpegMetaWarning("Too many Exif directory entries (corrupt Exif header)");
  Exhausted = true;
  return false;
}

void ExifProcessSegment(std::span<std::uint8_t> section) {
  JpegMetaState& state = JpegMeta();
  state.ImageInfo.OrientationCount = 0;
  if (section.size() < kTiffHeader || std::memcmp(section.data() + 2, "Exif\0\0", 6) != 0) {
    JpegMetaWarning("Incorrect Exif header");
    return;
  }
  // The byte order goes into the shared state before the first number is read; the calls that read
  // numbers are given no order of their own.
  if (section.size() >= kTiffHeader + 2 && section[8] == 'I' && section[9] == 'I') {
    state.MotorolaOrder = false;
  } else if (section.size() >= kTiffHeader + 2 && section[8] == 'M' && section[9] == 'M') {
    state.MotorolaOrder = true;
  } else {
    JpegMetaWarning("Invalid Exif alignment marker.");
    return;
  }
  ExifWalk walk{section.subspan(kTiffHeader), kMaxEntriesPerBlock};
  if (walk.Length() < 4 || ExifGet16(walk.Data, 2) != 0x2A) {
    JpegMetaWarning("Invalid Exif start (1)");
    return;
  }
  const std::uint64_t first = ExifGet32(walk.Data, 4);
  if (first < 8 || first > 16) {
    // Offsets 8 to 16 pass silently; a larger one passes with a warning if eight bytes remain
    // after it. A section of 100 bytes holds 92 from the TIFF header on, so 84 is the largest
    // accepted. The size test comes first so that the subtraction cannot wrap.
    if (first < 8 || section.size() < 16 || first > section.size() - 16) {
      JpegMetaWarning("invalid offset for first Exif IFD value");
      return;
    }
    JpegMetaWarning("Suspicious offset of first Exif IFD value");
  }
  ExifProcessDirectory(walk, first, 0);
  // Compared only after the walk, when LargestExifOffset has taken in the value pointers and
  // directory links met on the way.
  state.ImageInfo.ThumbnailAtEnd =
      state.ImageInfo.ThumbnailOffset >= state.ImageInfo.LargestExifOffset;
}

void ExifProcessDirectory(ExifWalk& walk, std::uint64_t directory, int level) {
  if (level > kMaxNesting) {
    JpegMetaWarning("Maximum Exif directory nesting exceeded (corrupt Exif header)");
    return;
  }
  const std::uint64_t length = walk.Length();
  if (directory > length || length - directory < 2) {
    JpegMetaWarning("Illegally sized Exif subdirectory (%d entries)", 0);
    return;
  }
  const std::uint16_t entries = ExifGet16(walk.Data, directory);
  const std::uint64_t end = directory + 2 + kEntryBytes * entries;
  // The entries must be followed by room for a four-byte link, by exactly two bytes or by nothing.
  // A directory at 8 with 10 entries ends at 130, so lengths 130, 132 and 134 upwards pass, while
  // 131 and 133 are refused. After this test every entry lies inside the block.
  if (end + 4 > length && end + 2 != length && end != length) {
    JpegMetaWarning("Illegally sized Exif subdirectory (%d entries)", entries);
    return;
  }
  JpegMetaImageInfo& info = JpegMeta().ImageInfo;
  std::uint32_t thumbnailOffset = 0;
  std::uint32_t thumbnailSize = 0;
  for (std::uint16_t i = 0; i < entries; ++i) {
    if (!walk.TakeEntry()) return;
    const std::uint64_t entry = directory + 2 + kEntryBytes * i;
    const std::uint16_t tag = ExifGet16(walk.Data, entry);
    const std::uint16_t format = ExifGet16(walk.Data, entry + 2);
    const std::uint32_t components = ExifGet32(walk.Data, entry + 4);
    if (format > kExifMaxFormat) {
      JpegMetaWarning("Illegal number format %d for tag %04x in Exif", format, tag);
      continue;
    }
    if (components > kMaxComponents) {
      JpegMetaWarning("Too many components %d for tag %04x in Exif", static_cast<int>(components),
                      tag);
      continue;
    }
    ExifValue value;
    value.Format = format;
    value.ByteCount = std::uint64_t{components} * kExifFormatBytes[format];
    if (value.ByteCount > 4) {
      value.Position = ExifGet32(walk.Data, entry + 8);
      // Testing the position first keeps the subtraction from wrapping; a bad pointer costs only
      // this entry, not the directory.
      if (value.Position > length || value.ByteCount > length - value.Position) {
        JpegMetaWarning("Illegal value pointer for tag %04x in Exif", tag);
        continue;
      }
      info.LargestExifOffset =
          std::max(info.LargestExifOffset, static_cast<std::uint32_t>(value.Position));
      value.Bytes = walk.Data.subspan(value.Position, value.ByteCount);
    } else {
      value.Position = entry + 8;
      value.Bytes = walk.Data.subspan(value.Position, 4);
    }
    switch (tag) {
      case TAG_MAKE:
        info.CameraMake = TextOf(value.Bytes.first(value.ByteCount), kJpegMetaMaxCameraMake);
        break;
      case TAG_ORIENTATION:
        ReadOrientation(value);
        break;
      case TAG_X_RESOLUTION:
        // Linked directories sit at level 1 or deeper, so their resolution does not replace the
        // main one. One axis fills the other while that is still zero, and the other axis's own
        // entry, if it follows, overwrites the filled-in value.
        if (level == 0) {
          info.XResolution = static_cast<float>(value.Number());
          if (info.YResolution == 0.0f) info.YResolution = info.XResolution;
        }
        break;
      case TAG_Y_RESOLUTION:
        if (level == 0) {
          info.YResolution = static_cast<float>(value.Number());
          if (info.XResolution == 0.0f) info.XResolution = info.YResolution;
        }
        break;
      case TAG_RESOLUTION_UNIT:
        if (level == 0) info.ResolutionUnit = TruncatedI32(value.Number());
        break;
      case TAG_THUMBNAIL_OFFSET:
        // Offset and length may come in either order, so both wait in locals until the loop is
        // done.
        thumbnailOffset = TruncatedU32(value.Number());
        break;
      case TAG_THUMBNAIL_LENGTH:
        thumbnailSize = TruncatedU32(value.Number());
        info.ThumbnailSizeOffset = static_cast<std::int32_t>(value.Position);
        break;
      case TAG_EXIF_OFFSET:
      case TAG_INTEROP_OFFSET:
        FollowLink(walk, value, level, false);
        break;
      case TAG_GPS_OFFSET:
        FollowLink(walk, value, level, true);
        break;
      case TAG_MAKER_NOTE:
        ReadMakerNote(walk, value.Position);
        break;
      case TAG_USER_COMMENT:
        ReadUserComment(walk, value);
        break;
      case TAG_XP_COMMENT:
        if (!info.HasComment() && value.ByteCount >= 2) {
          // Copied by length and not through TextOf: XP comments hold two-byte characters, whose
          // zero bytes would cut the text short.
          const auto n = static_cast<std::size_t>(
              std::min<std::uint64_t>(value.ByteCount, kJpegMetaMaxComment));
          info.Comment.assign(reinterpret_cast<const char*>(value.Bytes.data()), n);
        }
        break;
      default:
        break;
    }
    // A linked directory may have used up the budget; the next link and this directory's thumbnail
    // are then skipped as well.
    if (walk.Exhausted) return;
  }
  if (end + 4 <= length) {
    const std::uint32_t next = ExifGet32(walk.Data, end);
    if (next != 0) {
      if (next > length) {
        // A link past the end is not followed. With a length of 1000, links 1001 to 1019 are
        // dropped silently and 1020 upwards with a warning.
        if (next >= length + 20) JpegMetaWarning("Illegal subdirectory link in Exif header");
      } else {
        ExifProcessDirectory(walk, next, level + 1);
      }
      info.LargestExifOffset = std::max(info.LargestExifOffset, next);
    }
  }
  // Runs after the linked directories, so an outer directory's thumbnail replaces one found
  // deeper. The size is cut to the block: length 1000, offset 900 and size 300 give 100. An offset
  // past the end leaves the earlier offset and size in place.
  if (thumbnailOffset != 0) {
    info.ThumbnailAtEnd = false;
    if (thumbnailOffset <= length) {
      info.ThumbnailOffset = thumbnailOffset;
      info.ThumbnailSize = static_cast<std::uint32_t>(
          std::min<std::uint64_t>(thumbnailSize, length - thumbnailOffset));
    }
  }
}

}  // namespace picta
