// Fixed 3x3 matrices between linear sRGB, CIE XYZ and DEF. A colour is a row vector
// multiplied from the left: out[j] = sum over i of in[i] * M[i][j]; RGB components are in the
// order red, green, blue.
#pragma once

#include <array>

namespace picta {

struct ZoColourMatrix {
  float M[3][3] = {};  // M[row][column]

  // in may be out itself.
  void Transform(const std::array<float, 3>& in, std::array<float, 3>& out) const;
  // this = this x other; other may be this.
  ZoColourMatrix& operator*=(const ZoColourMatrix& other);
};

// Linear sRGB (Rec. 709 primaries, D65 white) and CIE XYZ.
extern const ZoColourMatrix RGBToXYZ;
extern const ZoColourMatrix XYZToRGB;
// The factors of the two products below.
extern const ZoColourMatrix XYZToDEF;
extern const ZoColourMatrix DEFToXYZ;
// RGBToXYZ x XYZToDEF and DEFToXYZ x XYZToRGB.
extern const ZoColourMatrix RGBToDEF;
extern const ZoColourMatrix DEFToRGB;

}  // namespace picta
