#include <picta/files/jpegmeta/thumbnail.h>

#include <picta/files/jpegmeta/exif_numbers.h>
#include <picta/files/jpegmeta/messages.h>
#include <picta/files/jpegmeta/meta_files.h>
#include <picta/files/jpegmeta/sections.h>
#include <picta/platform/os/file_system.h>

namespace picta {
namespace {

// The thumbnail and its length entry count from the TIFF header, 8 bytes into the section.
constexpr std::uint64_t kTiffHeader = 8;

}  // namespace

bool ExifThumbnailSaveToFile(const std::string& output) {
  const JpegMetaImageInfo& info = JpegMeta().ImageInfo;
  const JpegMetaSection* exif = JpegSectionFind(JPEG_MARKER_APP1);
  const std::uint64_t begin = kTiffHeader + info.ThumbnailOffset;
  // With several Exif blocks the thumbnail may have been found in a later one than the first,
  // whose bytes are the ones written.
  if (info.ThumbnailOffset == 0 || info.ThumbnailSize == 0 || exif == nullptr ||
      begin + info.ThumbnailSize > exif->Size()) {
    std::fputs("Image contains no thumbnail\n", stderr);
    return false;
  }
  const os::FileStream file =
      JpegMetaOpen(output, os::FileAccess::Write, os::FileCreation::Truncate);
  if (!file) JpegMetaFatalError("Could not write thumbnail file");
  const bool written = std::fwrite(exif->Data.data() + begin, 1, info.ThumbnailSize, file.get()) ==
                           info.ThumbnailSize &&
                       std::fflush(file.get()) == 0;
  if (!written) {
    if (const auto native = JpegMetaNativePath(output)) os::RemoveFile(native->c_str());
    JpegMetaFatalError("Could not write thumbnail file");
  }
  return true;
}

bool ExifThumbnailReplace() {
  JpegMetaImageInfo& info = JpegMeta().ImageInfo;
  if (info.ThumbnailOffset == 0 || !info.ThumbnailAtEnd || info.ThumbnailSize == 0) return false;
  JpegMetaSection* exif = JpegSectionFind(JPEG_MARKER_APP1);
  if (exif == nullptr) return false;
  const std::uint64_t size = kTiffHeader + info.ThumbnailOffset;
  const std::uint64_t lengthEntry =
      kTiffHeader + static_cast<std::uint64_t>(info.ThumbnailSizeOffset);
  // The length entry must survive the cut, and the cut must fall inside this section.
  if (size > exif->Size() || info.ThumbnailSizeOffset < 0 || lengthEntry + 4 > size) return false;
  info.ThumbnailSize = 0;
  ExifPut32(exif->Data, lengthEntry, 0);
  exif->Data.resize(size);
  exif->Data[0] = static_cast<std::uint8_t>(size >> 8);
  exif->Data[1] = static_cast<std::uint8_t>(size);
  return true;
}

}  // namespace picta
