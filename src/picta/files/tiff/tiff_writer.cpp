// TIFF files written as one LZW strip of 8-bit RGBA.
#include <cstdio>
#include <memory>

#include <picta/core/file_replacement.h>
#include <picta/files/tiff/tiff_handle.h>
#include <picta/image/bitmap.h>

namespace picta {
namespace {

// The handle is the address of the ZoFileReplacement that SaveTIFF gives to TIFFClientOpenExt; the
// library hands it back to each callback, so the cast holds only for that type.
basalt::ZoFileReplacement& FileOf(thandle_t handle) {
  return *static_cast<basalt::ZoFileReplacement*>(handle);
}

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t n) {
  return n < 0 ? -1 : static_cast<tmsize_t>(FileOf(handle).Read(buffer, static_cast<std::size_t>(n)));
}

tmsize_t WriteProc(thandle_t handle, void* data, tmsize_t n) {
  // Reports the full count or -1, never a partial one; a negative n is turned away before the cast
  // could make it a huge size.
  return n >= 0 && FileOf(handle).Write(data, static_cast<std::size_t>(n)) ? n : -1;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  basalt::ZoFileReplacement& file = FileOf(handle);
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return static_cast<toff_t>(-1);
  // With SEEK_END, a size of 1000 and an offset of -8, the target below wraps round to 992.
  const std::uint64_t base = whence == SEEK_CUR ? file.Tell() : whence == SEEK_END ? file.Size() : 0;
  // Offsets back from the base arrive wrapped; unsigned addition unwraps them.
  const std::uint64_t target = base + offset;
  return file.Seek(target) ? target : static_cast<toff_t>(-1);
}

// The replacement is closed by its commit, not by the library.
int CloseProc(thandle_t) { return 0; }

toff_t SizeProc(thandle_t handle) { return FileOf(handle).Size(); }

// Returning 0 tells libtiff that no mapping is available, so it reads through ReadProc instead.
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

}  // namespace

bool ZoBitmap::SaveTIFF(const char16_t* fileName) const {
  if (IsCompressed()) return false;
  std::unique_ptr<ZoBitmap> clone(Clone());
  // These masks put red in the lowest byte, so the pixels lie in memory as red, green, blue,
  // alpha, the sample order the strip needs; the default masks would put blue first. Only the
  // clone is converted.
  if (!clone || !clone->IsValid() ||
      !clone->Convert(QUALITY_HIGH, PIXEL_FORMAT_RGBA, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000)) {
    return false;
  }
  basalt::ZoFileReplacement file(fileName);
  if (!file.Open()) return false;
  // "m": the new file is written, never mapped.
  TIFF* tiff = OpenQuietly([&](TIFFOpenOptions* options) {
    return TIFFClientOpenExt(file.Copy().c_str(), "wm", &file, ReadProc, WriteProc, SeekProc,
                             CloseProc, SizeProc, MapProc, UnmapProc, options);
  });
  if (tiff == nullptr) return false;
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
  // ROWSPERSTRIP equals the height, so strip 0 is the whole image: 100 x 50 pixels go out as 20000
  // bytes.
  written = written && TIFFWriteEncodedStrip(tiff, 0, clone->Pixels,
                                             static_cast<tmsize_t>(clone->NumPixelBytes())) >= 0;
  // The directory goes out here, so that its failure is seen.
  written = TIFFFlush(tiff) == 1 && written;
  // Runs after a failure too, because it frees the handle, and before the commit, because closing
  // can still call back into file.
  TIFFClose(tiff);
  return written && file.Commit(false);
}

}  // namespace picta
