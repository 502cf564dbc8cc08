// The CIE L*a*b* conversions and the hue turn of one colour in double precision, for the colours
// of 8-bit pixels that the memo misses. Each float is the one the extended-precision methods
// give wherever a bound on both roads' errors shows that it must be; otherwise the call says
// so, and the caller takes those methods instead.
#pragma once

#include <array>
#include <cstdint>

#include <picta/image/bitmap.h>

namespace picta::lab_double_road {

// ToCIELAB of a colour whose red, green and blue are given already gamma decoded. False where
// unsure (lab is then unspecified).
bool LabOfLinear(float red, float green, float blue, ZoBitmap::ZoCIELAB& lab);

// The blue, green and red bytes that FromCIELAB followed by ZoRGBA::ToUInt8 give lab. False
// where unsure (bytes is then unspecified).
bool BytesOfLab(const ZoBitmap::ZoCIELAB& lab, std::array<std::uint8_t, 3>& bytes);

// ZoDEF::Hue of (0, a*, b*), always the same float.
float Hue(const ZoBitmap::ZoCIELAB& lab);

// ZoDEF::SetHue (angle) applied to a* and b* as to E and F. False where unsure, or where the
// angle is larger than the road is checked for (a* and b* are then unspecified).
bool SetHue(ZoBitmap::ZoCIELAB& lab, float angle);

}  // namespace picta::lab_double_road
