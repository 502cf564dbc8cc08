// Small standard 32-bit pictures that look like photographs to a colour operation: smooth
// shading, hard-edged shapes and grain drawn independently in each channel, so that colours
// hardly repeat, as in a camera's pictures; alpha at random.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <picta/image/bitmap.h>

namespace picta::test {

// Builds the picture in floats, three interleaved values a pixel in the order blue, green, red,
// and turns them into bytes only at the end. Every random value comes from the one seeded
// generator, so adding, dropping or reordering a draw changes all that follow it for a given seed.
inline ZoBitmap PhotoLikeBitmap(std::int32_t width, std::int32_t height, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // Shading: a few octaves of smoothly interpolated random values per channel.
  std::vector<float> shade(static_cast<std::size_t>(width) * height * 3, 0.0f);
  for (int c = 0; c < 3; ++c) {
    float amplitude = 90.0f;
    // The amplitude halves with the cell, from 90 at 64 pixels to 5.625 at 4, so the five octaves
    // together move a channel by at most 168.75 either way.
    for (std::int32_t cell = 64; cell >= 4; cell /= 2, amplitude *= 0.5f) {
      // Two extra grid points leave room for the right and lower neighbours: at width 100 and cell
      // 64 there are 3 columns, and x = 99 reads columns 1 and 2.
      const std::int32_t gw = width / cell + 2;
      const std::int32_t gh = height / cell + 2;
      std::vector<float> grid(static_cast<std::size_t>(gw) * gh);
      for (float& v : grid) v = unit(random) * 2.0f - 1.0f;
      for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
          const float fx = static_cast<float>(x) / static_cast<float>(cell);
          const float fy = static_cast<float>(y) / static_cast<float>(cell);
          const auto ix = static_cast<std::int32_t>(fx);
          const auto iy = static_cast<std::int32_t>(fy);
          const float tx = fx - static_cast<float>(ix);
          const float ty = fy - static_cast<float>(iy);
          const auto at = [&](std::int32_t gx, std::int32_t gy) {
            return grid[static_cast<std::size_t>(gy) * gw + gx];
          };
          const float v = (at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx) * (1 - ty) +
                          (at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx) * ty;
          shade[(static_cast<std::size_t>(y) * width + x) * 3 + c] += amplitude * v;
        }
      }
    }
  }
  std::vector<float> base(shade.size());
  for (std::size_t i = 0; i < shade.size(); ++i) base[i] = 128.0f + shade[i];
  // Hard-edged discs and boxes of flat colour.
  for (int shape = 0; shape < 8; ++shape) {
    const float cx = unit(random) * static_cast<float>(width);
    const float cy = unit(random) * static_cast<float>(height);
    // The radius is 0.05 to 0.35 of the longer side; a box reaches r to either side but only r / 2
    // up and down. A shape may run over the picture's edge, and a later one covers an earlier one.
    const float r = (0.05f + 0.3f * unit(random)) * static_cast<float>(std::max(width, height));
    const float colour[3] = {unit(random) * 255.0f, unit(random) * 255.0f, unit(random) * 255.0f};
    const bool disc = shape % 2 == 0;
    for (std::int32_t y = 0; y < height; ++y) {
      for (std::int32_t x = 0; x < width; ++x) {
        const float dx = static_cast<float>(x) - cx;
        const float dy = static_cast<float>(y) - cy;
        const bool inside = disc ? dx * dx + dy * dy < r * r
                                 : std::fabs(dx) < r && std::fabs(dy) < 0.5f * r;
        if (!inside) continue;
        for (int c = 0; c < 3; ++c) {
          base[(static_cast<std::size_t>(y) * width + x) * 3 + c] = colour[c];
        }
      }
    }
  }
  // Grain goes on after the shapes, so even their flat areas vary from pixel to pixel.
  std::normal_distribution<float> grain(0.0f, 5.0f);
  ZoBitmap bitmap;
  EXPECT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, width, height));
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint8_t bytes[3];
      for (int c = 0; c < 3; ++c) {
        const float v =
            std::round(base[(static_cast<std::size_t>(y) * width + x) * 3 + c] + grain(random));
        // Shading alone can reach 128 + 168.75, and casting a float that does not fit a byte is
        // undefined, so the clamp must come first.
        bytes[c] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
      }
      bitmap.Pixel(x, y,
                   ZoBitmap::ZoRGBA(bytes[2], bytes[1], bytes[0],
                                    static_cast<std::uint8_t>(random())));
    }
  }
  return bitmap;
}

}  // namespace picta::test
