// TIFF files read through libtiff's RGBA interface and written as one LZW strip of 8-bit RGBA.
#include <tiffio.h>

#include <cstdarg>
#include <memory>

#include "core/native_file_name.h"
#include "image/bitmap.h"
#include "platform/os/file_descriptor.h"

namespace picta {
namespace {

int DropMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// open(options) with handlers on the new handle that drop libtiff's messages.
template <class Open>
TIFF* OpenQuietly(Open open) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, DropMessage, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, DropMessage, nullptr);
  TIFF* tiff = open(options);
  TIFFOpenOptionsFree(options);
  return tiff;
}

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

bool ZoBitmap::SaveTIFF(const char16_t* fileName) const {
  if (IsCompressed()) return false;
  std::unique_ptr<ZoBitmap> clone(Clone());
  if (!clone || !clone->IsValid() ||
      !clone->Convert(QUALITY_HIGH, PIXEL_FORMAT_RGBA, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000)) {
    return false;
  }
  const std::optional<std::string> path = basalt::ResolvedNativeFileName(fileName);
  if (!path) return false;
  const int descriptor = os::OpenRegularFile(path->c_str(), os::FileAccess::ReadWrite,
                                             os::FileCreation::Truncate, os::FileHints{});
  if (descriptor < 0) return false;
  // From here on the descriptor is the handle's, closed by TIFFClose.
  TIFF* tiff = OpenQuietly([&](TIFFOpenOptions* options) {
    return TIFFFdOpenExt(descriptor, path->c_str(), "w", options);
  });
  if (tiff == nullptr) {
    os::CloseDescriptor(descriptor);
    return false;
  }
  const std::uint32_t width = static_cast<std::uint32_t>(clone->Width);
  const std::uint32_t height = static_cast<std::uint32_t>(clone->Height);
  // No ExtraSamples: the fourth sample is not declared as alpha.
  bool written = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width) == 1 &&
                 TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height) == 1 &&
                 TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) == 1 &&
                 TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4) == 1 &&
                 TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height) == 1 &&
                 TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW) == 1 &&
                 TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) == 1 &&
                 TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) == 1 &&
                 TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1 &&
                 TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 150.0) == 1 &&
                 TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 150.0) == 1 &&
                 TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) == 1;
  written = written && TIFFWriteEncodedStrip(tiff, 0, clone->Pixels,
                                             static_cast<tmsize_t>(clone->NumPixelBytes())) >= 0;
  // The directory goes out here, so that its failure is seen.
  written = TIFFFlush(tiff) == 1 && written;
  TIFFClose(tiff);
  return written;
}

}  // namespace picta
