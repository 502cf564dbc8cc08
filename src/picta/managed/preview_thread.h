// One slice of a preview: the rows it copies from the 32-bit source into the locked display
// bitmap, and the thread body that copies them.
#pragma once

#include <cstdint>

namespace picta::Managed {

struct ZoPreviewThreadParams {
  std::int32_t StartRow = 0;  // counted from the first row of the area
  std::int32_t NumRows = 0;
  const std::uint8_t* Source = nullptr;  // pixel (0, 0) of the area
  std::uint8_t* Destination = nullptr;   // the first byte of destination row destinationY
  std::int32_t SourceStride = 0;
  std::int32_t DestinationStride = 0;
  std::int32_t DestinationOffset = 0;  // bytes cleared at the start of each row
  std::int32_t RowBytes = 0;           // bytes copied per row
};

class StaticPreviewThread {
 public:
  // pArguments must outlive DoWork.
  explicit StaticPreviewThread(ZoPreviewThreadParams* pArguments) : m_pArguments(pArguments) {}

  // Each row of the slice: DestinationOffset bytes cleared, RowBytes copied after them, and the
  // rest of the destination stride cleared.
  void DoWork();

 private:
  ZoPreviewThreadParams* m_pArguments;
};

}  // namespace picta::Managed
