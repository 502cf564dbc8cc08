// The 6000 x 4000 standard 32-bit picture that every row of bench_ops works on, and the files
// made from it for the decode rows.
#pragma once

#include <cstdint>
#include <string>

#include <picta/image/bitmap.h>

namespace bench_ops {

inline constexpr std::int32_t kWidth = 6000;
inline constexpr std::int32_t kHeight = 4000;

// Smooth gradients with noise over them: every byte value occurs, no run of equal pixels
// helps a path, and the codecs see something closer to a photograph than pure noise.
const picta::ZoBitmap& Picture();

// The picture saved as a JPEG (quality 90) or PNG in a scratch folder, made once; empty when
// it could not be written.
const std::string& PictureJpeg();
const std::string& PicturePng();

}  // namespace bench_ops
