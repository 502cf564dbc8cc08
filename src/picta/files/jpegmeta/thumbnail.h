// The Exif thumbnail of the current file: written to a file of its own, or cut off its block.
#pragma once

#include <string>

namespace picta {

// Writes the thumbnail's bytes to output, named exactly as given; false when there is none.
bool ExifThumbnailSaveToFile(const std::string& output);

// Cuts the thumbnail off the first Exif section when it ends that section's block and zeroes
// its length entry; false, with nothing changed, when it cannot.
bool ExifThumbnailReplace();

}  // namespace picta
