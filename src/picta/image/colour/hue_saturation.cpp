// Hue and saturation in CIE L*a*b*, and colour temperature with saturation.
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include <picta/image/colour/brightness_contrast_pixels.h>
#include <picta/image/colour/chroma.h>
#include <picta/image/colour/colour_memo.h>
#include <picta/image/colour/lab_double_road.h>
#include <picta/image/float_pixels.h>
#include <picta/image/geometry/pixel_moves.h>
#include <picta/image/tone/lookup_table.h>
#include <picta/image/operation_area.h>
#include <picta/maths/constants.h>

namespace picta {
namespace {

using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

constexpr std::int32_t kCurvePoints = 16;
constexpr std::int32_t kChromaTableSize = 65536;
constexpr float kTemperatureScale = 0.25f;

struct ZoChromaArea : ZoOperationArea {
  // The hue ratio, or the scaled temperature.
  float FirstRatio = 0.0f;
  bool FirstActive = false;
  bool SaturationActive = false;
  std::int32_t TableSize = 0;
  const float* Table = nullptr;
};

void TurnHue(ZoBitmap::ZoCIELAB& lab, float hueRatio) {
  // a* and b* take the places of E and F.
  ZoBitmap::ZoDEF plane(0.0f, lab.A, lab.B);
  plane.SetHue(plane.Hue() + hueRatio * numina::PI);
  lab.A = plane.E;
  lab.B = plane.F;
}

using Bytes = std::array<std::uint8_t, 3>;

// Runs step over the area's colours, through the memo where the layout takes it, since a
// result depends on the pixel's bytes alone. Standard 32-bit colours the memo misses try
// fast (byte-gamma table, bytes) first, which gives false where it cannot vouch for its bytes.
template <class Step, class Fast>
void ChromaRows(const ZoChromaArea& area, const Step& step, const Fast& fast) {
  ZoBitmap& bitmap = *area.Bitmap;
  if (!TakesColourMemo(bitmap)) {
    TransformFloatPixels(bitmap, area.X, area.Y, area.Width, area.Height, step);
    return;
  }
  const auto memoised = [&](const auto& pixels, const auto& first) {
    MemoisedColourRows<1>(area, [&](Bytes* key, int) {
      if (first(*key)) return;
      // A pixel of its own, with room for accessors that move whole words.
      std::uint8_t pixel[8] = {(*key)[0], (*key)[1], (*key)[2]};
      ZoRGBAHDR c = pixels.Read(bitmap, pixel);
      step(c);
      pixels.Write(bitmap, pixel, c);
      *key = {pixel[0], pixel[1], pixel[2]};
    });
  };
  if (IsStandardRgba(bitmap)) {
    brightness_contrast::EnsureGammaTables();
    static const brightness_contrast::ZoByteGamma gamma;
    memoised(ZoStandardPixels(), [&](Bytes& bytes) { return fast(gamma, bytes); });
  } else {
    memoised(ZoAccessorPixels(), [](Bytes&) { return false; });
  }
}

// The saturation step and the way back to bytes on the double-precision road.
bool ScaledChromaBytes(const ZoChromaArea& area, const ZoChromaTable& table,
                       ZoBitmap::ZoCIELAB& lab, Bytes& bytes) {
  if (area.SaturationActive) ScaleChroma(lab, table, true);
  return lab_double_road::BytesOfLab(lab, bytes);
}

void HueSaturationRows(ZoChromaArea& area) {
  const ZoChromaTable table = MakeChromaTable(area.Table, area.TableSize);
  const auto fast = [&](const brightness_contrast::ZoByteGamma& gamma, Bytes& bytes) {
    const float* linear = gamma.Linear;
    ZoBitmap::ZoCIELAB lab;
    if (!lab_double_road::LabOfLinear(linear[bytes[2]], linear[bytes[1]], linear[bytes[0]], lab)) {
      return false;
    }
    if (area.FirstActive) {
      const float hue = lab_double_road::Hue(lab) + area.FirstRatio * numina::PI;
      if (!lab_double_road::SetHue(lab, hue)) return false;
    }
    return ScaledChromaBytes(area, table, lab, bytes);
  };
  ChromaRows(
      area,
      [&](ZoRGBAHDR& c) {
        ZoBitmap::ZoCIELAB lab;
        c.ToCIELAB(lab);
        if (area.FirstActive) TurnHue(lab, area.FirstRatio);
        if (area.SaturationActive) ScaleChroma(lab, table, true);
        c.FromCIELAB(lab);
      },
      fast);
}

void TemperatureSaturationRows(ZoChromaArea& area) {
  const ZoChromaTable table = MakeChromaTable(area.Table, area.TableSize);
  const float blue = 1.0f - area.FirstRatio;
  const float red = 1.0f + area.FirstRatio;
  const auto warm = [&](ZoRGBAHDR& c) {
    if (area.FirstActive) {
      c.Blue *= blue;
      c.Red *= red;
    }
  };
  // Without the saturation step no colour passes through L*a*b*, and the exact road is quick.
  const auto fast = [&](const brightness_contrast::ZoByteGamma& gamma, Bytes& bytes) {
    if (!area.SaturationActive) return false;
    ZoRGBAHDR c(ZoBitmap::ZoRGBA(bytes[2], bytes[1], bytes[0], 0));
    warm(c);
    ZoBitmap::ZoCIELAB lab;
    if (!lab_double_road::LabOfLinear(brightness_contrast::Decoded(c.Red), gamma.Linear[bytes[1]],
                                      brightness_contrast::Decoded(c.Blue), lab)) {
      return false;
    }
    return ScaledChromaBytes(area, table, lab, bytes);
  };
  ChromaRows(
      area,
      [&](ZoRGBAHDR& c) {
        warm(c);
        if (area.SaturationActive) {
          ZoBitmap::ZoCIELAB lab;
          c.ToCIELAB(lab);
          ScaleChroma(lab, table, true);
          c.FromCIELAB(lab);
        }
      },
      fast);
}

template <class Worker>
bool RunChromaOperation(ZoBitmap& bitmap, float firstRatio, float saturationRatio,
                        std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                        Worker worker) {
  if (!bitmap.ClipArea(x, y, width, height)) return false;
  const bool firstActive = std::fabs(firstRatio) >= kInactiveRatio;
  const bool saturationActive = std::fabs(saturationRatio) >= kInactiveRatio;
  if (!firstActive && !saturationActive) return true;
  if (bitmap.IsCompressed()) return false;
  auto areas = AllocateOperationAreas<ZoChromaArea>(
      NumOperationAreas(NumOperationThreads(), height), &bitmap, x, y, width, height);
  const std::unique_ptr<float[]> table = AllocateTable(kChromaTableSize);
  if (!areas || table == nullptr) return false;
  float horizontal[kCurvePoints];
  float vertical[kCurvePoints];
  SaturationCurvePoints(kCurvePoints, horizontal, vertical, saturationRatio);
  if (!ZoBitmap::BuildCurveTable(horizontal, vertical, kCurvePoints, 1.0f, table.get(),
                                 kChromaTableSize)) {
    return false;
  }
  ZoChromaArea& first = areas.First();
  first.FirstRatio = firstRatio;
  first.FirstActive = firstActive;
  first.SaturationActive = saturationActive;
  first.TableSize = kChromaTableSize;
  first.Table = table.get();
  RunOperationAreas(areas, worker);
  return true;
}

}  // namespace

bool ZoBitmap::HueSaturation(float hueRatio, float saturationRatio, std::int32_t areaX,
                             std::int32_t areaY, std::int32_t areaWidth,
                             std::int32_t areaHeight) {
  return RunChromaOperation(*this, hueRatio, saturationRatio, areaX, areaY, areaWidth,
                            areaHeight, HueSaturationRows);
}

bool ZoBitmap::TemperatureSaturation(float temperatureRatio, float saturationRatio,
                                     std::int32_t areaX, std::int32_t areaY,
                                     std::int32_t areaWidth, std::int32_t areaHeight) {
  return RunChromaOperation(*this, temperatureRatio * kTemperatureScale, saturationRatio, areaX,
                            areaY, areaWidth, areaHeight, TemperatureSaturationRows);
}

}  // namespace picta
