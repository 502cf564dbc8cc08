// Whether the bytes of a TIFF file can hold the image that its directory declares.
#pragma once

#include <tiffio.h>

#include <cstdint>

namespace picta {

// False when the current directory declares more than fileSize bytes could decode to with the
// compression it names: uncompressed strips and tiles must lie whole inside the file, and a
// codec cannot beat its best ratio, unless the image is small enough that any file may declare
// it. Checked before anything of the image's size is allocated.
bool DeclaredImageFits(TIFF* tiff, std::uint64_t fileSize);

}  // namespace picta
