// The 65536-entry saturation table that HueSaturation and TemperatureSaturation build, for
// the tests that follow their steps pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <picta/image/bitmap.h>
#include <picta/image/colour/chroma.h>

namespace picta::test {

inline constexpr std::int32_t kSaturationTableSize = 65536;

inline std::vector<float> SaturationTable(float ratio) {
  float horizontal[16], vertical[16];
  SaturationCurvePoints(16, horizontal, vertical, ratio);
  std::vector<float> table(kSaturationTableSize);
  EXPECT_TRUE(ZoBitmap::BuildCurveTable(horizontal, vertical, 16, 1.0f, table.data(),
                                        kSaturationTableSize));
  return table;
}

}  // namespace picta::test
