#include <picta/files/exif/exif_values.h>

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <cstdint>

namespace picta {
namespace {

bool HoldsComponent(const Exiv2::Exifdatum& datum, std::int32_t n) {
  return datum.size() > 0 && n >= 0 && n < datum.count();
}

constexpr float kTolerance = 0.00001f;
// Every float from 2^24 up is a whole number, and some of them stand for several integers.
constexpr float kWholeNumbersOnly = 16777216.0f;
constexpr float kSearchLimit = 1073741824.0f;

// Where the search's first phase (denominator 1, numerator counting up from 1) stops for x > 2,
// found directly: below 2^24 it passes every integer under x, from there up it stops at the
// first integer whose float is x.
std::int32_t FirstPhaseNumerator(float x) {
  if (x < kWholeNumbersOnly) return static_cast<std::int32_t>(x);
  auto n = static_cast<std::int32_t>(x);
  while (static_cast<float>(n - 1) == x) --n;
  return n;
}

}  // namespace

basalt::ZoString ExifValueToString(const Exiv2::Exifdatum& datum) {
  if (datum.size() == 0) return basalt::ZoString();
  return basalt::ZoString(datum.print());
}

std::int32_t ExifValueToLong(const Exiv2::Exifdatum& datum, std::int32_t n) {
  if (!HoldsComponent(datum, n)) return -1;
  // The low 32 bits, as a 32-bit long gives them.
  return static_cast<std::int32_t>(datum.toLong(n));
}

float ExifValueToFloat(const Exiv2::Exifdatum& datum, std::int32_t n) {
  if (!HoldsComponent(datum, n)) return 0.0f;
  return datum.toFloat(n);
}

basalt::ZoString FloatToRationalText(float x, std::int32_t& n, std::int32_t& d) {
  n = 1;
  d = 1;
  if (std::fabs(x) >= kSearchLimit) {
    // Beyond the search's range; the numbers would overflow.
    constexpr float kLargest = 2147483647.0f;
    n = x >= kLargest ? INT32_MAX : x <= -kLargest ? -INT32_MAX : static_cast<std::int32_t>(x);
  } else {
    float a = 1.0f;
    if (x > 2.0f) {
      n = FirstPhaseNumerator(x);
      a = static_cast<float>(n);
    }
    while (std::fabs(a - x) > kTolerance) {
      if (a < x) {
        ++n;
      } else {
        ++d;
        const float product = static_cast<float>(d) * x;
        n = static_cast<std::int32_t>(product + (product < 0.0f ? -0.5f : 0.5f));
      }
      a = static_cast<float>(n) / static_cast<float>(d);
    }
  }
  basalt::ZoString text(n);
  text += "/";
  text += d;
  return text;
}

}  // namespace picta
