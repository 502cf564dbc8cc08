/*
 * Checks length, scaling to unit length and comparison within a tolerance. Normalise works in
 * place on X, Y and Z and leaves the vector alone when its length is too small or not a number.
 */
#include <picta/maths/vector.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

TEST(Vector, Lengths) {
  EXPECT_EQ(numina::ZoVector2(3.0f, 4.0f).Length(), 5.0f);
  EXPECT_EQ(numina::ZoVector3(2.0f, 3.0f, 6.0f).Length(), 7.0f);
}

TEST(Vector, NormaliseScalesToUnitLengthAndKeepsTheFourthFloat) {
  numina::ZoVector3 v(3.0f, 4.0f, 0.0f);
  v.W = 7.0f;
  v.Normalise();
  EXPECT_FLOAT_EQ(v.X, 0.6f);
  EXPECT_FLOAT_EQ(v.Y, 0.8f);
  EXPECT_EQ(v.Z, 0.0f);
  EXPECT_EQ(v.W, 7.0f);

  numina::ZoVector3 w(-1e10f, 2e10f, 2e10f);
  w.Normalise();
  EXPECT_NEAR(w.Length(), 1.0f, 2e-7f);
}

TEST(Vector, NormaliseLeavesVectorsTooShortToScale) {
  const numina::ZoVector3 cases[] = {
      {0.0f, 0.0f, 0.0f},
      {1e-20f, 0.0f, 0.0f},
      {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f},
  };
  for (const auto& c : cases) {
    numina::ZoVector3 v = c;
    v.Normalise();
    // The bytes are compared because a NaN never equals itself.
    EXPECT_EQ(std::memcmp(&v, &c, sizeof v), 0) << c.X;
  }
}

TEST(Vector, EqualsWithinEpsilonOnEachAxis) {
  const numina::ZoVector2 p(1.0f, -2.0f);
  EXPECT_TRUE(p.Equals(p));
  // After rounding, these offsets are about 2.4e-7 and must pass, while those below are about
  // 9.5e-7 and must fail, each on one axis alone.
  EXPECT_TRUE(p.Equals(numina::ZoVector2(1.0f + 2e-7f, -2.0f - 2e-7f)));
  EXPECT_FALSE(p.Equals(numina::ZoVector2(1.0f + 1e-6f, -2.0f)));
  EXPECT_FALSE(p.Equals(numina::ZoVector2(1.0f, -2.0f + 1e-6f)));
}

}  // namespace
