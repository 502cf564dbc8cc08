// Curve tables sampled from Catmull-Rom curves (over slices), and the equaliser curve drawn
// as a line.
#include <algorithm>
#include <atomic>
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
// Slices count their samples in rows of this many, so that any table's samples fit the rows.
constexpr std::int64_t kSamplesPerRow = 64;
// Fewer samples than this are not worth a thread.
constexpr std::int64_t kSamplesPerSlice = 16384;

float Limited(float value, float maxValue) {
  if (value < 0.0f) return 0.0f;
  if (value > maxValue) return maxValue;
  return value;
}

// The samples are grouped by the entry their input falls into: a group starts at sample 0 and
// wherever a sample's entry passes every entry before it, and its mean fills the entries from
// its own up to the next group's (the last group's up to the end). A group is found and
// summed in order by the slice in which it starts, reading on past the slice's end if need be,
// so that every entry gets the same sums as in one pass; the groups' entries do not overlap.
// Which samples start groups depends on the highest entry before the slice: it is taken to be
// the entry of the sample just before, as on a curve whose input only grows, and when the
// slices' own highest entries show otherwise, the slices run again with the true ones.
struct ZoCurveTableArea : ZoOperationArea {
  ZoCatmullRomCurve* Curve = nullptr;
  float* Table = nullptr;
  std::int32_t Size = 0;
  float MaxValue = 1.0f;
  std::int64_t Samples = 0;
  float Step = 0.0f;
  const ZoCurveTableArea* Records = nullptr;
  // Per slice: the highest entry reached before the slice's first sample.
  const std::int32_t* Reached = nullptr;
  // Out of the slice: the highest entry its own samples reach.
  std::int32_t Highest = 0;
};

struct ZoSample {
  std::int32_t Entry;
  float Y;
};

// A prepared curve is only read, so the slices may evaluate it at once.
ZoSample SampleAt(const ZoCurveTableArea& area, std::int64_t j) {
  const numina::ZoVector2 point = area.Curve->Evaluate(static_cast<float>(j) * area.Step);
  return {TableIndex(static_cast<float>(area.Size) * point.X, area.Size), point.Y};
}

// Entries first to last - 1 get value. A run on a wrong guess may write entries that another
// slice writes at the same time (all are written again after it), hence the atomic stores.
void Fill(float* table, std::int32_t first, std::int32_t last, float value) {
  for (std::int32_t i = first; i < last; ++i) {
    std::atomic_ref<float>(table[i]).store(value, std::memory_order_relaxed);
  }
}

std::int64_t FirstSample(const ZoCurveTableArea& area) { return area.Y * kSamplesPerRow; }

std::int64_t EndSample(const ZoCurveTableArea& area) {
  return std::min(std::int64_t{area.Y + area.Height} * kSamplesPerRow, area.Samples);
}

void FillGroups(ZoCurveTableArea& area) {
  const std::int64_t end = EndSample(area);
  const std::int64_t slice = &area - area.Records;
  std::int32_t reached = area.Reached[slice];
  // Samples before the first group of the slice belong to a group of an earlier slice.
  bool summing = false;
  float sum = 0.0f;
  std::int64_t pending = 0;
  // Counted apart from the record, whose neighbours other slices write.
  std::int32_t highest = 0;
  std::int64_t j = FirstSample(area);
  if (j == 0) {
    // The group before sample 0 is empty; its mean is 0.
    summing = true;
  }
  for (; j < area.Samples && (j < end || summing); ++j) {
    const ZoSample sample = SampleAt(area, j);
    if (j < end) highest = std::max(highest, sample.Entry);
    if (sample.Entry > reached) {
      if (summing) {
        const float mean = pending > 0 ? sum / static_cast<float>(pending) : sum;
        Fill(area.Table, reached, sample.Entry, Limited(mean, area.MaxValue));
      }
      // A group that starts past the slice's end is the next slice's.
      if (j >= end) break;
      reached = sample.Entry;
      summing = true;
      sum = 0.0f;
      pending = 0;
    }
    sum += sample.Y;
    ++pending;
  }
  if (summing && j == area.Samples) {
    if (pending > 0) sum /= static_cast<float>(pending);
    Fill(area.Table, reached, area.Size, Limited(sum, area.MaxValue));
  }
  area.Highest = highest;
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

  curve.Prepare();
  const std::int64_t samples = std::int64_t{size} * kSamplesPerEntry;
  const auto rows = static_cast<std::int32_t>((samples + kSamplesPerRow - 1) / kSamplesPerRow);
  auto areas = AllocateOperationAreas<ZoCurveTableArea>(
      NumOperationAreas(NumOperationThreads(),
                        static_cast<std::int32_t>(std::min<std::int64_t>(
                            samples / kSamplesPerSlice, kMaxOperationSlices))),
      nullptr, 0, 0, 1, rows);
  if (!areas) return false;
  ZoCurveTableArea& record = areas.First();
  record.Curve = &curve;
  record.Table = table;
  record.Size = size;
  record.MaxValue = maxValue;
  record.Samples = samples;
  record.Step = 1.0f / static_cast<float>(samples);
  record.Records = areas.Records().data();
  std::int32_t reached[kMaxOperationSlices] = {};
  record.Reached = reached;
  for (std::int32_t i = 1; i < areas.Count(); ++i) {
    const ZoSliceRows slice = SliceRows(0, rows, areas.Count(), i);
    reached[i] = SampleAt(record, slice.Y * kSamplesPerRow - 1).Entry;
  }
  RunOperationAreas(areas, FillGroups);
  bool guessed = true;
  for (std::int32_t i = 1; i < areas.Count(); ++i) {
    const std::int32_t highest = std::max(reached[i - 1], areas.Records()[i - 1].Highest);
    guessed = guessed && reached[i] == highest;
    reached[i] = highest;
  }
  // Every entry belongs to one group, so the second run writes every entry again.
  if (!guessed) RunOperationAreas(areas, FillGroups);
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
