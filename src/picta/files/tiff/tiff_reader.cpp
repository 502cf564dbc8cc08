// TIFF files read through libtiff's RGBA interface.
#include <picta/core/native_file_name.h>
#include <picta/files/tiff/tiff_handle.h>
#include <picta/image/bitmap.h>

namespace picta {
namespace {

// libtiff multiplies unassociated alpha into the colour; the bitmap holds straight colour.
void StraightenColour(std::uint8_t* pixels, std::uint64_t count) {
  for (std::uint64_t i = 0; i < count; ++i, pixels += 4) {
    const std::uint32_t alpha = pixels[3];
    if (alpha == 0 || alpha == 255) continue;
    for (int c = 0; c < 3; ++c) {
      const std::uint32_t value = (pixels[c] * 255u + alpha / 2) / alpha;
      pixels[c] = static_cast<std::uint8_t>(value > 255 ? 255 : value);
    }
  }
}

bool HasUnassociatedAlpha(TIFF* tiff) {
  std::uint16_t count = 0;
  std::uint16_t* kinds = nullptr;
  return TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) == 1 && count > 0 &&
         kinds != nullptr && kinds[0] == EXTRASAMPLE_UNASSALPHA;
}

// The most pixels that one byte of a strip can stand for, generous enough for blank fax pages:
// a tiny file that declares a huge image is refused before its block is allocated.
constexpr std::uint64_t kMostPixelsPerByte = 8192;

bool DataCanFill(TIFF* tiff, std::uint64_t width, std::uint64_t height) {
  const std::uint64_t bytes = TIFFGetSizeProc(tiff)(TIFFClientdata(tiff));
  return width <= (bytes + 1) * kMostPixelsPerByte / height;
}

}  // namespace

bool ZoBitmap::LoadTIFF(const char16_t* fileName, bool) {
  const std::optional<std::string> path = basalt::ResolvedNativeFileName(fileName);
  if (!path) return false;
  TIFF* tiff = OpenQuietly(
      [&path](TIFFOpenOptions* options) { return TIFFOpenExt(path->c_str(), "r", options); });
  if (tiff == nullptr) return false;

  std::uint32_t width = 0, height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  if (width != 0 && height != 0 && width <= INT32_MAX && height <= INT32_MAX &&
      DataCanFill(tiff, width, height) &&
      Create(PIXEL_FORMAT_RGBA, 32, static_cast<std::int32_t>(width),
             static_cast<std::int32_t>(height), 0xFF, 0xFF00, 0xFF0000, 0xFF000000, true)) {
    // Top row first, so nothing needs flipping; a damaged strip fails the read.
    if (TIFFReadRGBAImageOriented(tiff, width, height, reinterpret_cast<std::uint32_t*>(Pixels),
                                  ORIENTATION_TOPLEFT, 1) == 1) {
      if (HasUnassociatedAlpha(tiff)) StraightenColour(Pixels, std::uint64_t{width} * height);
      LoadedUsingAlpha = true;
    } else {
      Destroy();
    }
  }
  TIFFClose(tiff);
  return Pixels != nullptr;
}

}  // namespace picta
