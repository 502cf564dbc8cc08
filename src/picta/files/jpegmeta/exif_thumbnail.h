// The JPEG metadata component's entries: a JPEG file's Exif thumbnail written to a file of its
// own, or removed from the file. One entry runs at a time in the whole process.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace picta {

// Writes the thumbnail of the JPEG file at path (8-bit) to output. True when a file exists at
// output after the run; false after a fatal error.
bool ExtractExifThumbnail(const char* path, const char* output);

// Cuts the thumbnail out of the file's Exif block and rewrites the file when the thumbnail ends
// the block; otherwise, and after any failure, the file stays as it was. Always 0.
std::int32_t RemoveExifThumbnailInPlace(const char* path);

// The first Exif block of the file as RemoveExifThumbnailInPlace would leave it (the data after
// its length bytes), without touching the file, so that a writer that replaces the file can
// carry it over; empty when the removal would leave the file as it is.
std::optional<std::vector<std::uint8_t>> ExifBlockWithoutThumbnail(const char* path);

}  // namespace picta
