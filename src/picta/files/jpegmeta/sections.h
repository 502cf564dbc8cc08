// The section list of the current file, and reading and writing a JPEG file as sections.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include <picta/files/jpegmeta/jpeg_meta_state.h>

namespace basalt {
class ZoFileReplacement;
}

namespace picta {

// Allocates the array's first 5 slots on first use; the list becomes empty.
void JpegSectionsReset();
// Frees every section's data and clears the record.
void JpegSectionsDiscard();
// Grows a full array by half of its capacity.
void JpegSectionsEnsureCapacity();
// The first section of that type, or null.
JpegMetaSection* JpegSectionFind(std::int32_t type);

// Opens the file, reads it as sections in the read mode (JPEG_READ_METADATA, JPEG_READ_IMAGE)
// and closes it; on false the sections are discarded.
bool JpegSectionsLoadFile(const std::string& name, std::int32_t mode);
// False when the file is not a JPEG or holds no image.
bool JpegSectionsRead(std::FILE* file, std::int32_t mode);
// Sets the record's comment from a COM section.
void JpegReadCommentSection(std::span<const std::uint8_t> data);
// Opens the replacement and writes the section list into it as a JPEG file; needs the image data.
void JpegSectionsWriteFile(basalt::ZoFileReplacement& file);

}  // namespace picta
