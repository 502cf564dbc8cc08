/// @file
/// Camera-RAW development settings: a record of its own, or a view of a bitmap's.
#pragma once

#include <cstdint>

#include <picta/image/bitmap.h>
#include <picta/managed/bitmap.h>
#include <picta/managed/lifetime.h>

namespace picta::Managed {

/// The settings a camera RAW file is developed with when a bitmap loads it: a record of its
/// own (the default constructor), or a view of a bitmap's (ZoBitmap::RawDevelopment()). The
/// values and their meanings are those of picta::ZoBitmap::ZoRawDevelopment. Every member but
/// Dispose and Parent throws std::invalid_argument once an owned record was disposed or a
/// view's record is gone.
class ZoBitmap::ZoRawDevelopment final {
 public:
  /// The native record.
  using Native = picta::ZoBitmap::ZoRawDevelopment;

  /// Owns a new record holding the defaults.
  ZoRawDevelopment();
  /// Views pParent, which must outlive the view.
  explicit ZoRawDevelopment(Native* pParent);
  /// A view that throws std::invalid_argument once link reports pParent gone.
  ZoRawDevelopment(Native* pParent, ZoLifeLink link);
  ZoRawDevelopment(const ZoRawDevelopment&) = delete;
  ZoRawDevelopment& operator=(const ZoRawDevelopment&) = delete;
  /// Disposes.
  ~ZoRawDevelopment();

  /// Deletes an owned record; a view stays usable.
  void Dispose();
  /// Copies every setting of rhs into this record; std::invalid_argument for a null rhs.
  void Assign(const ZoRawDevelopment* rhs);
  /// Null once the record is gone.
  Native* Parent() const { return m_Link.Alive() ? m_pParent : nullptr; }

  /// @{
  /// How white is found: 0 or 2 the camera's white balance, 1 the decoder's daylight balance,
  /// 3 measured from the picture; other values leave the decoder's defaults.
  std::int32_t WhiteBalanceMethod() const;
  void WhiteBalanceMethod(std::int32_t whiteBalanceMethod);
  /// @}
  /// @{
  /// A white-balance colour kept with the settings; the development does not use it.
  ZoRGBAHDR WhiteBalanceColour() const;
  void WhiteBalanceColour(const ZoRGBAHDR& whiteBalanceColour);
  /// @}
  /// @{
  /// What happens to clipped highlights: 0 clip, 1 leave unclipped, 2 blend, 3, 4 and 5
  /// rebuild them (the decoder's rebuild levels 3, 8 and 5); other values leave the
  /// decoder's default.
  std::int32_t HighlightControlMethod() const;
  void HighlightControlMethod(std::int32_t highlightControlMethod);
  /// @}
  /// @{
  /// The sensor's saturation level as a fraction of 16384 (14-bit full scale); 0 or less keeps
  /// the camera's own.
  float HighlightSaturationPoint() const;
  void HighlightSaturationPoint(float highlightSaturationPoint);
  /// @}
  /// @{
  /// Demosaicing: 1 bilinear, 2 VNG, 3 PPG, 4 AHD; other values leave the decoder's default.
  std::int32_t InterpolationMethod() const;
  void InterpolationMethod(std::int32_t interpolationMethod);
  /// @}
  /// @{
  /// True interpolates the two greens of the sensor as separate colours.
  bool FourColourInterpolation() const;
  void FourColourInterpolation(bool fourColourInterpolation);
  /// @}
  /// @{
  /// Passes of the median filter run on the colour differences after demosaicing; 0 for none.
  std::int32_t NoiseReductionPasses() const;
  void NoiseReductionPasses(std::int32_t noiseReductionPasses);
  /// @}
  /// @{
  /// The colour space developed into: 0 the camera's raw colours, 1 sRGB (the default),
  /// 2 Adobe RGB (1998), 3 wide-gamut RGB, 4 ProPhoto RGB, 5 XYZ; other values leave the
  /// decoder's default.
  std::int32_t OutputColourSpace() const;
  void OutputColourSpace(std::int32_t outputColourSpace);
  /// @}
  /// @{
  /// The tone mapping run on the developed HDR picture: EXPOSURE_CLAMP (the default) runs
  /// none, the other methods run ZoBitmap::Expose with ExposureBrightness as its first
  /// parameter and clamping, keeping the picture HDR.
  ZoExposureMethod ExposureMethod() const;
  void ExposureMethod(ZoExposureMethod exposureMethod);
  /// @}
  /// @{
  /// The first parameter handed to the tone mapping of ExposureMethod.
  float ExposureBrightness() const;
  void ExposureBrightness(float exposureBrightness);
  /// @}
  /// @{
  /// The output curve: a gamma of 1 + 2.5 x |GammaEncoding|, encoding for values above 0 and
  /// decoding for values below; 0 (or a value that is not a finite number) is linear. The
  /// default 0.49 gives a gamma of about 2.2.
  float GammaEncoding() const;
  void GammaEncoding(float gammaEncoding);
  /// @}

 private:
  // Throws std::invalid_argument once an owned record was disposed, or a view's record is gone.
  Native& Record() const;

  Native* m_pParent;
  bool m_Managed;
  ZoLifeLink m_Link;
};

}  // namespace picta::Managed
