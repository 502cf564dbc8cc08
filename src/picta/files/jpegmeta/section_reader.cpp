// Reads a JPEG file as marker sections, keeping what a rewrite of the file needs.
#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>

#include <picta/files/jpegmeta/exif_directory.h>
#include <picta/files/jpegmeta/messages.h>
#include <picta/files/jpegmeta/meta_files.h>
#include <picta/files/jpegmeta/sections.h>

namespace picta {
namespace {

constexpr std::size_t kImageChunk = 65536;

// The contents begin after the two length bytes. Length may count the text's closing zero, as the
// 5 for "JFIF" does.
bool StartsWith(const JpegMetaSection& section, const char* text, std::size_t length) {
  return section.Size() >= 2 + length && std::memcmp(section.Data.data() + 2, text, length) == 0;
}

// The marker that ends a run of bytes, the last of them 0xFF; n counts the bytes before it.
std::int32_t FindMarker(std::FILE* file, std::uint64_t& n) {
  int previous = 0;
  for (n = 0;; ++n) {
    const int c = std::fgetc(file);
    if (c == EOF) JpegMetaFatalError("Unexpected end of file while searching for a marker");
    // A run of 0xFF is fill, and the first different byte after it is the marker. FF E1 returns E1
    // with n = 1, FF FF E1 with n = 2.
    if (previous == 0xFF && c != 0xFF) return c;
    previous = c;
  }
}

void ReadImageData(std::FILE* file) {
  JpegMetaSection image;
  image.Type = JPEG_SECTION_IMAGE_DATA;
  // Grows the buffer by a chunk, reads into the new end and trims it to what arrived; a short read
  // ends the loop. 100000 bytes come as 65536 and 34464, while an exact multiple of the chunk
  // needs one more read that gives nothing.
  for (;;) {
    const std::size_t had = image.Data.size();
    try {
      image.Data.resize(had + kImageChunk);
    } catch (const std::exception&) {
      JpegMetaFatalError("could not allocate data for entire image");
    }
    const std::size_t got = std::fread(image.Data.data() + had, 1, kImageChunk, file);
    image.Data.resize(had + got);
    if (got < kImageChunk) break;
  }
  // A short read looks the same at the end of the file and on an error; only ferror tells them
  // apart.
  if (std::ferror(file)) JpegMetaFatalError("could not read the rest of the image");
  JpegSectionsEnsureCapacity();
  JpegMeta().Sections.push_back(std::move(image));
  // Set only once the image data is the last section, which is the layout the writer depends on.
  JpegMeta().HaveAll = true;
}

void ReadJfifHeader(const JpegMetaSection& section) {
  JpegMetaImageInfo& info = JpegMeta().ImageInfo;
  if (!StartsWith(section, "JFIF", 5)) std::fputs("Header missing JFIF marker\n", stderr);
  // Two length bytes and 14 bytes of contents. A missing JFIF name is only reported, but a short
  // header leaves the densities as they were.
  if (section.Size() < 16) {
    std::fputs("Jfif header too short\n", stderr);
    return;
  }
  const std::uint8_t* d = section.Data.data();
  // The name fills bytes 2 to 6 and the version 7 and 8; then come the unit and two big-endian
  // densities, so 01 2C is 300.
  info.JfifUnits = d[9];
  info.JfifXDensity = static_cast<std::int16_t>(d[10] << 8 | d[11]);
  info.JfifYDensity = static_cast<std::int16_t>(d[12] << 8 | d[13]);
}

}  // namespace

bool JpegSectionsLoadFile(const std::string& name, std::int32_t mode) {
  const os::FileStream file = JpegMetaOpen(name, os::FileAccess::Read, os::FileCreation::MustExist);
  if (!file) {
    JpegMetaReport(stderr, "can't open '%s'\n", name.c_str());
    return false;
  }
  const bool read = JpegSectionsRead(file.get(), mode);
  if (!read) {
    JpegMetaReport(stderr, "Not JPEG: %s\n", name.c_str());
    // Sections gathered before the file proved unusable are dropped, as when an end marker comes
    // before a scan.
    JpegSectionsDiscard();
  }
  return read;
}

// Gives true only on reaching a scan header, and false for a wrong start or an end marker before
// the scan; damaged or cut-off data throws instead.
bool JpegSectionsRead(std::FILE* file, std::int32_t mode) {
  if (std::fgetc(file) != 0xFF || std::fgetc(file) != JPEG_MARKER_SOI) return false;
  JpegMetaState& state = JpegMeta();
  // 300 dots per inch stands unless an APP0 section replaces it; the writer may build a JFIF
  // header from these values.
  state.ImageInfo.JfifUnits = 1;
  state.ImageInfo.JfifXDensity = 300;
  state.ImageInfo.JfifYDensity = 300;
  const bool metadata = (mode & JPEG_READ_METADATA) != 0;
  bool haveComment = false;
  for (;;) {
    JpegSectionsEnsureCapacity();
    std::uint64_t skipped = 0;
    const std::int32_t marker = FindMarker(file, skipped);
    // The count includes the 0xFF before the marker, so 1 is normal and the message subtracts it:
    // 12 is reported as 11, and up to nine extra bytes pass silently.
    if (skipped > 10) {
      JpegMetaWarning("Extraneous %d padding bytes before section %02X",
                      static_cast<int>(std::min<std::uint64_t>(skipped - 1, INT_MAX)), marker);
    }
    const int high = std::fgetc(file);
    const int low = std::fgetc(file);
    if (high == EOF || low == EOF) JpegMetaFatalError("Premature end of file?");
    const std::size_t length = static_cast<std::size_t>(high << 8 | low);
    // The length counts its own two bytes: 00 10 means 14 more follow. Below 2, the subtraction
    // further down would wrap.
    if (length < 2) JpegMetaFatalError("invalid marker");
    JpegMetaSection section;
    section.Type = marker;
    try {
      section.Data.resize(length);
    } catch (const std::exception&) {
      JpegMetaFatalError("Could not allocate memory");
    }
    section.Data[0] = static_cast<std::uint8_t>(high);
    section.Data[1] = static_cast<std::uint8_t>(low);
    if (std::fread(section.Data.data() + 2, 1, length - 2, file) != length - 2) {
      JpegMetaFatalError("Premature end of file?");
    }
    // Stored before it is examined, so that changes the Exif walk makes in place land in the list;
    // what is not wanted is popped at the end.
    state.Sections.push_back(std::move(section));
    JpegMetaSection& kept = state.Sections.back();
    bool keep = true;
    switch (marker) {
      case JPEG_MARKER_SOS:
        // ReadImageData adds to the list and may move its elements, so kept must not be used after
        // it. Without the image bit, reading stops at the scan header.
        if ((mode & JPEG_READ_IMAGE) != 0) ReadImageData(file);
        return true;
      case JPEG_MARKER_EOI:
        std::fputs("No image in jpeg!\n", stderr);
        return false;
      case JPEG_MARKER_COM:
        // Only the first comment stays in the list; later ones are also absent from a rewritten
        // file.
        keep = metadata && !haveComment;
        if (keep) {
          haveComment = true;
          JpegReadCommentSection(kept.Data);
        }
        break;
      case JPEG_MARKER_APP0:
        ReadJfifHeader(kept);
        // Its values now live in ImageInfo, from which the writer can build a new header.
        keep = false;
        break;
      case JPEG_MARKER_APP1:
        if (!metadata) {
          keep = false;
        } else if (StartsWith(kept, "Exif", 4)) {
          ExifProcessSegment(kept.Data);
        } else if (StartsWith(kept, "http:", 5)) {
          // A search for APP1 then finds the Exif section only. The writer puts out the low byte
          // of the type, which is still E1.
          kept.Type = JPEG_SECTION_XMP;
        } else {
          keep = false;
        }
        break;
      case JPEG_MARKER_APP13:
        keep = metadata;
        break;
      default:
        break;
    }
    if (!keep) state.Sections.pop_back();
  }
}

void JpegReadCommentSection(std::span<const std::uint8_t> data) {
  // The limit includes the two length bytes, so at most 1998 characters are kept.
  const std::size_t end = std::min(data.size(), kJpegMetaMaxComment);
  std::string comment;
  for (std::size_t i = 2; i < end; ++i) {
    const std::uint8_t c = data[i];
    // Of a CR LF pair only the LF stays, while a lone CR becomes '?'. Looking ahead against the
    // full size recognises a pair split by the limit.
    if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') continue;
    comment.push_back(c >= 32 || c == '\n' || c == '\t' ? static_cast<char>(c) : '?');
  }
  JpegMeta().ImageInfo.Comment = std::move(comment);
}

}  // namespace picta
