// Camera-RAW development settings: a record of its own, or a view of a bitmap's.
#pragma once

#include <cstdint>

#include <picta/image/bitmap.h>
#include <picta/managed/bitmap.h>
#include <picta/managed/lifetime.h>

namespace picta::Managed {

class ZoBitmap::ZoRawDevelopment final {
 public:
  using Native = picta::ZoBitmap::ZoRawDevelopment;

  // Owns a new record holding the defaults.
  ZoRawDevelopment();
  // Views pParent, which must outlive the view.
  explicit ZoRawDevelopment(Native* pParent);
  // A view that throws std::invalid_argument once link reports pParent gone.
  ZoRawDevelopment(Native* pParent, ZoLifeLink link);
  ZoRawDevelopment(const ZoRawDevelopment&) = delete;
  ZoRawDevelopment& operator=(const ZoRawDevelopment&) = delete;
  ~ZoRawDevelopment();

  // Deletes an owned record; a view stays usable.
  void Dispose();
  void Assign(const ZoRawDevelopment* rhs);
  // Null once the record is gone.
  Native* Parent() const { return m_Link.Alive() ? m_pParent : nullptr; }

  std::int32_t WhiteBalanceMethod() const;
  void WhiteBalanceMethod(std::int32_t whiteBalanceMethod);
  ZoRGBAHDR WhiteBalanceColour() const;
  void WhiteBalanceColour(const ZoRGBAHDR& whiteBalanceColour);
  std::int32_t HighlightControlMethod() const;
  void HighlightControlMethod(std::int32_t highlightControlMethod);
  float HighlightSaturationPoint() const;
  void HighlightSaturationPoint(float highlightSaturationPoint);
  std::int32_t InterpolationMethod() const;
  void InterpolationMethod(std::int32_t interpolationMethod);
  bool FourColourInterpolation() const;
  void FourColourInterpolation(bool fourColourInterpolation);
  std::int32_t NoiseReductionPasses() const;
  void NoiseReductionPasses(std::int32_t noiseReductionPasses);
  std::int32_t OutputColourSpace() const;
  void OutputColourSpace(std::int32_t outputColourSpace);
  ZoExposureMethod ExposureMethod() const;
  void ExposureMethod(ZoExposureMethod exposureMethod);
  float ExposureBrightness() const;
  void ExposureBrightness(float exposureBrightness);
  float GammaEncoding() const;
  void GammaEncoding(float gammaEncoding);

 private:
  // Throws std::invalid_argument once an owned record was disposed, or a view's record is gone.
  Native& Record() const;

  Native* m_pParent;
  bool m_Managed;
  ZoLifeLink m_Link;
};

}  // namespace picta::Managed
