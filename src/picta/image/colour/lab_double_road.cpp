#include <picta/image/colour/lab_double_road.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include <picta/image/colour/brightness_contrast_pixels.h>
#include <picta/image/colour/colour_matrix.h>
#include <picta/image/colour/lab_constants.h>
#include <picta/maths/constants.h>

namespace picta::lab_double_road {
namespace {

using namespace lab;

// Each step below computes in double what the extended-precision method computes, with a
// bound on how far the double result and the extended one can each be from the exact value
// of the step's expression on the same float inputs. Double rounds by at most 2^-53 of a
// result and extended by 2^-64, so a sum of the magnitudes met along the way, times 2^-51,
// bounds both with room for the bound's own rounding. A product of two floats is exact in
// either, so it adds nothing.
constexpr double kRounding = 0x1p-51;

// The float that x rounds to, provided every value within error of x rounds to it too:
// rounding is monotonic, so the two ends settle it. NaN is never settled.
bool Settle(double x, double error, float& out) {
  out = static_cast<float>(x + error);
  return static_cast<float>(x - error) == out;
}

// a + b rounded to a float, for doubles a and b that hold exact products of floats. Where the
// double sum is exact (its rounding error, found by the two-sum steps, is 0), the extended road
// holds the same exact value and rounds it alike, ties included, which are frequent here;
// otherwise bound is taken.
bool SettleSum(double a, double b, double bound, float& out) {
  const double s = a + b;
  const double back = s - a;
  const double error = (a - (s - back)) + (b - back);
  return Settle(s, error == 0.0 ? 0.0 : bound, out);
}

// Column j of (a, b, c) times m, as ZoColourMatrix::Transform sums it.
bool Column(const ZoColourMatrix& m, double a, double b, double c, int j, float& out) {
  const double p = a * m.M[0][j];
  const double q = b * m.M[1][j];
  const double r = c * m.M[2][j];
  return Settle(p + q + r, (std::fabs(p) + std::fabs(q) + std::fabs(r)) * kRounding, out);
}

bool Quotient(float a, float b, float& out) {
  const double q = double{a} / b;
  return Settle(q, std::fabs(q) * kRounding, out);
}

// The cube root estimate: four rounded steps after the exact square.
bool CubeRootEstimate(float t, float& out) {
  const double c = std::bit_cast<float>(std::bit_cast<std::uint32_t>(t) / 3 + kCubeRootBias);
  const double q = t / (c * c);
  const double d = c - q;
  const double m = d * kThird;
  const double r = c - m;
  return Settle(r, (std::fabs(q) + std::fabs(d) + std::fabs(m) + std::fabs(r)) * kRounding, out);
}

bool Compress(float t, float& out) {
  if (t > kLinearLimit) return CubeRootEstimate(t, out);
  const double v = double{kLinearSlope} * t + kLinearOffset;
  return Settle(v, std::fabs(v) * kRounding, out);
}

bool Expand(float f, float& out) {
  if (f > kCubeLimit) {
    const double v = double{f} * f * f;
    return Settle(v, std::fabs(v) * kRounding, out);
  }
  const double v = (double{f} - kLinearOffset) * kInverseLinearSlope;
  const double error =
      ((std::fabs(f) + kLinearOffset) * kInverseLinearSlope + std::fabs(v)) * kRounding;
  return Settle(v, error, out);
}

// factor x (a - b) for a factor of a few bits. When the exact value fits a double, so does the
// exact a - b, whose significant bits the factor only extends, so the extended road computes
// both steps exactly too.
bool Difference(float factor, float a, float b, float& out) {
  return SettleSum(double{factor} * a, -(double{factor} * b),
                   factor * (std::fabs(a) + std::fabs(b)) * kRounding, out);
}

bool ScaledSum(float a, float scale, float b, float& out) {
  const double p = double{a} * scale;
  const double v = p + b;
  return Settle(v, (std::fabs(p) + std::fabs(b)) * kRounding, out);
}

// The angles for which the error of the double sine and cosine is checked (by a test against
// the extended ones); every hue plus a few half turns lies within.
constexpr float kWidestAngle = 64.0f;
// Relative to a result, the double sine and cosine are within about one unit in the last place
// (2^-53) of the extended ones, and the test holds them to 2^-50; 2^-47 covers that with a
// wide margin, with the root's and the product's roundings and the extended road's own errors.
constexpr double kTurnRounding = 0x1p-47;

}  // namespace

bool LabOfLinear(float red, float green, float blue, ZoBitmap::ZoCIELAB& lab) {
  float xyz[3];
  for (int j = 0; j < 3; ++j) {
    if (!Column(RGBToXYZ, red, green, blue, j, xyz[j])) return false;
  }
  float xr, zr, fx, fy, fz;
  if (!Quotient(xyz[0], kWhiteX, xr) || !Quotient(xyz[2], kWhiteZ, zr)) return false;
  if (!Compress(xr, fx) || !Compress(xyz[1], fy) || !Compress(zr, fz)) return false;
  return SettleSum(116.0 * fy, -16.0, (std::fabs(116.0 * fy) + 16.0) * kRounding, lab.L) &&
         Difference(500.0f, fx, fy, lab.A) && Difference(200.0f, fy, fz, lab.B);
}

bool BytesOfLab(const ZoBitmap::ZoCIELAB& lab, std::array<std::uint8_t, 3>& bytes) {
  float fy;
  const double sum = double{lab.L} + 16.0;
  const double scaled = sum * kInverse116;
  if (!Settle(scaled, (std::fabs(double{lab.L}) + 16.0) * kInverse116 * 2.0 * kRounding, fy)) {
    return false;
  }
  float fx, fz, gx, gy, gz;
  if (!ScaledSum(lab.A, 0.002f, fy, fx) || !ScaledSum(lab.B, -0.005f, fy, fz)) return false;
  if (!Expand(fx, gx) || !Expand(fy, gy) || !Expand(fz, gz)) return false;
  // Products of two floats: rounded once, from the exact value, on either road.
  const double x = static_cast<float>(double{gx} * kWhiteX);
  const double z = static_cast<float>(double{gz} * kWhiteZ);
  float rgb[3];
  for (int j = 0; j < 3; ++j) {
    if (!Column(XYZToRGB, x, gy, z, j, rgb[j])) return false;
  }
  for (int j = 0; j < 3; ++j) {
    bytes[2 - j] = brightness_contrast::ByteOf(brightness_contrast::Encoded(rgb[j]));
  }
  return true;
}

float Hue(const ZoBitmap::ZoCIELAB& lab) {
  // The float root of a float is the same from either precision (a wider root rounded again
  // rounds alike when the wider format has at least 2 x 24 + 2 bits).
  const auto squares = static_cast<float>(double{lab.A} * lab.A + double{lab.B} * lab.B);
  if (!(std::sqrt(squares) > numina::Epsilon)) return 0.0f;
  const auto angle = static_cast<float>(std::atan2(double{lab.B}, double{lab.A}));
  return angle < 0.0f ? angle + numina::TWOPI : angle;
}

bool SetHue(ZoBitmap::ZoCIELAB& lab, float angle) {
  if (!(std::fabs(angle) <= kWidestAngle)) return false;
  const double squares = double{lab.A} * lab.A + double{lab.B} * lab.B;
  float s;
  if (!Settle(squares, squares * kRounding, s)) return false;
  if (!(s > numina::FLOAT_NORMALISE_EPSILON)) return true;
  const double r = std::sqrt(double{s});
  const double e = r * std::cos(double{angle});
  const double f = r * std::sin(double{angle});
  return Settle(e, std::fabs(e) * kTurnRounding, lab.A) &&
         Settle(f, std::fabs(f) * kTurnRounding, lab.B);
}

}  // namespace picta::lab_double_road
