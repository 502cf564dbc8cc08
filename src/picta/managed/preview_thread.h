/// @file
/// One slice of a preview: the rows it copies from the 32-bit source into the locked display
/// bitmap, and the thread body that copies them. ZoBitmap::Preview runs these itself; a caller
/// needs them only to copy rows the same way.
#pragma once

#include <cstdint>

namespace picta::Managed {

/// The rows of one preview slice and where they go. Row r of the slice (0 to NumRows - 1) is
/// area row StartRow + r, read from Source + (StartRow + r) * SourceStride and written to
/// Destination + (StartRow + r) * DestinationStride.
struct ZoPreviewThreadParams {
  /// The slice's first row, counted from the first row of the area.
  std::int32_t StartRow = 0;  // counted from the first row of the area
  /// Rows in the slice.
  std::int32_t NumRows = 0;
  /// Pixel (0, 0) of the area in the 32-bit source.
  const std::uint8_t* Source = nullptr;  // pixel (0, 0) of the area
  /// The first byte of the destination row that receives the area's first row.
  std::uint8_t* Destination = nullptr;   // the first byte of destination row destinationY
  /// Bytes from one source row to the next.
  std::int32_t SourceStride = 0;
  /// Bytes from one destination row to the next; all of them are written.
  std::int32_t DestinationStride = 0;
  /// Bytes cleared at the start of each destination row, before the copied bytes.
  std::int32_t DestinationOffset = 0;  // bytes cleared at the start of each row
  /// Bytes copied per row.
  std::int32_t RowBytes = 0;           // bytes copied per row
};

/// The body of one preview thread: copies the rows of its ZoPreviewThreadParams.
class StaticPreviewThread {
 public:
  /// pArguments must outlive DoWork.
  explicit StaticPreviewThread(ZoPreviewThreadParams* pArguments) : m_pArguments(pArguments) {}

  /// Each row of the slice: DestinationOffset bytes cleared, RowBytes copied after them, and the
  // rest of the destination stride cleared.
  void DoWork();

 private:
  ZoPreviewThreadParams* m_pArguments;
};

}  // namespace picta::Managed
