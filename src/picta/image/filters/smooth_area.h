// The slice record of Smooth, shared by its two roads: smooth.cpp sums colours as PixelHDR
// reads them; smooth_edges.cpp spares edges.
#pragma once

#include <cstddef>
#include <cstdint>

#include <picta/image/operation_area.h>

namespace picta {

struct ZoSmoothArea : ZoOperationArea {
  const ZoBitmap* Source = nullptr;
  bool PreserveEdges = false;
  float EdgeFactor = 0.0f;
  // Taps of weight 0 add nothing to a sum of finite values; HDR values may be infinite.
  bool SkipZeroWeights = false;
  std::int32_t Reach = 0;  // k: the taps' offsets are -k .. k
  std::size_t TapCount = 0;
  const float* Weights = nullptr;
  const std::int32_t* XOffsets = nullptr;
  const std::int32_t* YOffsets = nullptr;
};

}  // namespace picta
