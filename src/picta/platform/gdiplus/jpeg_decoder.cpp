// JPEG files through libjpeg-turbo: grey, YCbCr, RGB, CMYK and YCCK to 8-bit B,G,R,A, with the
// ICC profile assembled from its APP2 chunks.
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>

#include <picta/platform/gdiplus/decoded_image.h>
#include <picta/platform/gdiplus/jpeg_limits.h>

namespace gdiplus::detail {
namespace {

struct ErrorState {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void Fail(j_common_ptr common) {
  std::longjmp(reinterpret_cast<ErrorState*>(common->err)->jump, 1);
}

// Silent, except that running out of data fails: a truncated file is not an image.
void Message(j_common_ptr common, int level) {
  if (level < 0 && common->err->msg_code == JWRN_JPEG_EOF) Fail(common);
}

void LimitScans(j_common_ptr common) {
  const auto* decompress = reinterpret_cast<j_decompress_ptr>(common);
  if (decompress->input_scan_number > kMaxJpegScans) Fail(common);
}

// Adobe's CMYK is stored inverted, so that 255 means no ink.
void CmykToBgra(std::uint8_t* row, std::uint32_t width, bool inverted) {
  for (std::uint32_t x = 0; x < width; ++x, row += 4) {
    std::uint32_t c = row[0], m = row[1], y = row[2], k = row[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    row[0] = static_cast<std::uint8_t>((y * k + 127) / 255);
    row[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
    row[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
    row[3] = 255;
  }
}

// libjpeg leaves through longjmp: this frame holds nothing that needs a destructor.
bool Decode(jpeg_decompress_struct* cinfo, ErrorState* error, std::span<const std::uint8_t> file,
            DecodedImage& image) {
  jpeg_progress_mgr progress{};
  progress.progress_monitor = LimitScans;
  if (setjmp(error->jump)) return false;
  jpeg_create_decompress(cinfo);
  // With no limit here, the JPEGMEM variable restricts nothing.
  cinfo->mem->max_memory_to_use = 0;
  cinfo->progress = &progress;
  jpeg_mem_src(cinfo, file.data(), file.size());
  jpeg_save_markers(cinfo, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(cinfo, TRUE);

  JOCTET* profile = nullptr;
  unsigned int profileBytes = 0;
  if (jpeg_read_icc_profile(cinfo, &profile, &profileBytes)) {
    const bool copied = CopyBytes(image.icc, profile, profileBytes);
    std::free(profile);
    if (!copied) return false;
  }
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  image.model = cmyk                                           ? ColourModel::Cmyk
                : cinfo->jpeg_color_space == JCS_GRAYSCALE ? ColourModel::Grey
                                                             : ColourModel::Rgb;
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  // The block is taken before the decoder builds its own buffers for the whole image.
  if (!InputCanFill(cinfo->image_width, cinfo->image_height, file.size(), kMaxJpegPixelsPerByte) ||
      !AllocatePixels(image, cinfo->image_width, cinfo->image_height, Fill::EveryByteWritten)) {
    return false;
  }
  jpeg_start_decompress(cinfo);
  if (cinfo->output_width != image.width || cinfo->output_height != image.height ||
      cinfo->output_components != 4) {
    return false;
  }
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = image.pixels.get() + std::uint64_t{cinfo->output_scanline} * image.width * 4;
    jpeg_read_scanlines(cinfo, &row, 1);
    if (cmyk) CmykToBgra(row, image.width, cinfo->saw_Adobe_marker);
  }
  return true;
}

}  // namespace

bool DecodeJpeg(std::span<const std::uint8_t> file, DecodedImage& image) {
  jpeg_decompress_struct cinfo{};
  ErrorState error{};
  cinfo.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = Fail;
  error.manager.emit_message = Message;
  const bool decoded = Decode(&cinfo, &error, file, image);
  jpeg_destroy_decompress(&cinfo);
  return decoded;
}

}  // namespace gdiplus::detail
