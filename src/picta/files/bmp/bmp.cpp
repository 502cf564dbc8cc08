// BMP data from memory blocks, and BMP files written from bitmaps.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <picta/core/checked_arithmetic.h>
#include <picta/core/mapped_file.h>
#include <picta/files/byte_writer.h>
#include <picta/core/file_replacement.h>
#include <picta/platform/byte_reader.h>
#include <picta/files/mapped_file_bytes.h>
#include <picta/image/bitmap.h>

namespace picta {
namespace {

// The header fields that decide how LoadBMP reads the pixels; Width and Height keep their sign.
struct BmpHeaders {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::uint16_t BitsPerPixel = 0;
  std::uint32_t Compression = 0;
  std::uint32_t ColoursUsed = 0;
};

// Consumes exactly 54 bytes, 14 of file header and 40 of info header, so that the reader then
// stands at the colour table. Data that ends sooner gives no headers.
std::optional<BmpHeaders> ReadBmpHeaders(ByteReader& r) {
  const std::uint8_t b = r.U8();
  const std::uint8_t m = r.U8();
  r.Skip(12);  // file size, reserved, pixel-data offset
  if (!r.Ok() || b != 'B' || m != 'M') return std::nullopt;
  BmpHeaders h;
  r.Skip(4);  // info-header size
  h.Width = r.I32();
  h.Height = r.I32();
  r.Skip(2);  // planes
  h.BitsPerPixel = r.U16();
  h.Compression = r.U32();
  r.Skip(12);  // image size, resolutions
  h.ColoursUsed = r.U32();
  r.Skip(4);  // important colours
  if (!r.Ok()) return std::nullopt;
  return h;
}

// Bytes of one stored row: whole bytes rounded up to a multiple of 4.
std::uint64_t BmpStride(std::uint64_t bits, std::uint64_t width) {
  // At 24 bits and width 5, 120 bits make 15 bytes, stored as 16; at 1 bit and width 10, 2 bytes
  // are stored as 4.
  return ((bits * width + 7) / 8 + 3) & ~std::uint64_t{3};
}

}  // namespace

// Checks headers, table and row sizes against the data before creating the bitmap, then fills it
// row by row. The old image is dropped first, so a failed load does not bring it back.
bool ZoBitmap::LoadBMP(basalt::ZoMappedFile& file, bool) {
  Destroy();
  const auto bytes = ReadRemainingBytes(file);
  if (!bytes || bytes->empty()) return false;
  ByteReader r(*bytes);
  const auto headers = ReadBmpHeaders(r);
  if (!headers) return false;
  const BmpHeaders& h = *headers;
  const std::uint32_t bits = h.BitsPerPixel;
  const bool palettised = bits == 1 || bits == 2 || bits == 4 || bits == 8;
  const bool direct = bits == 16 || bits == 24 || bits == 32;
  // A width or height of INT32_MIN has no positive counterpart.
  if (h.Compression != 0 || (!palettised && !direct) || h.Width == 0 || h.Height == 0 ||
      h.Width == INT32_MIN || h.Height == INT32_MIN) {
    return false;
  }
  const std::int32_t width = std::abs(h.Width);
  const std::int32_t height = std::abs(h.Height);
  // A negative height marks rows stored from the top down; a positive one, from the bottom up.
  const bool top_row_first = h.Height < 0;

  std::uint64_t colours = 0;
  if (palettised) {
    // A count of 0 stands for the full table of the depth, for example 16 colours at 4 bits.
    colours = h.ColoursUsed != 0 ? h.ColoursUsed : std::uint64_t{1} << bits;
    if (colours > 256) colours = 256;
  }
  // Whether the table was all there is known only after the r.Ok() test below, so it must not be
  // indexed before that.
  const auto table = r.Bytes(colours * 4);
  const std::uint64_t stride = BmpStride(bits, static_cast<std::uint64_t>(width));
  const std::uint64_t row_bytes = (std::uint64_t{bits} * static_cast<std::uint64_t>(width) + 7) / 8;
  // The last row may lack its padding: two 24-bit rows of width 5 need 16 + 15 = 31 bytes, not 32.
  const auto needed = basalt::CheckedAdd(stride * static_cast<std::uint64_t>(height - 1), row_bytes);
  if (!r.Ok() || !needed || *needed > r.Remaining()) return false;
  const auto rows = r.Bytes(r.Remaining());

  // Depths of 1, 2 and 4 bits are widened to one index byte per pixel; direct colour keeps its
  // stored depth.
  if (!Create(palettised ? PIXEL_FORMAT_RGBA_PALETTISED : PIXEL_FORMAT_RGBA,
              palettised ? 8 : static_cast<std::int32_t>(bits), width, height, kDefaultMask,
              kDefaultMask, kDefaultMask, kDefaultMask, true)) {
    return false;
  }
  for (std::uint64_t i = 0; i < colours; ++i) {
    // Entries are stored as blue, green, red and a fourth byte, which is ignored in favour of full
    // opacity.
    Palette[i] = ZoRGBA(table[4 * i + 2], table[4 * i + 1], table[4 * i], 255);
  }
  const std::uint32_t per_byte = palettised ? 8 / bits : 1;
  const std::uint32_t value_mask = (1u << (palettised ? bits : 8)) - 1;
  for (std::int32_t i = 0; i < height; ++i) {
    // With height 3 stored bottom up, target row 0 comes from stored row 2.
    const std::uint64_t stored = static_cast<std::uint64_t>(top_row_first ? i : height - 1 - i);
    const std::uint8_t* source = rows.data() + stored * stride;
    std::uint8_t* target = PixelAddress(0, i);
    if (per_byte == 1) {
      // Copies the row without its padding. Palettised data of 8 bits also takes this path, since
      // one byte already holds one pixel.
      std::memcpy(target, source, row_bytes);
      continue;
    }
    for (std::int32_t j = 0; j < width; ++j) {
      // The leftmost pixel sits in the highest bits. At 4 bits, pixel 0 is shifted by 4 and pixel
      // 1 by 0; at 1 bit, pixel 10 is in byte 1 with shift 5.
      const std::uint32_t shift = (per_byte - 1 - static_cast<std::uint32_t>(j) % per_byte) * bits;
      target[j] = static_cast<std::uint8_t>((source[j / per_byte] >> shift) & value_mask);
    }
  }
  LoadedUsingAlpha = PixelFormatDescriptor.AlphaMask != 0;
  return true;
}

// Writes either 24-bit colour or 8-bit indices with a 256-entry table; compressed bitmaps and
// other pixel formats are refused.
bool ZoBitmap::SaveBMP(const char16_t* fileName) const {
  if (IsCompressed()) return false;
  std::unique_ptr<ZoBitmap> clone(Clone());
  if (!clone || !clone->IsValid()) return false;
  const ZoPixelFormat format = clone->PixelFormatDescriptor.Format;
  if (format == PIXEL_FORMAT_RGBA || format == PIXEL_FORMAT_RGBA_HDR) {
    // The conversion works on the clone, so this bitmap keeps its format. Depth and sizes are read
    // from the clone only afterwards.
    clone->Convert(QUALITY_HIGH, PIXEL_FORMAT_RGBA, 24, 0xFF0000, 0xFF00, 0xFF, 0);
  } else if (format != PIXEL_FORMAT_RGBA_PALETTISED) {
    return false;
  }
  const std::uint32_t bits = static_cast<std::uint32_t>(clone->PixelFormatDescriptor.BitsPerPixel);
  const std::uint32_t colours = bits == 8 ? 256 : 0;
  const std::uint64_t width = static_cast<std::uint64_t>(clone->Width);
  const std::uint64_t stride = BmpStride(bits, width);
  const auto image_bytes = basalt::CheckedMultiply(stride, static_cast<std::uint64_t>(clone->Height));
  // Every size field is 32 bits.
  if (!image_bytes || *image_bytes > 0xFFFFFFFFull - 54 - 4 * colours) return false;
  ByteWriter header;
  header.U8('B');
  header.U8('M');
  header.U32(static_cast<std::uint32_t>(54 + 4 * colours + *image_bytes));
  header.U16(0);
  header.U16(0);
  // Offset of the pixels: 54 for 24-bit colour, 54 + 1024 = 1078 with a table.
  header.U32(54 + 4 * colours);
  header.U32(40);
  header.U32(static_cast<std::uint32_t>(clone->Width));
  // Written positive, which commits the row loop below to bottom-up order.
  header.U32(static_cast<std::uint32_t>(clone->Height));
  header.U16(1);
  header.U16(bits);
  header.U32(0);
  header.U32(static_cast<std::uint32_t>(*image_bytes));
  header.U32(2835);
  header.U32(2835);
  header.U32(colours);
  header.U32(colours);
  for (std::uint32_t i = 0; i < colours; ++i) {
    const ZoRGBA& e = clone->Palette[i];
    header.U8(e.Blue);
    header.U8(e.Green);
    header.U8(e.Red);
    header.U8(e.Alpha);
  }
  // Every return before Commit destroys this object and its partial copy, leaving an existing file
  // as it was.
  basalt::ZoFileReplacement file(fileName);
  if (!file.Open() || !file.Write(header.Data().data(), header.Data().size())) return false;
  const std::uint64_t row_bytes = static_cast<std::uint64_t>(clone->NumPixelBytes(-1, 1, -1));
  // Bytes past row_bytes are never overwritten, so the padding of each row stays zero.
  std::vector<std::uint8_t> row(stride, 0);
  for (std::int32_t y = clone->Height - 1; y >= 0; --y) {
    std::memcpy(row.data(), clone->PixelAddress(0, y), row_bytes);
    if (!file.Write(row.data(), stride)) return false;
  }
  return file.Commit(false);
}

}  // namespace picta
