// The bytes of an APP1 section (from its "Exif" header on) through the Exif walk, with the
// thumbnail cut off the block afterwards as the removal would.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <picta/core/spin_lock.h>
#include <picta/files/jpegmeta/exif_directory.h>
#include <picta/files/jpegmeta/jpeg_meta_state.h>
#include <picta/files/jpegmeta/sections.h>
#include <picta/files/jpegmeta/thumbnail.h>
#include "quiet_output.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFF - 2) return 0;
  basalt::ZoSpinLockGuard guard(picta::JpegMetaLockInstance());
  picta::JpegSectionsReset();
  picta::JpegMetaSection section;
  section.Type = picta::JPEG_MARKER_APP1;
  section.Data = {static_cast<std::uint8_t>((size + 2) >> 8), static_cast<std::uint8_t>(size + 2)};
  section.Data.insert(section.Data.end(), data, data + size);
  picta::JpegMeta().Sections.push_back(std::move(section));
  picta::ExifProcessSegment(picta::JpegMeta().Sections.back().Data);
  picta::ExifThumbnailReplace();
  picta::JpegSectionsDiscard();
  return 0;
}
