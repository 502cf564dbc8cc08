/*
 * Multiplies row-vector colours by 3x3 matrices and defines the constant conversion matrices.
 * Column does all the arithmetic: Transform calls it once per output component, and Product once
 * per cell, both for the constants and for operator*=. Each sum stays in the extended type and is
 * rounded to float once, on return.
 */
#include <picta/image/colour/colour_matrix.h>

#include <picta/maths/extended.h>

namespace picta {
namespace {

using numina::Extended;

constexpr float Column(const float (&row)[3], const ZoColourMatrix& m, int j) {
  Extended sum = Extended{row[0]} * m.M[0][j];
  sum += Extended{row[1]} * m.M[1][j];
  sum += Extended{row[2]} * m.M[2][j];
  return static_cast<float>(sum);
}

// The result is built in a local matrix, so a and b may be the same object or the one assigned to,
// as in operator*=.
constexpr ZoColourMatrix Product(const ZoColourMatrix& a, const ZoColourMatrix& b) {
  ZoColourMatrix r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.M[i][j] = Column(a.M[i], b, j);
  }
  return r;
}

constexpr ZoColourMatrix kRGBToXYZ{{{0.4124f, 0.2126f, 0.0193f},
                                    {0.3576f, 0.7152f, 0.1192f},
                                    {0.1805f, 0.0722f, 0.9505f}}};
constexpr ZoColourMatrix kXYZToRGB{{{3.2410f, -0.9692f, 0.0556f},
                                    {-1.5374f, 1.8760f, -0.2040f},
                                    {-0.4986f, 0.0416f, 1.0570f}}};
// White, XYZ (0.9505, 1, 1.089), comes out at about (1.416, 0, 0): greys lie along D, which Hue
// and Chroma depend on.
constexpr ZoColourMatrix kXYZToDEF{{{0.2053f, 1.8537f, -0.3655f},
                                    {0.7125f, -1.2797f, 1.0120f},
                                    {0.4670f, -0.4429f, -0.6104f}}};
constexpr ZoColourMatrix kDEFToXYZ{{{0.6712f, 0.7061f, 0.7689f},
                                    {0.4955f, 0.0248f, -0.2556f},
                                    {0.1540f, 0.5223f, -0.8645f}}};

}  // namespace

// Constant-initialised, products included, so that no static initialiser of another file
// can see them unbuilt; the compiler evaluates the products in the same extended format as
// operator*= does at run time.
constinit const ZoColourMatrix RGBToXYZ = kRGBToXYZ;
constinit const ZoColourMatrix XYZToRGB = kXYZToRGB;
constinit const ZoColourMatrix XYZToDEF = kXYZToDEF;
constinit const ZoColourMatrix DEFToXYZ = kDEFToXYZ;
// With row vectors the left factor applies first, so swapping the arguments would give a different
// conversion.
constinit const ZoColourMatrix RGBToDEF = Product(kRGBToXYZ, kXYZToDEF);
constinit const ZoColourMatrix DEFToRGB = Product(kDEFToXYZ, kXYZToRGB);

void ZoColourMatrix::Transform(const std::array<float, 3>& in, std::array<float, 3>& out) const {
  // The copy is needed when out is in itself: writing out[0] would otherwise alter the input of
  // the next two columns.
  const float row[3] = {in[0], in[1], in[2]};
  for (int j = 0; j < 3; ++j) out[j] = Column(row, *this, j);
}

ZoColourMatrix& ZoColourMatrix::operator*=(const ZoColourMatrix& other) {
  *this = Product(*this, other);
  return *this;
}

}  // namespace picta
