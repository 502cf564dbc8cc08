// A display's ICC profile from memory: opened, then used as the output and as the input of a
// transform over a few padded rows of pixels.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include <picta/platform/icm/profile.h>
#include <picta/platform/icm/transform.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const icm::Profile display = icm::OpenProfileFromMemory(std::span(data, size));
  if (!display) return 0;
  static const icm::Profile srgb = icm::OpenProfile(icm::kSrgbProfileName);
  // Three rows of five pixels, 24 bytes apart, so that the stride is taken from the call.
  std::array<std::uint8_t, 3 * 24> pixels;
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 37);
  const bool highQuality = size % 2 == 0;
  if (const icm::Transform out = icm::CreateTransform(srgb, display, highQuality)) {
    icm::TranslateBits(out, pixels.data(), 5, 3, 24);
  }
  if (const icm::Transform in = icm::CreateTransform(display, srgb, highQuality)) {
    icm::TranslateBits(in, pixels.data(), 5, 3, 24);
  }
  return 0;
}
