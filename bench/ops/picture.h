// The 6000 x 4000 standard 32-bit pictures that the rows of bench_ops work on, and the files
// made from the photo-like one for the decode, encode and develop rows.
#pragma once

#include <cstdint>
#include <string>

#include <picta/image/bitmap.h>

namespace bench_ops {

inline constexpr std::int32_t kWidth = 6000;
inline constexpr std::int32_t kHeight = 4000;

// Every pixel row runs on each scene; a row's name carries the scene's suffix.
enum class Scene {
  // Plasma shading, hard-edged shapes and grain of each channel's own (photo.h): the main case.
  kPhoto,
  // Smooth gradients with the same grain added to all three channels: colours repeat far more
  // often than in a photograph.
  kGradient,
};
inline constexpr Scene kScenes[] = {Scene::kPhoto, Scene::kGradient};

// "" for the photo, "/gradient" for the gradient.
const char* Suffix(Scene scene);

const picta::ZoBitmap& Picture(Scene scene = Scene::kPhoto);

// A path in the scratch folder, removed at exit, for files the rows write.
std::string ScratchFile(const std::string& name);

// The photo saved as a JPEG (quality 90) or PNG in a scratch folder, made once; empty when
// it could not be written.
const std::string& PictureJpeg();
const std::string& PicturePng();

// The photo in half floats, as SaveEXR writes it, and saved as an OpenEXR file (PIZ).
const picta::ZoBitmap& PictureHdr();
const std::string& PictureExr();

// A camera file of the photo: a 6000 x 4000 DNG of 16-bit samples (12-bit data) in a red,
// green, green, blue mosaic, uncompressed, with an sRGB camera matrix; deterministic.
const std::string& PictureDng();

}  // namespace bench_ops
