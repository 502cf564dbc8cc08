/*
 * Computes lengths from sums of squares held in double and rounded to float, then compares or
 * normalises vectors with small tolerances.
 */
#include <picta/maths/vector.h>

#include <cmath>

#include <picta/maths/constants.h>
#include <picta/maths/scalar_functions.h>

namespace numina {

float ZoVector2::SquaredLength() const {
  return static_cast<float>(double{X} * X + double{Y} * Y);
}

float ZoVector2::Length() const { return Sqrt(SquaredLength()); }

bool ZoVector2::Equals(const ZoVector2& other) const {
  return std::fabs(X - other.X) < Epsilon && std::fabs(Y - other.Y) < Epsilon;
}

float ZoVector3::SquaredLength() const {
  return static_cast<float>(double{X} * X + double{Y} * Y + double{Z} * Z);
}

float ZoVector3::Length() const { return Sqrt(SquaredLength()); }

void ZoVector3::Normalise() {
  const float s = SquaredLength();
  // Written as a negated comparison so that NaN also returns here.
  if (!(s > FLOAT_NORMALISE_EPSILON)) return;
  // For (3, 4, 0), s is 25 and k is 0.2, giving about (0.6, 0.8, 0).
  const float k = static_cast<float>(1.0 / Sqrt(s));
  X = static_cast<float>(double{X} * k);
  Y = static_cast<float>(double{Y} * k);
  Z = static_cast<float>(double{Z} * k);
}

}  // namespace numina
