// Hand-built JPEG files and Exif blocks for the malformed and unusual cases no tool writes.
#pragma once

#include <cstdint>
#include <string>

#include "support/decoder_fixtures.h"

namespace picta::test {

// A TIFF structure in either byte order, written field by field at the end.
class TiffBytes {
 public:
  explicit TiffBytes(bool motorola) : motorola_(motorola) {
    bytes_ = motorola ? "MM" : "II";
    U16(0x2A);
  }

  TiffBytes& U16(std::uint32_t v) { return Ordered(v, 2); }
  TiffBytes& U32(std::uint32_t v) { return Ordered(v, 4); }
  TiffBytes& Text(const std::string& text) {
    bytes_ += text;
    return *this;
  }
  // One 12-byte directory entry; value is the inline value or the value's offset.
  TiffBytes& Entry(std::uint16_t tag, std::uint16_t format, std::uint32_t count,
                   std::uint32_t value) {
    U16(tag).U16(format).U32(count);
    // A short inline value sits in the first bytes of the field.
    if (format == 3 && count == 1) return U16(value).U16(0);
    return U32(value);
  }
  // Pads with zero bytes up to the offset.
  TiffBytes& To(std::size_t offset) {
    if (bytes_.size() < offset) bytes_.append(offset - bytes_.size(), '\0');
    return *this;
  }

  std::size_t Size() const { return bytes_.size(); }
  const std::string& Bytes() const { return bytes_; }

 private:
  TiffBytes& Ordered(std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) {
      const int shift = motorola_ ? 8 * (n - 1 - i) : 8 * i;
      bytes_.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
    return *this;
  }

  bool motorola_;
  std::string bytes_;
};

// A marker section: 0xFF, the marker, the big-endian length and the contents.
inline std::string Section(int marker, const std::string& contents) {
  const std::size_t length = contents.size() + 2;
  std::string s = {'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                   static_cast<char>(length & 0xFF)};
  return s + contents;
}

inline std::string ExifSection(const TiffBytes& tiff) {
  return Section(0xE1, std::string("Exif\0\0", 6) + tiff.Bytes());
}

inline std::string JfifSection(int unit, int x, int y) {
  return Section(0xE0, std::string("JFIF\0\x01\x01", 7) + static_cast<char>(unit) +
                           static_cast<char>(x >> 8) + static_cast<char>(x & 0xFF) +
                           static_cast<char>(y >> 8) + static_cast<char>(y & 0xFF) +
                           std::string(2, '\0'));
}

// Everything of jpeg/photo_64x48.jpg from its first table on: tables, frame, scan and data.
inline std::string PhotoTables() {
  const std::vector<std::uint8_t> photo = ReadBytes(DataPath("jpeg/photo_64x48.jpg"));
  const std::string bytes(photo.begin(), photo.end());
  return bytes.substr(bytes.find("\xFF\xDB"));
}

// SOI, the sections given, then the photo's tables and image.
inline std::string JpegFile(const std::string& sections) {
  return "\xFF\xD8" + sections + PhotoTables();
}

// The 12 bytes of an IFD0 with one Orientation entry and no next directory, after an 8-byte
// header: the smallest block the walk accepts.
inline TiffBytes MinimalTiff(bool motorola) {
  TiffBytes tiff(motorola);
  tiff.U32(8).U16(1).Entry(0x0112, 3, 1, 1).U32(0);
  return tiff;
}

}  // namespace picta::test

namespace picta::test {

struct MarkerSegment {
  int marker;
  std::size_t offset;  // of its 0xFF
  std::size_t length;  // the length field, which counts its own two bytes
};

// The marker segments of a well-formed file from after SOI up to and including SOS.
inline std::vector<MarkerSegment> MarkerSegments(const std::string& file) {
  std::vector<MarkerSegment> segments;
  for (std::size_t at = 2; at + 4 <= file.size() && static_cast<unsigned char>(file[at]) == 0xFF;) {
    const int marker = static_cast<unsigned char>(file[at + 1]);
    const std::size_t length =
        static_cast<unsigned char>(file[at + 2]) << 8 | static_cast<unsigned char>(file[at + 3]);
    segments.push_back({marker, at, length});
    if (marker == 0xDA) break;
    at += 2 + length;
  }
  return segments;
}

}  // namespace picta::test
