// Two- and three-component float vectors.
#pragma once

namespace numina {

struct ZoVector2 {
  float X = 0.0f;
  float Y = 0.0f;

  ZoVector2() = default;
  constexpr ZoVector2(float x, float y) : X(x), Y(y) {}

  float SquaredLength() const;
  float Length() const;
  // True when the points differ by less than Epsilon in X and in Y.
  bool Equals(const ZoVector2& other) const;
};

struct ZoVector3 {
  float X = 0.0f;
  float Y = 0.0f;
  float Z = 0.0f;
  // Carried along with the value; no operation reads or writes it.
  float W = 0.0f;

  ZoVector3() = default;
  constexpr ZoVector3(float x, float y, float z) : X(x), Y(y), Z(z) {}

  float SquaredLength() const;
  float Length() const;
  // Scales to unit length; a vector whose squared length does not exceed
  // FLOAT_NORMALISE_EPSILON (or is NaN) stays as it is.
  void Normalise();
};

}  // namespace numina
