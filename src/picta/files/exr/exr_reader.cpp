// OpenEXR files read through the library's RGBA interface as half-float bitmaps.
#include <ImfHeader.h>
#include <ImfRgbaFile.h>

#include <picta/core/file_handle.h>
#include <picta/core/native_file_name.h>
#include <picta/files/exr/exr_input.h>
#include <picta/files/exr/exr_threads.h>
#include <picta/image/bitmap.h>

namespace picta {

bool ZoBitmap::LoadEXR(const char16_t* fileName, bool) {
  const std::optional<std::string> path = basalt::ResolvedNativeFileName(fileName);
  // Our own opening takes regular files only, so that a FIFO named .exr cannot block.
  basalt::ZoFileHandle handle;
  if (!path ||
      !handle.OpenNative(path->c_str(), basalt::FILE_MODE_READ, false, basalt::FILE_FLAG_RANDOM_ACCESS)) {
    return false;
  }
  const std::int64_t size = basalt::FileSize(handle);
  if (size <= 0) return false;
  const std::optional<ExrLayout> layout =
      ExrPixelsFitFile(path->c_str(), handle.Descriptor(), static_cast<std::uint64_t>(size));
  if (!layout) return false;
  try {
    ExrDescriptorStream stream(path->c_str(), handle.Descriptor(), static_cast<std::uint64_t>(size));
    // Before the file, whose buffers its thread count sets, and gone after it.
    ExrThreads threads(*layout);
    Imf::RgbaInputFile file(stream, threads.FileThreads());
    const Imath::Box2i window = file.dataWindow();
    // In 64 bits: an inverted window or one of 2^31 pixels or more is refused before any
    // block is taken, and Create refuses a block over its cap.
    const std::int64_t spanX = std::int64_t{window.max.x} - window.min.x;
    const std::int64_t spanY = std::int64_t{window.max.y} - window.min.y;
    if (spanX < 0 || spanY < 0 || spanX >= INT32_MAX || spanY >= INT32_MAX) return false;
    const std::int64_t width = spanX + 1;
    // Not cleared: the library writes every pixel of the window, filling absent channels, or
    // throws and the block is dropped.
    if (Create(PIXEL_FORMAT_RGBA_HDR, 64, static_cast<std::int32_t>(width),
               static_cast<std::int32_t>(spanY + 1), 0, 1, 2, 3, false)) {
      // The library addresses pixel (x, y) at base + x + y * width, so data-window pixel
      // (min.x, min.y) must land on the block's first pixel. Unsigned arithmetic, since the
      // base itself may lie outside the block.
      const std::uint64_t before =
          static_cast<std::uint64_t>(window.min.x + std::int64_t{window.min.y} * width) * sizeof(Imf::Rgba);
      auto* base = reinterpret_cast<Imf::Rgba*>(reinterpret_cast<std::uintptr_t>(Pixels) - before);
      file.setFrameBuffer(base, 1, static_cast<std::size_t>(width));
      file.readPixels(window.min.y, window.max.y);
      LoadedUsingAlpha = true;
    }
  } catch (...) {
    // A damaged or unreadable file, or memory running short inside the library.
    Destroy();
    return false;
  }
  return Pixels != nullptr;
}

}  // namespace picta
