// HDR exposure: measuring the luminance span, normalising it, and tone mapping.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include <picta/image/float_pixels.h>
#include <picta/image/operation_area.h>

namespace picta {
namespace {

using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

// The first ordinary luminance replaces both start values. DetermineExposure also takes an
// unchanged minimum as a sign that nothing was measured.
constexpr float kStartMinimum = 1e10f;
constexpr float kStartMaximum = -1e10f;

// Calls visit(address) for every pixel of the rows of the slice.
template <class Visit>
void ForEachPixel(const ZoOperationArea& area, Visit&& visit) {
  ZoBitmap& bitmap = *area.Bitmap;
  for (std::int32_t y = area.Y; y < area.Y + area.Height; ++y) {
    for (std::int32_t x = 0; x < bitmap.Width; ++x) visit(bitmap.PixelAddress(x, y));
  }
}

// Each slice writes its span to its own record, so the workers share no result; DetermineExposure
// merges the records after the run.
struct ZoExposureArea : ZoOperationArea {
  float Minimum = kStartMinimum;
  float Maximum = kStartMaximum;
};

void MeasureRows(ZoExposureArea& area) {
  const ZoBitmap& bitmap = *area.Bitmap;
  const bool hdr = bitmap.PixelFormatDescriptor.Format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR;
  float minimum = kStartMinimum;
  float maximum = kStartMaximum;
  ForEachPixel(area, [&](std::uint8_t* address) {
    float l;
    if (hdr) {
      l = Luminance(bitmap.ReadPixelHDR(address));
    } else {
      l = ByteLuminance(bitmap.ReadPixel(address));
    }
    // Both tests are false for a NaN luminance, so such a pixel leaves the span as it was.
    if (l <= minimum) minimum = l;
    if (l >= maximum) maximum = l;
  });
  area.Minimum = minimum;
  area.Maximum = maximum;
}

struct ZoNormaliseArea : ZoOperationArea {
  float Low = 0.0f;
  float Scale = 1.0f;
};

void NormaliseRows(ZoNormaliseArea& area) {
  ZoBitmap& bitmap = *area.Bitmap;
  ForEachPixel(area, [&](std::uint8_t* address) {
    ZoRGBAHDR c = bitmap.ReadPixelHDR(address);
    // Low is the luminance that lands on 0.5. With luminances from 2 to 6 and x = 0 in
    // NormaliseExposure, Low is 4 and Scale 0.25, so 2 becomes 0 and 6 becomes 1.
    c.ScaleToLuminance((Luminance(c) - area.Low) * area.Scale + 0.5f);
    bitmap.WritePixelHDR(address, c);
  });
}

struct ZoPhotoreceptorArea : ZoOperationArea {
  float Intensity = 0.0f;
  float Contrast = 1.0f;
  float AverageLuminance = 0.0f;
  float AverageRed = 0.0f;
  float AverageGreen = 0.0f;
  float AverageBlue = 0.0f;
};

// C / (C + (f * Ia)^m), the adaptation level Ia being the channel's average. A channel that is
// 0 where its average is 0 stays 0 rather than becoming 0 / 0.
float Photoreceptor(float channel, float adaptation, float contrast) {
  // A channel equal to the power term gives one half: channel 0.5, adaptation 0.25 and contrast
  // 0.5 make 0.5 / (0.5 + 0.5).
  const float denominator = channel + std::pow(adaptation, contrast);
  return denominator != 0.0f ? channel / denominator : 0.0f;
}

void PhotoreceptorRows(ZoPhotoreceptorArea& area) {
  ZoBitmap& bitmap = *area.Bitmap;
  // A negative p0 raises the adaptation level and so lowers the channels: -0.5 gives f = exp(4),
  // about 54.6, and the clamp stops at exp(8) from -1 down. From 0 up f is 1, and p0 acts through
  // the contrast alone.
  const float f = std::exp(-std::clamp(8.0f * area.Intensity, -8.0f, 0.0f));
  ForEachPixel(area, [&](std::uint8_t* address) {
    ZoRGBAHDR c = bitmap.ReadPixelHDR(address);
    c.Red = Photoreceptor(c.Red, f * area.AverageRed, area.Contrast);
    c.Green = Photoreceptor(c.Green, f * area.AverageGreen, area.Contrast);
    c.Blue = Photoreceptor(c.Blue, f * area.AverageBlue, area.Contrast);
    bitmap.WritePixelHDR(address, c);
  });
}

template <class Record, class Worker>
bool RunOverBitmap(ZoBitmap& bitmap, const Record& fields, Worker&& worker) {
  auto areas = AllocateOperationAreas<Record>(
      NumOperationAreas(NumOperationThreads(), bitmap.Height), &bitmap, 0, 0, bitmap.Width,
      bitmap.Height);
  if (!areas) return false;
  Record& first = areas.First();
  // Assigning fields overwrites the whole record, including the bitmap and row slice that the
  // allocation set, so that base part is saved here and put back before the run.
  const ZoOperationArea header = first;
  first = fields;
  static_cast<ZoOperationArea&>(first) = header;
  RunOperationAreas(areas, worker);
  return true;
}

// Reinhard and Devlin's photoreceptor model, with chromatic adaptation 1 and light adaptation
// 0, on pixels first normalised in place.
bool PhotoreceptorPhysiology(ZoBitmap& bitmap, float p0) {
  bitmap.DetermineExposure();
  // The averages below divide by both the width and the height.
  if (bitmap.Width == 0 || bitmap.Height == 0) return true;
  const float point = bitmap.ExposurePoint;
  const float inverseRange = SpanScale(bitmap.ExposureRange);
  const float boost = p0 > 0.0f ? p0 * 1.5f : 0.0f;

  ZoPhotoreceptorArea fields;
  float logAverage = 0.0f;
  float minimum = kStartMinimum;
  float maximum = kStartMaximum;
  // Each row is summed apart and scaled before it joins the total. One float sum over a large
  // image would lose small addends: at 16777216, adding 1 changes nothing.
  const float perColumn = 1.0f / static_cast<float>(bitmap.Width);
  for (std::int32_t y = 0; y < bitmap.Height; ++y) {
    float red = 0.0f, green = 0.0f, blue = 0.0f, luminance = 0.0f, logLuminance = 0.0f;
    for (std::int32_t x = 0; x < bitmap.Width; ++x) {
      std::uint8_t* address = bitmap.PixelAddress(x, y);
      ZoRGBAHDR c = bitmap.ReadPixelHDR(address);
      const float l = (Luminance(c) - point) * inverseRange + 0.5f;
      c.ScaleToLuminance(l);
      bitmap.WritePixelHDR(address, c);
      red += c.Red;
      green += c.Green;
      blue += c.Blue;
      luminance += l;
      // The logarithm of 0 is minus infinity and would spoil the average, so black pixels stay out
      // of the log sum and the span.
      if (l > 0.0f) {
        logLuminance += std::log(l);
        minimum = std::min(minimum, l);
        maximum = std::max(maximum, l);
      }
    }
    fields.AverageRed += red * perColumn;
    fields.AverageGreen += green * perColumn;
    fields.AverageBlue += blue * perColumn;
    fields.AverageLuminance += luminance * perColumn;
    logAverage += logLuminance * perColumn;
  }
  const auto rows = static_cast<float>(bitmap.Height);
  fields.AverageRed /= rows;
  fields.AverageGreen /= rows;
  fields.AverageBlue /= rows;
  fields.AverageLuminance /= rows;
  logAverage /= rows;

  // The key k places the average log luminance within the log span. Without a span (no
  // positive luminance, or a single one) it would be 0 / 0: the lowest contrast is taken.
  float key = 0.0f;
  if (maximum > minimum) {
    const float logMaximum = std::log(maximum);
    const float logSpan = logMaximum - std::log(minimum);
    // Two different floats close together can have equal logarithms, so the span is tested again
    // before the division.
    if (logSpan > 0.0f) key = std::clamp((logMaximum - logAverage) / logSpan, 0.0f, 1.0f);
  }
  fields.Intensity = p0;
  // The key is near 1 for a mostly dark image and near 0 for a bright one. A span of 0.01 to 1
  // with a log average of log(0.1) gives key 0.5 and contrast about 0.565; p0 = 1 multiplies that
  // by 2.5.
  fields.Contrast = (0.3f + 0.7f * std::pow(key, 1.4f)) * (boost + 1.0f);
  // The curve leaves the pixels in a narrower span, so they are measured again and spread over 0
  // to 1.
  return RunOverBitmap(bitmap, fields, PhotoreceptorRows) && bitmap.NormaliseExposure(0.0f);
}

// Raises dark pixels and lowers bright ones: each channel to the power
// 2^((2L - 1) * (p0 + 1)), on pixels first normalised.
bool NonLinearMask(ZoBitmap& bitmap, float p0) {
  if (!bitmap.NormaliseExposure(0.0f)) return false;
  TransformPixels(bitmap, [p0](ZoRGBAHDR& c) {
    // At p0 = 0 a pixel of luminance 0 gets exponent 0.5, one of 0.5 gets 1 and stays unchanged,
    // and one of 1 gets 2. A p0 of -1 makes the exponent 1 everywhere. The luminance must already
    // lie in 0 to 1 for this balance around the middle.
    const double e = std::exp2(static_cast<double>((0.5f - (1.0f - Luminance(c))) * 2.0f *
                                                   (p0 + 1.0f)));
    c.Red = static_cast<float>(std::pow(static_cast<double>(c.Red), e));
    c.Green = static_cast<float>(std::pow(static_cast<double>(c.Green), e));
    c.Blue = static_cast<float>(std::pow(static_cast<double>(c.Blue), e));
  });
  return true;
}

}  // namespace

void ZoBitmap::ZoRGBAHDR::ScaleToLuminance(float luminance) {
  if (luminance < 0.0f) luminance = 0.0f;
  const float l = Luminance(*this);
  // One common factor keeps the ratios between the channels. A pixel too dark to divide by has no
  // usable ratios and becomes a grey of the wanted luminance.
  if (l > kLuminanceEpsilon) {
    const float factor = luminance / l;
    Red *= factor;
    Green *= factor;
    Blue *= factor;
  } else {
    Red = Green = Blue = luminance;
  }
}

void ZoBitmap::DetermineExposure() {
  if (IsCompressed()) return;
  auto areas = AllocateOperationAreas<ZoExposureArea>(
      NumOperationAreas(NumOperationThreads(), Height), this, 0, 0, Width, Height);
  if (!areas) return;
  RunOperationAreas(areas, MeasureRows);
  float minimum = kStartMinimum;
  float maximum = kStartMaximum;
  for (const ZoExposureArea& area : areas.Records()) {
    minimum = std::min(minimum, area.Minimum);
    maximum = std::max(maximum, area.Maximum);
  }
  // With no pixel measured, as in an empty bitmap, the former point and range stay in force.
  if (minimum == kStartMinimum) return;
  // The limits keep the range finite even with infinite pixels. A span of -0.2 to 3 becomes 0 to
  // 3, giving point 1.5 and range 3.
  minimum = std::clamp(minimum, 0.0f, 1000000.0f);
  maximum = std::clamp(maximum, 0.0f, 1000000.0f);
  ExposurePoint = minimum + (maximum - minimum) * 0.5f;
  ExposureRange = maximum - minimum;
}

bool ZoBitmap::NormaliseExposure(float x) {
  if (PixelFormatDescriptor.Format != PIXEL_FORMAT_RGBA_HDR) return false;
  // At 1 or above the brightest luminance 1 / (1 - x) would be infinite or negative.
  constexpr float kLargestPoint = 0.99999994f;
  // NaN needs its own test because std::min would return it unchanged.
  x = std::isnan(x) ? 0.0f : std::min(x, kLargestPoint);
  DetermineExposure();
  ZoNormaliseArea fields;
  // The darkest luminance maps to 0 and the brightest to 1 / (1 - x). For 2 to 6 with x = 0.5, Low
  // is 3 and Scale 0.5, so 2 becomes 0 and 6 becomes 2. A flat image takes Scale 1 and lands on
  // 0.5.
  fields.Low = ExposurePoint - ExposureRange * x * 0.5f;
  fields.Scale =
      ExposureRange > kLuminanceEpsilon ? 1.0f / ((1.0f - x) * ExposureRange) : 1.0f;
  if (!RunOverBitmap(*this, fields, NormaliseRows)) return false;
  ExposurePoint = 0.5f;
  ExposureRange = 1.0f;
  return true;
}

bool ZoBitmap::Expose(ZoExposureMethod method, float p0, float, float, float, bool clamp,
                      ZoPixelFormat pixelFormat, std::uint32_t bitsPerPixel,
                      std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask,
                      std::uint32_t alphaMask) {
  // The mapping works in place and before Convert, so a false result from a later step can leave
  // the pixels already changed.
  if (PixelFormatDescriptor.Format != PIXEL_FORMAT_RGBA_HDR) return false;
  if (pixelFormat == PIXEL_FORMAT_UNKNOWN) pixelFormat = PIXEL_FORMAT_RGBA_HDR;
  bool mapped = true;
  switch (method) {
    case EXPOSURE_CLAMP:
      // No pixel is touched here; only the exposure window is set to 0 to 1.
      ExposurePoint = 0.5f;
      ExposureRange = 1.0f;
      break;
    case EXPOSURE_NORMALISE:
      // The factor keeps x at 0.9 for p0 = 1, where the brightest luminance becomes 10.
      mapped = NormaliseExposure(p0 * 0.9f);
      break;
    case EXPOSURE_PHOTORECEPTOR_PHYSIOLOGY:
      mapped = PhotoreceptorPhysiology(*this, p0);
      break;
    case EXPOSURE_NON_LINEAR_MASK:
      mapped = NonLinearMask(*this, p0);
      break;
    default:
      break;
  }
  if (!mapped ||
      !Convert(QUALITY_HIGH, pixelFormat, bitsPerPixel, redMask, greenMask, blueMask, alphaMask)) {
    return false;
  }
  // Tested on the format after Convert, since only an HDR result can still hold values outside 0
  // to 1. Alpha is left alone.
  if (clamp && PixelFormatDescriptor.Format == PIXEL_FORMAT_RGBA_HDR) {
    TransformPixels(*this, [](ZoRGBAHDR& c) {
      c.Red = std::clamp(c.Red, 0.0f, 1.0f);
      c.Green = std::clamp(c.Green, 0.0f, 1.0f);
      c.Blue = std::clamp(c.Blue, 0.0f, 1.0f);
    });
  }
  return true;
}

}  // namespace picta
