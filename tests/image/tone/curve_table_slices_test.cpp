// Curve tables built over slices hold what one plain pass over the samples gives, for any size
// and any thread limit, also where a run of samples in one entry crosses from slice to slice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <picta/image/bitmap.h>
#include <picta/image/tone/catmull_rom_curve.h>

namespace picta::test {
namespace {

float Limited(float value, float maxValue) { return std::clamp(value, 0.0f, maxValue); }

// Ten samples an entry at j x (1 / N); each run of samples that falls into one entry gives
// that entry (and the entries no sample reached before it) the run's mean output; the last
// entry is the curve's end point.
std::vector<float> PlainTable(const std::vector<float>& x, const std::vector<float>& y,
                              float maxValue, std::int32_t size) {
  const auto count = static_cast<std::int32_t>(x.size());
  ZoCatmullRomCurve curve(count);
  for (std::int32_t i = 0; i < count; ++i) curve.AddPoint(x[i], y[i] * maxValue);
  std::vector<float> table(static_cast<std::size_t>(size));
  const std::int64_t n = std::int64_t{size} * 10;
  const float step = 1.0f / static_cast<float>(n);
  std::int32_t b = 0;
  float sum = 0.0f;
  std::int64_t k = 0;
  for (std::int64_t j = 0; j < n; ++j) {
    const numina::ZoVector2 p = curve.Evaluate(static_cast<float>(j) * step);
    const float position = static_cast<float>(size) * p.X;
    const std::int32_t entry =
        !(position >= 1.0f) ? 0 : std::min(static_cast<std::int32_t>(position), size - 1);
    if (entry > b) {
      const float value = Limited(k > 0 ? sum / static_cast<float>(k) : sum, maxValue);
      std::fill(table.begin() + b, table.begin() + entry, value);
      b = entry;
      sum = 0.0f;
      k = 0;
    }
    sum += p.Y;
    ++k;
  }
  if (k > 0) sum /= static_cast<float>(k);
  std::fill(table.begin() + b, table.end(), Limited(sum, maxValue));
  table.back() = curve.Evaluate(1.0f).Y;
  return table;
}

TEST(CurveTableSlices, HoldWhatOnePlainPassGives) {
  const struct {
    std::vector<float> x, y;
    float maxValue;
  } curves[] = {
      {{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}, {0.0f, 0.18f, 0.5f, 0.82f, 1.0f}, 1.0f},
      // Starts right of 0, overshoots the limits and turns back.
      {{0.1f, 0.4f, 0.35f, 0.9f}, {0.9f, -0.2f, 1.3f, 0.4f}, 2.0f},
      // Runs far back: a third of the samples stay below the entry of x = 0.8 and join its
      // run, across several slices.
      {{0.0f, 0.8f, 0.2f, 1.0f}, {0.2f, 0.9f, 0.1f, 0.7f}, 1.0f},
  };
  // 26215 entries take 262150 samples, a little more than one block of them.
  for (const std::int32_t size : {1, 7, 1700, 26215, 65536}) {
    for (const auto& c : curves) {
      const std::vector<float> expected = PlainTable(c.x, c.y, c.maxValue, size);
      for (const std::uint32_t threads : {1u, 3u, 16u}) {
        const std::uint32_t limit = ZoBitmap::MaxThreads(true);
        ZoBitmap::MaxThreads(threads, true);
        std::vector<float> table(static_cast<std::size_t>(size), -7.0f);
        const bool built =
            ZoBitmap::BuildCurveTable(c.x.data(), c.y.data(), static_cast<std::int32_t>(c.x.size()),
                                      c.maxValue, table.data(), size);
        ZoBitmap::MaxThreads(limit, true);
        ASSERT_TRUE(built);
        EXPECT_EQ(table, expected) << "size " << size << ", " << threads << " threads";
      }
    }
  }
}

}  // namespace
}  // namespace picta::test
