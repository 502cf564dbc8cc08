/*
 * Pins the float constants to their exact bits, because a check with a tolerance would let a
 * neighbouring float through.
 */
#include <picta/maths/constants.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

TEST(Constants, HoldTheirBitPatterns) {
  // Epsilon and FLOAT_EPSILON are different values: 0x34000000 is 2^-23, and 0x34C00000 is three
  // times that.
  const struct {
    const char* name;
    float value;
    std::uint32_t bits;
  } cases[] = {
      {"PI", numina::PI, 0x40490FDB},
      {"TWOPI", numina::TWOPI, 0x40C90FDB},
      {"PIO2", numina::PIO2, 0x3FC90FDB},
      {"PIO180", numina::PIO180, 0x3C8EFA35},
      {"ONE80OPI", numina::ONE80OPI, 0x42652EE0},
      {"TWOOPI", numina::TWOOPI, 0x3F22F983},
      {"Epsilon", numina::Epsilon, 0x34C00000},
      {"FLOAT_EPSILON", numina::FLOAT_EPSILON, 0x34000000},
      {"FLOAT_NORMALISE_EPSILON", numina::FLOAT_NORMALISE_EPSILON, 0x0554AD2E},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(c.value), c.bits) << c.name;
  }
}

TEST(Constants, OneEightyOverPiIsNotTheNearestFloat) {
  // A definition from the decimal quotient would give a different float.
  EXPECT_NE(numina::ONE80OPI, static_cast<float>(180.0 / std::numbers::pi));
  // Floats near 57.3 are about 3.8e-6 apart, so this tolerance admits a value one or two steps
  // from the nearest.
  EXPECT_NEAR(numina::ONE80OPI, 180.0 / std::numbers::pi, 1e-5);
}

}  // namespace
