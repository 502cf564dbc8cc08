// PNG files written through libpng: RGB, RGBA or palette, 8 bits a sample, with the library's
// text chunks.
#include <png.h>

#include <csetjmp>
#include <memory>
#include <new>

#include <picta/core/file_replacement.h>
#include <picta/image/bitmap.h>

namespace picta {
namespace {

// Everything the libpng calls take. Plain data only: a libpng error leaves through longjmp,
// which runs no destructor.
struct PngJob {
  png_structp png;
  png_infop info;
  basalt::ZoFileReplacement* file;
  const ZoBitmap* image;
  png_bytepp rows;
  int colourType;
  png_byte alphaBits;
};

void WriteToFile(png_structp png, png_bytep data, std::size_t length) {
  auto* file = static_cast<basalt::ZoFileReplacement*>(png_get_io_ptr(png));
  // png_error does not return: it jumps to the setjmp in WritePng, which then reports false.
  if (!file->Write(data, length)) png_error(png, "write failed");
}

// Every write goes straight to the descriptor: nothing to flush.
void FlushFile(png_structp) {}

bool WritePng(const PngJob& job) {
  // A libpng error in the calls below comes back here as a nonzero result. Whatever needs
  // releasing belongs to SavePNG, whose destructors run after the normal return.
  if (setjmp(png_jmpbuf(job.png)) != 0) return false;
  png_set_write_fn(job.png, job.file, WriteToFile, FlushFile);
  png_set_IHDR(job.png, job.info, static_cast<png_uint_32>(job.image->Width),
               static_cast<png_uint_32>(job.image->Height), 8, job.colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (job.colourType == PNG_COLOR_TYPE_PALETTE) {
    // The palette's alpha is not written.
    png_color palette[256];
    for (int i = 0; i < 256; ++i) {
      palette[i] = {job.image->Palette[i].Red, job.image->Palette[i].Green,
                    job.image->Palette[i].Blue};
    }
    // All 256 entries are written, however few the pixels use.
    png_set_PLTE(job.png, job.info, palette, 256);
  }
  png_color_8 bits{};
  bits.red = bits.green = bits.blue = 8;
  // Stays 0 for RGB and palette images and is 8 for RGBA, the one type here with an alpha channel.
  bits.alpha = job.alphaBits;
  png_set_sBIT(job.png, job.info, &bits);
  png_text texts[3] = {};
  texts[0].compression = PNG_TEXT_COMPRESSION_NONE;
  texts[0].key = const_cast<png_charp>("Title");
  texts[0].text = const_cast<png_charp>("PNG image saved with picta");
  texts[1].compression = PNG_TEXT_COMPRESSION_NONE;
  texts[1].key = const_cast<png_charp>("Author");
  texts[1].text = const_cast<png_charp>("Unknown");
  texts[2].compression = PNG_TEXT_COMPRESSION_zTXt;
  texts[2].key = const_cast<png_charp>("Description");
  texts[2].text = const_cast<png_charp>("Unknown bitmap content");
  png_set_text(job.png, job.info, texts, 3);
  // Writes the header, palette, significant bits and texts set above, so those calls must come
  // before it, and the rows must follow it.
  png_write_info(job.png, job.info);
  png_write_image(job.png, job.rows);
  png_write_end(job.png, nullptr);
  return true;
}

struct WriteStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Also runs on the early returns of SavePNG, where info or both pointers are still null; libpng
  // accepts that.
  ~WriteStructs() { png_destroy_write_struct(&png, &info); }
};

}  // namespace

// Works on a clone, so this bitmap keeps its pixels and format. The clone is brought to a layout
// libpng can take, row pointers are laid over it, and the file is committed only after the whole
// image is written.
bool ZoBitmap::SavePNG(const char16_t* fileName) const {
  if (IsCompressed()) return false;
  std::unique_ptr<ZoBitmap> clone(Clone());
  if (!clone || !clone->IsValid()) return false;
  // PNG stores colour that is not multiplied by alpha.
  clone->DivideColourByAlpha();
  int colourType;
  png_byte alphaBits = 0;
  // Refers to this bitmap's descriptor, not the clone's, so the choice below rests on the format
  // before conversion.
  const ZoPixelFormatDescriptor& d = PixelFormatDescriptor;
  if (d.Format == PIXEL_FORMAT_RGBA && d.BitsPerPixel <= 24) {
    // The masks place red in the lowest byte, giving R, G, B in memory on a little-endian machine,
    // the order libpng expects. A 16-bit image is widened to 24 bits here.
    if (!clone->Convert(QUALITY_HIGH, PIXEL_FORMAT_RGBA, 24, 0xFF, 0xFF00, 0xFF0000, 0)) return false;
    colourType = PNG_COLOR_TYPE_RGB;
  } else if (d.Format == PIXEL_FORMAT_RGBA || d.Format == PIXEL_FORMAT_RGBA_HDR) {
    // HDR images take this branch too and come down to 8 bits a sample.
    if (!clone->Convert(QUALITY_HIGH, PIXEL_FORMAT_RGBA, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000)) {
      return false;
    }
    colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    alphaBits = 8;
  } else if (d.Format == PIXEL_FORMAT_RGBA_PALETTISED) {
    // No conversion: the clone's pixels go out as palette indices.
    colourType = PNG_COLOR_TYPE_PALETTE;
  } else {
    return false;
  }

  const std::size_t height = static_cast<std::size_t>(clone->Height);
  // Rows lie back to back without padding: 100 pixels at 24 bits take 300 bytes, so row 2 starts
  // at byte 600.
  const std::size_t rowBytes = static_cast<std::size_t>(clone->Width) *
                               static_cast<std::size_t>(clone->PixelFormatDescriptor.BitsPerPixel / 8);
  std::unique_ptr<png_bytep[]> rows(new (std::nothrow) png_bytep[height]);
  if (!rows) return false;
  // These point into the clone's pixels, so the clone must outlive the write.
  for (std::size_t y = 0; y < height; ++y) rows[y] = clone->Pixels + y * rowBytes;

  WriteStructs structs;
  structs.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (structs.png == nullptr) return false;
  structs.info = png_create_info_struct(structs.png);
  if (structs.info == nullptr) return false;
  basalt::ZoFileReplacement file(fileName);
  // The order matters: a failed Open or WritePng stops the chain, so Commit is never reached with
  // a partial image.
  return file.Open() &&
         WritePng({structs.png, structs.info, &file, clone.get(), rows.get(), colourType,
                   alphaBits}) &&
         file.Commit(false);
}

}  // namespace picta
