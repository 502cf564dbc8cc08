// The chroma curve that the hue, saturation and curve operations share: the saturation curve's
// control points, the reference chroma, and the table-driven change of a colour's chroma.
#pragma once

#include <cstdint>

#include <picta/image/bitmap.h>

namespace picta {

// Fills count points of the saturation curve for saturationRatio: from (0, 0) to (1, 1) along
// the diagonal, bulging by 0.2 x saturationRatio across it for positive ratios; a straight
// line from (0, 0) to (1, 1 - |saturationRatio|) for negative ones.
void SaturationCurvePoints(std::int32_t count, float* horizontal, float* vertical,
                           float saturationRatio);

// The CIE L*a*b* chroma of pure blue, which the chroma tables take as 1; 0 when it is too
// small to divide by.
float ReferenceChroma();

// Near grey (below an eighth of the reference chroma) an increase of chroma from chroma to
// target is only partly applied, the more the nearer to grey; decreases are not damped.
float DampChroma(float target, float chroma, float reference);

struct ZoChromaTable {
  const float* Entries = nullptr;
  std::int32_t Size = 0;
  float Reference = 0.0f;
  float InverseReference = 0.0f;
};

// The table, its size and the reference chroma with its reciprocal.
ZoChromaTable MakeChromaTable(const float* entries, std::int32_t size);

// Scales a* and b* so that the chroma becomes the table's value for it (in units of the
// reference chroma), damped near grey when damp is set. False for a neutral colour, which
// stays as it is.
bool ScaleChroma(ZoBitmap::ZoCIELAB& lab, const ZoChromaTable& table, bool damp);

}  // namespace picta
