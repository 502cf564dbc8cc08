// Hue and saturation in CIE L*a*b*, and colour temperature with saturation.
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include <picta/image/colour/brightness_contrast_avx2.h>
#include <picta/image/colour/brightness_contrast_pixels.h>
#include <picta/image/colour/chroma.h>
#include <picta/image/colour/colour_memo.h>
#include <picta/image/colour/lab_double_road.h>
#include <picta/image/colour/lab_double_road_avx2.h>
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
// A temperature ratio of 1 becomes 0.25, which multiplies red by 1.25 and blue by 0.75.
constexpr float kTemperatureScale = 0.25f;

// What a worker needs besides its rectangle. Table is borrowed: RunChromaOperation owns the
// memory, and it must outlive the last worker.
struct ZoChromaArea : ZoOperationArea {
  // The hue ratio, or the scaled temperature.
  float FirstRatio = 0.0f;
  // Whether the hue or temperature step runs at all; a ratio too small to count leaves it out.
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
using lab_double_road::kAvx2Colours;

// The double-precision road for up to kAvx2Colours colours the memo misses: linear (bytes,
// red, green, blue) gives a colour's gamma-decoded channels, change (lab) its step in L*a*b*,
// false where unsure. Returns a mask of the colours whose bytes it replaced with their results;
// the others keep theirs.
template <class Linear, class Change>
int DoubleRoadColours(Bytes* colours, int count, bool avx2, const Linear& linear,
                      const Change& change) {
  // Bit i stands for colours[i]; a clear bit tells the caller that the colour still holds its
  // source bytes.
  int done = 0;
  if (!avx2) {
    for (int i = 0; i < count; ++i) {
      float red, green, blue;
      linear(colours[i], red, green, blue);
      ZoBitmap::ZoCIELAB lab;
      Bytes result;
      // The result goes to a separate array and is copied only when all three stages are sure. A
      // colour given up halfway therefore still has its source bytes for the exact road to start
      // from.
      if (lab_double_road::LabOfLinear(red, green, blue, lab) && change(lab) &&
          lab_double_road::BytesOfLab(lab, result)) {
        colours[i] = result;
        done |= 1 << i;
      }
    }
    return done;
  }
  // Zeros fill the lanes past count, since the vector calls work on full sets of kAvx2Colours.
  float red[kAvx2Colours] = {}, green[kAvx2Colours] = {}, blue[kAvx2Colours] = {};
  for (int i = 0; i < count; ++i) linear(colours[i], red[i], green[i], blue[i]);
  ZoBitmap::ZoCIELAB lab[kAvx2Colours];
  // Drops the lanes past count, which may well be sure but belong to no colour. With count 3 the
  // mask is binary 111.
  done = lab_double_road::LabOfLinearAvx2(red, green, blue, lab) & ((1 << count) - 1);
  for (int i = 0; i < count; ++i) {
    // change runs only on lanes whose L*a*b* is settled; a refusal clears the lane's bit, and
    // whatever it left in lab[i] is ignored below.
    if ((done >> i & 1) != 0 && !change(lab[i])) done &= ~(1 << i);
  }
  Bytes results[kAvx2Colours];
  done &= lab_double_road::BytesOfLabAvx2(lab, results);
  for (int i = 0; i < count; ++i) {
    if ((done >> i & 1) != 0) colours[i] = results[i];
  }
  return done;
}

// Runs step over the area's colours, through the memo where the layout takes it, since a
// result depends on the pixel's bytes alone. Standard 32-bit colours the memo misses try
// fast (byte-gamma table, colours, count, AVX2 allowed) first, which gives the mask of those
// it has done, as DoubleRoadColours does.
template <class Step, class Fast>
void ChromaRows(const ZoChromaArea& area, const Step& step, const Fast& fast) {
  ZoBitmap& bitmap = *area.Bitmap;
  // Without the memo there is no fast road either: step runs directly on the pixels of the area.
  if (!TakesColourMemo(bitmap)) {
    TransformFloatPixels(bitmap, area.X, area.Y, area.Width, area.Height, step);
    return;
  }
  // Joins the two roads for one batch: first does what it can and returns its mask, then step
  // finishes the colours whose bits are clear. Both replace the bytes in place, so step must give
  // the same bytes as first would.
  const auto memoised = [&](const auto& pixels, const auto& first) {
    MemoisedColourRows<kAvx2Colours>(area, [&](Bytes* colours, int count) {
      const int done = first(colours, count);
      for (int i = 0; i < count; ++i) {
        if ((done >> i & 1) != 0) continue;
        // A pixel of its own, with room for accessors that move whole words.
        std::uint8_t pixel[8] = {colours[i][0], colours[i][1], colours[i][2]};
        ZoRGBAHDR c = pixels.Read(bitmap, pixel);
        step(c);
        pixels.Write(bitmap, pixel, c);
        colours[i] = {pixel[0], pixel[1], pixel[2]};
      }
    });
  };
  if (IsStandardRgba(bitmap)) {
    // The gamma tables are made ready before the byte table is constructed. That table is a
    // function-local static, so the language builds it once for each instantiation, even when
    // several threads arrive together.
    brightness_contrast::EnsureGammaTables();
    static const brightness_contrast::ZoByteGamma gamma;
    const bool avx2 = brightness_contrast::UseAvx2();
    memoised(ZoStandardPixels(),
             [&](Bytes* colours, int count) { return fast(gamma, colours, count, avx2); });
  } else {
    // An empty mask sends each colour the memo misses through step.
    memoised(ZoAccessorPixels(), [](Bytes*, int) { return 0; });
  }
}

// The fast and the exact lambda carry out the same steps in the same order, hue before saturation.
// A change to one has to be made in the other, or pixels would differ by the road they happened to
// take.
void HueSaturationRows(ZoChromaArea& area) {
  const ZoChromaTable table = MakeChromaTable(area.Table, area.TableSize);
  const auto fast = [&](const brightness_contrast::ZoByteGamma& gamma, Bytes* colours,
                        int count, bool avx2) {
    const auto linear = [&gamma](const Bytes& bytes, float& red, float& green, float& blue) {
      // The bytes lie in the order blue, green, red, so red is read from index 2.
      red = gamma.Linear[bytes[2]];
      green = gamma.Linear[bytes[1]];
      blue = gamma.Linear[bytes[0]];
    };
    return DoubleRoadColours(colours, count, avx2, linear, [&](ZoBitmap::ZoCIELAB& lab) {
      // Returning false after a partial change to lab does no harm, because the exact road starts
      // again from the bytes.
      if (area.FirstActive &&
          !lab_double_road::SetHue(lab, lab_double_road::Hue(lab) + area.FirstRatio * numina::PI)) {
        return false;
      }
      if (area.SaturationActive) ScaleChroma(lab, table, true);
      return true;
    });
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
  // A scaled ratio of 0.1 gives blue 0.9 and red 1.1; a negative ratio does the reverse. Green is
  // left as it is.
  const float blue = 1.0f - area.FirstRatio;
  const float red = 1.0f + area.FirstRatio;
  // Shared by both roads. It scales the channels while they are still gamma encoded, so it must
  // come before any decoding or conversion to L*a*b*.
  const auto warm = [&](ZoRGBAHDR& c) {
    if (area.FirstActive) {
      c.Blue *= blue;
      c.Red *= red;
    }
  };
  // Without the saturation step no colour passes through L*a*b*, and the exact road is quick.
  const auto fast = [&](const brightness_contrast::ZoByteGamma& gamma, Bytes* colours,
                        int count, bool avx2) {
    if (!area.SaturationActive) return 0;
    const auto linear = [&](const Bytes& bytes, float& r, float& g, float& b) {
      ZoRGBAHDR c(ZoBitmap::ZoRGBA(bytes[2], bytes[1], bytes[0], 0));
      warm(c);
      // Scaled red and blue are in general no longer byte values, so they are decoded as floats;
      // green is unscaled and can use the byte table.
      r = brightness_contrast::Decoded(c.Red);
      g = gamma.Linear[bytes[1]];
      b = brightness_contrast::Decoded(c.Blue);
    };
    return DoubleRoadColours(colours, count, avx2, linear, [&](ZoBitmap::ZoCIELAB& lab) {
      ScaleChroma(lab, table, true);
      return true;
    });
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

// Common path of both public operations: clip, settle what is active, build the table, then run
// the worker over the areas. False means the area was refused, the bitmap is compressed, or an
// allocation or the curve failed; no pixel has been changed by a worker then.
template <class Worker>
bool RunChromaOperation(ZoBitmap& bitmap, float firstRatio, float saturationRatio,
                        std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                        Worker worker) {
  if (!bitmap.ClipArea(x, y, width, height)) return false;
  // A NaN ratio fails this comparison and counts as inactive.
  const bool firstActive = std::fabs(firstRatio) >= kInactiveRatio;
  const bool saturationActive = std::fabs(saturationRatio) >= kInactiveRatio;
  // Comes before the compression test, so a call with nothing to do succeeds on a compressed
  // bitmap too.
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
  // The settings must be in place before RunOperationAreas starts the workers that read them.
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
  // Scaling happens before the activity test, so a temperature ratio needs four times
  // kInactiveRatio to have an effect.
  return RunChromaOperation(*this, temperatureRatio * kTemperatureScale, saturationRatio, areaX,
                            areaY, areaWidth, areaHeight, TemperatureSaturationRows);
}

}  // namespace picta
