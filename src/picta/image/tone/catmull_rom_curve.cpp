#include <picta/image/tone/catmull_rom_curve.h>

#include <picta/image/tone/lookup_table.h>

namespace picta {
namespace {

using numina::ZoVector2;

// Array sizes stay within 32 bits of bytes, so that a count near the i32 limit is refused
// rather than allocated.
constexpr std::int64_t kMaxArrayBytes = 0xFFFFFFFF;
constexpr std::int64_t kMaxCapacity = kMaxArrayBytes / sizeof(ZoVector2) - 2;

float Distance(const ZoVector2& a, const ZoVector2& b) {
  return ZoVector2(a.X - b.X, a.Y - b.Y).Length();
}

// In double, where the products of floats are exact: tables take ten samples an entry, and
// extended precision would make them five times as slow to build.
float SegmentCoordinate(float t, float t2, float t3, float p0, float p1, float p2, float p3) {
  const auto a = static_cast<float>(double{p2} - p0);
  const auto b = static_cast<float>(2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3);
  const auto c = static_cast<float>(3.0 * p1 - p0 - 3.0 * p2 + p3);
  return static_cast<float>(0.5 * (2.0 * p1 + double{a} * t + double{b} * t2 + double{c} * t3));
}

}  // namespace

ZoCatmullRomCurve::ZoCatmullRomCurve(std::int32_t capacity) {
  if (capacity < 1 || capacity > kMaxCapacity) return;
  Order = AllocateTable<std::int32_t>(std::int64_t{capacity} + 2);
  Knots = AllocateTable<float>(capacity);
  if (Order == nullptr || Knots == nullptr) return;
  Points = AllocateTable<ZoVector2>(capacity);
  if (Points != nullptr) PointCapacity = capacity;
}

ZoCatmullRomCurve::~ZoCatmullRomCurve() = default;

bool ZoCatmullRomCurve::AddPoint(float x, float y) {
  if (Count >= PointCapacity) return false;
  Points[Count++] = ZoVector2(x, y);
  IsPrepared = false;
  return true;
}

void ZoCatmullRomCurve::Prepare() {
  if (IsPrepared) return;
  IsPrepared = true;
  const std::int32_t n = Count;
  if (n == 0) return;
  for (std::int32_t i = 0; i < n; ++i) Order[i + 1] = i;
  // A closed curve wraps its end neighbours around the closing point; with fewer than three
  // points that would name points that are not there, and gives the open neighbours anyway.
  const bool closed = n >= 3 && Points[0].Equals(Points[n - 1]);
  Order[0] = closed ? n - 2 : 0;
  Order[n + 1] = closed ? 1 : n - 1;

  // The segment lengths wait in Knots[1 ..] until the total is known.
  float total = 0.0f;
  for (std::int32_t s = 0; s + 1 < n; ++s) {
    const ZoVector2 middle = SegmentPoint(0.5f, OrderedPoint(s), OrderedPoint(s + 1),
                                          OrderedPoint(s + 2), OrderedPoint(s + 3));
    const float length =
        Distance(middle, OrderedPoint(s + 1)) + Distance(middle, OrderedPoint(s + 2));
    Knots[s + 1] = length;
    total += length;
  }
  Knots[0] = 0.0f;
  float sum = 0.0f;
  for (std::int32_t s = 0; s + 1 < n; ++s) {
    sum += Knots[s + 1];
    // Points that all coincide have no length to share out: every knot stays at 0.
    Knots[s + 1] = total > 0.0f ? sum / total : 0.0f;
  }
}

ZoVector2 ZoCatmullRomCurve::Evaluate(float u) {
  Prepare();
  const std::int32_t n = Count;
  if (n < 2) return {};
  const float last = Knots[n - 1];
  if (u < 0.0f) {
    u = 0.0f;
  } else if (u > last) {
    u = last;
  }
  for (std::int32_t s = 0; s + 1 < n; ++s) {
    const float start = Knots[Order[s + 1]];
    const float end = Knots[Order[s + 2]];
    if (start <= u && u <= end) {
      // A segment between coincident points has no span: it is the point itself.
      const float span = end - start;
      const float t = span > 0.0f ? (u - start) / span : 0.0f;
      return SegmentPoint(t, OrderedPoint(s), OrderedPoint(s + 1), OrderedPoint(s + 2),
                          OrderedPoint(s + 3));
    }
  }
  return {};
}

ZoVector2 ZoCatmullRomCurve::SegmentPoint(float t, const ZoVector2& p0, const ZoVector2& p1,
                                          const ZoVector2& p2, const ZoVector2& p3) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  return ZoVector2(SegmentCoordinate(t, t2, t3, p0.X, p1.X, p2.X, p3.X),
                   SegmentCoordinate(t, t2, t3, p0.Y, p1.Y, p2.Y, p3.Y));
}

}  // namespace picta
