// Resampling to any size by area averaging. Colours are weighted by alpha, so that the colour
// of transparent pixels does not bleed into their neighbours.
#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include <picta/platform/gdiplus/decoded_image.h>

namespace gdiplus::detail {
namespace {

struct Tap {
  std::uint32_t source;
  float weight;
};

// For each target index, the source indices its interval covers with their coverage; the
// weights of one target sum to 1.
struct Taps {
  std::vector<std::uint32_t> first;  // target i uses taps[first[i] .. first[i + 1])
  std::vector<Tap> taps;

  Taps(std::uint32_t from, std::uint32_t to) {
    first.reserve(to + 1);
    const double scale = static_cast<double>(from) / to;
    for (std::uint32_t i = 0; i < to; ++i) {
      first.push_back(static_cast<std::uint32_t>(taps.size()));
      const double begin = i * scale, end = (i + 1) * scale;
      const auto last = std::min<std::uint32_t>(from - 1, static_cast<std::uint32_t>(std::ceil(end)) - 1);
      for (auto s = static_cast<std::uint32_t>(begin); s <= last; ++s) {
        const double covered = std::min<double>(end, s + 1) - std::max<double>(begin, s);
        if (covered > 0) taps.push_back({s, static_cast<float>(covered / scale)});
      }
    }
    first.push_back(static_cast<std::uint32_t>(taps.size()));
  }
};

std::uint8_t ToByte(float value) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

bool ScaleImage(const DecodedImage& source, std::uint32_t width, std::uint32_t height,
                DecodedImage& result) {
  if (!source.pixels || !AllocatePixels(result, width, height)) return false;
  result.hasAlpha = source.hasAlpha;
  result.model = source.model;
  try {
    const Taps across(source.width, width), down(source.height, height);
    // Rows scaled across, as premultiplied B, G, R and alpha.
    std::vector<float> rows(std::size_t{width} * source.height * 4);
    for (std::uint32_t y = 0; y < source.height; ++y) {
      const std::uint8_t* in = source.pixels.get() + std::uint64_t{y} * source.width * 4;
      float* out = rows.data() + std::size_t{y} * width * 4;
      for (std::uint32_t x = 0; x < width; ++x, out += 4) {
        for (std::uint32_t t = across.first[x]; t < across.first[x + 1]; ++t) {
          const std::uint8_t* p = in + std::size_t{across.taps[t].source} * 4;
          const float a = p[3] * across.taps[t].weight;
          out[0] += p[0] * a, out[1] += p[1] * a, out[2] += p[2] * a, out[3] += a;
        }
      }
    }
    for (std::uint32_t y = 0; y < height; ++y) {
      std::uint8_t* out = result.pixels.get() + std::uint64_t{y} * width * 4;
      for (std::uint32_t x = 0; x < width; ++x, out += 4) {
        float sum[4] = {0, 0, 0, 0};
        for (std::uint32_t t = down.first[y]; t < down.first[y + 1]; ++t) {
          const float* p = rows.data() + (std::size_t{down.taps[t].source} * width + x) * 4;
          for (int c = 0; c < 4; ++c) sum[c] += p[c] * down.taps[t].weight;
        }
        if (sum[3] <= 0) continue;
        for (int c = 0; c < 3; ++c) out[c] = ToByte(sum[c] / sum[3]);
        out[3] = ToByte(sum[3]);
      }
    }
  } catch (const std::exception&) {  // memory short for the working rows
    return false;
  }
  return true;
}

}  // namespace gdiplus::detail
