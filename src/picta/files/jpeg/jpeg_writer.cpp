// SaveJPEG: the bitmap's colours encoded by libjpeg, with the first APP1 block of the file it
// replaces carried over on request.
#include <optional>
#include <string>
#include <vector>

#include <picta/core/conversion.h>
#include <picta/core/file_functions.h>
#include <picta/core/file_name.h>
#include <picta/core/native_file_name.h>
#include <picta/core/file_replacement.h>
#include <picta/files/jpeg/jpeg_error.h>
#include <picta/files/jpeg/replacement_destination.h>
#include <picta/files/jpegmeta/exif_thumbnail.h>
#include <picta/image/bitmap.h>
#include <picta/platform/os/file_stream.h>

namespace picta {
namespace {

constexpr int kApp1 = JPEG_APP0 + 1;

// Finds the first APP1 marker's data, which lives until the object is destroyed. libjpeg
// leaves through longjmp: this frame holds nothing that needs a destructor.
bool FindFirstApp1(jpeg_decompress_struct* cinfo, JpegErrorManager* error, std::FILE* file,
                   jpeg_saved_marker_ptr* found) {
  UseJumpingErrors(reinterpret_cast<j_common_ptr>(cinfo), *error);
  if (setjmp(error->Jump)) return false;
  jpeg_create_decompress(cinfo);
  cinfo->mem->max_memory_to_use = 0;
  jpeg_stdio_src(cinfo, file);
  jpeg_save_markers(cinfo, kApp1, 0xFFFF);
  jpeg_read_header(cinfo, FALSE);
  *found = cinfo->marker_list;
  return true;
}

// The data of the file's first APP1 block; empty when there is none or the file is no JPEG.
std::vector<std::uint8_t> CarriedBlock(const std::string& path) {
  std::vector<std::uint8_t> carried;
  const os::FileStream file =
      os::OpenRegularFileStream(path.c_str(), os::FileAccess::Read, os::FileCreation::MustExist);
  if (!file) return carried;
  jpeg_decompress_struct cinfo{};
  JpegErrorManager error{};
  jpeg_saved_marker_ptr marker = nullptr;
  if (FindFirstApp1(&cinfo, &error, file.get(), &marker) && marker != nullptr &&
      marker->data_length != 0) {
    try {
      carried.assign(marker->data, marker->data + marker->data_length);
    } catch (const std::bad_alloc&) {
      carried.clear();
    }
  }
  jpeg_destroy_decompress(&cinfo);
  return carried;
}

// A layout whose rows libjpeg-turbo reads as they are stored: blue, green, red bytes, with or
// without a fourth byte that it skips. It converts them as it converts RGB, so the file is the
// same as from the per-pixel road.
struct DirectLayout {
  J_COLOR_SPACE ColourSpace;
  int Components;
};

std::optional<DirectLayout> DirectLayoutOf(const ZoBitmap& bitmap) {
  const ZoBitmap::ZoPixelFormatDescriptor& d = bitmap.PixelFormatDescriptor;
  if (d.Format != ZoBitmap::PIXEL_FORMAT_RGBA || d.RedMask != 0xFF0000 || d.GreenMask != 0xFF00 ||
      d.BlueMask != 0xFF) {
    return std::nullopt;
  }
  if (d.BitsPerPixel == 24) return DirectLayout{JCS_EXT_BGR, 3};
  if (d.BitsPerPixel == 32 && (d.AlphaMask == 0xFF000000 || d.AlphaMask == 0)) {
    return DirectLayout{JCS_EXT_BGRX, 4};
  }
  return std::nullopt;
}

// libjpeg leaves through longjmp: this frame holds nothing that needs a destructor.
bool Encode(const ZoBitmap& bitmap, jpeg_compress_struct* cinfo, JpegErrorManager* error,
            ReplacementDestination* destination, std::int32_t quality,
            const std::uint8_t* carried, unsigned int carriedBytes, JSAMPLE* row) {
  UseJumpingErrors(reinterpret_cast<j_common_ptr>(cinfo), *error);
  if (setjmp(error->Jump)) return false;
  jpeg_create_compress(cinfo);
  cinfo->mem->max_memory_to_use = 0;
  UseReplacementDestination(cinfo, *destination);
  cinfo->image_width = static_cast<JDIMENSION>(bitmap.Width);
  cinfo->image_height = static_cast<JDIMENSION>(bitmap.Height);
  const std::optional<DirectLayout> direct = DirectLayoutOf(bitmap);
  cinfo->input_components = direct ? direct->Components : 3;
  cinfo->in_color_space = direct ? direct->ColourSpace : JCS_RGB;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, quality, TRUE);
  jpeg_start_compress(cinfo, TRUE);
  if (carriedBytes != 0) jpeg_write_marker(cinfo, kApp1, carried, carriedBytes);
  for (std::int32_t y = 0; y < bitmap.Height; ++y) {
    JSAMPROW in = row;
    if (direct) {
      in = bitmap.PixelAddress(0, y);
    } else {
      JSAMPLE* out = row;
      for (std::int32_t x = 0; x < bitmap.Width; ++x) {
        const ZoBitmap::ZoRGBA colour = bitmap.Pixel(x, y);
        *out++ = colour.Red;
        *out++ = colour.Green;
        *out++ = colour.Blue;
      }
    }
    jpeg_write_scanlines(cinfo, &in, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

}  // namespace

bool ZoBitmap::SaveJPEG(const char16_t* fileName, std::int32_t quality, bool preserveEXIF) const {
  // Refused before the old file is touched: the library would refuse these only mid-way.
  if (IsCompressed() || !IsValid() || Width <= 0 || Height <= 0 || Width > JPEG_MAX_DIMENSION ||
      Height > JPEG_MAX_DIMENSION) {
    return false;
  }
  char16_t resolved[basalt::kFileNameChars];
  if (basalt::ZoFileName(fileName).Resolve(resolved, true) == nullptr) return false;
  const std::optional<std::string> native = basalt::NativeFileName(resolved);
  if (!native) return false;
  try {
    // Made first, so that a target that cannot be replaced is left wholly alone.
    basalt::ZoFileReplacement replacement(*native);
    if (!replacement.Open()) return false;
    // The old file's Exif block loses its thumbnail on the way, while the old file itself stays
    // as it is until the new one replaces it.
    const std::optional<std::vector<std::uint8_t>> trimmed =
        basalt::FileExists(fileName)
            ? ExifBlockWithoutThumbnail(basalt::NarrowCopyOf(resolved).c_str())
            : std::nullopt;
    const std::vector<std::uint8_t> carried =
        !preserveEXIF ? std::vector<std::uint8_t>() : trimmed ? *trimmed : CarriedBlock(*native);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(Width) * 3);
    std::vector<JOCTET> buffer(kReplacementBufferBytes);
    ReplacementDestination destination{{}, &replacement, buffer.data(), buffer.size()};
    jpeg_compress_struct cinfo{};
    JpegErrorManager error{};
    const bool encoded = Encode(*this, &cinfo, &error, &destination, quality, carried.data(),
                                static_cast<unsigned int>(carried.size()), row.data());
    jpeg_destroy_compress(&cinfo);
    return encoded && replacement.Commit(false);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace picta
