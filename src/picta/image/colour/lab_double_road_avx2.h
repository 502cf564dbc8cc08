// LabOfLinear and BytesOfLab of four colours at once with AVX2, with the same bounds as the
// one-colour road.
#pragma once

#include <array>
#include <cstdint>

#include <picta/image/bitmap.h>

namespace picta::lab_double_road {

inline constexpr int kAvx2Colours = 4;

// LabOfLinear of each colour; bit i of the result is set where lab[i] is sure.
int LabOfLinearAvx2(const float (&red)[kAvx2Colours], const float (&green)[kAvx2Colours],
                    const float (&blue)[kAvx2Colours], ZoBitmap::ZoCIELAB (&lab)[kAvx2Colours]);

// BytesOfLab of each colour; bit i of the result is set where bytes[i] is sure.
int BytesOfLabAvx2(const ZoBitmap::ZoCIELAB (&lab)[kAvx2Colours],
                   std::array<std::uint8_t, 3> (&bytes)[kAvx2Colours]);

}  // namespace picta::lab_double_road
