/*
 * Checks the float arc cosine and square root. Acos works on the magnitude of its argument, so its
 * results run from 0 to half pi, and it gives NaN beyond one.
 */
#include <picta/maths/scalar_functions.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <picta/maths/constants.h>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Acos, FoldsTheSignAndRefusesOutsideOne) {
  const struct {
    float x;
    float expected;
  } cases[] = {
      {0.0f, numina::PIO2},  {-0.0f, numina::PIO2}, {1.0f, 0.0f},
      {-1.0f, 0.0f},         {0.5f, 1.04719758f},   {-0.5f, 1.04719758f},
  };
  for (const auto& c : cases) {
    // Comparing bits also tells 0 from -0, which a float comparison would treat as equal.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(numina::Acos(c.x)),
              std::bit_cast<std::uint32_t>(c.expected))
        << "x = " << c.x;
  }
  // 1.0000001f rounds to the first float above 1, so the limit is tested at its very edge.
  for (float x : {2.0f, -2.0f, 1.0000001f, std::numeric_limits<float>::infinity(), kNaN}) {
    EXPECT_TRUE(std::isnan(numina::Acos(x))) << "x = " << x;
  }
}

TEST(Acos, AgreesWithTheLibraryOverTheRange) {
  for (int i = -100; i <= 100; ++i) {
    const float x = static_cast<float>(i) / 100.0f;
    // Without the fabs the library would return results above half pi for negative x.
    EXPECT_NEAR(numina::Acos(x), std::acos(std::fabs(static_cast<double>(x))), 2e-7) << x;
  }
}

TEST(Sqrt, IsCorrectlyRounded) {
  EXPECT_EQ(numina::Sqrt(16.0f), 4.0f);
  EXPECT_EQ(numina::Sqrt(2.0f), std::sqrt(2.0f));
  EXPECT_EQ(numina::Sqrt(0.0f), 0.0f);
  EXPECT_TRUE(std::isnan(numina::Sqrt(-1.0f)));
}

}  // namespace
