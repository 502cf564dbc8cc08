// Rotation by any angle: the bitmap becomes a window of its own frame turned about the centre
// of the whole bitmap, sampled at one point per pixel or, filtered, at twelve points around
// it. Slices of the result rows run over the operation threads.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <picta/image/operation_area.h>
#include <picta/image/pixel_block.h>
#include <picta/image/geometry/pixel_moves.h>
#include <picta/maths/constants.h>
#include <picta/maths/matrix4.h>

namespace picta {
namespace {

using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

// A result pixel stands for the point just short of its centre.
constexpr float kPixelCentre = 0.499f;
constexpr float kSampleSpread = 0.499f;
constexpr int kSamples = 12;
constexpr std::int32_t kBandRows = 32;
constexpr std::int32_t kTileColumns = 64;

// A Poisson-disc pattern, used in this order.
constexpr float kPattern[kSamples][2] = {
    {-0.326212f, -0.405810f}, {-0.840144f, -0.073580f}, {-0.695914f, 0.457137f},
    {-0.203345f, 0.620716f},  {0.962340f, -0.194983f},  {0.473434f, -0.480026f},
    {0.519456f, 0.767022f},   {0.185461f, -0.893124f},  {0.507431f, 0.064425f},
    {0.896420f, 0.412458f},   {-0.321940f, -0.932615f}, {-0.791559f, -0.597710f},
};

struct ZoSamplePattern {
  float X[kSamples];
  float Y[kSamples];
  // Indexed by the number of samples inside: 0, then 1 / n.
  float Reciprocal[kSamples + 1];
};

constexpr ZoSamplePattern kSamplePattern = [] {
  ZoSamplePattern p{};
  for (int k = 0; k < kSamples; ++k) {
    p.X[k] = kSampleSpread * kPattern[k][0];
    p.Y[k] = kSampleSpread * kPattern[k][1];
  }
  p.Reciprocal[0] = 0.0f;
  for (int n = 1; n <= kSamples; ++n) p.Reciprocal[n] = 1.0f / static_cast<float>(n);
  return p;
}();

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

// The pixels of the source that points fall on: (floor(x), floor(y)) when inside.
class ZoSourceGrid {
 public:
  explicit ZoSourceGrid(const ZoBitmap& source)
      : pixels_(source.Pixels),
        step_(PixelBytes(source)),
        stride_(static_cast<std::ptrdiff_t>(source.Width) * PixelBytes(source)),
        width_(source.Width),
        height_(source.Height) {}

  bool Inside(float x, float y) const {
    return x >= 0.0f && y >= 0.0f && static_cast<double>(x) < width_ &&
           static_cast<double>(y) < height_;
  }
  // Every sample of the pattern around (x, y) is inside: the offsets are below 0.5.
  bool Interior(float x, float y) const {
    return x >= 1.0f && y >= 1.0f && static_cast<double>(x) < width_ - 1.0 &&
           static_cast<double>(y) < height_ - 1.0;
  }
  // Only for points inside, where truncation is the floor.
  const std::uint8_t* At(float x, float y) const {
    return pixels_ + static_cast<std::int32_t>(y) * stride_ + static_cast<std::int32_t>(x) * step_;
  }

 private:
  const std::uint8_t* pixels_;
  std::ptrdiff_t step_;
  std::ptrdiff_t stride_;
  double width_;
  double height_;
};

template <class Pixels>
void AddSample(const ZoBitmap& source, const ZoSourceGrid& grid, const Pixels& pixels, float x,
               float y, ZoRGBAHDR& sum) {
  const ZoRGBAHDR c = pixels.Read(source, grid.At(x, y));
  sum.Blue += c.Blue;
  sum.Green += c.Green;
  sum.Red += c.Red;
  sum.Alpha += c.Alpha;
}

// The mean of the pattern's samples that lie inside.
template <class Pixels>
ZoRGBAHDR FilteredSample(const ZoBitmap& source, const ZoSourceGrid& grid, const Pixels& pixels,
                         float sx, float sy) {
  ZoRGBAHDR sum;
  int n = 0;
  const bool interior = grid.Interior(sx, sy);
  for (int k = 0; k < kSamples; ++k) {
    const float x = sx + kSamplePattern.X[k];
    const float y = sy + kSamplePattern.Y[k];
    if (!interior && !grid.Inside(x, y)) continue;
    AddSample(source, grid, pixels, x, y, sum);
    ++n;
  }
  const float r = kSamplePattern.Reciprocal[n];
  return ZoRGBAHDR(sum.Red * r, sum.Green * r, sum.Blue * r, sum.Alpha * r);
}

template <class Pixels>
void RotateRows(ZoRotateArea& area, const Pixels& pixels) {
  const ZoBitmap& source = *area.Source;
  ZoBitmap& target = *area.Bitmap;
  const ZoSourceGrid grid(source);
  const numina::ZoMatrix4& m = area.Matrix;
  const std::int32_t step = PixelBytes(target);
  // The source point's step from one pixel of a row to the next: cos(angle), -sin(angle).
  const float alongX = m.M[0][0];
  const float alongY = m.M[0][1];
  const auto sample = [&](float sx, float sy, std::uint8_t* to) {
    if (area.Filtered) {
      pixels.Write(target, to, FilteredSample(source, grid, pixels, sx, sy));
    } else if (!grid.Inside(sx, sy)) {
      pixels.Write(target, to, ZoRGBAHDR());
    } else if (area.Bytes) {
      std::memcpy(to, grid.At(sx, sy), 4);
    } else {
      pixels.Write(target, to, pixels.Read(source, grid.At(sx, sy)));
    }
  };
  // Bands of rows are walked in tiles of columns, so that the source pixels of a tile stay in
  // the cache; each row still steps from its first pixel to its last.
  float sx[kBandRows];
  float sy[kBandRows];
  std::uint8_t* to[kBandRows];
  for (std::int32_t band = area.Y; band < area.Y + area.Height; band += kBandRows) {
    const std::int32_t rows = std::min(kBandRows, area.Y + area.Height - band);
    for (std::int32_t r = 0; r < rows; ++r) {
      // Each row's first point is transformed afresh, so that no row depends on where its
      // slice starts.
      const float px = static_cast<float>(area.WindowX) + kPixelCentre;
      const float py =
          static_cast<float>(static_cast<std::int64_t>(area.WindowY) + band + r) + kPixelCentre;
      numina::ZoVector3 point(px - m.M[3][0], py - m.M[3][1], 0.0f);
      m.Transform(point, point);
      sx[r] = point.X;
      sy[r] = point.Y;
      to[r] = target.PixelAddress(0, band + r);
    }
    for (std::int32_t column = 0; column < area.Width; column += kTileColumns) {
      const std::int32_t columns = std::min(kTileColumns, area.Width - column);
      for (std::int32_t r = 0; r < rows; ++r) {
        float x = sx[r];
        float y = sy[r];
        std::uint8_t* pixel = to[r];
        for (std::int32_t i = 0; i < columns; ++i, pixel += step, x += alongX, y += alongY) {
          sample(x, y, pixel);
        }
        sx[r] = x;
        sy[r] = y;
        to[r] = pixel;
      }
    }
  }
}

void RotateSlice(ZoRotateArea& area) {
  if (area.Bytes) {
    RotateRows(area, ZoStandardPixels());
  } else {
    RotateRows(area, ZoAccessorPixels());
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
