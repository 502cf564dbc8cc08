// The engine under intelligent noise reduction: passes of CImg's structure-preserving
// anisotropic smoothing over a three-channel image, run tile by tile on threads of the engine's
// own while the caller polls them, stops them or waits.
#pragma once

#include <cstdint>
#include <memory>

namespace picta {

struct ZoAnisotropicSettings {
  float Amplitude = 60.0f;
  float Sharpness = 0.7f;
  float Anisotropy = 0.6f;
  // Standard deviations of the blur of the gradients and of the structure tensors.
  float Alpha = 0.6f;
  float Sigma = 1.1f;
  // Integration step along the streamlines and angular step in degrees.
  float SpatialStep = 0.8f;
  float AngularStep = 30.0f;
  float GaussPrecision = 2.0f;
  // 0 nearest neighbour, 1 linear, 2 Runge-Kutta.
  std::uint32_t Interpolation = 0;
  bool FastApproximation = true;
  // Each tile is smoothed with this many pixels of its surroundings, so that its result does
  // not depend on which tiles are finished; tiles below 1 pixel count as 1.
  std::int32_t TileSize = 512;
  std::int32_t TileBorder = 4;
  // 1 to kMostAnisotropicThreads; more are capped with a warning on the standard error stream.
  std::int32_t Threads = 1;
};

inline constexpr std::int32_t kMostAnisotropicThreads = 16;

// Sample is float or std::uint8_t. The samples of channel c lie row by row in Plane(c).
template <class Sample>
class ZoAnisotropicImage {
 public:
  // Throws when the samples cannot be allocated.
  ZoAnisotropicImage(std::int32_t width, std::int32_t height);
  ZoAnisotropicImage(const ZoAnisotropicImage&) = delete;
  ZoAnisotropicImage& operator=(const ZoAnisotropicImage&) = delete;
  // Stops a running pass and waits for its threads.
  ~ZoAnisotropicImage();

  Sample* Plane(std::int32_t channel);

  // Starts a pass and returns at once. Throws while a pass runs or when the copy that the pass
  // reads cannot be made. When no thread can be had, the pass runs here before Start returns.
  void Start(const ZoAnisotropicSettings& settings);
  bool Running() const;
  // Percentage of the pass's tiles finished.
  float Progress() const;
  // Asks the pass to end soon and returns at once: finished tiles keep their result, the
  // others their samples from before the pass.
  void Stop();
  // True when a tile of the last pass ran out of memory; the pass stopped there.
  bool Failed() const;
  // Limits every sample to low .. high; between passes only.
  void Clamp(Sample low, Sample high);
  // Sleeps until that many milliseconds after the end of the previous wait.
  void Wait(std::uint32_t milliseconds);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

extern template class ZoAnisotropicImage<float>;
extern template class ZoAnisotropicImage<std::uint8_t>;

}  // namespace picta
