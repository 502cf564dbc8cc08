// A Catmull-Rom spline through control points whose segments are parameterised by normalised
// chord length, so that equal steps of the parameter move roughly equal distances.
#pragma once

#include <cstdint>
#include <memory>

#include <picta/maths/vector.h>

namespace picta {

class ZoCatmullRomCurve {
 public:
  // Room for capacity points. A capacity whose arrays cannot be allocated (a negative one
  // included) leaves the curve without room: IsValid is false and AddPoint refuses.
  explicit ZoCatmullRomCurve(std::int32_t capacity);
  ZoCatmullRomCurve(const ZoCatmullRomCurve&) = delete;
  ZoCatmullRomCurve& operator=(const ZoCatmullRomCurve&) = delete;
  ~ZoCatmullRomCurve();

  bool IsValid() const { return Points != nullptr; }
  std::int32_t Capacity() const { return PointCapacity; }
  std::int32_t PointCount() const { return Count; }
  bool Prepared() const { return IsPrepared; }

  // False, with nothing added, when the curve is full.
  bool AddPoint(float x, float y);
  // Settles the neighbours of the end points and the knots; does nothing when already done.
  void Prepare();
  // The point at parameter u, limited to 0 .. 1; (0, 0) for a curve of fewer than two points.
  numina::ZoVector2 Evaluate(float u);
  // The uniform Catmull-Rom point between p1 (t = 0) and p2 (t = 1).
  static numina::ZoVector2 SegmentPoint(float t, const numina::ZoVector2& p0,
                                        const numina::ZoVector2& p1,
                                        const numina::ZoVector2& p2,
                                        const numina::ZoVector2& p3);

 private:
  const numina::ZoVector2& OrderedPoint(std::int32_t position) const {
    return Points[Order[position]];
  }

  std::int32_t PointCapacity = 0;
  std::int32_t Count = 0;
  // The point index at each position: Order[i + 1] = i, with one outer neighbour before the
  // first point and one after the last.
  std::unique_ptr<std::int32_t[]> Order;
  std::unique_ptr<numina::ZoVector2[]> Points;
  // Knots[i]: the chord length from the first point to point i over the whole length.
  std::unique_ptr<float[]> Knots;
  bool IsPrepared = false;
};

}  // namespace picta
