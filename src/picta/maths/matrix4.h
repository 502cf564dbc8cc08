// A 4x4 float matrix for points as row vectors multiplied from the left, so the translation
// sits in row 3.
#pragma once

#include <picta/maths/vector.h>

namespace numina {

struct ZoMatrix4 {
  float M[4][4] = {};  // M[row][column]

  // One process-wide identity; copy it before changing it.
  static const ZoMatrix4& Identity();

  // The whole matrix becomes the rotation by angle radians about Z.
  ZoMatrix4& SetRotationZ(float angle);
  // X, Y and Z of out become in transformed as a point; out.W keeps its value, and in may be
  // out itself.
  void Transform(const ZoVector3& in, ZoVector3& out) const;
};

}  // namespace numina
