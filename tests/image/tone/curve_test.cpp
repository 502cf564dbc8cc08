/*
 * Checks the Catmull-Rom tone curve at three levels: segments and whole curves, the lookup tables
 * that BuildCurveTable makes from control points, and the line that FromEqualiser draws into a
 * bitmap. Control points are held in ControlPoints and go through CurveOf into a curve or through
 * Table into a table. Most expected values are worked out by hand; the closed-curve test takes its
 * own from SegmentPoint, which another test pins to hand-worked numbers. Output arrays are
 * prefilled with a marker, so that an entry left unwritten, or one written on a refusal, shows up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "support/conversion_fixtures.h"
#include "support/test_bitmaps.h"
#include <picta/image/bitmap.h>
#include <picta/image/tone/catmull_rom_curve.h>

namespace picta::test {
namespace {

using numina::ZoVector2;

// Two parallel arrays: x and y must have the same length, because Count looks at x alone and its
// result is used to index both.
struct ControlPoints {
  std::vector<float> x;
  std::vector<float> y;
  std::int32_t Count() const { return static_cast<std::int32_t>(x.size()); }
};

// A curve of the points' capacity holding them.
class CurveOf : public ZoCatmullRomCurve {
 public:
  // The base gets its capacity before the loop runs, so each point fits and AddPoint's result can
  // be ignored. The points are read only during construction, which lets a test pass a braced
  // temporary. Nothing is evaluated here, so a new CurveOf is still unprepared.
  explicit CurveOf(const ControlPoints& points) : ZoCatmullRomCurve(points.Count()) {
    for (std::int32_t i = 0; i < points.Count(); ++i) AddPoint(points.x[i], points.y[i]);
  }
};

// A tolerance of 0 makes this an exact comparison. A NaN coordinate fails at any tolerance, since
// no comparison with NaN holds.
void ExpectPoint(const ZoVector2& actual, float x, float y, float tolerance = 1e-6f) {
  EXPECT_NEAR(actual.X, x, tolerance);
  EXPECT_NEAR(actual.Y, y, tolerance);
}

std::vector<float> Table(const ControlPoints& points, float maxValue, std::int32_t size) {
  // No expected table holds -7, so an entry that BuildCurveTable skips cannot pass for a result,
  // not even for a zero.
  std::vector<float> table(static_cast<std::size_t>(size), -7.0f);
  // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
  // returning a vector does not allow.
  EXPECT_TRUE(ZoBitmap::BuildCurveTable(points.x.data(), points.y.data(), points.Count(),
                                        maxValue, table.data(), size));
  return table;
}

// Four evenly spaced points on y = x, so that the output expected for an input is the input
// itself.
const ControlPoints kDiagonal = {{0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f},
                          {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f}};

TEST(CatmullRomCurve, SegmentsRunFromTheSecondPointToTheThird) {
  const ZoVector2 p0(0.0f, 1.0f), p1(1.0f, 3.0f), p2(2.0f, 2.0f), p3(4.0f, 0.0f);
  // The outer points p0 and p3 only shape the segment. At 0 and 1 their weights vanish, so the
  // inner points must come back exactly, hence the zero tolerance.
  ExpectPoint(ZoCatmullRomCurve::SegmentPoint(0.0f, p0, p1, p2, p3), 1.0f, 3.0f, 0.0f);
  ExpectPoint(ZoCatmullRomCurve::SegmentPoint(1.0f, p0, p1, p2, p3), 2.0f, 2.0f, 0.0f);
  // 0.5 x (2 p1 + (p2 - p0) / 2 + (2 p0 - 5 p1 + 4 p2 - p3) / 4 + (3 p1 - p0 - 3 p2 + p3) / 8)
  ExpectPoint(ZoCatmullRomCurve::SegmentPoint(0.5f, p0, p1, p2, p3), 1.4375f, 2.75f);
}

TEST(CatmullRomCurve, EvaluatesFromTheFirstPointToTheLastAndLimitsTheParameter) {
  const ControlPoints hump = {{0.0f, 0.3f, 0.5f, 1.0f}, {0.2f, 0.9f, 0.4f, 0.0f}};
  CurveOf curve(hump);
  // Preparation is lazy: adding points leaves it undone and the first Evaluate does it.
  EXPECT_FALSE(curve.Prepared());
  ExpectPoint(curve.Evaluate(0.0f), 0.0f, 0.2f);
  EXPECT_TRUE(curve.Prepared());
  ExpectPoint(curve.Evaluate(1.0f), 1.0f, 0.0f);
  // A parameter outside 0 to 1 is limited before use, so it follows the same arithmetic as the end
  // itself and the results can be compared for exact equality.
  const ZoVector2 before = curve.Evaluate(-1.0f), start = curve.Evaluate(0.0f);
  EXPECT_EQ(before.X, start.X);
  EXPECT_EQ(before.Y, start.Y);
  const ZoVector2 after = curve.Evaluate(2.0f), end = curve.Evaluate(1.0f);
  EXPECT_EQ(after.X, end.X);
  EXPECT_EQ(after.Y, end.Y);

  // Chord-length knots: on evenly spaced collinear points the middle parameter is the middle.
  CurveOf diagonal(kDiagonal);
  ExpectPoint(diagonal.Evaluate(0.5f), 0.5f, 0.5f);
}

// The first Evaluate prepares a two-point curve that ends at (1, 1). The point added afterwards
// has to discard that preparation; if the old state were kept, parameter 1 would still give (1, 1)
// instead of (2, 0).
TEST(CatmullRomCurve, AddingAPointPreparesAgain) {
  ZoCatmullRomCurve curve(3);
  curve.AddPoint(0.0f, 0.0f);
  curve.AddPoint(1.0f, 1.0f);
  ExpectPoint(curve.Evaluate(1.0f), 1.0f, 1.0f);
  EXPECT_TRUE(curve.AddPoint(2.0f, 0.0f));
  EXPECT_FALSE(curve.Prepared());
  ExpectPoint(curve.Evaluate(1.0f), 2.0f, 0.0f);
  EXPECT_EQ(curve.PointCount(), 3);
}

TEST(CatmullRomCurve, RefusesPointsBeyondItsCapacity) {
  ZoCatmullRomCurve curve(2);
  EXPECT_TRUE(curve.AddPoint(0.0f, 0.0f));
  EXPECT_TRUE(curve.AddPoint(1.0f, 1.0f));
  // A refused point leaves the count as it was, so the curve stays usable with the points it has.
  EXPECT_FALSE(curve.AddPoint(2.0f, 2.0f));
  EXPECT_EQ(curve.PointCount(), 2);
  // An impossible capacity gives an invalid object rather than an exception. Such a curve can
  // still be called: it takes no points and evaluates to the origin.
  for (const std::int32_t capacity : {0, -1, std::numeric_limits<std::int32_t>::max()}) {
    ZoCatmullRomCurve none(capacity);
    EXPECT_FALSE(none.IsValid()) << capacity;
    EXPECT_FALSE(none.AddPoint(0.0f, 0.0f));
    ExpectPoint(none.Evaluate(0.5f), 0.0f, 0.0f, 0.0f);
  }
}

TEST(CatmullRomCurve, FewerThanTwoPointsGiveTheOrigin) {
  ZoCatmullRomCurve empty(4);
  ExpectPoint(empty.Evaluate(0.5f), 0.0f, 0.0f, 0.0f);
  ZoCatmullRomCurve single(1);
  single.AddPoint(0.5f, 0.7f);
  // One point makes no segment, so the result is the origin and not the point (0.5, 0.7).
  ExpectPoint(single.Evaluate(0.0f), 0.0f, 0.0f, 0.0f);
}

TEST(CatmullRomCurve, AClosedCurveWrapsItsEndNeighbours) {
  // A unit square traced from the origin and back: its four sides get equal knots.
  const ControlPoints square = {{0.0f, 1.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 1.0f, 0.0f}};
  // The four distinct corners. The fifth point of the square repeats the first, so the neighbour
  // before the start is corner 3, not the repeated point.
  const ZoVector2 corners[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
  CurveOf curve(square);
  const ZoVector2 wrapped =
      ZoCatmullRomCurve::SegmentPoint(0.5f, corners[3], corners[0], corners[1], corners[2]);
  // Each side takes a quarter of the parameter range, so 0.125 is the middle of the first side.
  // With the wrapped neighbours that is (0.5, -0.125), slightly outside the square.
  ExpectPoint(curve.Evaluate(0.125f), wrapped.X, wrapped.Y);
  const ZoVector2 last =
      ZoCatmullRomCurve::SegmentPoint(0.5f, corners[2], corners[3], corners[0], corners[1]);
  // The middle of the last side, which needs corner 1 as the neighbour after the end: (-0.125,
  // 0.5).
  ExpectPoint(curve.Evaluate(0.875f), last.X, last.Y);

  // Within Epsilon the end points still close the curve; beyond it they do not.
  ControlPoints nearly = square;
  // This gap still counts as closed, but it changes the chord lengths a little, which is why the
  // check below allows 1e-5.
  nearly.x.back() = 2e-7f;
  CurveOf almost(nearly);
  EXPECT_NEAR(almost.Evaluate(0.125f).Y, wrapped.Y, 1e-5f);
  nearly.x.back() = 1e-3f;
  CurveOf open(nearly);
  // Once open, the first segment no longer has corner 3 before it, so its middle moves away from
  // the wrapped Y of -0.125.
  EXPECT_GT(std::fabs(open.Evaluate(0.125f).Y - wrapped.Y), 1e-3f);
}

TEST(CatmullRomCurve, CoincidentPointsGiveNoNaN) {
  // Two kinds of zero chord: here one segment has no length but the curve has, while in the next
  // curve the total length is zero too, and dividing by it would give NaN.
  CurveOf repeated({{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}});
  CurveOf single({{0.5f, 0.5f, 0.5f}, {0.25f, 0.25f, 0.25f}});
  for (const float u : {0.0f, 0.3f, 1.0f}) {
    const ZoVector2 p = repeated.Evaluate(u);
    EXPECT_FALSE(std::isnan(p.X) || std::isnan(p.Y)) << u;
    ExpectPoint(single.Evaluate(u), 0.5f, 0.25f, 0.0f);
  }
  ExpectPoint(repeated.Evaluate(0.0f), 0.0f, 0.0f);
  ExpectPoint(repeated.Evaluate(1.0f), 1.0f, 1.0f);
}

TEST(BuildCurveTable, HoldsTheMeanOutputOfEachEntrysInputs) {
  const std::vector<float> table = Table(kDiagonal, 1.0f, 256);
  for (std::int32_t i = 0; i < 255; ++i) {
    // Entry i stands for the inputs from i / 256 to (i + 1) / 256, whose mean on the diagonal is
    // (i + 0.5) / 256; entry 64 is about 0.252.
    EXPECT_NEAR(table[i], (static_cast<float>(i) + 0.5f) / 256.0f, 2e-3f) << i;
  }
  // The last entry is no mean, which would be about 0.998, but the exact output of the end point.
  EXPECT_EQ(table[255], 1.0f);

  // Only the output axis is scaled.
  const std::vector<float> doubled = Table(kDiagonal, 2.0f, 256);
  EXPECT_NEAR(doubled[64], 2.0f * 64.5f / 256.0f, 4e-3f);
  EXPECT_EQ(doubled[255], 2.0f);
}

TEST(BuildCurveTable, AHumpPeaksInTheMiddle) {
  const std::vector<float> table = Table({{0.0f, 0.5f, 1.0f}, {0.0f, 1.0f, 0.0f}}, 1.0f, 256);
  // The last entry is left out of the search because it holds the end point. The peak at input 0.5
  // lies on the border of entries 127 and 128, hence 127.5.
  const auto peak = std::max_element(table.begin(), table.end() - 1) - table.begin();
  EXPECT_NEAR(static_cast<double>(peak), 127.5, 2.0);
  EXPECT_NEAR(table[peak], 1.0f, 0.01f);
  EXPECT_EQ(table[255], 0.0f);
}

TEST(BuildCurveTable, EntriesBeforeTheCurveStartStayAtZero) {
  const std::vector<float> table = Table({{0.5f, 1.0f}, {0.5f, 1.0f}}, 1.0f, 256);
  // Input 0.5 is where entry 128 begins. The entries below it have to be written as zero, since
  // Table filled them with -7.
  for (std::int32_t i = 0; i < 128; ++i) EXPECT_EQ(table[i], 0.0f) << i;
  EXPECT_NEAR(table[128], 0.5f, 0.01f);
  EXPECT_NEAR(table[200], 200.5f / 256.0f, 0.01f);
}

TEST(BuildCurveTable, LimitsEveryEntryButTheLast) {
  const std::vector<float> table =
      Table({{0.0f, 0.4f, 0.7f, 1.0f}, {0.5f, 1.5f, 1.8f, 2.0f}}, 1.0f, 64);
  for (std::int32_t i = 0; i < 63; ++i) {
    EXPECT_GE(table[i], 0.0f);
    EXPECT_LE(table[i], 1.0f);
  }
  // Entry 40 covers inputs near 0.63, where the curve is already above 1.5, so it is cut to 1. The
  // last entry is copied from the end point without a limit and keeps 2.
  EXPECT_EQ(table[40], 1.0f);
  EXPECT_EQ(table[63], 2.0f);
}

TEST(BuildCurveTable, EntriesThatNoSampleReachesRepeatTheOneBelow) {
  // A steep rise: the samples skip entries, which take the value of the last group.
  const std::vector<float> table =
      Table({{0.0f, 0.05f, 0.95f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}}, 1.0f, 4096);
  // Starts at 1 to have an entry below, and stops before the last entry, which is set from the end
  // point. A skipped entry left at its marker would fall below its neighbour.
  for (std::int32_t i = 1; i < 4095; ++i) EXPECT_GE(table[i], table[i - 1]) << i;
}

TEST(BuildCurveTable, RefusesNoPointsNoEntriesAndMissingArrays) {
  float table[4] = {5.0f, 5.0f, 5.0f, 5.0f};
  const float x[2] = {0.0f, 1.0f}, y[2] = {0.0f, 1.0f};
  EXPECT_FALSE(ZoBitmap::BuildCurveTable(x, y, 0, 1.0f, table, 4));
  EXPECT_FALSE(ZoBitmap::BuildCurveTable(x, y, -3, 1.0f, table, 4));
  EXPECT_FALSE(ZoBitmap::BuildCurveTable(x, y, 2, 1.0f, table, 0));
  EXPECT_FALSE(ZoBitmap::BuildCurveTable(nullptr, y, 2, 1.0f, table, 4));
  EXPECT_FALSE(ZoBitmap::BuildCurveTable(x, y, 2, 1.0f, nullptr, 4));
  // A refusal must come before the first write, so the array still holds its fives after all five
  // calls.
  for (const float v : table) EXPECT_EQ(v, 5.0f);
  // One entry holds the curve's end point.
  EXPECT_TRUE(ZoBitmap::BuildCurveTable(x, y, 2, 1.0f, table, 1));
  // The only entry is also the last one, so it takes the end point's output of 1 and not a mean.
  EXPECT_EQ(table[0], 1.0f);
}

constexpr ZoRGBA kInk(255, 0, 0, 255);

// The rows of column x that hold the ink, as [first, last]; {-1, -1} when none.
std::pair<std::int32_t, std::int32_t> InkedRows(const ZoBitmap& bitmap, std::int32_t x) {
  // Row -1 means no ink so far; it is also what the callers test to recognise an empty column.
  std::int32_t first = -1, last = -1;
  for (std::int32_t y = 0; y < bitmap.Height; ++y) {
    if (bitmap.Pixel(x, y) != kInk) continue;
    if (first < 0) first = y;
    // A gap is reported but does not stop the scan, so the returned range still spans both pieces.
    EXPECT_TRUE(last < 0 || last == y - 1) << "gap in column " << x;
    last = y;
  }
  return {first, last};
}

ZoBitmap Blank(std::int32_t width, std::int32_t height) {
  return MakeRgba(width, height, [](std::int32_t, std::int32_t) { return ZoRGBA(); });
}

TEST(FromEqualiser, DrawsAContinuousLineFromTheBottomLeft) {
  ZoBitmap bitmap = Blank(256, 256);
  const float x[2] = {0.0f, 1.0f}, y[2] = {0.0f, 1.0f};
  // Rows count downwards while outputs grow upwards: the point (0, 0) lands in row 255 and (1, 1)
  // in row 0.
  ASSERT_TRUE(bitmap.FromEqualiser(x, y, 2, kInk));
  EXPECT_EQ(bitmap.Pixel(0, 255), kInk);
  EXPECT_EQ(bitmap.Pixel(255, 0), kInk);
  auto previous = InkedRows(bitmap, 0);
  for (std::int32_t column = 1; column < 256; ++column) {
    const auto rows = InkedRows(bitmap, column);
    ASSERT_GE(rows.first, 0) << column;
    // Each column joins the one before it and keeps to the diagonal.
    EXPECT_LE(rows.first, previous.second + 1) << column;
    // With the check above, this asks that the two row ranges overlap or touch, a diagonal step
    // included: after row 200 alone, rows 199 to 201 are accepted, 198 alone is not.
    EXPECT_GE(rows.second, previous.first - 1) << column;
    EXPECT_LE(std::abs(rows.first - (255 - column)), 1) << column;
    previous = rows;
  }
}

TEST(FromEqualiser, TheAreaOnlyShortensTheWidth) {
  ZoBitmap bitmap = Blank(256, 256);
  const float x[2] = {0.0f, 1.0f}, y[2] = {0.0f, 1.0f};
  // Starting at column 100 leaves a width of 256 - 100 = 156, yet the line is drawn from column 0
  // to 155 and over the full height; the row and height of the area have no effect.
  ASSERT_TRUE(bitmap.FromEqualiser(x, y, 2, kInk, 100, 50, -1, 10));
  EXPECT_GE(InkedRows(bitmap, 0).second, 254);
  EXPECT_EQ(bitmap.Pixel(155, 0), kInk);
  for (std::int32_t column = 156; column < 256; ++column) {
    EXPECT_EQ(InkedRows(bitmap, column).first, -1) << column;
  }
}

TEST(FromEqualiser, RefusesWhatCannotBeDrawn) {
  const float x[2] = {0.0f, 1.0f}, y[2] = {0.0f, 1.0f};
  const ZoBitmap blank = Blank(8, 8);
  ZoBitmap bitmap(blank);
  EXPECT_FALSE(bitmap.FromEqualiser(x, y, 0, kInk));
  // An area that starts at the right edge, and in the next call one of width 0, leaves no column
  // to draw in. Both must fail before a pixel is touched.
  EXPECT_FALSE(bitmap.FromEqualiser(x, y, 2, kInk, 8, 0, -1, -1));
  EXPECT_FALSE(bitmap.FromEqualiser(x, y, 2, kInk, 2, 0, 0, -1));
  EXPECT_FALSE(bitmap.FromEqualiser(x, nullptr, 2, kInk));
  EXPECT_TRUE(SamePixels(bitmap, blank));
  ZoBitmap empty;
  EXPECT_FALSE(empty.FromEqualiser(x, y, 2, kInk));
}

}  // namespace
}  // namespace picta::test
