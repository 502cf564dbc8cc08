// LoadJPEG: the Exif thumbnail through the metadata component and the GDI+ reader, else the
// whole image decoded by libjpeg into 32-bit B,G,R,A.
#include <optional>
#include <string>

#include <picta/core/conversion.h>
#include <picta/core/file_name.h>
#include <picta/core/native_file_name.h>
#include <picta/files/jpeg/jpeg_error.h>
#include <picta/files/jpeg/scan_limit.h>
#include <picta/files/jpegmeta/exif_thumbnail.h>
#include <picta/files/jpeg/temporary_jpeg.h>
#include <picta/image/bitmap.h>
#include <picta/platform/gdiplus/decoded_image.h>
#include <picta/platform/gdiplus/jpeg_limits.h>
#include <picta/platform/os/file_stream.h>
#include <picta/platform/os/file_system.h>

namespace picta {
namespace {

constexpr JDIMENSION kBatchRows = 256;

void PlaceRow(ZoBitmap& bitmap, std::int32_t y, const JSAMPLE* row, int components) {
  auto* out = reinterpret_cast<ZoBitmap::ZoRGBA*>(bitmap.PixelAddress(0, y));
  for (std::int32_t x = 0; x < bitmap.Width; ++x, row += components) {
    switch (components) {
      case 1:
        out[x] = ZoBitmap::ZoRGBA(row[0], row[0], row[0], 255);
        break;
      case 3:
        out[x] = ZoBitmap::ZoRGBA(row[0], row[1], row[2], 255);
        break;
      default:
        out[x] = ZoBitmap::ZoRGBA(row[0], row[1], row[2], row[3]);
        break;
    }
  }
}

// libjpeg leaves through longjmp: this frame holds nothing that needs a destructor.
bool Decode(ZoBitmap& bitmap, jpeg_decompress_struct* cinfo, JpegErrorManager* error,
            std::FILE* file, std::uint64_t fileSize) {
  jpeg_progress_mgr progress{};
  UseJumpingErrors(reinterpret_cast<j_common_ptr>(cinfo), *error);
  if (setjmp(error->Jump)) return false;
  jpeg_create_decompress(cinfo);
  // With no limit here, the JPEGMEM variable restricts nothing.
  cinfo->mem->max_memory_to_use = 0;
  LimitScans(cinfo, progress);
  jpeg_stdio_src(cinfo, file);
  jpeg_read_header(cinfo, TRUE);
  // A tiny file declaring a huge image is refused before the library builds its buffers.
  if (!gdiplus::detail::InputCanFill(cinfo->image_width, cinfo->image_height, fileSize,
                                     gdiplus::detail::kMaxJpegPixelsPerByte)) {
    return false;
  }
  jpeg_start_decompress(cinfo);
  const int components = cinfo->output_components;
  if (components != 1 && components != 3 && components != 4) return false;
  if (!bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32,
                     static_cast<std::int32_t>(cinfo->output_width),
                     static_cast<std::int32_t>(cinfo->output_height), 0x00FF0000, 0x0000FF00,
                     0x000000FF, 0xFF000000)) {
    return false;
  }
  JSAMPARRAY batch = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                 cinfo->output_width * components, kBatchRows);
  while (cinfo->output_scanline < cinfo->output_height) {
    const JDIMENSION first = cinfo->output_scanline;
    const JDIMENSION rows = jpeg_read_scanlines(cinfo, batch, kBatchRows);
    if (rows == 0) return false;
    for (JDIMENSION r = 0; r < rows; ++r) {
      PlaceRow(bitmap, static_cast<std::int32_t>(first + r), batch[r], components);
    }
  }
  bitmap.LoadedUsingAlpha = components == 4;
  jpeg_finish_decompress(cinfo);
  // Corrupt data and a premature end are warnings to the library; here they fail the load.
  return cinfo->err->num_warnings == 0;
}

bool DecodeFile(ZoBitmap& bitmap, const char16_t* resolved) {
  const std::optional<std::string> native = basalt::NativeFileName(resolved);
  if (!native) return false;
  const std::optional<os::FileStatus> status = os::StatusOfFile(native->c_str());
  const os::FileStream file =
      os::OpenRegularFileStream(native->c_str(), os::FileAccess::Read, os::FileCreation::MustExist);
  if (!status || !file) return false;
  jpeg_decompress_struct cinfo{};
  JpegErrorManager error{};
  const bool decoded = Decode(bitmap, &cinfo, &error, file.get(), status->Size);
  jpeg_destroy_decompress(&cinfo);
  return decoded;
}

// The Exif thumbnail goes through a temporary twin with the extension jpg, so that the GDI+
// reader takes it.
bool LoadExifThumbnail(ZoBitmap& bitmap, const char16_t* resolved) {
  return LoadThroughTemporaryJpeg(bitmap, [resolved](const char* twin) {
    return ExtractExifThumbnail(basalt::NarrowCopyOf(resolved).c_str(), twin);
  });
}

}  // namespace

bool ZoBitmap::LoadJPEG(const char16_t* fileName, bool thumbnail) {
  char16_t resolved[basalt::kFileNameChars];
  if (basalt::ZoFileName(fileName).Resolve(resolved, true) == nullptr) return false;
  if (thumbnail && LoadExifThumbnail(*this, resolved)) return true;
  if (!DecodeFile(*this, resolved)) {
    Destroy();
    return false;
  }
  return IsValid();
}

}  // namespace picta
