// BMP, GIF, PNG and JPEG files through the decoder layer, with their Exif properties.
#include <algorithm>
#include <memory>

#include <picta/core/native_file_name.h>
#include <picta/image/bitmap.h>
#include <picta/platform/gdiplus/gdiplus.h>

namespace picta {
namespace {

constexpr double kThumbnailSide = 252.0;

struct DisposeImage {
  void operator()(gdiplus::Image* image) const { gdiplus::DisposeImage(image); }
};
using Image = std::unique_ptr<gdiplus::Image, DisposeImage>;

// Once per process, also when threads arrive together; a failed start is not retried.
bool StartGdiplus() {
  static const bool started = [] {
    std::uintptr_t token = 0;
    gdiplus::StartupInput input;
    return gdiplus::Startup(&token, &input, nullptr) == gdiplus::Ok;
  }();
  return started;
}

std::uint32_t ImageWidth(gdiplus::Image* image) {
  std::uint32_t width = 0;
  gdiplus::GetImageWidth(image, &width);
  return width;
}

std::uint32_t ImageHeight(gdiplus::Image* image) {
  std::uint32_t height = 0;
  gdiplus::GetImageHeight(image, &height);
  return height;
}

bool CarriesAlpha(gdiplus::Image* image) {
  gdiplus::PixelFormat format = 0;
  gdiplus::GetImagePixelFormat(image, &format);
  return format == gdiplus::PixelFormat16bppARGB1555 || format == gdiplus::PixelFormat32bppARGB ||
         format == gdiplus::PixelFormat32bppPARGB || format == gdiplus::PixelFormat64bppARGB ||
         format == gdiplus::PixelFormat64bppPARGB;
}

// The longer side becomes 252 pixels; the shorter keeps the proportion but at least 1 pixel.
Image Thumbnail(gdiplus::Image* image) {
  const double w = ImageWidth(image), h = ImageHeight(image);
  const double longer = std::max(w, h);
  const auto side = [longer](double length) {
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(kThumbnailSide * length / longer));
  };
  gdiplus::Image* thumbnail = nullptr;
  gdiplus::GetImageThumbnail(image, w > h ? 252 : side(w), w > h ? side(h) : 252, &thumbnail);
  return Image(thumbnail);
}

bool CreateRgba(ZoBitmap& bitmap, std::uint32_t width, std::uint32_t height, bool clear) {
  return width <= INT32_MAX / 4 && height <= INT32_MAX &&
         bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, static_cast<std::int32_t>(width),
                       static_cast<std::int32_t>(height), 0xFF0000, 0xFF00, 0xFF, 0xFF000000, clear);
}

void* ProvideBlock(void* bitmap, std::uint32_t width, std::uint32_t height, bool clear) {
  auto& target = *static_cast<ZoBitmap*>(bitmap);
  return CreateRgba(target, width, height, clear) ? target.Pixels : nullptr;
}

// The thumbnail's pixels into a new bitmap; a failed lock leaves them cleared.
void CopyPixels(gdiplus::Image* source, ZoBitmap& bitmap) {
  const std::uint32_t width = ImageWidth(source), height = ImageHeight(source);
  if (!CreateRgba(bitmap, width, height, true)) return;
  gdiplus::BitmapData data;
  data.Scan0 = bitmap.Pixels;
  data.Stride = static_cast<std::int32_t>(width * 4);
  const gdiplus::Rect all{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
  if (gdiplus::BitmapLockBits(source, &all,
                              gdiplus::ImageLockModeRead | gdiplus::ImageLockModeUserInputBuf,
                              gdiplus::PixelFormat32bppARGB, &data) == gdiplus::Ok) {
    gdiplus::BitmapUnlockBits(source, &data);
  }
}

}  // namespace

bool ZoBitmap::LoadGdiplus(const char16_t* fileName, bool thumbnail) {
  const std::optional<std::string> path = basalt::ResolvedNativeFileName(fileName);
  if (!StartGdiplus() || !path) return false;
  gdiplus::Image* opened = nullptr;
  if (thumbnail) {
    gdiplus::CreateBitmapFromFile(path->c_str(), &opened);
  } else {
    // The decoder writes into this bitmap's own block, which it creates.
    const gdiplus::PixelTarget target{ProvideBlock, this};
    gdiplus::CreateBitmapFromFileICMInto(path->c_str(), target, &opened);
  }
  Image full(opened);
  if (!full || ImageWidth(full.get()) == 0) {
    // A decode that failed half-way has left its bytes in the block.
    if (!thumbnail) Destroy();
    return false;
  }
  if (thumbnail) {
    const Image small = Thumbnail(full.get());
    if (!small) return false;
    CopyPixels(small.get(), *this);
  }
  EXIFRecord.ReadPropertyItems(*full);
  EXIFRecord.Width = Width;
  EXIFRecord.Height = Height;
  LoadedUsingAlpha = CarriesAlpha(full.get());
  return Pixels != nullptr;
}

}  // namespace picta
