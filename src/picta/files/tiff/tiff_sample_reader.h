// Reading the common TIFF layouts sample by sample, so that stored colours arrive exactly.
#pragma once

#include <tiffio.h>

#include <cstdint>

namespace picta {

// How the samples of a pixel map to red, green, blue and alpha.
struct TiffSampleLayout {
  std::uint16_t BitsPerSample = 8;  // 8 or 16
  std::uint16_t SamplesPerPixel = 1;
  bool Grey = false;   // one colour sample, else three
  bool Alpha = false;  // the sample after the colours is alpha
};

// The layout of the current directory when it is contiguous 8- or 16-bit unsigned RGB or
// minimum-is-black grey, with or without alpha; false for everything else.
bool CommonSampleLayout(TIFF* tiff, TiffSampleLayout& layout);

// Decodes the whole image into pixels, width x height 8-bit R,G,B,A in stored row order;
// 16-bit samples are rounded to 8 bits. A strip or tile that cannot be decoded gives what
// libtiff made of it and zero samples beyond, as libtiff's RGBA interface reads on past it;
// false only when the layout's sizes do not add up or a buffer cannot be had.
bool ReadSamples(TIFF* tiff, const TiffSampleLayout& layout, std::uint32_t width,
                 std::uint32_t height, std::uint8_t* pixels);

}  // namespace picta
