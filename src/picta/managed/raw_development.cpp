/*
 * Gives access to a native record of RAW development settings that the wrapper either owns or
 * merely views. Every getter and setter goes through Record(), which checks on each call that the
 * record can still be reached. Values pass straight between caller and record, with no range check
 * or clamping here. A change made through a view is therefore a change to the viewed record
 * itself.
 */
#include <picta/managed/raw_development.h>

#include <stdexcept>

#include <picta/managed/colour_values.h>

namespace picta::Managed {

ZoBitmap::ZoRawDevelopment::ZoRawDevelopment() : m_pParent(new Native()), m_Managed(true) {}

// Without a link from the caller, nothing tells this view that its record has gone, so the caller
// must guarantee the lifetime.
ZoBitmap::ZoRawDevelopment::ZoRawDevelopment(Native* pParent)
    : m_pParent(pParent), m_Managed(false) {}

// The link is consulted on each access, so the view notices the end of the record even long after
// it was made.
ZoBitmap::ZoRawDevelopment::ZoRawDevelopment(Native* pParent, ZoLifeLink link)
    : m_pParent(pParent), m_Managed(false), m_Link(std::move(link)) {}

ZoBitmap::ZoRawDevelopment::~ZoRawDevelopment() { Dispose(); }

void ZoBitmap::ZoRawDevelopment::Dispose() {
  // Only an owner deletes and loses its pointer. A view keeps its pointer and goes on working, and
  // a second call does nothing because m_Managed is already false.
  if (m_Managed) {
    delete m_pParent;
    m_pParent = nullptr;
  }
  m_Managed = false;
}

ZoBitmap::ZoRawDevelopment::Native& ZoBitmap::ZoRawDevelopment::Record() const {
  // Covers both ways to lose the record: the pointer is null after an owner's disposal, and the
  // link reports the end of a viewed record.
  if (m_pParent == nullptr || !m_Link.Alive()) {
    throw std::invalid_argument("the development settings were disposed or are gone");
  }
  return *m_pParent;
}

void ZoBitmap::ZoRawDevelopment::Assign(const ZoRawDevelopment* rhs) {
  if (rhs == nullptr) {
    throw std::invalid_argument("rhs");
  }
  // Both records are checked before anything is copied, so a failure on either side leaves the
  // target unchanged. The settings are copied, not the ownership: each wrapper keeps its own
  // record.
  Record() = rhs->Record();
}

std::int32_t ZoBitmap::ZoRawDevelopment::WhiteBalanceMethod() const {
  return Record().WhiteBalanceMethod;
}
void ZoBitmap::ZoRawDevelopment::WhiteBalanceMethod(std::int32_t whiteBalanceMethod) {
  Record().WhiteBalanceMethod = whiteBalanceMethod;
}

ZoBitmap::ZoRGBAHDR ZoBitmap::ZoRawDevelopment::WhiteBalanceColour() const {
  return ZoRGBAHDR(Record().WhiteBalanceColour);
}
void ZoBitmap::ZoRawDevelopment::WhiteBalanceColour(const ZoRGBAHDR& whiteBalanceColour) {
  // The wrapper's native colour is what gets stored, since the record knows nothing of the managed
  // type.
  Record().WhiteBalanceColour = whiteBalanceColour.Native();
}

std::int32_t ZoBitmap::ZoRawDevelopment::HighlightControlMethod() const {
  return Record().HighlightControlMethod;
}
void ZoBitmap::ZoRawDevelopment::HighlightControlMethod(std::int32_t highlightControlMethod) {
  Record().HighlightControlMethod = highlightControlMethod;
}

float ZoBitmap::ZoRawDevelopment::HighlightSaturationPoint() const {
  return Record().HighlightSaturationPoint;
}
// A negative or very large value reaches the record as given, so limits are up to the caller.
void ZoBitmap::ZoRawDevelopment::HighlightSaturationPoint(float highlightSaturationPoint) {
  Record().HighlightSaturationPoint = highlightSaturationPoint;
}

std::int32_t ZoBitmap::ZoRawDevelopment::InterpolationMethod() const {
  return Record().InterpolationMethod;
}
void ZoBitmap::ZoRawDevelopment::InterpolationMethod(std::int32_t interpolationMethod) {
  Record().InterpolationMethod = interpolationMethod;
}

bool ZoBitmap::ZoRawDevelopment::FourColourInterpolation() const {
  return Record().FourColourInterpolation;
}
void ZoBitmap::ZoRawDevelopment::FourColourInterpolation(bool fourColourInterpolation) {
  Record().FourColourInterpolation = fourColourInterpolation;
}

std::int32_t ZoBitmap::ZoRawDevelopment::NoiseReductionPasses() const {
  return Record().NoiseReductionPasses;
}
void ZoBitmap::ZoRawDevelopment::NoiseReductionPasses(std::int32_t noiseReductionPasses) {
  Record().NoiseReductionPasses = noiseReductionPasses;
}

std::int32_t ZoBitmap::ZoRawDevelopment::OutputColourSpace() const {
  return Record().OutputColourSpace;
}
void ZoBitmap::ZoRawDevelopment::OutputColourSpace(std::int32_t outputColourSpace) {
  Record().OutputColourSpace = outputColourSpace;
}

ZoBitmap::ZoExposureMethod ZoBitmap::ZoRawDevelopment::ExposureMethod() const {
  return Record().ExposureMethod;
}
void ZoBitmap::ZoRawDevelopment::ExposureMethod(ZoExposureMethod exposureMethod) {
  Record().ExposureMethod = exposureMethod;
}

float ZoBitmap::ZoRawDevelopment::ExposureBrightness() const {
  return Record().ExposureBrightness;
}
void ZoBitmap::ZoRawDevelopment::ExposureBrightness(float exposureBrightness) {
  Record().ExposureBrightness = exposureBrightness;
}

float ZoBitmap::ZoRawDevelopment::GammaEncoding() const { return Record().GammaEncoding; }
void ZoBitmap::ZoRawDevelopment::GammaEncoding(float gammaEncoding) {
  Record().GammaEncoding = gammaEncoding;
}

}  // namespace picta::Managed
