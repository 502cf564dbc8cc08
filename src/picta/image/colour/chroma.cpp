/*
 * Builds the points of a saturation curve and applies a finished curve table to the chroma of
 * single L*a*b* colours. MakeChromaTable measures the reference once and bundles it with a
 * borrowed entries pointer, which must outlive the record. ScaleChroma then turns a colour's
 * chroma into a table position, looks up the new chroma, optionally damps it and scales a* and b*
 * by one ratio, so hue and lightness stay put.
 */
#include <picta/image/colour/chroma.h>

#include <cmath>

#include <picta/image/tone/lookup_table.h>
#include <picta/maths/constants.h>
#include <picta/maths/matrix4.h>
#include <picta/maths/vector.h>

namespace picta {
namespace {

// The share of the reference chroma below which increases are damped.
constexpr float kDampedShare = 0.125f;
constexpr float kBulge = 0.2f;
constexpr float kQuarterTurn = 0.7853982f;

float SquaredChroma(const ZoBitmap::ZoCIELAB& lab) { return lab.A * lab.A + lab.B * lab.B; }

}  // namespace

void SaturationCurvePoints(std::int32_t count, float* horizontal, float* vertical,
                           float saturationRatio) {
  const float last = static_cast<float>(count - 1);
  numina::ZoMatrix4 rotation = numina::ZoMatrix4::Identity();
  rotation.SetRotationZ(kQuarterTurn);
  const auto diagonal = static_cast<float>(std::sqrt(2.0));
  for (std::int32_t i = 0; i < count; ++i) {
    // A single point sits at the start.
    const float t = count > 1 ? static_cast<float>(i) / last : 0.0f;
    if (saturationRatio >= 0.0f) {
      // The bulge is zero at both ends and greatest midway. With ratio 1 and t = 0.5 the point
      // (0.707, 0.2) turns to about (0.359, 0.641).
      const auto sine = static_cast<float>(std::sin(double{numina::PI * t}));
      numina::ZoVector3 point(diagonal * t, saturationRatio * sine * kBulge, 0.0f);
      rotation.Transform(point, point);
      horizontal[i] = point.X;
      vertical[i] = point.Y;
    } else {
      horizontal[i] = t;
      vertical[i] = (1.0f - std::fabs(saturationRatio)) * t;
    }
  }
}

float ReferenceChroma() {
  ZoBitmap::ZoCIELAB lab;
  ZoBitmap::ZoRGBAHDR(0.0f, 0.0f, 1.0f, 0.0f).ToCIELAB(lab);
  const float s = SquaredChroma(lab);
  return s > numina::FLOAT_NORMALISE_EPSILON ? std::sqrt(s) : 0.0f;
}

float DampChroma(float target, float chroma, float reference) {
  const float limit = reference * kDampedShare;
  // With reference 80 the limit is 10, so chroma 5 aimed at 9 gets half the step and ends at 7. A
  // zero reference makes the limit 0 and never reaches the division.
  if (chroma < limit && target > chroma) return chroma + (target - chroma) * (chroma / limit);
  return target;
}

ZoChromaTable MakeChromaTable(const float* entries, std::int32_t size) {
  const float reference = ReferenceChroma();
  return {entries, size, reference, reference > 0.0f ? 1.0f / reference : 0.0f};
}

bool ScaleChroma(ZoBitmap::ZoCIELAB& lab, const ZoChromaTable& table, bool damp) {
  const float s = SquaredChroma(lab);
  // Also keeps the division by chroma below away from zero.
  if (!(s > numina::FLOAT_NORMALISE_EPSILON)) return false;
  const float chroma = std::sqrt(s);
  const float position =
      chroma * table.InverseReference * static_cast<float>(table.Size - 1);
  float target = table.Entries[TableIndex(position, table.Size)] * table.Reference;
  if (damp) target = DampChroma(target, chroma, table.Reference);
  const float k = target / chroma;
  lab.A *= k;
  lab.B *= k;
  return true;
}

}  // namespace picta
