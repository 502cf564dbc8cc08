// Component-wise arithmetic on colour values.
#include <picta/image/bitmap.h>

namespace picta {

// Alpha stays as it is, and a second call restores the colour: 200 becomes 55, then 200 again.
ZoBitmap::ZoRGBA& ZoBitmap::ZoRGBA::Invert() {
  Blue = static_cast<std::uint8_t>(255 - Blue);
  Green = static_cast<std::uint8_t>(255 - Green);
  Red = static_cast<std::uint8_t>(255 - Red);
  return *this;
}

ZoBitmap::ZoRGBAHDR ZoBitmap::ZoRGBAHDR::operator*(float factor) const {
  return ZoRGBAHDR(Red * factor, Green * factor, Blue * factor, Alpha * factor);
}

// Alpha is multiplied as well, so a factor meant to leave it alone needs an Alpha of 1.
ZoBitmap::ZoRGBAHDR& ZoBitmap::ZoRGBAHDR::operator*=(const ZoRGBAHDR& other) {
  Blue *= other.Blue;
  Green *= other.Green;
  Red *= other.Red;
  Alpha *= other.Alpha;
  return *this;
}

}  // namespace picta
