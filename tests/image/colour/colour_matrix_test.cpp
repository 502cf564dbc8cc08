/*
 * Checks the ready-made 3x3 colour matrices against literal values within a tolerance, and bit for
 * bit against products formed at run time with *=. The other tests fix the conventions behind
 * them: a *= b puts the product a times b in a, vectors are rows standing to the left of the
 * matrix, and input and output may be the same array.
 */
#include <picta/image/colour/colour_matrix.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace {

using picta::ZoColourMatrix;

// Compares bit patterns, so 0.0f and -0.0f differ here although == calls them equal.
void ExpectBitsEqual(const ZoColourMatrix& a, const ZoColourMatrix& b) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(a.M[i][j]), std::bit_cast<std::uint32_t>(b.M[i][j]))
          << "[" << i << "][" << j << "]";
    }
  }
}

TEST(ColourMatrix, ProductsHoldTheirPublishedValues) {
  const struct {
    const char* name;
    const ZoColourMatrix& matrix;
    ZoColourMatrix expected;
  } cases[] = {
      {"RGBToDEF",
       picta::RGBToDEF,
       {{{0.2451563f, 0.4838537f, 0.05263826f},
         {0.6386617f, -0.3051520f, 0.5203199f},
         {0.5323827f, -0.1787779f, -0.5730916f}}}},
      // The published F-row blue entry, -1.0117630, is three float steps from the product
      // of the literal factors (-1.0117633); the tolerance admits it.
      {"DEFToRGB",
       picta::DEFToRGB,
       {{{0.7064275f, 0.7061028f, 0.7060016f},
         {1.6952300f, -0.4443468f, -0.2476786f},
         {0.1271697f, 0.7946149f, -1.0117630f}}}},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(c.matrix.M[i][j], c.expected.M[i][j], 4e-7f)
            << c.name << "[" << i << "][" << j << "]";
      }
    }
  }
}

TEST(ColourMatrix, StaticProductsMatchTheRunTimeProduct) {
  // With row vectors the conversion applied first is the left factor: RGB to XYZ, then XYZ to DEF.
  ZoColourMatrix rgbToDef = picta::RGBToXYZ;
  rgbToDef *= picta::XYZToDEF;
  ExpectBitsEqual(rgbToDef, picta::RGBToDEF);
  ZoColourMatrix defToRgb = picta::DEFToXYZ;
  defToRgb *= picta::XYZToRGB;
  ExpectBitsEqual(defToRgb, picta::DEFToRGB);
}

TEST(ColourMatrix, MultiplyingByItselfGivesTheSquare) {
  ZoColourMatrix m{{{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}, {7.0f, 8.0f, 9.0f}}};
  // Each entry needs a whole row and column of the old matrix, so writing results into m too early
  // would spoil later ones. Entry [0][0] is 1*1 + 2*4 + 3*7 = 30.
  m *= m;
  ExpectBitsEqual(m, {{{30.0f, 36.0f, 42.0f}, {66.0f, 81.0f, 96.0f}, {102.0f, 126.0f, 150.0f}}});
}

TEST(ColourMatrix, TransformTakesRowVectorsAndMayWorkInPlace) {
  const ZoColourMatrix m{{{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}, {7.0f, 8.0f, 9.0f}}};
  std::array<float, 3> c = {1.0f, 10.0f, 100.0f};
  // The first result is 1*1 + 10*4 + 100*7 = 741; treating c as a column would give 1*1 + 2*10 +
  // 3*100 = 321.
  m.Transform(c, c);
  EXPECT_EQ(c, (std::array<float, 3>{741.0f, 852.0f, 963.0f}));

  // Pure red picks row 0: the red primary's XYZ.
  std::array<float, 3> xyz;
  picta::RGBToXYZ.Transform({1.0f, 0.0f, 0.0f}, xyz);
  EXPECT_EQ(xyz, (std::array<float, 3>{0.4124f, 0.2126f, 0.0193f}));
}

}  // namespace
