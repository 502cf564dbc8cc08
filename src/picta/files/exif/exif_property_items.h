// Values of the decoder's property items, read by their type. A value shorter than the
// component asked for reads as empty text or 0.
#pragma once

#include <cstdint>

#include <picta/core/string.h>
#include <picta/core/wide_string.h>
#include <picta/platform/gdiplus/gdiplus.h>

namespace picta {

// ASCII up to its first zero byte; SHORT and LONG in decimal; other types empty.
basalt::ZoString PropertyItemToString(const gdiplus::PropertyItem& item);
// ASCII as a decimal text; the first SHORT or LONG; other types 0.
std::int32_t PropertyItemToInt(const gdiplus::PropertyItem& item);
// Component n of a rational as its quotient; ASCII as a decimal text; the first SHORT or LONG
// whatever n is; other types 0.
float PropertyItemToFloat(const gdiplus::PropertyItem& item, std::int32_t n);
// Little-endian UTF-16 up to its first zero unit, whatever the type.
basalt::ZoWideString PropertyItemToWideString(const gdiplus::PropertyItem& item);

}  // namespace picta
