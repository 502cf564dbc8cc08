// Reading Exiv2 data by the three ways the EXIF record takes them, and the rational texts that
// it writes.
#pragma once

#include <cstdint>

#include <picta/core/string.h>

namespace Exiv2 {
class Exifdatum;
}

namespace picta {

// A datum holds no value when its value is empty, as for a key the file lacks; a component
// past the value's end counts as none too.
// The value as Exiv2 prints it for display; empty without a value.
basalt::ZoString ExifValueToString(const Exiv2::Exifdatum& datum);
// Component n by Exiv2's integer conversion; -1 without a value.
std::int32_t ExifValueToLong(const Exiv2::Exifdatum& datum, std::int32_t n);
// Component n by Exiv2's float conversion; 0 without a value.
float ExifValueToFloat(const Exiv2::Exifdatum& datum, std::int32_t n);

// "n/d" of the first fraction, by a search in single precision, that lies within 1e-5 of x; a
// value that is not a number gives 1/1, one of 2^30 or more in size its integer part over 1
// (saturated at 2^31 - 1).
basalt::ZoString FloatToRationalText(float x, std::int32_t& n, std::int32_t& d);

}  // namespace picta
