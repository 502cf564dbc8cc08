// BMP files: core (OS/2), info, V2 to V5 headers; 1, 2, 4, 8, 16, 24 and 32 bits; bit fields;
// RLE4 and RLE8; bottom-up and top-down rows.
#include <array>
#include <bit>
#include <cstring>

#include <picta/platform/byte_reader.h>
#include <picta/platform/gdiplus/decoded_image.h>

namespace gdiplus::detail {
namespace {

using picta::ByteReader;

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kV5HeaderBytes = 124;

// Unscoped, so that the raw 32-bit field of the header can be compared with these codes even when
// it holds some other value.
enum Compression : std::uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,
  kAlphaBitFields = 6,
};

constexpr std::uint32_t kProfileEmbedded = 0x4D424544;  // 'MBED'

// One channel of a bit-field pixel, widened to 8 bits by repeating its bits (so that 5-bit 31
// becomes 255) or narrowed to its top 8 bits.
struct Channel {
  // For the mask 0x7C00 the shift is 10 and the width 5. The width spans the lowest to the highest
  // set bit, and 0 means that the channel is absent.
  std::uint32_t mask = 0;
  std::int32_t shift = 0;
  std::int32_t width = 0;

  // An empty mask has 32 trailing zeros, and shifting a 32-bit value by 32 is undefined, so its
  // shift is set to 0.
  explicit Channel(std::uint32_t m = 0)
      : mask(m), shift(m == 0 ? 0 : std::countr_zero(m)), width(std::bit_width(m >> shift)) {}

  std::uint8_t Read(std::uint32_t pixel, std::uint8_t absent) const {
    if (width == 0) return absent;
    const std::uint32_t value = (pixel & mask) >> shift;
    if (width >= 8) return static_cast<std::uint8_t>(value >> (width - 8));
    std::uint32_t repeated = 0;
    std::int32_t bits = 0;
    // Repeats the value until at least 8 bits are there, then drops the surplus: 5-bit 16 becomes
    // 16 << 5 | 16 = 528 after two rounds, and 528 >> 2 is 132.
    for (; bits < 8; bits += width) repeated = repeated << width | value;
    return static_cast<std::uint8_t>(repeated >> (bits - 8));
  }
};

struct Header {
  std::int64_t width = 0;
  std::int64_t height = 0;
  bool topDown = false;
  std::uint32_t bitCount = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t coloursUsed = 0;
  // In the order red, green, blue, alpha; used only when masksGiven is set.
  std::uint32_t masks[4] = {0, 0, 0, 0};
  bool masksGiven = false;
  // An offset from the start of the file, as pixelStart is.
  std::uint64_t paletteStart = 0;
  std::uint32_t paletteEntryBytes = 4;
  std::uint64_t pixelStart = 0;
};

using Palette = std::array<std::uint32_t, 256>;  // B,G,R,A packed as in the pixel block

void Store(std::uint8_t* to, std::uint8_t blue, std::uint8_t green, std::uint8_t red,
           std::uint8_t alpha) {
  to[0] = blue, to[1] = green, to[2] = red, to[3] = alpha;
}

// Fills h, and image.icc when a V5 header embeds a profile. Signs and sizes are only read here;
// DecodeBmp rejects sides that are not positive and bit counts that do not suit the compression.
bool ReadHeader(std::span<const std::uint8_t> file, Header& h, DecodedImage& image) {
  ByteReader r(file);
  if (r.U8() != 'B' || r.U8() != 'M') return false;
  // The declared file size and the reserved fields are passed over; the real length of the span
  // sets the bounds.
  r.U32();
  r.U32();
  h.pixelStart = r.U32();
  const std::uint32_t size = r.U32();
  if (!r.Ok()) return false;
  // The core header has unsigned 16-bit sides and no compression field, so such a file is
  // bottom-up and uncompressed, and its palette entries are 3 bytes.
  if (size == kCoreHeaderBytes) {
    h.width = r.U16();
    h.height = r.U16();
    r.U16();
    h.bitCount = r.U16();
    h.paletteEntryBytes = 3;
    h.paletteStart = kFileHeaderBytes + size;
    return r.Ok();
  }
  // Eighteen bytes have been read by now, so the subtraction cannot wrap.
  if (size < 16 || size > file.size() - kFileHeaderBytes) return false;
  // Headers of 16 to 64 bytes other than the Windows ones are OS/2 2.x, whose compression
  // codes 3 and 4 mean Huffman and RLE24.
  const bool os2 = size < kInfoHeaderBytes || (size > 56 && size <= 64);
  // Starts behind the size field and ends with the declared header, so that no field is taken from
  // the masks or palette that follow.
  ByteReader info(file.first(kFileHeaderBytes + size), kFileHeaderBytes + 4);
  h.width = info.I32();
  const std::int32_t height = info.I32();
  info.U16();
  h.bitCount = info.U16();
  h.compression = info.U32();
  info.U32();
  info.U32();
  info.U32();
  h.coloursUsed = info.U32();
  info.U32();
  if (size < 20) h.compression = kRgb;
  if (size < 36) h.coloursUsed = 0;
  if (os2 && (h.compression == kBitFields || h.compression > kRle4)) return false;
  if (height == INT32_MIN) return false;
  // A negative height marks top-down rows: -480 gives 480 rows, the first one at the top.
  h.topDown = height < 0;
  h.height = height < 0 ? -static_cast<std::int64_t>(height) : height;
  h.paletteStart = kFileHeaderBytes + size;
  if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
    const std::uint32_t count = h.compression == kBitFields ? 3 : 4;
    // Headers of 52 bytes or more hold the masks inside, with an alpha mask only from 56 bytes on.
    // With shorter ones the masks follow the header, and the palette start moves past them: 12
    // bytes for three masks, 16 for four.
    if (size >= 52 && !os2) {
      ByteReader m(file, kFileHeaderBytes + kInfoHeaderBytes);
      for (std::uint32_t i = 0; i < 4; ++i) h.masks[i] = (i < 3 || size >= 56) ? m.U32() : 0;
      if (!m.Ok()) return false;
    } else {
      ByteReader m(file, h.paletteStart);
      for (std::uint32_t i = 0; i < count; ++i) h.masks[i] = m.U32();
      if (!m.Ok()) return false;
      h.paletteStart += count * 4;
    }
    h.masksGiven = true;
  }
  if (size >= kV5HeaderBytes) {
    ByteReader v5(file, kFileHeaderBytes + 56);
    const std::uint32_t space = v5.U32();
    ByteReader profile(file, kFileHeaderBytes + 112);
    const std::uint64_t offset = profile.U32();
    const std::uint64_t length = profile.U32();
    // The profile's offset counts from the info header, not from the start of the file. A profile
    // that does not lie within the file is ignored; only a failed copy fails the decoding.
    const std::uint64_t start = kFileHeaderBytes + offset;
    if (v5.Ok() && profile.Ok() && space == kProfileEmbedded && length > 0 &&
        start <= file.size() && length <= file.size() - start &&
        !CopyBytes(image.icc, file.data() + start, length)) {
      return false;
    }
  }
  return info.Ok();
}

bool ReadPalette(std::span<const std::uint8_t> file, const Header& h, Palette& palette) {
  // Entries the file does not supply stay opaque black, so any index has a colour.
  palette.fill(0xFF000000u);
  // Zero colours used means a full palette, and a larger count is cut to what the bits can
  // address: 20 entries at 4 bits become 16. DecodeBmp calls this for at most 8 bits, which keeps
  // the shift small.
  std::uint64_t count = h.coloursUsed != 0 ? h.coloursUsed : 1u << h.bitCount;
  if (count > (1u << h.bitCount)) count = 1u << h.bitCount;
  ByteReader r(file, h.paletteStart);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint32_t blue = r.U8(), green = r.U8(), red = r.U8();
    if (h.paletteEntryBytes == 4) r.U8();
    palette[i] = blue | green << 8 | red << 16 | 0xFF000000u;
  }
  return r.Ok();
}

void StoreIndex(std::uint8_t* to, const Palette& palette, std::uint32_t index) {
  // The packed word is copied as it lies in memory, which gives B,G,R,A on a little-endian
  // machine. The mask keeps the index within the 256 entries.
  std::memcpy(to, &palette[index & 0xFF], 4);
}

bool DecodeUncompressed(std::span<const std::uint8_t> file, const Header& h,
                        const Palette& palette, DecodedImage& image) {
  const std::uint64_t bits = static_cast<std::uint64_t>(h.width) * h.bitCount;
  // Rows fill whole 32-bit words: five 24-bit pixels are 120 bits, so the stride is 16 bytes while
  // the pixels themselves take 15.
  const std::uint64_t stride = (bits + 31) / 32 * 4;
  const std::uint64_t lastRow = (bits + 7) / 8;
  if (h.pixelStart > file.size()) return false;
  // The size test comes before the allocation and guards every read below. With sides under 2^31
  // and at most 32 bits a pixel, its product stays within 64 bits.
  const std::uint64_t available = file.size() - h.pixelStart;
  // The last row need not carry its padding.
  if (stride * (static_cast<std::uint64_t>(h.height) - 1) + lastRow > available) return false;
  if (!AllocatePixels(image, h.width, h.height)) return false;

  // Without masks, 16-bit pixels are read as 5-5-5 and 32-bit ones as 8-8-8. The alpha mask stays
  // 0, so the spare bits are ignored and the image is opaque.
  std::uint32_t defaults[4] = {0, 0, 0, 0};
  if (h.bitCount == 16) defaults[0] = 0x7C00, defaults[1] = 0x3E0, defaults[2] = 0x1F;
  if (h.bitCount == 32) defaults[0] = 0xFF0000, defaults[1] = 0xFF00, defaults[2] = 0xFF;
  const std::uint32_t* masks = h.masksGiven ? h.masks : defaults;
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
  image.hasAlpha = alpha.width != 0;

  const std::uint32_t width = image.width;
  for (std::uint32_t row = 0; row < image.height; ++row) {
    const std::uint8_t* in = file.data() + h.pixelStart + row * stride;
    const std::uint32_t y = h.topDown ? row : image.height - 1 - row;
    std::uint8_t* out = image.pixels.get() + static_cast<std::uint64_t>(y) * width * 4;
    for (std::uint32_t x = 0; x < width; ++x, out += 4) {
      switch (h.bitCount) {
        case 1:
        case 2:
        case 4: {
          // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 gives bit 12 and shift
          // 0, the low half of the second byte.
          const std::uint32_t bit = x * h.bitCount;
          const std::uint32_t shift = 8 - h.bitCount - bit % 8;
          StoreIndex(out, palette, (in[bit / 8] >> shift) & ((1u << h.bitCount) - 1));
          break;
        }
        case 8:
          StoreIndex(out, palette, in[x]);
          break;
        case 24:
          Store(out, in[3 * x], in[3 * x + 1], in[3 * x + 2], 255);
          break;
        default: {
          // Only 16 and 32 bits get here, as DecodeBmp admits no other counts. A missing colour
          // channel reads as 0 and a missing alpha as 255.
          std::uint32_t pixel = 0;
          const std::uint32_t bytes = h.bitCount / 8;
          for (std::uint32_t i = 0; i < bytes; ++i) pixel |= std::uint32_t{in[bytes * x + i]} << (8 * i);
          Store(out, blue.Read(pixel, 0), green.Read(pixel, 0), red.Read(pixel, 0),
                alpha.Read(pixel, 255));
        }
      }
    }
  }
  return true;
}

// Pixels that the runs skip stay transparent.
bool DecodeRle(std::span<const std::uint8_t> file, const Header& h, const Palette& palette,
               DecodedImage& image) {
  // Must precede the subtraction below, which would wrap. The factor there is ten times 255 / 2,
  // that is 1275 pixels for each byte.
  if (h.pixelStart > file.size()) return false;
  // A two-byte run gives at most 255 pixels; a file whose runs could not cover a tenth of the
  // image is refused rather than taken as mostly skipped.
  if (!InputCanFill(h.width, h.height, file.size() - h.pixelStart, 1275) ||
      !AllocatePixels(image, h.width, h.height)) {
    return false;
  }
  const bool four = h.compression == kRle4;
  const std::uint64_t width = image.width, height = image.height;
  std::uint64_t x = 0, row = 0, written = 0;
  // Pixels beyond the right edge or the last row are dropped, yet x still advances: a long run
  // never wraps into the next row.
  const auto put = [&](std::uint32_t index) {
    if (x < width && row < height) {
      const std::uint64_t y = h.topDown ? row : height - 1 - row;
      StoreIndex(image.pixels.get() + (y * width + x) * 4, palette, index);
      ++written;
    }
    ++x;
  };
  ByteReader r(file, h.pixelStart);
  while (row < height) {
    const std::uint32_t count = r.U8();
    const std::uint32_t value = r.U8();
    if (!r.Ok()) return false;
    if (count > 0) {
      // An RLE4 run alternates the two halves of its byte: count 3 with value 0x12 gives 1, 2, 1.
      for (std::uint32_t i = 0; i < count; ++i) put(four ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
    } else if (value == 0) {
      x = 0, ++row;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      // A jump moves right and onward in file rows without writing; x is kept, not reset.
      x += r.U8();
      row += r.U8();
    } else {
      // Literal pixels. In RLE4 one byte serves two of them, so the odd one takes the low half of
      // the byte kept here.
      std::uint32_t pending = 0;
      for (std::uint32_t i = 0; i < value; ++i) {
        if (four && i % 2 == 1) {
          put(pending & 15);
          continue;
        }
        pending = r.U8();
        put(four ? pending >> 4 : pending);
      }
      // Literal data is padded to an even length: 5 RLE4 pixels use 3 bytes and one of padding.
      const std::uint32_t used = four ? (value + 1) / 2 : value;
      if (used % 2 == 1) r.U8();
    }
    if (!r.Ok()) return false;
  }
  // The position only moves forward, so no pixel is stored twice, and a smaller count means that
  // some were skipped.
  image.hasAlpha = written < width * height;
  return true;
}

}  // namespace

bool DecodeBmp(std::span<const std::uint8_t> file, DecodedImage& image) {
  Header h;
  if (!ReadHeader(file, h, image) || h.width <= 0 || h.height <= 0) return false;
  const std::uint32_t bits = h.bitCount;
  switch (h.compression) {
    case kRgb:
      if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return false;
      }
      break;
    case kRle8:
    case kRle4:
      if (bits != (h.compression == kRle8 ? 8u : 4u)) return false;
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (bits != 16 && bits != 32) return false;
      // A 16-bit pixel has no bits above 0xFFFF, so a mask reaching there cannot be met.
      for (std::uint32_t mask : h.masks) {
        if (bits == 16 && mask > 0xFFFF) return false;
      }
      break;
    default:
      return false;
  }
  // Left unfilled above 8 bits, where no decoding path reads it.
  Palette palette;
  if (bits <= 8 && !ReadPalette(file, h, palette)) return false;
  if (h.compression == kRle8 || h.compression == kRle4) return DecodeRle(file, h, palette, image);
  return DecodeUncompressed(file, h, palette, image);
}

}  // namespace gdiplus::detail
