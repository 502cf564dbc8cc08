#include "ops/photo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace bench_ops {
namespace {

using picta::ZoBitmap;

// splitmix64: a small generator whose output is the same on every machine.
struct Random {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Uniform() { return static_cast<double>(Next() >> 11) * 0x1p-53; }
  double Signed() { return 2.0 * Uniform() - 1.0; }
};

// A square plasma fractal by diamond-square, side 2^levels + 1, scaled to 0..1. Each halving
// of the step keeps 0.6 of the displacement, so coarse shading dominates and fine detail is
// faint, as in a photograph's smooth regions.
class Plasma {
 public:
  Plasma(int levels, Random& random) : side_((1 << levels) + 1), values_(side_ * side_) {
    const int last = side_ - 1;
    for (const int y : {0, last}) {
      for (const int x : {0, last}) At(x, y) = static_cast<float>(random.Signed());
    }
    double amplitude = 1.0;
    for (int step = last; step > 1; step /= 2, amplitude *= 0.6) {
      const int half = step / 2;
      for (int y = half; y < side_; y += step) {
        for (int x = half; x < side_; x += step) {
          const double mean = (At(x - half, y - half) + At(x + half, y - half) +
                               At(x - half, y + half) + At(x + half, y + half)) / 4.0;
          At(x, y) = static_cast<float>(mean + amplitude * random.Signed());
        }
      }
      for (int y = 0; y < side_; y += half) {
        for (int x = (y / half) % 2 == 0 ? half : 0; x < side_; x += step) {
          double sum = 0.0;
          int count = 0;
          const int around[4][2] = {{x - half, y}, {x + half, y}, {x, y - half}, {x, y + half}};
          for (const auto& p : around) {
            if (p[0] < 0 || p[0] > last || p[1] < 0 || p[1] > last) continue;
            sum += At(p[0], p[1]);
            ++count;
          }
          At(x, y) = static_cast<float>(sum / count + amplitude * random.Signed());
        }
      }
    }
    const auto [low, high] = std::minmax_element(values_.begin(), values_.end());
    const float lowest = *low, range = *high - *low;
    for (float& v : values_) v = (v - lowest) / range;
  }

  // Bilinear between the grid points, at grid coordinates (gx, gy) inside the grid.
  float Sample(double gx, double gy) const {
    const int x = std::min(static_cast<int>(gx), side_ - 2);
    const int y = std::min(static_cast<int>(gy), side_ - 2);
    const double fx = gx - x, fy = gy - y;
    const double top = At(x, y) + fx * (At(x + 1, y) - At(x, y));
    const double bottom = At(x, y + 1) + fx * (At(x + 1, y + 1) - At(x, y + 1));
    return static_cast<float>(top + fy * (bottom - top));
  }

  int Side() const { return side_; }

 private:
  float& At(int x, int y) { return values_[static_cast<std::size_t>(y) * side_ + x]; }
  float At(int x, int y) const { return values_[static_cast<std::size_t>(y) * side_ + x]; }

  int side_;
  std::vector<float> values_;
};

// A disc or a rectangle of one colour, drawn over the shading with a hard edge.
struct Shape {
  bool disc;
  double cx, cy, rx, ry;
  std::array<double, 3> colour;

  bool Covers(double x, double y) const {
    const double u = (x - cx) / rx, v = (y - cy) / ry;
    return disc ? u * u + v * v <= 1.0 : std::abs(u) <= 1.0 && std::abs(v) <= 1.0;
  }
};

// Quantiles of the standard normal distribution at the middles of 4096 equal steps of
// probability, so that 12 random bits draw a Gaussian sample.
std::vector<float> GaussianQuantiles() {
  std::vector<float> table(4096);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const double p = (static_cast<double>(i) + 0.5) / static_cast<double>(table.size());
    double low = -8.0, high = 8.0;
    for (int step = 0; step < 60; ++step) {
      const double mid = (low + high) / 2.0;
      (0.5 * std::erfc(-mid / std::sqrt(2.0)) < p ? low : high) = mid;
    }
    table[i] = static_cast<float>((low + high) / 2.0);
  }
  return table;
}

}  // namespace

ZoBitmap PhotoLike(std::int32_t width, std::int32_t height) {
  Random random{0x5DEECE66Dull};
  // A grid of 2049 points across the longer side: a grid step is about three pixels here.
  const Plasma shared(11, random);
  const std::array<Plasma, 3> own = {Plasma(11, random), Plasma(11, random), Plasma(11, random)};
  const double scale = (shared.Side() - 1) / static_cast<double>(std::max(width, height));

  std::vector<Shape> shapes;
  for (int i = 0; i < 9; ++i) {
    const double size = 0.04 + 0.12 * random.Uniform();
    shapes.push_back({i % 2 == 0, random.Uniform() * width, random.Uniform() * height,
                      size * width * (0.6 + 0.8 * random.Uniform()),
                      size * width * (0.6 + 0.8 * random.Uniform()),
                      {random.Uniform(), random.Uniform(), random.Uniform()}});
  }

  // Grain of sigma 4 levels in each channel.
  const std::vector<float> gaussian = GaussianQuantiles();
  constexpr double kGrain = 4.0;

  ZoBitmap bitmap;
  bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* p = bitmap.Pixels + std::int64_t{y} * width * 4;
    for (std::int32_t x = 0; x < width; ++x, p += 4) {
      const double gx = x * scale, gy = y * scale;
      const double light = shared.Sample(gx, gy);
      const Shape* top = nullptr;
      for (const Shape& shape : shapes) {
        if (shape.Covers(x, y)) top = &shape;
      }
      std::uint64_t bits = random.Next();
      for (int c = 0; c < 3; ++c, bits >>= 12) {
        // Bytes 2, 1, 0 are red, green, blue; a shape keeps a little of the shading.
        double v = 0.55 * light + 0.45 * own[c].Sample(gx, gy);
        if (top != nullptr) v = 0.8 * top->colour[c] + 0.2 * light;
        v = 16.0 + 223.0 * v + kGrain * gaussian[bits & 4095];
        p[2 - c] = static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
      }
      p[3] = 255;
    }
  }
  return bitmap;
}

}  // namespace bench_ops
