/// @file
/// Single colours carried between callers and the native bitmap, with a few colour measures.
#pragma once

#include <cstdint>

#include <picta/image/bitmap.h>
#include <picta/managed/bitmap.h>

namespace picta::Managed {

/// An 8-bit colour: red, green, blue and alpha, each 0 to 255 (alpha 255 is opaque).
class ZoBitmap::ZoRGBA final {
 public:
  /// Transparent black: every channel 0.
  ZoRGBA() = default;
  /// Each channel keeps the low 8 bits of its argument (256 gives 0, -1 gives 255).
  ZoRGBA(std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t alpha);
  /// The channels of the native colour.
  ZoRGBA(const picta::ZoBitmap::ZoRGBA& rhs);

  /// @{
  /// A channel, 0 to 255.
  std::uint8_t Red() const { return m_Red; }
  std::uint8_t Green() const { return m_Green; }
  std::uint8_t Blue() const { return m_Blue; }
  std::uint8_t Alpha() const { return m_Alpha; }
  /// @}
  /// @{
  /// Sets a channel, 0 to 255.
  void Red(std::uint8_t value) { m_Red = value; }
  void Green(std::uint8_t value) { m_Green = value; }
  void Blue(std::uint8_t value) { m_Blue = value; }
  void Alpha(std::uint8_t value) { m_Alpha = value; }
  /// @}

  /// 0.299 red + 0.587 green + 0.114 blue, scaled to 0..1; alpha takes no part.
  float Luminance() const;
  /// The same colour as the native bitmap's value.
  picta::ZoBitmap::ZoRGBA Native() const;

  /// True when all four channels are equal.
  friend bool operator==(const ZoRGBA& lhs, const ZoRGBA& rhs);

 private:
  std::uint8_t m_Blue = 0;
  std::uint8_t m_Green = 0;
  std::uint8_t m_Red = 0;
  std::uint8_t m_Alpha = 0;
};

/// A float colour: red, green, blue and alpha, 1.0 full; HDR values may exceed 1 and nothing
/// is clamped.
class ZoBitmap::ZoRGBAHDR final {
 public:
  /// Transparent black: every channel 0.
  ZoRGBAHDR() = default;
  /// The four channels as given.
  ZoRGBAHDR(float red, float green, float blue, float alpha);
  /// The channels of the native colour.
  ZoRGBAHDR(const picta::ZoBitmap::ZoRGBAHDR& rhs);

  /// @{
  /// A channel; 1.0 is full.
  float Red() const { return m_Red; }
  float Green() const { return m_Green; }
  float Blue() const { return m_Blue; }
  float Alpha() const { return m_Alpha; }
  /// @}
  /// @{
  /// Sets a channel; 1.0 is full.
  void Red(float value) { m_Red = value; }
  void Green(float value) { m_Green = value; }
  void Blue(float value) { m_Blue = value; }
  void Alpha(float value) { m_Alpha = value; }
  /// @}

  /// 0.299 red + 0.587 green + 0.114 blue, unscaled: values above 1 give a luminance above 1.
  float Luminance() const;
  /// Measures of the colour's DEF value (red, green and blue decoded with gamma 2.2):
  /// Brightness is its length, not relative to white.
  float Brightness() const;
  /// The DEF value's achromatic component D.
  float Lightness() const;
  /// The angle between the DEF value and the achromatic axis, 0 to pi/2 radians.
  float Chroma() const;
  /// The angle of the DEF value's chromatic part, 0 to 2 pi radians; 0 without chroma.
  float Hue() const;
  /// The same colour as the native bitmap's value.
  picta::ZoBitmap::ZoRGBAHDR Native() const;

  /// True when all four channels are equal; a NaN channel is never equal.
  friend bool operator==(const ZoRGBAHDR& lhs, const ZoRGBAHDR& rhs);

 private:
  picta::ZoBitmap::ZoDEF ToDEF() const;

  float m_Blue = 0.0f;
  float m_Green = 0.0f;
  float m_Red = 0.0f;
  float m_Alpha = 0.0f;
};

}  // namespace picta::Managed
