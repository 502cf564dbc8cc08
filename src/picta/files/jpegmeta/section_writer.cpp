// Writes the section list back as a JPEG file.
#include <limits>

#include <picta/files/jpegmeta/exif_numbers.h>
#include <picta/files/jpegmeta/messages.h>
#include <picta/files/jpegmeta/sections.h>
#include <picta/platform/os/file_stream.h>

namespace picta {
namespace {

std::uint8_t Low(std::int64_t value) { return static_cast<std::uint8_t>(value & 0xFF); }
std::uint8_t High(std::int64_t value) { return static_cast<std::uint8_t>((value >> 8) & 0xFF); }

std::int64_t Density(float resolution) {
  return ExifTruncate(resolution, std::numeric_limits<std::int64_t>::min(),
                      std::numeric_limits<std::int64_t>::max());
}

// The 18-byte JFIF APP0 segment, with the Exif resolution where it names a unit.
std::vector<std::uint8_t> JfifHeader(const JpegMetaImageInfo& info) {
  std::int64_t unit = info.JfifUnits;
  std::int64_t x = info.JfifXDensity;
  std::int64_t y = info.JfifYDensity;
  if (info.ResolutionUnit == 2 || info.ResolutionUnit == 3) {
    unit = info.ResolutionUnit - 1;
    x = Density(info.XResolution);
    y = Density(info.YResolution);
  }
  return {0xFF, 0xE0, 0x00,      0x10,    'J',    'F',     'I',    'F',  0x00,
          0x01, 0x01, Low(unit), High(x), Low(x), High(y), Low(y), 0x00, 0x00};
}

}  // namespace

void JpegSectionsWriteFile(const std::string& nativeName) {
  const JpegMetaState& state = JpegMeta();
  if (!state.HaveAll || state.Sections.empty())
    JpegMetaFatalError("Can't write back - didn't read all");
  const os::FileStream file = os::OpenRegularFileStream(nativeName.c_str(), os::FileAccess::Write,
                                                        os::FileCreation::Truncate);
  if (!file) JpegMetaFatalError("Could not open file for write");
  std::FILE* out = file.get();
  bool written = std::fputc(0xFF, out) != EOF && std::fputc(JPEG_MARKER_SOI, out) != EOF;
  const std::int32_t first = state.Sections.front().Type;
  if (first != JPEG_MARKER_APP1 && first != JPEG_MARKER_APP0) {
    const std::vector<std::uint8_t> jfif = JfifHeader(state.ImageInfo);
    written = written && std::fwrite(jfif.data(), 1, jfif.size(), out) == jfif.size();
  }
  for (std::size_t i = 0; i + 1 < state.Sections.size(); ++i) {
    const JpegMetaSection& section = state.Sections[i];
    written = written && std::fputc(0xFF, out) != EOF &&
              std::fputc(Low(section.Type), out) != EOF &&
              std::fwrite(section.Data.data(), 1, section.Size(), out) == section.Size();
  }
  const JpegMetaSection& image = state.Sections.back();
  written = written && std::fwrite(image.Data.data(), 1, image.Size(), out) == image.Size();
  // Buffered bytes fail only when they are flushed.
  written = std::fflush(out) == 0 && written;
  if (!written || std::ferror(out)) JpegMetaFatalError("Could not write the file");
}

}  // namespace picta
