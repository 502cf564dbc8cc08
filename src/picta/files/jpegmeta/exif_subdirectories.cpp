// The GPS directory and the Canon maker note: checked entry by entry, nothing recorded.
#include <string>

#include <picta/files/jpegmeta/exif_directory.h>
#include <picta/files/jpegmeta/exif_numbers.h>
#include <picta/files/jpegmeta/jpeg_meta_state.h>
#include <picta/files/jpegmeta/messages.h>

namespace picta {
namespace {

// Two bytes of tag, two of format, four of component count and four of value or offset.
constexpr std::uint64_t kEntryBytes = 12;
constexpr std::uint32_t kMaxComponents = 65536;

struct Entry {
  std::uint16_t Tag = 0;
  std::uint16_t Format = 0;
  std::uint32_t Components = 0;
  // The last four bytes read as one number; they are an offset from the start of Data only when
  // the value needs more than four bytes.
  std::uint32_t ValueOffset = 0;

  // The value lies outside the inline four bytes and reaches past the data.
  bool ValueBeyond(std::uint64_t length) const {
    // Format indexes the table, so callers must have checked it against kExifMaxFormat. The
    // product is 64-bit because a 32-bit count times 8 can exceed 32 bits.
    const std::uint64_t bytes = std::uint64_t{Components} * kExifFormatBytes[Format];
    // Three components of format 5 take 24 bytes: in 100 bytes of data, offset 76 still fits and
    // 77 does not.
    return bytes > 4 && (ValueOffset > length || bytes > length - ValueOffset);
  }
};

Entry ReadEntry(const ExifWalk& walk, std::uint64_t position) {
  return {ExifGet16(walk.Data, position), ExifGet16(walk.Data, position + 2),
          ExifGet32(walk.Data, position + 4), ExifGet32(walk.Data, position + 8)};
}

}  // namespace

void ReadExifGpsDirectory(ExifWalk& walk, std::uint64_t directory) {
  const std::uint64_t length = walk.Length();
  if (directory > length || length - directory < 2) {
    JpegMetaWarning("GPS info directory goes past end of exif");
    return;
  }
  const std::uint16_t entries = ExifGet16(walk.Data, directory);
  for (std::uint16_t i = 0; i < entries; ++i) {
    const std::uint64_t position = directory + 2 + kEntryBytes * i;
    // The entry count comes from the file, so the end is checked entry by entry; entries that fit
    // are examined even when the count claims more.
    if (position + kEntryBytes > length) {
      JpegMetaWarning("GPS info directory goes past end of exif");
      return;
    }
    // The budget is shared with the other directories of the walk, and TakeEntry gives its own
    // warning, so the loop just stops.
    if (!walk.TakeEntry()) return;
    const Entry entry = ReadEntry(walk, position);
    if (entry.Format < 1 || entry.Format > kExifMaxFormat) {
      JpegMetaWarning("Illegal number format %d for Exif gps tag %04x", entry.Format, entry.Tag);
      continue;
    }
    if (entry.ValueBeyond(length)) {
      JpegMetaWarning("Illegal value pointer for Exif gps tag %04x", entry.Tag);
      continue;
    }
    // Tags 2 and 4 are the latitude and longitude, stored as unsigned rationals (format 5).
    // Another format only draws a warning.
    if ((entry.Tag == 2 || entry.Tag == 4) && entry.Format != 5) {
      JpegMetaWarning("Inappropriate format (%d) for Exif GPS coordinates!", entry.Format);
    }
  }
}

void ReadMakerNote(ExifWalk& walk, std::uint64_t value) {
  JpegMetaState& state = JpegMeta();
  // The make must already have been read from the block: while CameraMake is empty, the note is
  // passed over.
  if (state.ImageInfo.CameraMake.find("Canon") == std::string::npos) return;
  const bool motorola = state.MotorolaOrder;
  // The note is read as little-endian whatever the block's own order. The old order is put back
  // afterwards, or the rest of the block would be read with its bytes reversed.
  state.MotorolaOrder = false;
  ReadCanonMakerNoteDirectory(walk, value);
  state.MotorolaOrder = motorola;
}

void ReadCanonMakerNoteDirectory(ExifWalk& walk, std::uint64_t directory) {
  const std::uint64_t length = walk.Length();
  const std::uint16_t entries = directory + 2 <= length ? ExifGet16(walk.Data, directory) : 0;
  // Unlike the GPS directory, this one must fit as a whole before an entry is looked at: 10
  // entries need 2 + 120 bytes from its start.
  if (directory + 2 > length || directory + 2 + kEntryBytes * entries > length) {
    JpegMetaWarning("Illegally sized Exif makernote subdir (%d entries)", entries);
    return;
  }
  for (std::uint16_t i = 0; i < entries; ++i) {
    if (!walk.TakeEntry()) return;
    const Entry entry = ReadEntry(walk, directory + 2 + kEntryBytes * i);
    // Format 0 is let through here; its component size of 0 makes ValueBeyond false.
    if (entry.Format > kExifMaxFormat) {
      JpegMetaWarning("Illegal Exif number format %d for maker tag %04x", entry.Format, entry.Tag);
    } else if (entry.Components > kMaxComponents) {
      JpegMetaWarning("Too many components (%d) for Exif maker tag %04x",
                      static_cast<int>(entry.Components), entry.Tag);
    } else if (entry.ValueBeyond(length)) {
      JpegMetaWarning("Illegal value pointer for Exif maker tag %04x", entry.Tag);
    }
  }
}

}  // namespace picta
