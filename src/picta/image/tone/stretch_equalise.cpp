// Levels and curves: a linear stretch of brightness or luminance between two windows, then a
// tone curve on one colour attribute, with dark pixels that are brightened kept from turning
// into colour noise.
#include <cmath>
#include <cstdint>
#include <memory>

#include <picta/image/colour/chroma.h>
#include <picta/image/float_pixels.h>
#include <picta/image/geometry/pixel_moves.h>
#include <picta/image/tone/channel_tables.h>
#include <picta/image/tone/lookup_table.h>
#include <picta/image/operation_area.h>
#include <picta/maths/constants.h>

namespace picta {
namespace {

using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

// Curves need four points at least.
constexpr std::int32_t kMinCurvePoints = 4;
// A range within this of 1 is no change.
constexpr float kUnitRangeTolerance = 0.001f;
// Relative brightness below which a brightened pixel loses colour, and below which it loses
// all of it.
constexpr float kDarkLimit = 1.0f / 16.0f;
constexpr float kBlackLimit = 1.0f / 64.0f;
constexpr float kDarkBlend = 21.333334f;  // 1 / (kDarkLimit - kBlackLimit)

struct ZoStretchArea : ZoOperationArea {
  float Quality = 1.0f;
  ZoBitmap::ZoColourAttribute Attribute = ZoBitmap::ATTRIBUTE_BRIGHTNESS;
  ZoBitmap::ZoColourAttribute BrightnessAttribute = ZoBitmap::ATTRIBUTE_BRIGHTNESS;
  std::int32_t TableSize = 0;
  const float* Table = nullptr;
  float InputPosition = 0.5f;
  float InputRange = 1.0f;
  float OutputPosition = 0.5f;
  float OutputRange = 1.0f;
  bool Monochromaticisation = false;
};

bool ChangesRange(float range) { return std::fabs(range - 1.0f) > kUnitRangeTolerance; }

// a + (b - a) x weight on all four components.
ZoRGBAHDR Blend(const ZoRGBAHDR& a, const ZoRGBAHDR& b, float weight) {
  return ZoRGBAHDR(a.Red + (b.Red - a.Red) * weight, a.Green + (b.Green - a.Green) * weight,
                   a.Blue + (b.Blue - a.Blue) * weight, a.Alpha + (b.Alpha - a.Alpha) * weight);
}

// p, brightened from relative brightness before to after, moves toward a neutral grey of the
// new brightness made from original, the pixel as read: fully for pixels darker than
// kBlackLimit brightened by kBlackLimit or more, less for brighter pixels or smaller steps.
void Monochromaticise(const ZoRGBAHDR& original, ZoRGBAHDR& p, float before, float after,
                      float white) {
  if (before >= kDarkLimit || after <= before) return;
  ZoRGBAHDR grey = original;
  grey.GreyScale().SetBrightness(after * white);
  if (before > kBlackLimit) grey = Blend(grey, p, (before - kBlackLimit) * kDarkBlend);
  const float step = after - before;
  p = step >= kBlackLimit ? grey : Blend(p, grey, step * 64.0f);
}

class ZoStretch {
 public:
  explicit ZoStretch(const ZoStretchArea& area)
      : area_(area),
        fast_(area.Quality < kFastQuality),
        white_(DefBrightness(ZoRGBAHDR(1.0f, 1.0f, 1.0f, 1.0f), fast_)),
        low_(std::fmax(area.InputPosition - 0.5f * area.InputRange, 0.0f)),
        inverseRange_(1.0f / area.InputRange),
        stretch_(ChangesRange(area.InputRange) || ChangesRange(area.OutputRange)),
        luminance_(area.BrightnessAttribute == ZoBitmap::ATTRIBUTE_LUMINANCE),
        reference_(ReferenceChroma()) {
    const bool tonal = area.Attribute == ZoBitmap::ATTRIBUTE_BRIGHTNESS ||
                       area.Attribute == ZoBitmap::ATTRIBUTE_LUMINANCE;
    const bool output = ChangesRange(area.OutputRange);
    monoAfterStretch_ = area.Monochromaticisation && output && !tonal;
    monoMeasure_ = area.Monochromaticisation && (tonal || output);
  }

  // Without a stretch, a curve on red, green, blue or alpha (or no curve) changes every
  // channel from its own value alone.
  bool ChannelByChannel() const {
    if (stretch_) return false;
    if (area_.Table == nullptr) return true;
    switch (area_.Attribute) {
      case ZoBitmap::ATTRIBUTE_RED_GREEN_BLUE_ALPHA:
      case ZoBitmap::ATTRIBUTE_RED_GREEN_BLUE:
      case ZoBitmap::ATTRIBUTE_RED:
      case ZoBitmap::ATTRIBUTE_GREEN:
      case ZoBitmap::ATTRIBUTE_BLUE:
      case ZoBitmap::ATTRIBUTE_ALPHA:
        return true;
      default:
        return false;
    }
  }

  void operator()(ZoRGBAHDR& p) const {
    const ZoRGBAHDR original = p;
    float before = 0.0f;
    float v;
    if (luminance_) {
      v = Luminance(p);
      if (monoMeasure_) before = Relative(p);
    } else {
      v = before = Relative(p);
    }
    if (stretch_) {
      v = Stretched(v);
      if (luminance_) {
        p.ScaleToLuminance(v);
      } else {
        p.SetBrightness(v * white_);
      }
      if (monoAfterStretch_) {
        Monochromaticise(original, p, before, luminance_ ? Relative(p) : v, white_);
      }
    }
    if (area_.Table != nullptr) ApplyCurve(original, p, before, v);
  }

 private:
  float Relative(const ZoRGBAHDR& c) const { return DefBrightness(c, fast_) / white_; }

  float Stretched(float v) const {
    // An input window of no width is a threshold at its low end.
    const float position = std::isfinite(inverseRange_) ? (v - low_) * inverseRange_
                                                        : (v > low_ ? 1.0f : 0.0f);
    return area_.OutputPosition - 0.5f * area_.OutputRange + position * area_.OutputRange;
  }

  float Curve(float x) const {
    return area_.Table[TableIndex(static_cast<float>(area_.TableSize - 1) * x, area_.TableSize)];
  }

  void ApplyCurve(const ZoRGBAHDR& original, ZoRGBAHDR& p, float before, float v) const {
    switch (area_.Attribute) {
      case ZoBitmap::ATTRIBUTE_BRIGHTNESS: {
        if (luminance_) v = Relative(p);
        const float target = Curve(v);
        p.SetBrightness(target * white_);
        if (monoMeasure_) Monochromaticise(original, p, before, target, white_);
        break;
      }
      case ZoBitmap::ATTRIBUTE_LUMINANCE:
        p.ScaleToLuminance(Curve(Luminance(p)));
        if (monoMeasure_) Monochromaticise(original, p, before, Relative(p), white_);
        break;
      case ZoBitmap::ATTRIBUTE_HUE:
        TurnHue(p);
        break;
      case ZoBitmap::ATTRIBUTE_SATURATION:
        CurveChroma(p);
        break;
      case ZoBitmap::ATTRIBUTE_RED_GREEN_BLUE_ALPHA:
        p.Alpha = Curve(p.Alpha);
        [[fallthrough]];
      case ZoBitmap::ATTRIBUTE_RED_GREEN_BLUE:
        p.Red = Curve(p.Red);
        p.Green = Curve(p.Green);
        p.Blue = Curve(p.Blue);
        break;
      case ZoBitmap::ATTRIBUTE_RED:
        p.Red = Curve(p.Red);
        break;
      case ZoBitmap::ATTRIBUTE_GREEN:
        p.Green = Curve(p.Green);
        break;
      case ZoBitmap::ATTRIBUTE_BLUE:
        p.Blue = Curve(p.Blue);
        break;
      case ZoBitmap::ATTRIBUTE_ALPHA:
        p.Alpha = Curve(p.Alpha);
        break;
    }
  }

  // p in CIE L*a*b* with its chroma; false for a neutral colour, which has no hue.
  static bool ToChromatic(const ZoRGBAHDR& p, ZoBitmap::ZoCIELAB& lab, float& chroma) {
    p.ToCIELAB(lab);
    const float s = lab.A * lab.A + lab.B * lab.B;
    if (!(s > numina::FLOAT_NORMALISE_EPSILON)) return false;
    chroma = std::sqrt(s);
    return true;
  }

  // The chroma, as a share of the reference chroma, is mapped through the curve. The share is
  // a quotient here, not a product with the reciprocal as in HueSaturation: the two land on
  // neighbouring entries now and then.
  void CurveChroma(ZoRGBAHDR& p) const {
    ZoBitmap::ZoCIELAB lab;
    float chroma;
    if (!ToChromatic(p, lab, chroma)) return;
    float target = Curve(chroma / reference_) * reference_;
    if (area_.Monochromaticisation) target = DampChroma(target, chroma, reference_);
    const float k = target / chroma;
    lab.A *= k;
    lab.B *= k;
    p.FromCIELAB(lab);
  }

  // The hue angle, measured from +b* toward +a* as a share of a turn, is mapped through the
  // curve.
  void TurnHue(ZoRGBAHDR& p) const {
    ZoBitmap::ZoCIELAB lab;
    float chroma;
    if (!ToChromatic(p, lab, chroma)) return;
    float angle = static_cast<float>(std::atan2(double{lab.A}, double{lab.B}));
    if (angle < 0.0f) angle += numina::TWOPI;
    const float turned = numina::TWOPI * Curve(angle / numina::TWOPI);
    lab.A = static_cast<float>(chroma * std::sin(double{turned}));
    lab.B = static_cast<float>(chroma * std::cos(double{turned}));
    p.FromCIELAB(lab);
  }

  const ZoStretchArea& area_;
  bool fast_;
  float white_;
  float low_;
  float inverseRange_;
  bool stretch_;
  bool luminance_;
  bool monoAfterStretch_ = false;
  bool monoMeasure_ = false;
  float reference_;
};

void StretchRows(ZoStretchArea& area) {
  TransformFloatPixels(*area.Bitmap, area.X, area.Y, area.Width, area.Height, ZoStretch(area));
}

}  // namespace

bool ZoBitmap::StretchEqualise(float inputPosition, float inputRange, float outputPosition,
                               float outputRange, ZoColourAttribute brightnessAttribute,
                               const float* horizontal, const float* vertical,
                               std::int32_t count, ZoColourAttribute attribute,
                               bool monochromaticisation, float quality, std::int32_t areaX,
                               std::int32_t areaY, std::int32_t areaWidth,
                               std::int32_t areaHeight) {
  if (count < 0 || (count > 0 && count < kMinCurvePoints)) return false;
  if (!ClipArea(areaX, areaY, areaWidth, areaHeight)) return false;
  if (brightnessAttribute != ATTRIBUTE_BRIGHTNESS && brightnessAttribute != ATTRIBUTE_LUMINANCE) {
    return false;
  }
  if (IsCompressed()) return false;
  auto areas = AllocateOperationAreas<ZoStretchArea>(
      NumOperationAreas(NumOperationThreads(), areaHeight), this, areaX, areaY, areaWidth,
      areaHeight);
  if (!areas) return false;
  const std::int32_t size = count > 0 ? QualityTableSize(quality * 65536.0f * quality) : 0;
  if (size < 0) return false;
  std::unique_ptr<float[]> table = AllocateTable(size);
  // A curve needs a table of one entry at least (quality 1/256).
  if (count > 0 && (table == nullptr || !BuildCurveTable(horizontal, vertical, count, 1.0f,
                                                         table.get(), size))) {
    return false;
  }
  ZoStretchArea& record = areas.First();
  record.Quality = quality;
  record.Attribute = attribute;
  record.BrightnessAttribute = brightnessAttribute;
  record.TableSize = size;
  record.Table = table.get();
  record.InputPosition = inputPosition;
  record.InputRange = inputRange;
  record.OutputPosition = outputPosition;
  record.OutputRange = outputRange;
  record.Monochromaticisation = monochromaticisation;
  const ZoStretch stretch(record);
  if (TakesChannelTables(*this) && stretch.ChannelByChannel()) {
    return ApplyChannelTables(*this, areaX, areaY, areaWidth, areaHeight,
                              MakeChannelTables(stretch));
  }
  RunOperationAreas(areas, StretchRows);
  return true;
}

}  // namespace picta
