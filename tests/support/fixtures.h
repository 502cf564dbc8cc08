// Reading the committed fixtures, and the picture most of them show.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <picta/core/conversion.h>
#include <picta/image/bitmap.h>

namespace picta::test {

inline std::string FixturePath(const std::string& relative) {
  return std::string(PICTA_TEST_DATA) + "/" + relative;
}

inline std::u16string WidePath(const std::string& path) { return basalt::WideCopy(path); }

// A missing fixture gives an empty vector, not an error, so a wrong name shows up only in the
// caller's own checks.
inline std::vector<std::uint8_t> ReadFixture(const std::string& relative) {
  std::ifstream in(FixturePath(relative), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The 7 x 5 picture of tests/data/source.png.
inline constexpr std::int32_t kSourceWidth = 7;
inline constexpr std::int32_t kSourceHeight = 5;

// For (6, 4) the values are 240, 240, (312 + 7) % 256 = 63 and 255, because 10 % 3 is 1. Alpha is
// 128 where x + y is a multiple of three, as at (0, 0).
inline ZoBitmap::ZoRGBA SourcePixel(std::int32_t x, std::int32_t y) {
  return ZoBitmap::ZoRGBA(static_cast<std::uint8_t>(x * 40 % 256),
                          static_cast<std::uint8_t>(y * 60 % 256),
                          static_cast<std::uint8_t>((x * y * 13 + 7) % 256),
                          (x + y) % 3 != 0 ? 255 : 128);
}

}  // namespace picta::test
