// Random areas for the tests that compare an operation with a per-pixel loop: areas that may
// start before the bitmap, reach past it, or be -1 (to the edge), as callers pass them.
#pragma once

#include <cstdint>
#include <ostream>
#include <random>

namespace picta::test {

struct RandomArea {
  std::int32_t X, Y, Width, Height;
};

inline RandomArea MakeRandomArea(std::mt19937& random, std::int32_t width, std::int32_t height) {
  const auto draw = [&random](std::int32_t count, std::int32_t first) {
    return static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(count)) + first;
  };
  return {draw(width + 2, -2), draw(height + 2, -2), draw(width + 3, -1), draw(height + 3, -1)};
}

inline std::ostream& operator<<(std::ostream& os, const RandomArea& a) {
  return os << "area " << a.X << "," << a.Y << "," << a.Width << "," << a.Height;
}

}  // namespace picta::test
