// Writes the section list back as a JPEG file.
#include <limits>

#include <picta/core/file_replacement.h>
#include <picta/files/jpegmeta/exif_numbers.h>
#include <picta/files/jpegmeta/messages.h>
#include <picta/files/jpegmeta/sections.h>

namespace picta {
namespace {

std::uint8_t Low(std::int64_t value) { return static_cast<std::uint8_t>(value & 0xFF); }
// Together with Low this splits a value into big-endian bytes: 300 (0x012C) gives High 0x01 and
// Low 0x2C.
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
  // Exif counts 2 for inches and 3 for centimetres where JFIF has 1 and 2, hence the minus one:
  // unit 3 at 118.1 becomes unit 2 at 118. With another unit the file's own JFIF values stand.
  if (info.ResolutionUnit == 2 || info.ResolutionUnit == 3) {
    unit = info.ResolutionUnit - 1;
    x = Density(info.XResolution);
    y = Density(info.YResolution);
  }
  return {0xFF, 0xE0, 0x00,      0x10,    'J',    'F',     'I',    'F',  0x00,
          0x01, 0x01, Low(unit), High(x), Low(x), High(y), Low(y), 0x00, 0x00};
}

}  // namespace

void JpegSectionsWriteFile(basalt::ZoFileReplacement& file) {
  const JpegMetaState& state = JpegMeta();
  // The last section is taken to be the image data below, which holds only for a complete list.
  if (!state.HaveAll || state.Sections.empty())
    JpegMetaFatalError("Can't write back - didn't read all");
  if (!file.Open()) JpegMetaFatalError("Could not open file for write");
  const auto put = [&file](const void* data, std::size_t n) {
    if (!file.Write(data, n)) JpegMetaFatalError("Could not write the file");
  };
  const std::uint8_t start[2] = {0xFF, JPEG_MARKER_SOI};
  put(start, sizeof start);
  const std::int32_t first = state.Sections.front().Type;
  // A JFIF header is made up only when the list starts with neither APP0 nor APP1. An XMP section
  // in front has type 0x10E1, so it does get one.
  if (first != JPEG_MARKER_APP1 && first != JPEG_MARKER_APP0) {
    const std::vector<std::uint8_t> jfif = JfifHeader(state.ImageInfo);
    put(jfif.data(), jfif.size());
  }
  for (std::size_t i = 0; i + 1 < state.Sections.size(); ++i) {
    const JpegMetaSection& section = state.Sections[i];
    // Low reduces the internal XMP type 0x10E1 to 0xE1, the APP1 marker. The length bytes are
    // already in Data, so the marker is all that is added.
    const std::uint8_t marker[2] = {0xFF, Low(section.Type)};
    put(marker, sizeof marker);
    put(section.Data.data(), section.Size());
  }
  // Image data goes out without a marker, as it directly continues the scan header written just
  // before it.
  const JpegMetaSection& image = state.Sections.back();
  put(image.Data.data(), image.Size());
}

}  // namespace picta
