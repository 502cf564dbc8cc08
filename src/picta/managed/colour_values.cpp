/*
 * Carries single colours to and from the native pixel types and derives measures from them. Byte
 * and float colours share one weighted sum for luminance, and only the byte version is scaled down
 * by 255. The other float measures go through the native DEF conversion, which is run afresh on
 * each call, so a changed channel shows at once.
 */
#include <picta/managed/colour_values.h>

#include <picta/maths/vector.h>

namespace picta::Managed {

namespace {

// The weights are the single-precision values, summed in double precision.
double WeightedSum(double red, double green, double blue) {
  // The weights add up to about 1, so white at 255 gives about 255. Changing the order of the
  // additions, or dropping the f suffixes, can alter the last bits of the result.
  return green * static_cast<double>(0.587f) + red * static_cast<double>(0.299f) +
         blue * static_cast<double>(0.114f);
}

}  // namespace

// The casts wrap and do not clamp: 256 becomes 0 and -1 becomes 255.
ZoBitmap::ZoRGBA::ZoRGBA(std::int32_t red, std::int32_t green, std::int32_t blue,
                         std::int32_t alpha)
    : m_Blue(static_cast<std::uint8_t>(blue)),
      m_Green(static_cast<std::uint8_t>(green)),
      m_Red(static_cast<std::uint8_t>(red)),
      m_Alpha(static_cast<std::uint8_t>(alpha)) {}

ZoBitmap::ZoRGBA::ZoRGBA(const picta::ZoBitmap::ZoRGBA& rhs)
    : m_Blue(rhs.Blue), m_Green(rhs.Green), m_Red(rhs.Red), m_Alpha(rhs.Alpha) {}

float ZoBitmap::ZoRGBA::Luminance() const {
  // Pure green, 255, sums to about 149.7 and comes out as about 0.587.
  return static_cast<float>(WeightedSum(m_Red, m_Green, m_Blue)) * (1.0f / 255.0f);
}

picta::ZoBitmap::ZoRGBA ZoBitmap::ZoRGBA::Native() const {
  return picta::ZoBitmap::ZoRGBA(m_Red, m_Green, m_Blue, m_Alpha);
}

// Alpha counts, so colours that differ only in alpha are unequal.
bool operator==(const ZoBitmap::ZoRGBA& lhs, const ZoBitmap::ZoRGBA& rhs) {
  return lhs.m_Blue == rhs.m_Blue && lhs.m_Green == rhs.m_Green && lhs.m_Red == rhs.m_Red &&
         lhs.m_Alpha == rhs.m_Alpha;
}

ZoBitmap::ZoRGBAHDR::ZoRGBAHDR(float red, float green, float blue, float alpha)
    : m_Blue(blue), m_Green(green), m_Red(red), m_Alpha(alpha) {}

ZoBitmap::ZoRGBAHDR::ZoRGBAHDR(const picta::ZoBitmap::ZoRGBAHDR& rhs)
    : m_Blue(rhs.Blue), m_Green(rhs.Green), m_Red(rhs.Red), m_Alpha(rhs.Alpha) {}

float ZoBitmap::ZoRGBAHDR::Luminance() const {
  return static_cast<float>(WeightedSum(m_Red, m_Green, m_Blue));
}

picta::ZoBitmap::ZoDEF ZoBitmap::ZoRGBAHDR::ToDEF() const {
  picta::ZoBitmap::ZoDEF def;
  Native().ToDEF(def);
  return def;
}

float ZoBitmap::ZoRGBAHDR::Brightness() const {
  const picta::ZoBitmap::ZoDEF def = ToDEF();
  // The root of the summed squares: D, E, F of 2, 3, 6 give 7.
  return numina::ZoVector3(def.D, def.E, def.F).Length();
}

float ZoBitmap::ZoRGBAHDR::Lightness() const { return ToDEF().D; }

float ZoBitmap::ZoRGBAHDR::Chroma() const { return ToDEF().Chroma(); }

float ZoBitmap::ZoRGBAHDR::Hue() const { return ToDEF().Hue(); }

picta::ZoBitmap::ZoRGBAHDR ZoBitmap::ZoRGBAHDR::Native() const {
  return picta::ZoBitmap::ZoRGBAHDR(m_Red, m_Green, m_Blue, m_Alpha);
}

// Compared exactly, with no tolerance for rounding.
bool operator==(const ZoBitmap::ZoRGBAHDR& lhs, const ZoBitmap::ZoRGBAHDR& rhs) {
  return lhs.m_Blue == rhs.m_Blue && lhs.m_Green == rhs.m_Green && lhs.m_Red == rhs.m_Red &&
         lhs.m_Alpha == rhs.m_Alpha;
}

}  // namespace picta::Managed
