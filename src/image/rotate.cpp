// Rotation by any angle: the bitmap becomes a window of its own frame turned about the centre
// of the whole bitmap, sampled at one point per pixel or, filtered, at twelve points around
// it. Slices of the result rows run over the operation threads.
#include <cmath>
#include <cstring>

#include "image/operation_area.h"
#include "image/pixel_block.h"
#include "image/pixel_moves.h"
#include "maths/constants.h"
#include "maths/matrix4.h"

namespace picta {
namespace {

using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

// A result pixel stands for the point just short of its centre.
constexpr float kPixelCentre = 0.499f;
constexpr float kSampleSpread = 0.499f;
constexpr int kSamples = 12;

// A Poisson-disc pattern, used in this order.
constexpr float kPattern[kSamples][2] = {
    {-0.326212f, -0.405810f}, {-0.840144f, -0.073580f}, {-0.695914f, 0.457137f},
    {-0.203345f, 0.620716f},  {0.962340f, -0.194983f},  {0.473434f, -0.480026f},
    {0.519456f, 0.767022f},   {0.185461f, -0.893124f},  {0.507431f, 0.064425f},
    {0.896420f, 0.412458f},   {-0.321940f, -0.932615f}, {-0.791559f, -0.597710f},
};

// Bitmap is the new block, its rows the rows of the window.
struct ZoRotateArea : ZoOperationArea {
  const ZoBitmap* Source = nullptr;
  bool Filtered = false;
  bool Bytes = false;
  // Rotation by -angle, with the centre as its translation: maps a point relative to the
  // centre to its source point.
  numina::ZoMatrix4 Matrix;
  std::int32_t WindowX = 0;
  std::int32_t WindowY = 0;
};

bool Inside(const ZoBitmap& source, float x, float y) {
  return x >= 0.0f && y >= 0.0f && static_cast<double>(x) < source.Width &&
         static_cast<double>(y) < source.Height;
}

template <class Colours>
ZoRGBAHDR FilteredSample(const ZoBitmap& source, const Colours& colours, float sx, float sy) {
  static const auto offsets = [] {
    struct {
      float x[kSamples], y[kSamples];
    } o;
    for (int k = 0; k < kSamples; ++k) {
      o.x[k] = kSampleSpread * kPattern[k][0];
      o.y[k] = kSampleSpread * kPattern[k][1];
    }
    return o;
  }();
  static const auto reciprocals = [] {
    struct {
      float r[kSamples + 1];
    } t;
    t.r[0] = 0.0f;
    for (int n = 1; n <= kSamples; ++n) t.r[n] = 1.0f / static_cast<float>(n);
    return t;
  }();
  ZoRGBAHDR sum;
  int n = 0;
  for (int k = 0; k < kSamples; ++k) {
    const float x = sx + offsets.x[k];
    const float y = sy + offsets.y[k];
    if (!Inside(source, x, y)) continue;
    const ZoRGBAHDR c = colours(
        source, source.PixelAddress(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)));
    sum.Blue += c.Blue;
    sum.Green += c.Green;
    sum.Red += c.Red;
    sum.Alpha += c.Alpha;
    ++n;
  }
  const float r = reciprocals.r[n];
  return ZoRGBAHDR(sum.Red * r, sum.Green * r, sum.Blue * r, sum.Alpha * r);
}

template <class Colours>
void RotateRows(ZoRotateArea& area, const Colours& colours) {
  const ZoBitmap& source = *area.Source;
  ZoBitmap& target = *area.Bitmap;
  const numina::ZoMatrix4& m = area.Matrix;
  const float centreX = m.M[3][0];
  const float centreY = m.M[3][1];
  const std::int32_t step = PixelBytes(target);
  for (std::int32_t j = area.Y; j < area.Y + area.Height; ++j) {
    // Each row's first point is transformed afresh, so that no row depends on where its slice
    // starts.
    const float px = static_cast<float>(area.WindowX) + kPixelCentre;
    const float py = static_cast<float>(static_cast<std::int64_t>(area.WindowY) + j) + kPixelCentre;
    numina::ZoVector3 point(px - centreX, py - centreY, 0.0f);
    m.Transform(point, point);
    float sx = point.X;
    float sy = point.Y;
    std::uint8_t* to = target.PixelAddress(0, j);
    for (std::int32_t i = 0; i < area.Width; ++i, to += step, sx += m.M[0][0], sy += m.M[0][1]) {
      if (area.Filtered) {
        target.WritePixelHDR(to, FilteredSample(source, colours, sx, sy));
        continue;
      }
      const bool inside = Inside(source, sx, sy);
      const std::uint8_t* from =
          inside ? source.PixelAddress(static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy))
                 : nullptr;
      if (area.Bytes) {
        if (inside) {
          std::memcpy(to, from, 4);
        } else {
          std::memset(to, 0, 4);
        }
      } else {
        target.WritePixelHDR(to, inside ? colours(source, from) : ZoRGBAHDR());
      }
    }
  }
}

void RotateSlice(ZoRotateArea& area) {
  if (area.Bytes) {
    RotateRows(area, ZoStandardColours());
  } else {
    RotateRows(area, ZoAccessorColours());
  }
}

}  // namespace

bool ZoBitmap::Rotate(std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
                      std::int32_t areaHeight, float angle, bool filtered) {
  if (std::fabs(angle) < numina::Epsilon) return true;
  if (IsCompressed() || areaWidth < 0 || areaHeight < 0) return false;
  ZoBitmap block;
  if (!CreateBlockLike(block, *this, areaWidth, areaHeight)) return false;
  auto areas = AllocateOperationAreas<ZoRotateArea>(
      NumOperationAreas(NumOperationThreads(), areaHeight), &block, 0, 0, areaWidth, areaHeight);
  if (!areas) return false;
  ZoRotateArea& record = areas.First();
  record.Source = this;
  record.Filtered = filtered;
  record.Bytes = IsStandardRgba(*this);
  record.Matrix.SetRotationZ(-angle);
  record.Matrix.M[3][0] = static_cast<float>(Width) * 0.5f;
  record.Matrix.M[3][1] = static_cast<float>(Height) * 0.5f;
  record.WindowX = areaX;
  record.WindowY = areaY;
  RunOperationAreas(areas, RotateSlice);
  ReplacePixelBlock(*this, block);
  return true;
}

}  // namespace picta
