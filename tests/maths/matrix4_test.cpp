/*
 * Checks the 4 x 4 matrix as a transform of row vectors, in which row 3 of M holds the translation
 * and a positive turn about Z takes X towards Y.
 */
#include <picta/maths/matrix4.h>

#include <gtest/gtest.h>

#include <picta/maths/constants.h>

namespace {

using numina::ZoMatrix4;
using numina::ZoVector3;

TEST(Matrix4, IdentityLeavesPointsAndTheFourthFloat) {
  const ZoMatrix4& identity = ZoMatrix4::Identity();
  // Identity hands out one shared constant object, so the tests below copy it before changing it.
  EXPECT_EQ(&identity, &ZoMatrix4::Identity());
  const ZoVector3 in(1.5f, -2.25f, 1e-30f);
  ZoVector3 out;
  // Transform writes X, Y and Z only; the preset 9 would show a write to W.
  out.W = 9.0f;
  identity.Transform(in, out);
  EXPECT_EQ(out.X, in.X);
  EXPECT_EQ(out.Y, in.Y);
  EXPECT_EQ(out.Z, in.Z);
  EXPECT_EQ(out.W, 9.0f);
}

TEST(Matrix4, RotationByAQuarterTurn) {
  ZoMatrix4 m = ZoMatrix4::Identity();
  m.SetRotationZ(numina::PIO2);
  const struct {
    ZoVector3 in;
    ZoVector3 expected;
  } cases[] = {
      {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
      {{0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
      {{0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 2.0f}},
  };
  for (const auto& c : cases) {
    ZoVector3 out;
    m.Transform(c.in, out);
    // PIO2 is a rounded value, so its cosine is not exactly 0 and these two axes need a tolerance.
    EXPECT_NEAR(out.X, c.expected.X, 1e-7f);
    EXPECT_NEAR(out.Y, c.expected.Y, 1e-7f);
    EXPECT_EQ(out.Z, c.expected.Z);
  }
}

TEST(Matrix4, RowVectorsTakeTheTranslationFromRowThree) {
  ZoMatrix4 m = ZoMatrix4::Identity();
  m.SetRotationZ(numina::PIO2);
  m.M[3][0] = 10.0f;
  m.M[3][1] = 20.0f;
  m.M[3][2] = 30.0f;
  // Transforming in place must read all of the input before writing.
  ZoVector3 p(1.0f, 2.0f, 3.0f);
  // The turn makes (-2, 1, 3) of (1, 2, 3), and the translation makes it (8, 21, 33). Had X been
  // overwritten before Y was computed, Y would come out as 28.
  m.Transform(p, p);
  EXPECT_NEAR(p.X, 8.0f, 1e-6f);
  EXPECT_NEAR(p.Y, 21.0f, 1e-6f);
  EXPECT_EQ(p.Z, 33.0f);
}

TEST(Matrix4, SetRotationZReplacesEveryEntry) {
  ZoMatrix4 m;
  // Any entry that SetRotationZ left unwritten would still be 5.
  for (auto& row : m.M) {
    for (float& v : row) v = 5.0f;
  }
  m.SetRotationZ(0.0f);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(m.M[i][j], ZoMatrix4::Identity().M[i][j]);
  }
}

}  // namespace
