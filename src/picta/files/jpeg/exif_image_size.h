// The image size that an Exif block records, kept true when a turn swaps the image's sides.
#pragma once

#include <cstdint>
#include <span>

namespace picta {

// Sets the PixelXDimension and PixelYDimension entries of the Exif directory to width and
// height, each as one LONG. tiff is the block from its TIFF header on; a block that does not
// parse, or has no such entries, is left as it is.
void SetExifImageSize(std::span<std::uint8_t> tiff, std::uint32_t width, std::uint32_t height);

}  // namespace picta
