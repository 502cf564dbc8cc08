// Colour adjustments inside an area: invert, red-green-blue balance, grey scale, sepia,
// brightness and contrast, and gamma.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include <picta/core/checked_arithmetic.h>
#include <picta/image/colour/brightness_contrast_avx2.h>
#include <picta/image/colour/brightness_contrast_pixels.h>
#include <picta/image/colour/colour_memo.h>
#include <picta/image/float_pixels.h>
#include <picta/image/geometry/pixel_moves.h>
#include <picta/image/tone/channel_tables.h>
#include <picta/image/tone/lookup_table.h>
#include <picta/image/operation_area.h>
#include <picta/maths/constants.h>
#include <picta/maths/vector.h>

namespace picta {
namespace {

using ZoRGBA = ZoBitmap::ZoRGBA;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

// The fourth component only reaches the temporary colour in SepiaColour, whose alpha is not copied
// to the result.
constexpr ZoRGBAHDR kSepiaTint(1.1f, 0.88f, 0.55f, 1.1f);

// Upper ends of the tabulated ranges: local contrast looks up a pixel's brightness relative to its
// window mean, gamma a channel value. Larger inputs are still handled, by computing the power
// directly.
constexpr float kContrastTableLimit = 2.0f;
constexpr float kGammaTableLimit = 1.0f;

// Palette operations ask this first, because changing a palette entry recolours each pixel that
// uses it and so cannot be confined to part of the bitmap.
bool IsWholeBitmap(const ZoBitmap& bitmap, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t height) {
  return x == 0 && y == 0 && width == bitmap.Width && height == bitmap.Height;
}

bool IsPalettised(const ZoBitmap& bitmap) {
  return bitmap.PixelFormatDescriptor.Format == ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED;
}

template <class Visit>
void TransformPalette(ZoBitmap& bitmap, Visit&& visit) {
  std::for_each(bitmap.Palette, bitmap.Palette + 256, visit);
}

float Power(float x, float exponent) {
  return static_cast<float>(std::pow(double{x}, double{exponent}));
}

// Size samples of a power for x from 0 up to Limit: entry i holds it at x = i / Scale.
struct ZoPowerTable {
  // Borrowed from a unique_ptr in the calling operation, which must stay alive until the last
  // slice has run. Null means that no table was wanted.
  const float* Entries = nullptr;
  std::int32_t Size = 0;
  float Limit = 1.0f;
  float Scale = 1.0f;
};

// step must be the reciprocal of the Scale that the table is later read with, or lookups land on
// the wrong sample. Returns null when the allocation fails.
std::unique_ptr<float[]> BuildPowerTable(std::int32_t size, float step, float exponent) {
  std::unique_ptr<float[]> table = AllocateTable(size);
  if (table == nullptr) return nullptr;
  for (std::int32_t i = 0; i < size; ++i) table[i] = Power(static_cast<float>(i) * step, exponent);
  return table;
}

// x^exponent from the table for 0 <= x < limit, else computed. Without a table every power is
// computed. A negative x has a real power only for a whole exponent; for any other it gives 0,
// as the gamma functions treat values below 0, rather than NaN.
float TablePower(float x, float exponent, const ZoPowerTable& table) {
  // For x = -0.5 an exponent of 3 gives -0.125, while 0.4 gives 0. Returning here also keeps
  // negative positions out of the table lookup.
  if (x < 0.0f) return std::trunc(exponent) == exponent ? Power(x, exponent) : 0.0f;
  if (table.Entries != nullptr && x < table.Limit) {
    return table.Entries[TableIndex(x * table.Scale, table.Size)];
  }
  return Power(x, exponent);
}

struct ZoSepiaArea : ZoOperationArea {
  float Ratio = 0.0f;
};

// Moves each channel from its own value towards the tinted grey by ratio: 0 keeps the colour, 1
// gives full sepia. If the grey value is 0.5, the red target is 0.55, so a red of 0.3 with ratio
// 0.5 becomes 0.425. Alpha is that of p.
ZoRGBAHDR SepiaColour(const ZoRGBAHDR& p, float ratio) {
  ZoRGBAHDR t = p;
  t.GreyScale() *= kSepiaTint;
  ZoRGBAHDR result = p;
  result.Blue = p.Blue + ratio * (t.Blue - p.Blue);
  result.Green = p.Green + ratio * (t.Green - p.Green);
  result.Red = p.Red + ratio * (t.Red - p.Red);
  return result;
}

void SepiaRows(ZoSepiaArea& area) {
  TransformFloatPixels(*area.Bitmap, area.X, area.Y, area.Width, area.Height,
                  [ratio = area.Ratio](ZoRGBAHDR& c) { c = SepiaColour(c, ratio); });
}

// Settings for all the brightness and contrast passes. BrightnessContrast writes them to the first
// record before any pass runs, and the pointers refer to storage that it owns or keeps static.
struct ZoBrightnessContrastArea : ZoOperationArea {
  bool Additive = false;
  // An offset added to each channel when Additive is set, otherwise a multiplier for the DEF
  // value.
  float BrightnessFactor = 1.0f;
  float Contrast = 1.0f;
  bool Fast = false;
  ZoPowerTable Table;
  std::int32_t Radius = 1;
  // The brightness of every pixel of the area, row by row, with local contrast.
  float* Brightness = nullptr;
  const brightness_contrast::ZoByteGamma* ByteGamma = nullptr;
  // The byte road may take the AVX2 kernel.
  bool Avx2 = false;
};

// The additive form works directly on the stored channel values; the multiplying form goes through
// linear light and needs the gamma tables built beforehand.
void BrightnessRows(ZoBrightnessContrastArea& area) {
  const float factor = area.BrightnessFactor;
  if (area.Additive) {
    TransformFloatPixels(*area.Bitmap, area.X, area.Y, area.Width, area.Height,
                    [factor](ZoRGBAHDR& c) {
                      // Only the lower end is clamped here, so sums above 1 are passed on to the
                      // pixel writer.
                      c.Blue = std::max(c.Blue + factor, 0.0f);
                      c.Green = std::max(c.Green + factor, 0.0f);
                      c.Red = std::max(c.Red + factor, 0.0f);
                    });
    return;
  }
  TransformFloatPixels(*area.Bitmap, area.X, area.Y, area.Width, area.Height,
                       [factor](ZoRGBAHDR& c) {
                         // The decoded channels are passed by value, so overwriting c is harmless.
                         // The result can be ignored because a colour too dark to scale leaves c
                         // with its original, still encoded, values.
                         brightness_contrast::ScaleBrightness(
                             brightness_contrast::Decoded(c.Red),
                             brightness_contrast::Decoded(c.Green),
                             brightness_contrast::Decoded(c.Blue), factor, c);
                       });
}

// Counts from the corner of the whole area, not of the slice, so that slices share one buffer. In
// an area at (10, 20) that is 100 wide, pixel (13, 22) is at 2 * 100 + 3 = 203. The row offset is
// widened before the multiplication to avoid 32-bit overflow.
std::int64_t BufferIndex(const ZoOperationArea& area, std::int32_t x, std::int32_t y) {
  return std::int64_t{y - area.AreaY} * area.AreaWidth + (x - area.AreaX);
}

// Each slice fills only the buffer rows of its own pixels, so slices can write at the same time
// without overlapping.
void MeasureBrightnessRows(ZoBrightnessContrastArea& area) {
  const ZoBitmap& bitmap = *area.Bitmap;
  for (std::int32_t y = area.Y; y < area.Y + area.Height; ++y) {
    for (std::int32_t x = area.X; x < area.X + area.Width; ++x) {
      area.Brightness[BufferIndex(area, x, y)] =
          DefBrightness(bitmap.ReadPixelHDR(bitmap.PixelAddress(x, y)), area.Fast);
    }
  }
}

// The positions from centre - radius to centre + radius that lie in start .. start + size - 1.
std::pair<std::int32_t, std::int32_t> WindowSpan(std::int32_t centre, std::int32_t radius,
                                                 std::int32_t start, std::int32_t size) {
  // Worked in 64 bits so that a centre plus or minus a large radius cannot overflow. Centre 2 with
  // radius 5 in a range of 10 starting at 0 gives 0 to 7.
  const std::int64_t first = std::max(std::int64_t{centre} - radius, std::int64_t{start});
  const std::int64_t last =
      std::min(std::int64_t{centre} + radius, std::int64_t{start} + size - 1);
  return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(last)};
}

// The mean measured brightness of the window of the given radius around (x, y), as far as
// it lies inside the area.
float WindowMean(const ZoBrightnessContrastArea& area, std::int32_t x, std::int32_t y) {
  // Clipped against the whole area rather than the slice, so the window crosses slice borders and
  // the result does not depend on how the rows were divided.
  const auto [top, bottom] = WindowSpan(y, area.Radius, area.AreaY, area.AreaHeight);
  const auto [left, right] = WindowSpan(x, area.Radius, area.AreaX, area.AreaWidth);
  float sum = 0.0f;
  for (std::int32_t row = top; row <= bottom; ++row) {
    const float* values = area.Brightness + BufferIndex(area, left, row);
    for (std::int32_t i = 0; i <= right - left; ++i) sum += values[i];
  }
  // Divides by the positions really summed: a corner pixel with radius 1 averages 4 values, not 9.
  // The count is at least 1 because (x, y) itself lies in the area.
  const auto count = static_cast<float>(std::int64_t{bottom - top + 1} * (right - left + 1));
  return sum / count;
}

void LocalContrastRows(ZoBrightnessContrastArea& area) {
  ZoBitmap& bitmap = *area.Bitmap;
  const float exponent = area.Contrast + 1.0f;
  for (std::int32_t y = area.Y; y < area.Y + area.Height; ++y) {
    for (std::int32_t x = area.X; x < area.X + area.Width; ++x) {
      const float mean = WindowMean(area, x, y);
      std::uint8_t* address = bitmap.PixelAddress(x, y);
      ZoRGBAHDR c = bitmap.ReadPixelHDR(address);
      // Guards the division; in a window that is practically black the pixel is written back as it
      // was read.
      if (mean > numina::Epsilon) {
        const float v =
            TablePower(area.Brightness[BufferIndex(area, x, y)] / mean, exponent, area.Table);
        c.SetBrightness(v * mean);
      }
      bitmap.WritePixelHDR(address, c);
    }
  }
}

// Works on each pixel alone, with mid grey as the fixed point instead of a local mean, so it needs
// neither the brightness buffer nor a measuring pass.
void GlobalContrastRows(ZoBrightnessContrastArea& area) {
  TransformFloatPixels(*area.Bitmap, area.X, area.Y, area.Width, area.Height,
                       [contrast = area.Contrast, fast = area.Fast](ZoRGBAHDR& c) {
                         brightness_contrast::StretchBrightness(
                             brightness_contrast::Decoded(c.Red),
                             brightness_contrast::Decoded(c.Green),
                             brightness_contrast::Decoded(c.Blue), contrast, fast, c);
                       });
}

// Standard 32-bit pixels in one pass, through the memo; with the exact brightness four colours
// at a time where the processor has AVX2.
void BrightnessThenContrastBytes(ZoBrightnessContrastArea& area) {
  using Bytes = std::array<std::uint8_t, 3>;
  const auto exact = [&area](Bytes& c) {
    c = brightness_contrast::BrightnessThenContrast(*area.ByteGamma, area.BrightnessFactor,
                                                    area.Contrast, area.Fast, c);
  };
  // The AVX2 kernel computes only the exact brightness, so the fast approximation has to take the
  // scalar road even on a processor with AVX2.
  if (area.Fast || !area.Avx2) {
    MemoisedColourRows<1>(area, [&exact](Bytes* colour, int) { exact(*colour); });
    return;
  }
  using brightness_contrast::kAvx2Colours;
  MemoisedColourRows<kAvx2Colours>(area, [&](Bytes* colours, int count) {
    // A batch may hold fewer than four colours; zeroing gives the unused places defined values for
    // the kernel, and their results are not read.
    brightness_contrast::ZoByteQuad quad{};
    std::copy(colours, colours + count, quad.Colours);
    brightness_contrast::BrightnessThenContrastAvx2(*area.ByteGamma, area.BrightnessFactor,
                                                    area.Contrast, quad);
    for (int i = 0; i < count; ++i) {
      if (quad.Sure[i]) {
        colours[i] = quad.Colours[i];
      } else {
        // The kernel wrote into quad only, so colours[i] still holds the input bytes and both
        // steps can be redone from the start.
        exact(colours[i]);
      }
    }
  });
}

// The local contrast window reaches radius pixels each way: contrastArea times a 64th of the
// bitmap's smaller side, rounded up, at least 1. A window wider than the area takes in no
// more than the area, so the radius is kept within it.
std::int32_t ContrastRadius(const ZoBitmap& bitmap, float contrastArea, std::int32_t areaWidth,
                            std::int32_t areaHeight) {
  // For a bitmap of 1920 by 1080 the smaller side gives 1080 >> 6 = 16, so contrastArea 1.5 means
  // radius 24. A side below 64 gives 0 and ends at the minimum of 1.
  const float scaled =
      std::ceil(contrastArea * static_cast<float>(std::min(bitmap.Width, bitmap.Height) >> 6));
  const std::int32_t widest = std::max({areaWidth, areaHeight, 1});
  // Written as a negated comparison so that NaN also takes the minimum radius.
  if (!(scaled >= 1.0f)) return 1;
  // The comparison comes before the conversion because casting a float beyond the integer range is
  // undefined.
  return scaled >= static_cast<float>(widest) ? widest : static_cast<std::int32_t>(scaled);
}

struct ZoGammaArea : ZoOperationArea {
  float Exponent = 1.0f;
  ZoPowerTable Table;
};

// Each of Blue, Green and Red on its own, so that 8-bit layouts can take channel tables.
struct ZoGammaChannels {
  float Exponent;
  // A reference, so the table record must outlive this functor; the entries themselves are not
  // copied.
  const ZoPowerTable& Table;

  void operator()(ZoRGBAHDR& c) const {
    c.Blue = TablePower(c.Blue, Exponent, Table);
    c.Green = TablePower(c.Green, Exponent, Table);
    c.Red = TablePower(c.Red, Exponent, Table);
  }
};

void GammaRows(ZoGammaArea& area) {
  TransformFloatPixels(*area.Bitmap, area.X, area.Y, area.Width, area.Height,
                  ZoGammaChannels{area.Exponent, area.Table});
}

// Splits the rows into slices according to the thread count and the height. Callers must test the
// result before using First().
template <class Record>
ZoOperationAreas<Record> AllocateAreas(ZoBitmap& bitmap, std::int32_t x, std::int32_t y,
                                       std::int32_t width, std::int32_t height) {
  return AllocateOperationAreas<Record>(NumOperationAreas(NumOperationThreads(), height),
                                        &bitmap, x, y, width, height);
}

}  // namespace

// Palettised bitmaps are inverted through their palette, and only as a whole; other accepted
// formats are inverted pixel by pixel as bytes. HDR is refused.
bool ZoBitmap::Invert(std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
                      std::int32_t areaHeight) {
  if (!ClipArea(areaX, areaY, areaWidth, areaHeight)) return false;
  if (IsCompressed() || PixelFormatDescriptor.Format == PIXEL_FORMAT_RGBA_HDR) return false;
  if (IsPalettised(*this)) {
    if (!IsWholeBitmap(*this, areaX, areaY, areaWidth, areaHeight)) return false;
    TransformPalette(*this, [](ZoRGBA& c) { c.Invert(); });
    return true;
  }
  TransformBytePixels(*this, areaX, areaY, areaWidth, areaHeight, [](ZoRGBA& c) { c.Invert(); });
  return true;
}

bool ZoBitmap::RedGreenBlueBalance(float redRatio, float greenRatio, float blueRatio,
                                   std::int32_t areaX, std::int32_t areaY,
                                   std::int32_t areaWidth, std::int32_t areaHeight) {
  if (!ClipArea(areaX, areaY, areaWidth, areaHeight)) return false;
  // One active ratio is enough to run the pass; the others then multiply by a gain close to 1.
  const auto active = [](float ratio) { return std::fabs(ratio) >= kInactiveRatio; };
  // Comes before the compression test, so a request that changes nothing succeeds even for a
  // compressed bitmap.
  if (!active(redRatio) && !active(greenRatio) && !active(blueRatio)) return true;
  if (IsCompressed()) return false;
  // The ratios are offsets from a gain of 1: 0.25 multiplies by 1.25 and -1 removes the channel.
  const float red = 1.0f + redRatio;
  const float green = 1.0f + greenRatio;
  const float blue = 1.0f + blueRatio;
  TransformFloatPixels(*this, areaX, areaY, areaWidth, areaHeight, [=](ZoRGBAHDR& c) {
    c.Red *= red;
    c.Green *= green;
    c.Blue *= blue;
  });
  return true;
}

bool ZoBitmap::GreyScale(std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
                         std::int32_t areaHeight) {
  if (!ClipArea(areaX, areaY, areaWidth, areaHeight) || IsCompressed()) return false;
  if (IsPalettised(*this)) {
    if (!IsWholeBitmap(*this, areaX, areaY, areaWidth, areaHeight)) return false;
    TransformPalette(*this, [](ZoRGBA& c) { c.GreyScale(); });
  } else if (PixelFormatDescriptor.Format == PIXEL_FORMAT_RGBA_HDR) {
    // HDR pixels stay in floating point here, while the remaining formats go through the byte
    // version of GreyScale.
    TransformPixels(*this, areaX, areaY, areaWidth, areaHeight,
                    [](ZoRGBAHDR& c) { c.GreyScale(); });
  } else {
    TransformBytePixels(*this, areaX, areaY, areaWidth, areaHeight,
                        [](ZoRGBA& c) { c.GreyScale(); });
  }
  return true;
}

bool ZoBitmap::Sepia(float ratio, std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
                     std::int32_t areaHeight) {
  if (!ClipArea(areaX, areaY, areaWidth, areaHeight) || IsCompressed()) return false;
  if (IsPalettised(*this)) {
    if (!IsWholeBitmap(*this, areaX, areaY, areaWidth, areaHeight)) return false;
    TransformPalette(*this, [ratio](ZoRGBA& c) {
      // Assigning the converted colour replaces all of c, so the alpha byte is saved and put back
      // rather than left to the trip through float.
      const std::uint8_t alpha = c.Alpha;
      c = ZoRGBA(SepiaColour(ZoRGBAHDR(c), ratio));
      c.Alpha = alpha;
    });
    return true;
  }
  auto areas = AllocateAreas<ZoSepiaArea>(*this, areaX, areaY, areaWidth, areaHeight);
  if (!areas) return false;
  areas.First().Ratio = ratio;
  RunOperationAreas(areas, SepiaRows);
  return true;
}

// Works in the order settings, allocation, brightness, contrast. Either step is skipped when its
// ratio is inactive, and with both inactive the call succeeds without changing pixels.
bool ZoBitmap::BrightnessContrast(float brightnessRatio, bool additiveBrightness,
                                  float contrastRatio, bool localContrast, float contrastArea,
                                  float quality, std::int32_t areaX, std::int32_t areaY,
                                  std::int32_t areaWidth, std::int32_t areaHeight) {
  if (!ClipArea(areaX, areaY, areaWidth, areaHeight) || IsCompressed()) return false;
  const bool brightness = std::fabs(brightnessRatio) > kInactiveRatio;
  const bool contrast = std::fabs(contrastRatio) > kInactiveRatio;
  auto areas =
      AllocateAreas<ZoBrightnessContrastArea>(*this, areaX, areaY, areaWidth, areaHeight);
  if (!areas) return false;
  ZoBrightnessContrastArea& first = areas.First();
  first.Additive = additiveBrightness;
  // A ratio of 1 adds 0.5 in additive mode, or multiplies by 2^1.5, about 2.83, otherwise. The
  // exponential form keeps the multiplier positive and makes opposite ratios cancel: -1 gives
  // about 0.354.
  first.BrightnessFactor =
      additiveBrightness
          ? brightnessRatio * 0.5f
          : static_cast<float>(std::pow(2.0, double{1.5f * brightnessRatio}));
  first.Fast = quality < kFastQuality;

  // Everything the contrast pass needs is allocated before the first pixel changes, so that a
  // failure leaves the bitmap as it was.
  std::unique_ptr<float[]> table;
  std::unique_ptr<float[]> buffer;
  if (contrast && localContrast) {
    // The exponent is this value plus 1: ratio 1 gives 3 and pushes pixels away from their local
    // mean, ratio -1 gives 0.5 and draws them towards it.
    first.Contrast = contrastRatio < 0.0f ? contrastRatio * 0.5f : contrastRatio * 2.0f;
    first.Radius = ContrastRadius(*this, contrastArea, areaWidth, areaHeight);
    // The request grows with the square of quality: 1 asks for 4096 entries, 0.5 for 1024. A
    // negative answer is a failure, and 0 means doing without a table.
    const std::int32_t size = QualityTableSize(quality * quality * 4096.0f);
    if (size < 0) return false;
    // The sides are widened first, since an area of 70000 by 70000 pixels already exceeds 32 bits.
    const auto pixels = basalt::CheckedMultiply(static_cast<std::uint64_t>(areaWidth),
                                                static_cast<std::uint64_t>(areaHeight));
    buffer = AllocateTable(pixels ? static_cast<std::int64_t>(*pixels) : 0);
    // An empty area has no brightness to measure.
    if (buffer == nullptr && areaWidth > 0 && areaHeight > 0) return false;
    if (size > 0) {
      table = BuildPowerTable(size, 2.0f / static_cast<float>(size), first.Contrast + 1.0f);
      if (table == nullptr) return false;
    }
    // The scale is the reciprocal of the step used above: with 4096 entries, a ratio of 1.5 maps
    // to position 3072, whose sample was taken at 3072 * 2 / 4096 = 1.5.
    first.Table = {table.get(), size, kContrastTableLimit, static_cast<float>(size) * 0.5f};
    first.Brightness = buffer.get();
  } else {
    // Global contrast is a multiplier around mid grey instead: ratio 1 gives 2^0.75, about 1.68,
    // and ratio -1 about 0.59.
    first.Contrast = static_cast<float>(std::pow(2.0, double{0.75f * contrastRatio}));
  }

  // Must precede both the byte table below and the row passes, because Decoded and Encoded read
  // the gamma tables without checking that they exist.
  brightness_contrast::EnsureGammaTables();
  // Both steps can share one pass only when each pixel depends on itself alone. Local contrast is
  // excluded because its windows need the neighbours' brightness after the brightness step.
  if (brightness && contrast && !additiveBrightness && !localContrast &&
      IsStandardRgba(*this)) {
    // Built once, on the first call to get here, and shared by later calls; initialisation of a
    // local static is thread-safe.
    static const brightness_contrast::ZoByteGamma byteGamma;
    first.ByteGamma = &byteGamma;
    first.Avx2 = brightness_contrast::UseAvx2();
    RunOperationAreas(areas, BrightnessThenContrastBytes);
    return true;
  }
  // Has to finish before contrast begins, as the contrast passes read the brightened pixels back
  // from the bitmap.
  if (brightness) RunOperationAreas(areas, BrightnessRows);
  if (!contrast) return true;
  if (localContrast) {
    // Every slice reads the brightness of its neighbours' rows: all are measured first.
    RunOperationAreas(areas, MeasureBrightnessRows);
    RunOperationAreas(areas, LocalContrastRows);
  } else {
    RunOperationAreas(areas, GlobalContrastRows);
  }
  return true;
}

bool ZoBitmap::Gamma(float gammaRatio, float quality, std::int32_t areaX, std::int32_t areaY,
                     std::int32_t areaWidth, std::int32_t areaHeight) {
  if (!ClipArea(areaX, areaY, areaWidth, areaHeight)) return false;
  // The negated comparison lets a NaN ratio count as nothing to do.
  if (!(std::fabs(gammaRatio) > kInactiveRatio)) return true;
  // Positive ratios brighten and negative ones darken values between 0 and 1. The two branches
  // mirror each other: ratio 1 gives 1 / 3.5, about 0.286, and ratio -1 gives 3.5.
  const float exponent =
      gammaRatio > 0.0f ? 1.0f / (gammaRatio * 2.5f + 1.0f) : 1.0f - 2.5f * gammaRatio;
  if (IsCompressed()) return false;
  const std::int32_t size = QualityTableSize(quality * 65536.0f * quality);
  if (size < 0) return false;
  std::unique_ptr<float[]> table;
  if (size > 0) {
    table = BuildPowerTable(size, 1.0f / static_cast<float>(size), exponent);
    if (table == nullptr) return false;
  }
  // Borrows the samples, so table must stay in scope until either road below has finished.
  const ZoPowerTable powers{table.get(), size, kGammaTableLimit, static_cast<float>(size)};
  // Evaluates the power per possible channel value rather than per pixel, then only looks results
  // up. Other layouts run GammaRows over slices.
  if (TakesChannelTables(*this)) {
    return ApplyChannelTables(*this, areaX, areaY, areaWidth, areaHeight,
                              MakeChannelTables(ZoGammaChannels{exponent, powers}));
  }
  auto areas = AllocateAreas<ZoGammaArea>(*this, areaX, areaY, areaWidth, areaHeight);
  if (!areas) return false;
  ZoGammaArea& first = areas.First();
  first.Exponent = exponent;
  first.Table = powers;
  RunOperationAreas(areas, GammaRows);
  return true;
}

}  // namespace picta
