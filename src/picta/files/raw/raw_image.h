// The camera RAW decoder: LibRaw, with the step that copies its developed image into a bitmap.
#pragma once

#include <libraw/libraw.h>

#include <cstdint>

#include <picta/image/bitmap.h>

namespace picta {

class ZoRawImage : public LibRaw {
 public:
  // Copies the processed image into pixels, a cleared block of width x height pixels: 8-bit
  // B,G,R,A bytes, or half-float R,G,B,A. 0 when processing has not reached interpolation, or
  // when width and height are not the output size, which they are then set to; else 1.
  int CopyToBitmap(std::uint8_t* pixels, std::int32_t& width, std::int32_t& height,
                   bool eightBit);

 private:
  // The output curve for the white level that the histogram gives.
  void BuildOutputCurve();
};

// The development settings as LibRaw's output parameters; values outside the settings' ranges
// leave LibRaw's defaults.
void SetOutputParameters(const ZoBitmap::ZoRawDevelopment& development,
                         libraw_output_params_t& parameters);

}  // namespace picta
