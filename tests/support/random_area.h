// Random pictures and areas for the tests that compare an operation with a per-pixel loop:
// areas that may start before the bitmap, reach past it, or be -1 (to the edge), as callers
// pass them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>

#include "support/test_bitmaps.h"

namespace picta::test {

struct RandomArea {
  std::int32_t X, Y, Width, Height;
};

inline std::ostream& operator<<(std::ostream& os, const RandomArea& a) {
  return os << "area " << a.X << "," << a.Y << "," << a.Width << "," << a.Height;
}

// Calls check(source, area, random, round) for `rounds` random pictures of each layout of
// kLayouts: the first two with rows of up to longWidth pixels, the others up to shortWidth,
// all up to maxHeight rows.
template <class Check>
void ForRandomPictures(std::uint32_t seed, int rounds, std::int32_t longWidth,
                       std::int32_t shortWidth, std::int32_t maxHeight, Check check) {
  std::mt19937 random(seed);
  const auto draw = [&random](std::int32_t count, std::int32_t first) {
    return static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(count)) + first;
  };
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    for (int round = 0; round < rounds; ++round) {
      const std::int32_t width = draw(round < 2 ? longWidth : shortWidth, 1);
      const std::int32_t height = draw(maxHeight, 1);
      const ZoBitmap source = PatternBitmap(layout, width, height, random());
      const RandomArea area{draw(width + 2, -2), draw(height + 2, -2), draw(width + 3, -1),
                            draw(height + 3, -1)};
      SCOPED_TRACE(::testing::Message() << width << " x " << height << " " << area);
      check(source, area, random, round);
    }
  }
}

}  // namespace picta::test
