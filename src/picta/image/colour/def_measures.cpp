// Brightness, hue and chroma of DEF colours, and the setters that change them.
#include <bit>
#include <cmath>
#include <cstdint>

#include <picta/image/bitmap.h>
#include <picta/maths/constants.h>
#include <picta/maths/extended.h>
#include <picta/maths/scalar_functions.h>
#include <picta/maths/vector.h>

namespace picta {
namespace {

using numina::Extended;
using ZoDEF = ZoBitmap::ZoDEF;

float SquaredLength(const ZoDEF& c) {
  Extended sum = Extended{c.D} * c.D;
  sum += Extended{c.E} * c.E;
  sum += Extended{c.F} * c.F;
  return static_cast<float>(sum);
}

}  // namespace

float ZoDEF::FastBrightness() const {
  const float s = SquaredLength(*this);
  // Reciprocal square root: the bit-level guess and one Newton step.
  const auto halfBits = std::bit_cast<std::uint32_t>(std::bit_cast<std::int32_t>(s) >> 1);
  const Extended guess = std::bit_cast<float>(0x5F3759DFu - halfBits);
  const float h = 0.5f * s;
  // y approximates 1/sqrt(s), so s * y is the length without a division or a root. For black the
  // guess is finite and s is 0, so the result is 0.
  const float y = static_cast<float>(guess * (1.5L - guess * (h * guess)));
  return s * y;
}

void ZoDEF::SetBrightness(float brightness) {
  if (brightness < 0.0f) brightness = 0.0f;
  const float s = SquaredLength(*this);
  // A colour this close to black has no usable direction to scale, so the brightness goes into D,
  // the grey axis. The negated test also catches NaN.
  if (!(s > numina::Epsilon)) {
    D = brightness;
    return;
  }
  // One factor for all three keeps hue and chroma: (3, 0, 4) set to 10 has k = 2 and becomes (6,
  // 0, 8).
  const float k = static_cast<float>(brightness / std::sqrt(Extended{s}));
  D *= k;
  E *= k;
  F *= k;
}

float ZoDEF::Hue() const {
  if (!(numina::ZoVector2(E, F).Length() > numina::Epsilon)) return 0.0f;
  const float angle = static_cast<float>(std::atan2(double{F}, double{E}));
  // atan2 gives negative angles for negative F, so E = 0, F = -1 moves from -pi/2 to 3pi/2.
  return angle < 0.0f ? angle + numina::TWOPI : angle;
}

// Turns (E, F) at a constant radius, so brightness and chroma stay; greys have no radius to turn
// and are left alone.
void ZoDEF::SetHue(float angle) {
  const float s = static_cast<float>(Extended{E} * E + Extended{F} * F);
  if (!(s > numina::FLOAT_NORMALISE_EPSILON)) return;
  const Extended r = std::sqrt(Extended{s});
  E = static_cast<float>(r * std::cos(Extended{angle}));
  F = static_cast<float>(r * std::sin(Extended{angle}));
}

// The angle between the colour and the D axis, whose cosine is the D component of the unit vector;
// greys give about 0.
float ZoDEF::Chroma() const {
  numina::ZoVector3 unit(D, E, F);
  if (!(unit.SquaredLength() > numina::FLOAT_NORMALISE_EPSILON)) return 0.0f;
  unit.Normalise();
  return numina::Acos(unit.X);
}

float ZoBitmap::ZoRGBAHDR::Brightness() const {
  ZoDEF def;
  return numina::Sqrt(SquaredLength(ToDEF(def)));
}

ZoBitmap::ZoRGBAHDR& ZoBitmap::ZoRGBAHDR::SetBrightness(float brightness) {
  ZoDEF def;
  // ToDEF returns def itself, so the setter changes the very object that FromDEF reads next. Alpha
  // is kept.
  ToDEF(def).SetBrightness(brightness);
  return FromDEF(def);
}

}  // namespace picta
