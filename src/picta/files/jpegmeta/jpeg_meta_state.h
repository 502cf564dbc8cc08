// The JPEG metadata component's process-wide state: the section list, the record of the current
// file, the Exif byte order, the current file name and the run settings. Every piece of it is
// touched only while JpegMetaLockInstance is held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <picta/core/spin_lock.h>

namespace picta {

inline constexpr std::int32_t JPEG_MARKER_SOI = 0xD8;
inline constexpr std::int32_t JPEG_MARKER_EOI = 0xD9;
inline constexpr std::int32_t JPEG_MARKER_SOS = 0xDA;
inline constexpr std::int32_t JPEG_MARKER_APP0 = 0xE0;
inline constexpr std::int32_t JPEG_MARKER_APP1 = 0xE1;
inline constexpr std::int32_t JPEG_MARKER_APP13 = 0xED;
inline constexpr std::int32_t JPEG_MARKER_COM = 0xFE;
// Section types of our own: an APP1 section holding XMP, and the image data after the scan header.
inline constexpr std::int32_t JPEG_SECTION_XMP = 0x10E1;
inline constexpr std::int32_t JPEG_SECTION_IMAGE_DATA = 0x123;

// Read modes, combined as bits.
inline constexpr std::int32_t JPEG_READ_METADATA = 1;
inline constexpr std::int32_t JPEG_READ_IMAGE = 2;

struct JpegMetaSection {
  // A marker section: its two big-endian length bytes, then its contents. The image data:
  // every byte after the scan header.
  std::vector<std::uint8_t> Data;
  std::int32_t Type = 0;

  std::size_t Size() const { return Data.size(); }
};

inline constexpr std::size_t kJpegMetaMaxCameraMake = 31;
inline constexpr std::size_t kJpegMetaMaxComment = 2000;

struct JpegMetaImageInfo {
  std::uint8_t JfifUnits = 0;
  std::int16_t JfifXDensity = 0;
  std::int16_t JfifYDensity = 0;
  std::string CameraMake;
  std::int32_t Orientation = 0;
  std::int32_t OrientationCount = 0;
  float XResolution = 0.0f;
  float YResolution = 0.0f;
  std::int32_t ResolutionUnit = 0;
  std::string Comment;
  // From the start of the TIFF header of the Exif block in which they were found; offset and
  // size together never reach past that block's data.
  std::uint32_t ThumbnailOffset = 0;
  std::uint32_t ThumbnailSize = 0;
  std::int32_t ThumbnailSizeOffset = 0;
  std::uint32_t LargestExifOffset = 0;
  bool ThumbnailAtEnd = false;

  bool HasComment() const { return !Comment.empty() && Comment[0] != 0; }
};

struct JpegMetaRunSettings {
  bool Modify = false;  // read the image data too and skip read-only files
  bool Trim = false;    // remove the thumbnail
  std::optional<std::string> ThumbnailOutput;
  // With Trim: the shortened Exif block (after its length bytes) goes here and the file is left
  // for the caller to replace.
  std::vector<std::uint8_t>* TrimmedBlock = nullptr;
};

struct JpegMetaState {
  std::vector<JpegMetaSection> Sections;
  bool HaveAll = false;
  JpegMetaImageInfo ImageInfo;
  bool MotorolaOrder = false;
  std::string CurrentFile;
  JpegMetaRunSettings Settings;
};

JpegMetaState& JpegMeta();

// Admits one entry of the component at a time, for the whole entry.
basalt::ZoSpinLock& JpegMetaLockInstance();

}  // namespace picta
