// Smooth as a plain per-pixel loop over the accessors, written from the definition of the tent
// kernel and the edge test: what the tests of its fast roads compare with.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include <picta/image/bitmap.h>

namespace picta::test {

struct Tap {
  int dx, dy;
  float w;
};

// Offsets -k .. k, x outer and y inner; weight 1 - r/R, faded by R - r within the last pixel.
inline std::vector<Tap> Kernel(float smoothRatio) {
  const float d = 2.0f * smoothRatio;
  const float radius = d + 1.0f;
  const int k = static_cast<int>(std::ceil(d));
  std::vector<Tap> taps;
  for (int dx = -k; dx <= k; ++dx) {
    for (int dy = -k; dy <= k; ++dy) {
      float w = 1.0f;
      if (dx != 0 || dy != 0) {
        const float r = std::sqrt(static_cast<float>(dx * dx + dy * dy));
        w = r >= radius ? 0.0f : 1.0f - r / radius;
        if (r < radius && radius - r < 1.0f) w *= radius - r;
      }
      taps.push_back({dx, dy, w});
    }
  }
  return taps;
}

inline float Luminance(const ZoBitmap::ZoRGBA& c) {
  return (0.587f * c.Green + 0.299f * c.Red + 0.114f * c.Blue) * (1.0f / 255.0f);
}

inline ZoBitmap ReferenceSmooth(const ZoBitmap& source, float smoothRatio, float edges, std::int32_t x0,
                         std::int32_t y0, std::int32_t w, std::int32_t h) {
  ZoBitmap result(source);
  EXPECT_TRUE(result.ClipArea(x0, y0, w, h));
  const std::vector<Tap> taps = Kernel(smoothRatio);
  const float factor = edges * 4.0f;
  for (std::int32_t y = y0; y < y0 + h; ++y) {
    for (std::int32_t x = x0; x < x0 + w; ++x) {
      ZoBitmap::ZoRGBAHDR sum(0.0f, 0.0f, 0.0f, 0.0f);
      float total = 0.0f;
      for (std::size_t t = 0; t < taps.size(); ++t) {
        const int sx = x + taps[t].dx;
        const int sy = y + taps[t].dy;
        float weight = taps[t].w;
        ZoBitmap::ZoRGBAHDR c;
        if (edges == 0.0f) {
          if (sx < 0 || sy < 0 || sx >= source.Width || sy >= source.Height) continue;
          c = source.PixelHDR(sx, sy);
        } else {
          if (sx < x0 || sy < y0 || sx >= x0 + w || sy >= y0 + h) continue;
          c = ZoBitmap::ZoRGBAHDR(source.Pixel(sx, sy));
          if (t != taps.size() / 2) {
            weight *= 1.0f - factor * std::fabs(Luminance(source.Pixel(sx, sy)) -
                                                Luminance(source.Pixel(x, y)));
            if (!(weight > 0.0f)) weight = 0.0f;
          }
        }
        sum.Red += c.Red * weight;
        sum.Green += c.Green * weight;
        sum.Blue += c.Blue * weight;
        sum.Alpha += c.Alpha * weight;
        total += weight;
      }
      result.PixelHDR(x, y, sum * (1.0f / total));
    }
  }
  return result;
}

}  // namespace picta::test
