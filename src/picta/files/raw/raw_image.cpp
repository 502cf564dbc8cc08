/*
 * Turns development settings into LibRaw parameters and copies the processed image into a bitmap.
 * SetOutputParameters has to run before processing, CopyToBitmap after it. The copy first builds a
 * tone curve from LibRaw's histogram, then works out how output rows and columns map to source
 * offsets under the picture's flip. Slices of rows run through CopySlice, sharing the read-only
 * image and curve and writing separate rows of the bitmap.
 */
#include <picta/files/raw/raw_image.h>

#include <half.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include <picta/image/operation_area.h>

namespace picta {
namespace {

constexpr std::int32_t kHistogramLevels = LIBRAW_HISTOGRAM_SIZE;
// One entry for each 16-bit sample value, so a sample indexes the curve without a range check.
constexpr std::int32_t kCurveEntries = 0x10000;

// A float that need not be a number, truncated into the int range.
int TruncatedToInt(float value) {
  if (std::isnan(value)) return 0;
  // As a float, 2147483647 rounds up to 2^31, the first value that no longer fits; hence >= and
  // not >.
  if (value >= 2147483647.0f) return INT_MAX;
  if (value <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(value);
}

// The rows of one slice of the copy; the source offset is linear in row and column.
struct CopyArea : ZoOperationArea {
  const ushort (*Image)[4] = nullptr;
  const ushort* Curve = nullptr;
  // Curve output as half-float bits; null for an 8-bit copy, which does not use it.
  const std::uint16_t* Halves = nullptr;
  std::uint8_t* Pixels = nullptr;
  std::int64_t Start = 0;
  std::int64_t ColumnStep = 0;
  // From the first pixel of one output row to the first of the next.
  std::int64_t RowAdvance = 0;
  int Colours = 0;
  bool EightBit = false;
};

// Copies rows Y to Y + Height - 1. Width serves as the bitmap's pitch too, so a slice has to span
// whole rows. Each row's source offset comes from its own number, so slices need nothing from one
// another.
void CopySlice(CopyArea& a) {
  const std::uint16_t opaque = half(1.0f).bits();
  const std::int64_t pixelBytes = a.EightBit ? 4 : 8;
  for (std::int32_t row = a.Y; row < a.Y + a.Height; ++row) {
    std::int64_t source = a.Start + row * a.RowAdvance;
    std::uint8_t* out = a.Pixels + row * std::int64_t{a.Width} * pixelBytes;
    for (std::int32_t column = 0; column < a.Width; ++column, source += a.ColumnStep) {
      const ushort* in = a.Image[source];
      if (a.EightBit) {
        const auto level = [curve = a.Curve, in](int c) {
          // The high byte of the curve's 16-bit value: 0xABCD gives 0xAB.
          return static_cast<std::uint8_t>(curve[in[c]] >> 8);
        };
        if (a.Colours == 1) {
          out[0] = out[1] = out[2] = level(0);
          out[3] = 255;
        } else if (a.Colours == 3 || a.Colours == 4) {
          // Blue goes first in the 8-bit layout; the half-float branch keeps red first.
          out[0] = level(2);
          out[1] = level(1);
          out[2] = level(0);
          out[3] = a.Colours == 4 ? level(3) : 255;
        }
        out += 4;
      } else {
        // Colour counts other than 1, 3 and 4 write zeros here, while the 8-bit branch leaves the
        // cleared pixel alone.
        std::uint16_t h[4] = {0, 0, 0, 0};
        if (a.Colours == 1) {
          h[0] = h[1] = h[2] = a.Halves[in[0]];
          h[3] = opaque;
        } else if (a.Colours == 3 || a.Colours == 4) {
          h[0] = a.Halves[in[0]];
          h[1] = a.Halves[in[1]];
          h[2] = a.Halves[in[2]];
          h[3] = a.Colours == 4 ? a.Halves[in[3]] : opaque;
        }
        std::memcpy(out, h, sizeof h);
        out += 8;
      }
    }
  }
}

}  // namespace

void SetOutputParameters(const ZoBitmap::ZoRawDevelopment& d, libraw_output_params_t& p) {
  p.output_bps = 16;
  switch (d.WhiteBalanceMethod) {
    case 0:
    case 2:
      p.use_camera_wb = 1;
      p.use_auto_wb = 0;
      break;
    case 1:
      p.use_camera_wb = 0;
      p.use_auto_wb = 0;
      break;
    case 3:
      p.use_camera_wb = 0;
      p.use_auto_wb = 1;
      break;
    default:
      break;
  }
  // Indexed by method: 0 to 3 and 5 map to themselves, 4 maps to 8.
  static constexpr int kHighlightModes[] = {0, 1, 2, 3, 8, 5};
  if (d.HighlightControlMethod >= 0 && d.HighlightControlMethod < 6) {
    p.highlight = kHighlightModes[d.HighlightControlMethod];
  }
  p.user_sat = TruncatedToInt(d.HighlightSaturationPoint * 16384.0f);
  if (d.InterpolationMethod >= 1 && d.InterpolationMethod <= 4) {
    // Methods 1 to 4 become 0 to 3; 0 keeps LibRaw's default.
    p.user_qual = d.InterpolationMethod - 1;
  }
  p.four_color_rgb = d.FourColourInterpolation ? 1 : 0;
  p.med_passes = d.NoiseReductionPasses;
  if (d.OutputColourSpace >= 0 && d.OutputColourSpace <= 5) p.output_color = d.OutputColourSpace;
  // A gamma that is not a finite number would give LibRaw a curve of NaN: it counts as linear.
  const float g = std::isfinite(d.GammaEncoding) ? d.GammaEncoding : 0.0f;
  // A setting of 0.4 gives k = 2, so power 0.5 and its inverse 2, which brightens; -0.4 gives
  // power 2, which darkens; 0 gives 1, a straight line.
  const float k = 1.0f + 2.5f * std::fabs(g);
  const float power = g > 0.0f ? 1.0f / k : k;
  p.gamm[0] = power;
  p.gamm[1] = 1.0 / p.gamm[0];
}

// Finds, per colour, the level above which about 1% of the pixels lie, and takes the highest as
// white. Without a histogram the existing curve stays.
void ZoRawImage::BuildOutputCurve() {
  const int(*histogram)[kHistogramLevels] = libraw_internal_data.output_data.histogram;
  if (histogram == nullptr) return;
  const libraw_image_sizes_t& s = imgdata.sizes;
  const libraw_output_params_t& p = imgdata.params;
  auto perc = static_cast<std::int64_t>(static_cast<float>(std::int64_t{s.height} * s.width) * 0.01f);
  if (is_fuji_rotated() != 0) perc /= 2;
  std::int32_t white = 0x2000;
  // Only highlight modes 0 and 2 with automatic brightness use the histogram; otherwise white
  // stays 0x2000, which scales to 65536 below.
  if ((p.highlight & ~2) == 0 && p.no_auto_bright == 0) {
    white = 0;
    const int colours = std::clamp(imgdata.idata.colors, 0, 4);
    for (int c = 0; c < colours; ++c) {
      std::int32_t level = kHistogramLevels;
      std::int64_t total = 0;
      // Counts down from the brightest bin until the total passes perc: for 24 million pixels,
      // more than 240,000. The search stops at bin 32, so a dark picture cannot push white any
      // lower.
      while (--level > 32) {
        total += histogram[c][level];
        if (total > perc) break;
      }
      white = std::max(white, level);
    }
  }
  const float bright = p.bright > 0.0f ? p.bright : 1.0f;
  // Each bin spans 8 sample values: white 4000 gives 32000, and a brightness of 2 halves that to
  // 16000, making the picture brighter.
  gamma_curve(p.gamm[0], p.gamm[1], 2, TruncatedToInt(static_cast<float>(white * 8) / bright));
}

int ZoRawImage::CopyToBitmap(std::uint8_t* pixels, std::int32_t& width, std::int32_t& height,
                             bool eightBit) {
  if ((imgdata.progress_flags & LIBRAW_PROGRESS_THUMB_MASK) < LIBRAW_PROGRESS_INTERPOLATE) {
    return 0;
  }
  libraw_image_sizes_t& s = imgdata.sizes;
  if (imgdata.image == nullptr || s.width == 0 || s.height == 0) return 0;
  BuildOutputCurve();

  // Processing leaves the image at height x width: stretching for non-square pixels and
  // undoing a Fuji rotation change that size but not the working size, which flip_index reads.
  const libraw_image_sizes_t saved = s;
  // The sizes are altered only for the flip_index calls and the copy; each return from here on
  // must restore them.
  const auto restore = [&s, &saved] { s = saved; };
  s.iheight = s.height;
  s.iwidth = s.width;
  if ((s.flip & 4) != 0) std::swap(s.height, s.width);
  if (width != s.width || height != s.height) {
    width = s.width;
    height = s.height;
    restore();
    return 0;
  }
  const std::int64_t start = flip_index(0, 0);
  const std::int64_t columnStep = flip_index(0, 1) - start;
  // flip_index(0, s.width) is one step past row 0, so rowStep is the extra jump at a row's end.
  // For an unflipped picture 100 wide, columnStep is 1, rowStep 0 and the full row advance 100.
  const std::int64_t rowStep = flip_index(1, 0) - flip_index(0, s.width);
  // The source offset is linear in row and column, so its corners bound it.
  const std::int64_t count = std::int64_t{s.iheight} * s.iwidth;
  const std::int64_t lastRow = (s.height - 1) * (rowStep + s.width * columnStep);
  const std::int64_t lastColumn = (s.width - 1) * columnStep;
  for (const std::int64_t corner :
       {start, start + lastColumn, start + lastRow, start + lastRow + lastColumn}) {
    if (corner < 0 || corner >= count) {
      restore();
      return 0;
    }
  }

  auto areas = AllocateOperationAreas<CopyArea>(NumOperationAreas(NumOperationThreads(), s.height),
                                                nullptr, 0, 0, s.width, s.height);
  if (!areas) {
    restore();
    return 0;
  }
  CopyArea& copy = areas.First();
  copy.Image = imgdata.image;
  copy.Curve = imgdata.color.curve;
  copy.Pixels = pixels;
  copy.Start = start;
  copy.ColumnStep = columnStep;
  copy.RowAdvance = rowStep + s.width * columnStep;
  copy.Colours = imgdata.idata.colors;
  copy.EightBit = eightBit;
  std::vector<std::uint16_t> halves;
  if (!eightBit) {
    // A table of all 65536 results, built once, spares a float conversion per sample: curve value
    // 32768 becomes 0.5. It must outlive RunOperationAreas, as the slices hold a bare pointer to
    // it.
    halves.resize(kCurveEntries);
    for (std::int32_t i = 0; i < kCurveEntries; ++i) {
      halves[i] = half(static_cast<float>(copy.Curve[i]) * (1.0f / 65536.0f)).bits();
    }
    copy.Halves = halves.data();
  }
  RunOperationAreas(areas, CopySlice);
  restore();
  return 1;
}

}  // namespace picta
