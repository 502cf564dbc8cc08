// The neutral grey of a colour, kept at its CIE L* lightness.
#include <algorithm>

#include <picta/image/bitmap.h>

namespace picta {

ZoBitmap::ZoRGBAHDR& ZoBitmap::ZoRGBAHDR::GreyScale() {
  ZoCIELAB lab;
  ToCIELAB(lab);
  lab.A = 0.0f;
  lab.B = 0.0f;
  FromCIELAB(lab);
  // The way back leaves the channels a little apart; the largest settles the grey.
  Blue = Green = Red = std::max({Blue, Green, Red});
  return *this;
}

ZoBitmap::ZoRGBA& ZoBitmap::ZoRGBA::GreyScale() {
  *this = ZoRGBA(ZoRGBAHDR(*this).GreyScale());
  return *this;
}

}  // namespace picta
