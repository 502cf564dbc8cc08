#include <picta/maths/scalar_functions.h>

#include <cmath>

#include <picta/maths/extended.h>

namespace numina {

// Through the arctangent of sqrt((1 - x^2) / x^2), which folds negative x onto positive and
// gives pi/2 at 0 from the infinite quotient.
float Acos(float x) {
  const Extended a = Extended{x} * x;
  return static_cast<float>(std::atan2(std::sqrt((1.0L - a) / a), 1.0L));
}

float Sqrt(float x) { return static_cast<float>(std::sqrt(Extended{x})); }

}  // namespace numina
