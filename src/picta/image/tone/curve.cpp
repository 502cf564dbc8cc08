// Curve tables sampled from Catmull-Rom curves (the samples computed over slices), and the
// equaliser curve drawn as a line.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include <picta/image/bitmap.h>
#include <picta/image/operation_area.h>
#include <picta/image/tone/catmull_rom_curve.h>
#include <picta/image/tone/lookup_table.h>

namespace picta {
namespace {

// Samples per table entry.
constexpr std::int64_t kSamplesPerEntry = 10;
// Samples whose points are computed ahead of the grouping, over slices: 2 MB of points.
constexpr std::int64_t kSampleBlock = std::int64_t{1} << 18;
// Fewer samples than this are not worth a thread.
constexpr std::int32_t kSamplesPerSlice = 16384;

struct ZoCurveSampleArea : ZoOperationArea {
  ZoCatmullRomCurve* Curve = nullptr;
  numina::ZoVector2* Points = nullptr;
  std::int64_t First = 0;
  float Step = 0.0f;
};

// A prepared curve is only read, so the slices may evaluate it at once.
void SampleRows(ZoCurveSampleArea& area) {
  for (std::int32_t i = area.Y; i < area.Y + area.Height; ++i) {
    area.Points[i] = area.Curve->Evaluate(static_cast<float>(area.First + i) * area.Step);
  }
}

// Points[i] = the curve at sample first + i for i below count, over slices when their records
// can be had, else on the calling thread; the same points either way.
void SampleBlock(ZoCatmullRomCurve& curve, numina::ZoVector2* points, std::int64_t first,
                 std::int32_t count, float step) {
  auto areas = AllocateOperationAreas<ZoCurveSampleArea>(
      NumOperationAreas(NumOperationThreads(), count / kSamplesPerSlice), nullptr, 0, 0, 1, count);
  if (!areas) {
    for (std::int32_t i = 0; i < count; ++i) {
      points[i] = curve.Evaluate(static_cast<float>(first + i) * step);
    }
    return;
  }
  ZoCurveSampleArea& record = areas.First();
  record.Curve = &curve;
  record.Points = points;
  record.First = first;
  record.Step = step;
  RunOperationAreas(areas, SampleRows);
}

float Limited(float value, float maxValue) {
  if (value < 0.0f) return 0.0f;
  if (value > maxValue) return maxValue;
  return value;
}

// The row of output value on a line over rows 0 (output 1) to bottom (output 0).
std::int32_t RowOf(float value, std::int32_t bottom) {
  const double row = bottom - std::round(double{value * static_cast<float>(bottom)});
  if (!(row > 0.0)) return 0;
  return row >= bottom ? bottom : static_cast<std::int32_t>(row);
}

}  // namespace

bool ZoBitmap::BuildCurveTable(const float* horizontal, const float* vertical,
                               std::int32_t count, float maxValue, float* table,
                               std::int32_t size) {
  if (horizontal == nullptr || vertical == nullptr || table == nullptr || count < 1 ||
      size < 1) {
    return false;
  }
  ZoCatmullRomCurve curve(count);
  if (!curve.IsValid()) return false;
  for (std::int32_t i = 0; i < count; ++i) curve.AddPoint(horizontal[i], vertical[i] * maxValue);

  const std::int64_t samples = std::int64_t{size} * kSamplesPerEntry;
  const std::unique_ptr<numina::ZoVector2[]> points =
      AllocateTable<numina::ZoVector2>(std::min(samples, kSampleBlock));
  if (points == nullptr) return false;
  curve.Prepare();
  const float step = 1.0f / static_cast<float>(samples);
  const auto entries = static_cast<float>(size);
  // Samples are grouped by the entry their input falls into; each group's mean fills its
  // entry and any entries that no sample reached since the last group.
  std::int32_t next = 0;
  float sum = 0.0f;
  std::int64_t pending = 0;
  for (std::int64_t j = 0; j < samples; ++j) {
    const std::int64_t offset = j % kSampleBlock;
    if (offset == 0) {
      SampleBlock(curve, points.get(), j,
                  static_cast<std::int32_t>(std::min(kSampleBlock, samples - j)), step);
    }
    const numina::ZoVector2 point = points[offset];
    const std::int32_t entry = TableIndex(entries * point.X, size);
    if (entry > next) {
      const float mean = pending > 0 ? sum / static_cast<float>(pending) : sum;
      std::fill(table + next, table + entry, Limited(mean, maxValue));
      next = entry;
      sum = 0.0f;
      pending = 0;
    }
    sum += point.Y;
    ++pending;
  }
  if (pending > 0) sum /= static_cast<float>(pending);
  std::fill(table + next, table + size, Limited(sum, maxValue));
  table[size - 1] = curve.Evaluate(1.0f).Y;
  return true;
}

bool ZoBitmap::FromEqualiser(const float* horizontal, const float* vertical, std::int32_t count,
                             const ZoRGBA& colour, std::int32_t areaX, std::int32_t areaY,
                             std::int32_t areaWidth, std::int32_t areaHeight) {
  if (!ClipArea(areaX, areaY, areaWidth, areaHeight)) return false;
  if (areaWidth < 1 || Height < 1 || vertical == nullptr) return false;
  const std::unique_ptr<float[]> table = AllocateTable(areaWidth);
  if (table == nullptr ||
      !BuildCurveTable(horizontal, vertical, count, 1.0f, table.get(), areaWidth)) {
    return false;
  }
  const std::int32_t bottom = Height - 1;
  std::int32_t row = RowOf(vertical[0], bottom);
  for (std::int32_t x = 0; x < areaWidth; ++x) {
    const std::int32_t target = RowOf(table[x], bottom);
    // Every row between the previous column's and this one's, so that the line has no gaps.
    while (row < target) Pixel(x, ++row, colour);
    while (row > target) Pixel(x, --row, colour);
    Pixel(x, target, colour);
  }
  return true;
}

}  // namespace picta
