// ZoBitmap::Preview: an area of the bitmap drawn into a display bitmap, its rows copied by one
// thread per slice.
#include <picta/managed/bitmap.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include <picta/files/dds/dds.h>
#include <picta/image/operation_area.h>
#include <picta/managed/preview_thread.h>
#include <picta/platform/clr/bitmap.h>

namespace picta::Managed {

namespace {

using NativeBitmap = picta::ZoBitmap;

// Bytes B,G,R,A: the byte order of the display bitmaps.
constexpr std::uint32_t kRedMask = 0x00FF0000u;
constexpr std::uint32_t kGreenMask = 0x0000FF00u;
constexpr std::uint32_t kBlueMask = 0x000000FFu;
constexpr std::uint32_t kAlphaMask = 0xFF000000u;

bool IsDisplayLayout(const NativeBitmap& bitmap) {
  return bitmap.IsPixelFormat(NativeBitmap::PIXEL_FORMAT_RGBA, 32, kRedMask, kGreenMask,
                              kBlueMask, kAlphaMask);
}

// The whole destination, locked for writing as 32-bit pixels until the lock goes out of scope.
class DestinationLock {
 public:
  explicit DestinationLock(clr::Bitmap& bitmap)
      : bitmap_(bitmap),
        data_(bitmap.LockBits({0, 0, bitmap.Width(), bitmap.Height()},
                              clr::ImageLockMode::WriteOnly, clr::PixelFormat::Format32bppArgb)) {}
  DestinationLock(const DestinationLock&) = delete;
  DestinationLock& operator=(const DestinationLock&) = delete;
  ~DestinationLock() { bitmap_.UnlockBits(data_); }

  std::uint8_t* Row(std::int32_t y) const {
    return data_.Scan0 + static_cast<std::ptrdiff_t>(y) * data_.Stride;
  }
  std::int32_t Stride() const { return data_.Stride; }
  void ClearRows(std::int32_t first, std::int32_t end) const {
    if (end > first) {
      std::memset(Row(first), 0,
                  static_cast<std::size_t>(end - first) * static_cast<std::size_t>(data_.Stride));
    }
  }

 private:
  clr::Bitmap& bitmap_;
  clr::BitmapData data_;
};

clr::Bitmap* ClearAll(clr::Bitmap& destination) {
  const DestinationLock lock(destination);
  lock.ClearRows(0, destination.Height());
  return &destination;
}

// The area in 32-bit display order, or null when it cannot be copied or converted.
std::unique_ptr<NativeBitmap> DisplayCopy(const NativeBitmap& bitmap, std::int32_t x,
                                          std::int32_t y, std::int32_t width,
                                          std::int32_t height) {
  std::unique_ptr<NativeBitmap> copy(new (std::nothrow) NativeBitmap(bitmap, x, y, width, height));
  if (!copy || copy->Pixels == nullptr ||
      !copy->Convert(NativeBitmap::QUALITY_MEDIUM, NativeBitmap::PIXEL_FORMAT_RGBA, 32, kRedMask,
                     kGreenMask, kBlueMask, kAlphaMask)) {
    return nullptr;
  }
  return copy;
}

// Runs every slice on a thread of its own and waits for all of them; a slice whose thread
// cannot be started runs on the calling thread.
void RunSlices(std::vector<ZoPreviewThreadParams>& records) {
  std::vector<StaticPreviewThread> bodies;
  bodies.reserve(records.size());
  for (ZoPreviewThreadParams& record : records) bodies.emplace_back(&record);
  std::vector<std::thread> threads;
  threads.reserve(records.size());
  for (StaticPreviewThread& body : bodies) {
    try {
      threads.emplace_back(&StaticPreviewThread::DoWork, &body);
    } catch (const std::system_error&) {
      body.DoWork();
    }
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace

clr::Bitmap* ZoBitmap::Preview(std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
                               std::int32_t areaHeight, clr::Bitmap* destinationBitmap,
                               std::int32_t destinationX, std::int32_t destinationY) {
  const NativeBitmap& bitmap = Native();
  if (destinationBitmap == nullptr) {
    throw std::invalid_argument("destinationBitmap");
  }
  if (bitmap.Pixels == nullptr) return destinationBitmap;
  clr::Bitmap& destination = *destinationBitmap;

  // A negative position counts as 0, so that nothing before the first row or column is reached.
  areaX = std::max(areaX, 0);
  areaY = std::max(areaY, 0);
  destinationX = std::max(destinationX, 0);
  destinationY = std::max(destinationY, 0);

  // Clipped in 64 bits: a position near the top of the range must not wrap.
  std::int64_t width = areaWidth;
  std::int64_t height = areaHeight;
  if (areaX >= bitmap.Width) width = 0;
  if (areaY >= bitmap.Height) height = 0;
  width = std::min({width, std::int64_t{bitmap.Width} - areaX,
                    std::int64_t{destination.Width()} - destinationX});
  height = std::min({height, std::int64_t{bitmap.Height} - areaY,
                     std::int64_t{destination.Height()} - destinationY});
  if (bitmap.IsCompressed()) {
    width &= ~std::int64_t{3};
    height &= ~std::int64_t{3};
  }
  if (width <= 0 || height <= 0) return ClearAll(destination);
  const auto rows = static_cast<std::int32_t>(height);
  const auto columns = static_cast<std::int32_t>(width);

  const NativeBitmap* source = &bitmap;
  std::unique_ptr<NativeBitmap> copy;
  if (!IsDisplayLayout(bitmap)) {
    // A DXT area copy starts at a block: the copy covers the blocks the area touches, and the
    // area starts inside it where it starts inside its first block.
    const bool blocks = bitmap.IsCompressed();
    const std::int32_t offsetX = blocks ? areaX % 4 : 0;
    const std::int32_t offsetY = blocks ? areaY % 4 : 0;
    // Inside the bitmap, whose sides are whole blocks: the rounded sizes stay 32-bit.
    copy = DisplayCopy(bitmap, areaX - offsetX, areaY - offsetY,
                       blocks ? static_cast<std::int32_t>(WholeBlocks(offsetX + columns)) : columns,
                       blocks ? static_cast<std::int32_t>(WholeBlocks(offsetY + rows)) : rows);
    if (!copy) return nullptr;
    source = copy.get();
    areaX = offsetX;
    areaY = offsetY;
  }
  // The slice records hold 32-bit strides.
  if (std::int64_t{source->Width} * 4 > INT32_MAX) return nullptr;

  const std::int32_t slices = std::max(NumOperationAreas(NumOperationThreads(), rows), 1);
  std::vector<ZoPreviewThreadParams> records(static_cast<std::size_t>(slices));

  const DestinationLock lock(destination);
  lock.ClearRows(0, destinationY);
  ZoPreviewThreadParams first;
  first.Source = source->PixelAddress(areaX, areaY);
  first.Destination = lock.Row(destinationY);
  first.SourceStride = 4 * source->Width;
  first.DestinationStride = lock.Stride();
  first.DestinationOffset = 4 * destinationX;
  first.RowBytes = 4 * columns;
  const std::int32_t share = rows / slices;
  for (std::int32_t i = 0; i < slices; ++i) {
    ZoPreviewThreadParams& record = records[static_cast<std::size_t>(i)];
    record = first;
    record.StartRow = i * share;
    record.NumRows = i == slices - 1 ? rows - (slices - 1) * share : share;
  }
  RunSlices(records);
  lock.ClearRows(destinationY + rows, destination.Height());
  return destinationBitmap;
}

}  // namespace picta::Managed
