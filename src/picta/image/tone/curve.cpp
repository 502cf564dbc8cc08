// Curve tables sampled from Catmull-Rom curves, and the equaliser curve drawn as a line.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include <picta/image/bitmap.h>
#include <picta/image/tone/catmull_rom_curve.h>
#include <picta/image/tone/lookup_table.h>

namespace picta {
namespace {

// Samples per table entry.
constexpr std::int64_t kSamplesPerEntry = 10;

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
  const float step = 1.0f / static_cast<float>(samples);
  const auto entries = static_cast<float>(size);
  // Samples are grouped by the entry their input falls into; each group's mean fills its
  // entry and any entries that no sample reached since the last group.
  std::int32_t next = 0;
  float sum = 0.0f;
  std::int64_t pending = 0;
  for (std::int64_t j = 0; j < samples; ++j) {
    const numina::ZoVector2 point = curve.Evaluate(static_cast<float>(j) * step);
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
