// ReduceNoiseIntelligently: the area's 8-bit colours smoothed by the anisotropic engine, whose
// threads work while this thread polls them and the Cancelled flag.
#include <cmath>
#include <cstdint>

#include <picta/image/filters/anisotropic_engine.h>
#include <picta/image/operation_area.h>

namespace picta {
namespace {

using ZoRGBA = ZoBitmap::ZoRGBA;

constexpr std::uint32_t kPollMilliseconds = 10;

std::uint8_t LowByte(std::uint8_t value) { return value; }

// Truncated toward zero and reduced to its low 8 bits, also for values no integer type holds.
std::uint8_t LowByte(float value) {
  if (!std::isfinite(value)) return 0;
  double r = std::fmod(std::trunc(static_cast<double>(value)), 256.0);
  if (r < 0.0) r += 256.0;
  return static_cast<std::uint8_t>(r);
}

template <class Sample>
bool SmoothArea(ZoBitmap& bitmap, const ZoAnisotropicSettings& settings, std::int32_t numIterations,
                std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
                std::int32_t areaHeight, Sample low, Sample high) {
  ZoAnisotropicImage<Sample> image(areaWidth, areaHeight);
  Sample* const red = image.Plane(0);
  Sample* const green = image.Plane(1);
  Sample* const blue = image.Plane(2);
  for (std::int32_t j = 0, i = 0; j < areaHeight; ++j) {
    for (std::int32_t x = 0; x < areaWidth; ++x, ++i) {
      const ZoRGBA c = bitmap.Pixel(areaX + x, areaY + j);
      red[i] = c.Red;
      green[i] = c.Green;
      blue[i] = c.Blue;
    }
  }
  // Once cancelled, no further pass starts: a pass shorter than one poll would otherwise run
  // to its end.
  for (std::int32_t pass = 0;
       pass < numIterations && !bitmap.Cancelled.load(std::memory_order_relaxed); ++pass) {
    image.Start(settings);
    do {
      image.Wait(kPollMilliseconds);
      if (bitmap.Cancelled.load(std::memory_order_relaxed)) image.Stop();
    } while (image.Running());
    if (image.Failed()) return false;
    image.Clamp(low, high);
  }
  for (std::int32_t j = 0, i = 0; j < areaHeight; ++j) {
    for (std::int32_t x = 0; x < areaWidth; ++x, ++i) {
      bitmap.Pixel(areaX + x, areaY + j,
                   ZoRGBA(LowByte(red[i]), LowByte(green[i]), LowByte(blue[i]), 255));
    }
  }
  return true;
}

}  // namespace

bool ZoBitmap::ReduceNoiseIntelligently(float noiseSize, float smoothness,
                                        float structurePreservation, float generalSmoothing,
                                        float directionalSmoothing, std::int32_t numIterations,
                                        std::int32_t areaX, std::int32_t areaY,
                                        std::int32_t areaWidth, std::int32_t areaHeight) {
  if (!ClipArea(areaX, areaY, areaWidth, areaHeight)) return false;
  // A DXT bitmap reads as black and ignores writes, so the passes would end with it as it was.
  if (IsCompressed()) return true;
  ZoAnisotropicSettings settings;
  settings.Amplitude = generalSmoothing;
  settings.Sharpness = structurePreservation;
  settings.Anisotropy = directionalSmoothing;
  settings.Alpha = noiseSize;
  settings.Sigma = smoothness;
  settings.SpatialStep = 0.8f;
  settings.AngularStep = 30.0f;
  settings.GaussPrecision = 2.0f;
  settings.Interpolation = 0;
  settings.FastApproximation = true;
  settings.TileSize = 512;
  settings.TileBorder = 4;
  settings.Threads = NumOperationThreads();
  try {
    if (PixelFormatDescriptor.Format == PIXEL_FORMAT_RGBA_HDR) {
      return SmoothArea<float>(*this, settings, numIterations, areaX, areaY, areaWidth, areaHeight,
                               -3.4e38f, 3.4e38f);
    }
    return SmoothArea<std::uint8_t>(*this, settings, numIterations, areaX, areaY, areaWidth,
                                    areaHeight, 0, 255);
  } catch (...) {
    // The library's own failures (no memory for the image, a pass that cannot start) leave
    // the bitmap as it was: it is written only after the last pass.
    return false;
  }
}

}  // namespace picta
