// Single colours carried between callers and the native bitmap, with a few colour measures.
#pragma once

#include <cstdint>

#include <picta/image/bitmap.h>
#include <picta/managed/bitmap.h>

namespace picta::Managed {

class ZoBitmap::ZoRGBA final {
 public:
  ZoRGBA() = default;
  // Each channel keeps the low 8 bits of its argument.
  ZoRGBA(std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t alpha);
  ZoRGBA(const picta::ZoBitmap::ZoRGBA& rhs);

  std::uint8_t Red() const { return m_Red; }
  std::uint8_t Green() const { return m_Green; }
  std::uint8_t Blue() const { return m_Blue; }
  std::uint8_t Alpha() const { return m_Alpha; }
  void Red(std::uint8_t value) { m_Red = value; }
  void Green(std::uint8_t value) { m_Green = value; }
  void Blue(std::uint8_t value) { m_Blue = value; }
  void Alpha(std::uint8_t value) { m_Alpha = value; }

  // 0..1; alpha takes no part.
  float Luminance() const;
  picta::ZoBitmap::ZoRGBA Native() const;

  friend bool operator==(const ZoRGBA& lhs, const ZoRGBA& rhs);

 private:
  std::uint8_t m_Blue = 0;
  std::uint8_t m_Green = 0;
  std::uint8_t m_Red = 0;
  std::uint8_t m_Alpha = 0;
};

class ZoBitmap::ZoRGBAHDR final {
 public:
  ZoRGBAHDR() = default;
  ZoRGBAHDR(float red, float green, float blue, float alpha);
  ZoRGBAHDR(const picta::ZoBitmap::ZoRGBAHDR& rhs);

  float Red() const { return m_Red; }
  float Green() const { return m_Green; }
  float Blue() const { return m_Blue; }
  float Alpha() const { return m_Alpha; }
  void Red(float value) { m_Red = value; }
  void Green(float value) { m_Green = value; }
  void Blue(float value) { m_Blue = value; }
  void Alpha(float value) { m_Alpha = value; }

  // Unscaled: values above 1 give a luminance above 1.
  float Luminance() const;
  // Measures of the colour's DEF value; Brightness is its length, not relative to white.
  float Brightness() const;
  float Lightness() const;
  float Chroma() const;
  float Hue() const;
  picta::ZoBitmap::ZoRGBAHDR Native() const;

  // A NaN channel is never equal.
  friend bool operator==(const ZoRGBAHDR& lhs, const ZoRGBAHDR& rhs);

 private:
  picta::ZoBitmap::ZoDEF ToDEF() const;

  float m_Blue = 0.0f;
  float m_Green = 0.0f;
  float m_Red = 0.0f;
  float m_Alpha = 0.0f;
};

}  // namespace picta::Managed
