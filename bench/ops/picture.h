// The 6000 x 4000 standard 32-bit picture that every row of bench_ops works on, and the files
// made from it for the decode and develop rows.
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

// A path in the scratch folder, removed at exit, for files the rows write.
std::string ScratchFile(const std::string& name);

// The picture saved as a JPEG (quality 90) or PNG in a scratch folder, made once; empty when
// it could not be written.
const std::string& PictureJpeg();
const std::string& PicturePng();

// The picture in half floats, as SaveEXR writes it, and saved as an OpenEXR file (PIZ).
const picta::ZoBitmap& PictureHdr();
const std::string& PictureExr();

// A camera file of the picture: a 6000 x 4000 DNG of 16-bit samples (12-bit data) in a red,
// green, green, blue mosaic, uncompressed, with an sRGB camera matrix; deterministic.
const std::string& PictureDng();

}  // namespace bench_ops
