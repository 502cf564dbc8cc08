/*
 * Builds rotations and transforms points, with sines, cosines and sums computed in extended
 * precision and rounded to float once each.
 */
#include <picta/maths/matrix4.h>

#include <cmath>

#include <picta/maths/extended.h>

namespace numina {
namespace {

// Initialised at compile time, so it can be used even from the constructors of other static
// objects.
constinit const ZoMatrix4 kIdentity{{{1.0f, 0.0f, 0.0f, 0.0f},
                                     {0.0f, 1.0f, 0.0f, 0.0f},
                                     {0.0f, 0.0f, 1.0f, 0.0f},
                                     {0.0f, 0.0f, 0.0f, 1.0f}}};

}  // namespace

const ZoMatrix4& ZoMatrix4::Identity() { return kIdentity; }

// At a quarter turn c is about 0 and s is 1, so the point (1, 0, 0) moves to about (0, 1, 0).
ZoMatrix4& ZoMatrix4::SetRotationZ(float angle) {
  const float s = static_cast<float>(std::sin(Extended{angle}));
  const float c = static_cast<float>(std::cos(Extended{angle}));
  *this = ZoMatrix4{{{c, s, 0.0f, 0.0f},
                     {-s, c, 0.0f, 0.0f},
                     {0.0f, 0.0f, 1.0f, 0.0f},
                     {0.0f, 0.0f, 0.0f, 1.0f}}};
  return *this;
}

void ZoMatrix4::Transform(const ZoVector3& in, ZoVector3& out) const {
  // Copied first because out may be in, and writing X would spoil the later sums.
  const float p[3] = {in.X, in.Y, in.Z};
  float* const result[3] = {&out.X, &out.Y, &out.Z};
  for (int j = 0; j < 3; ++j) {
    Extended sum = Extended{p[0]} * M[0][j];
    sum += Extended{p[1]} * M[1][j];
    sum += Extended{p[2]} * M[2][j];
    // The translation is added unscaled, as for a point whose fourth component is 1.
    sum += M[3][j];
    *result[j] = static_cast<float>(sum);
  }
}

}  // namespace numina
