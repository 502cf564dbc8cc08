// Conversions of float colours to and from DEF and CIE L*a*b*.
#include <array>
#include <bit>
#include <cstdint>

#include <picta/image/bitmap.h>
#include <picta/image/colour/colour_matrix.h>
#include <picta/image/colour/gamma.h>
#include <picta/image/colour/lab_constants.h>
#include <picta/maths/extended.h>

namespace picta {
namespace {

using numina::Extended;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

using namespace lab;

// Works on a copy of the three channels, so the colour passed in keeps its encoded values.
std::array<float, 3> DecodedRGB(const ZoRGBAHDR& colour) {
  std::array<float, 3> rgb = {colour.Red, colour.Green, colour.Blue};
  for (float& c : rgb) GammaDecode(c);
  return rgb;
}

void SetEncodedRGB(ZoRGBAHDR& colour, std::array<float, 3> rgb) {
  for (float& c : rgb) GammaEncode(c);
  colour.Red = rgb[0];
  colour.Green = rgb[1];
  colour.Blue = rgb[2];
}

// A bit-level first guess refined by one Newton step: within about 0.05% of the cube root,
// for a fraction of the cost of the power function.
float CubeRootEstimate(float t) {
  // For t = 1 the bits 0x3F800000 give 0x152AAAAA after the division and 0x3F7B33DF with the bias,
  // a guess of about 0.98126; the Newton step below brings it to about 1.00036.
  const float c = std::bit_cast<float>(std::bit_cast<std::uint32_t>(t) / 3 + kCubeRootBias);
  const Extended ce = c;
  return static_cast<float>(ce - (ce - t / (ce * ce)) * kThird);
}

// Zero, negative and NaN input fails the comparison and takes the line, so the bit arithmetic of
// the estimate only meets values above kLinearLimit. The two pieces meet there: 7.787 x 0.008856 +
// 0.137931 is about 0.206893, which is kCubeLimit.
float LabCompress(float t) {
  if (t > kLinearLimit) return CubeRootEstimate(t);
  return static_cast<float>(Extended{kLinearSlope} * t + kLinearOffset);
}

// The cube here is a true one while LabCompress only estimates the root, so a round trip can come
// back slightly off.
float LabExpand(float f) {
  if (f > kCubeLimit) return static_cast<float>(Extended{f} * f * f);
  return static_cast<float>((Extended{f} - kLinearOffset) * kInverseLinearSlope);
}

}  // namespace

ZoBitmap::ZoDEF& ZoRGBAHDR::ToDEF(ZoDEF& out) const {
  std::array<float, 3> def;
  RGBToDEF.Transform(DecodedRGB(*this), def);
  out = ZoDEF(def[0], def[1], def[2]);
  return out;
}

ZoRGBAHDR& ZoRGBAHDR::FromDEF(const ZoDEF& colour) {
  std::array<float, 3> rgb;
  DEFToRGB.Transform({colour.D, colour.E, colour.F}, rgb);
  SetEncodedRGB(*this, rgb);
  return *this;
}

ZoBitmap::ZoCIELAB& ZoRGBAHDR::ToCIELAB(ZoCIELAB& out) const {
  std::array<float, 3> xyz;
  RGBToXYZ.Transform(DecodedRGB(*this), xyz);
  // X and Z are divided by the white point; Y needs no division because the white's Y is 1.
  const float fx = LabCompress(static_cast<float>(Extended{xyz[0]} / kWhiteX));
  const float fy = LabCompress(xyz[1]);
  const float fz = LabCompress(static_cast<float>(Extended{xyz[2]} / kWhiteZ));
  out = ZoCIELAB(static_cast<float>(Extended{116.0f} * fy - 16.0f),
                 static_cast<float>(500.0f * (Extended{fx} - fy)),
                 static_cast<float>(200.0f * (Extended{fy} - fz)));
  return out;
}

ZoRGBAHDR& ZoRGBAHDR::FromCIELAB(const ZoCIELAB& colour) {
  const float fy = static_cast<float>((Extended{colour.L} + 16.0f) * kInverse116);
  // The factors 0.002 and 0.005 are 1/500 and 1/200, undoing the scales of ToCIELAB. Both lines
  // build on fy, so it has to be found first.
  const float fx = static_cast<float>(Extended{colour.A} * 0.002f + fy);
  const float fz = static_cast<float>(fy - Extended{colour.B} * 0.005f);
  const std::array<float, 3> xyz = {static_cast<float>(Extended{LabExpand(fx)} * kWhiteX),
                                    LabExpand(fy),
                                    static_cast<float>(Extended{LabExpand(fz)} * kWhiteZ)};
  std::array<float, 3> rgb;
  XYZToRGB.Transform(xyz, rgb);
  SetEncodedRGB(*this, rgb);
  return *this;
}

}  // namespace picta
