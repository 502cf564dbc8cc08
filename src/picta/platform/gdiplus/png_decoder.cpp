// PNG files through libpng's read API: every colour type and depth to 8-bit B,G,R,A.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include <picta/platform/byte_reader.h>
#include <picta/platform/gdiplus/decoded_image.h>

namespace gdiplus::detail {
namespace {

struct Source {
  const std::uint8_t* bytes;
  std::size_t size;
  std::size_t position;
};

void ReadSource(png_structp png, png_bytep to, std::size_t count) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (source->size - source->position < count) png_error(png, "truncated");
  std::memcpy(to, source->bytes + source->position, count);
  source->position += count;
}

constexpr png_uint_32 kMaxAncillaryChunks = 1000;

// libpng allocates a text chunk's declared length before it reads it, so a few bytes could
// ask for gigabytes: every chunk up to the end marker must fit in what is left of the file,
// a header cut off before its CRC as well.
bool ChunksFitInFile(std::span<const std::uint8_t> file) {
  picta::ByteReader reader(file, 8);
  while (reader.Remaining() >= 8) {
    const auto header = reader.Bytes(8);
    const std::uint32_t length = std::uint32_t{header[0]} << 24 | std::uint32_t{header[1]} << 16 |
                                 std::uint32_t{header[2]} << 8 | header[3];
    if (std::uint64_t{length} + 4 > reader.Remaining()) return false;
    if (std::memcmp(header.data() + 4, "IEND", 4) == 0) break;
    reader.Skip(std::uint64_t{length} + 4);
  }
  return true;
}

void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void Ignore(png_structp, png_const_charp) {}

// libpng leaves through longjmp: this frame holds nothing that needs a destructor.
bool Decode(png_structp png, png_infop info, Source* source, DecodedImage& image) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, source, ReadSource);
  // A file may not hold more ancillary chunks than a real one does.
  png_set_chunk_cache_max(png, kMaxAncillaryChunks);
  png_read_info(png, info);

  png_uint_32 width = 0, height = 0;
  int depth = 0, type = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &type, &interlace, nullptr, nullptr);
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  image.hasAlpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
  image.model = (type & PNG_COLOR_MASK_COLOR) != 0 ? ColourModel::Rgb : ColourModel::Grey;

  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profileBytes = 0;
  if (png_get_iCCP(png, info, &name, &compression, &profile, &profileBytes) != 0 &&
      !CopyBytes(image.icc, profile, profileBytes)) {
    return false;
  }

  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if (!image.hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != std::uint64_t{width} * 4) return false;
  // Deflate expands a byte to at most 1032; a pixel of the file takes at least one bit.
  // Every row is read whole unless the file is interlaced.
  const Fill fill = interlace == PNG_INTERLACE_NONE ? Fill::EveryByteWritten : Fill::Cleared;
  if (!InputCanFill(width, height, source->size, 1032 * 8) ||
      !AllocatePixels(image, width, height, fill)) {
    return false;
  }
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, image.pixels.get() + std::uint64_t{y} * width * 4, nullptr);
    }
  }
  return true;
}

}  // namespace

bool DecodePng(std::span<const std::uint8_t> file, DecodedImage& image) {
  if (!ChunksFitInFile(file)) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  Source source{file.data(), file.size(), 0};
  const bool decoded = info != nullptr && Decode(png, info, &source, image);
  png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  return decoded;
}

}  // namespace gdiplus::detail
