// TIFF files written as one LZW strip of 8-bit RGBA.
#include <memory>

#include <picta/core/native_file_name.h>
#include <picta/files/tiff/tiff_handle.h>
#include <picta/image/bitmap.h>
#include <picta/platform/os/file_descriptor.h>

namespace picta {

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
