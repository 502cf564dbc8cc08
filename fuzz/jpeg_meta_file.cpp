// JPEG files through the metadata component's entries: the thumbnail written out, cut off the
// Exif block in memory, then cut off the file and the file rewritten.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <picta/files/jpegmeta/exif_thumbnail.h>
#include "quiet_output.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string stem = "/tmp/picta-fuzz-meta-" + std::to_string(getpid());
  const std::string path = stem + ".jpg";
  const std::string thumbnail = stem + "-thumb.jpg";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  picta::ExtractExifThumbnail(path.c_str(), thumbnail.c_str());
  picta::ExifBlockWithoutThumbnail(path.c_str());
  picta::RemoveExifThumbnailInPlace(path.c_str());
  std::remove(thumbnail.c_str());
  std::remove(path.c_str());
  return 0;
}
