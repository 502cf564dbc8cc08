// Conversion between the uncompressed pixel formats, and the dispatch of the DXT pairs.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include <emmintrin.h>

#include <picta/image/float_pixels.h>
#include <picta/image/operation_area.h>
#include <picta/image/pixel_block.h>
#include <picta/image/geometry/pixel_moves.h>

namespace picta {
namespace {

using ZoRGBA = ZoBitmap::ZoRGBA;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

bool IsUncompressed(ZoBitmap::ZoPixelFormat format) {
  return format == ZoBitmap::PIXEL_FORMAT_RGBA || format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR ||
         format == ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED;
}

bool IsDxt(ZoBitmap::ZoPixelFormat format) {
  return format >= ZoBitmap::PIXEL_FORMAT_DXT1 && format <= ZoBitmap::PIXEL_FORMAT_DXT5;
}

// A byte layout whose masks are all 0, as the defaults are at 8 bits, would keep nothing of
// the picture: every pixel would read back as opaque black.
bool HoldsNoChannel(ZoBitmap::ZoPixelFormat format, std::uint32_t red, std::uint32_t green,
                    std::uint32_t blue, std::uint32_t alpha) {
  return format == ZoBitmap::PIXEL_FORMAT_RGBA && (red | green | blue | alpha) == 0;
}

// Moves between byte layouts by tables that the accessors fill themselves. A layout's channels
// are bit fields, so a pixel reads as the OR of what each of its bytes reads as alone, and
// writes as the OR of what each channel writes alone: the tables give the accessors' bytes.
struct ZoByteMoves {
  // Unpack[k][v]: the colour (as its four bytes in memory order) of a pixel whose byte k is
  // v and whose other bytes are 0.
  std::uint32_t Unpack[4][256];
  // Pack[c][v]: the raw pixel of a colour whose channel c (Blue, Green, Red, Alpha) is v and
  // whose other channels are 0.
  std::uint32_t Pack[4][256];
};

bool IsByteLayout(const ZoBitmap& bitmap) {
  return bitmap.PixelFormatDescriptor.Format == ZoBitmap::PIXEL_FORMAT_RGBA;
}

void FillByteMoves(ZoByteMoves& moves, const ZoBitmap& source, ZoBitmap& target) {
  const std::int32_t sourceBytes = PixelBytes(source);
  const std::int32_t targetBytes = PixelBytes(target);
  for (std::int32_t v = 0; v < 256; ++v) {
    const auto byte = static_cast<std::uint8_t>(v);
    for (std::int32_t k = 0; k < 4; ++k) {
      std::uint8_t pixel[4] = {0, 0, 0, 0};
      pixel[k] = byte;
      ZoRGBA c;
      if (k < sourceBytes && IsByteLayout(source)) c = source.ReadPixel(pixel);
      std::memcpy(&moves.Unpack[k][v], &c, sizeof c);
    }
    for (std::int32_t channel = 0; channel < 4; ++channel) {
      std::uint8_t colour[4] = {0, 0, 0, 0};
      colour[channel] = byte;
      ZoRGBA c;
      std::memcpy(&c, colour, sizeof c);
      std::uint8_t pixel[4] = {0, 0, 0, 0};
      if (targetBytes <= 4) target.WritePixel(pixel, c);
      std::uint32_t raw = 0;
      for (std::int32_t k = 0; k < 4; ++k) raw |= std::uint32_t{pixel[k]} << (8 * k);
      moves.Pack[channel][v] = raw;
    }
  }
}

// Where each byte of a colour (Blue, Green, Red, Alpha) comes from, when the tables move whole
// bytes: a source byte, or a constant.
struct ZoByteSources {
  std::int32_t From[4] = {-1, -1, -1, -1};
  std::uint8_t Constant[4] = {0, 0, 0, 0};
};

// Unpack as whole-byte moves: each source byte lands whole in one colour byte that no other
// byte sets, over bits that are otherwise 0. False when the tables do anything else.
bool UnpackMovesBytes(const ZoByteMoves& m, std::int32_t sourceBytes, ZoByteSources& colour) {
  std::uint32_t constant = 0;
  for (std::int32_t k = 0; k < sourceBytes; ++k) constant |= m.Unpack[k][0];
  for (std::int32_t c = 0; c < 4; ++c) {
    colour.Constant[c] = static_cast<std::uint8_t>(constant >> (8 * c));
  }
  for (std::int32_t k = 0; k < sourceBytes; ++k) {
    const std::uint32_t base = m.Unpack[k][0];
    const std::uint32_t one = m.Unpack[k][1] ^ base;
    std::int32_t lands = -1;
    for (std::int32_t c = 0; c < 4; ++c) {
      if (one == 1u << (8 * c)) lands = c;
    }
    for (std::uint32_t v = 0; v < 256; ++v) {
      const std::uint32_t expected = lands < 0 ? base : base | (v << (8 * lands));
      if (m.Unpack[k][v] != expected) return false;
    }
    if (lands < 0) continue;
    if (colour.From[lands] >= 0 || colour.Constant[lands] != 0) return false;
    colour.From[lands] = k;
  }
  return true;
}

// The target pixel's bytes in terms of the source's, when both sides move whole bytes: each
// target byte is a source byte (its index) or a constant (-1, with the byte in fill).
bool MovesWholeBytes(const ZoByteMoves& m, std::int32_t sourceBytes, std::int32_t targetBytes,
                     std::int32_t (&from)[4], std::uint32_t& fill) {
  ZoByteSources colour;
  if (!UnpackMovesBytes(m, sourceBytes, colour)) return false;
  std::int32_t fromChannel[4] = {-1, -1, -1, -1};
  for (std::int32_t c = 0; c < 4; ++c) {
    const std::uint32_t top = m.Pack[c][255];
    std::int32_t lands = -1;
    for (std::int32_t j = 0; j < targetBytes; ++j) {
      if (top == 0xFFu << (8 * j)) lands = j;
    }
    if (lands < 0 && top != 0) return false;
    for (std::uint32_t v = 0; v < 256; ++v) {
      if (m.Pack[c][v] != (lands < 0 ? 0 : v << (8 * lands))) return false;
    }
    if (lands < 0) continue;
    if (fromChannel[lands] >= 0) return false;
    fromChannel[lands] = c;
  }
  fill = 0;
  for (std::int32_t j = 0; j < 4; ++j) {
    const std::int32_t c = fromChannel[j];
    from[j] = c < 0 ? -1 : colour.From[c];
    if (c >= 0 && from[j] < 0) fill |= std::uint32_t{colour.Constant[c]} << (8 * j);
  }
  return true;
}

// Pack as shifts: each channel keeps its top bits in one field of the target pixel.
struct ZoPackShifts {
  std::uint32_t Shift[4] = {};  // the channel's lowest kept bit, from the colour's bit 0
  std::uint32_t Mask[4] = {};   // the kept bits, as a value
  std::uint32_t Field[4] = {};  // where those bits land
};

bool PackShifts(const ZoByteMoves& m, ZoPackShifts& p) {
  for (std::int32_t c = 0; c < 4; ++c) {
    const std::uint32_t top = m.Pack[c][255];
    const auto bits = static_cast<std::uint32_t>(std::popcount(top));
    if (bits > 8) return false;
    const auto drop = 8 - bits;
    const auto field = top == 0 ? 0u : static_cast<std::uint32_t>(std::countr_zero(top));
    for (std::uint32_t v = 0; v < 256; ++v) {
      if (m.Pack[c][v] != (bits == 0 ? 0 : (v >> drop) << field)) return false;
    }
    p.Shift[c] = 8 * static_cast<std::uint32_t>(c) + (bits == 0 ? 0 : drop);
    p.Mask[c] = bits == 0 ? 0 : 0xFFu >> drop;
    p.Field[c] = field;
  }
  return true;
}

struct ZoConvertArea : ZoOperationArea {
  ZoBitmap* Target = nullptr;
  ZoBitmap::ZoPixelFormat TargetFormat = ZoBitmap::PIXEL_FORMAT_RGBA;
  // Set when source and target both go through the byte path.
  const ZoByteMoves* Moves = nullptr;
  // Set as well when the target keeps the source's leading bytes in place and fills the rest
  // with constants (dropping or adding alpha, say): the bits those constants set.
  bool CopiesLeadingBytes = false;
  std::uint32_t Fill = 0;
  // Set when the source is standard, the target of two bytes and its packing shifts.
  const ZoPackShifts* Shifts = nullptr;
};

// Four standard pixels packed as ZoPackShifts says, in 32-bit lanes.
__m128i PackFourPixels(const std::uint8_t* from, const ZoPackShifts& p) {
  const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  __m128i pixels = _mm_setzero_si128();
  for (int c = 0; c < 4; ++c) {
    const __m128i bits =
        _mm_and_si128(_mm_srl_epi32(raw, _mm_cvtsi32_si128(static_cast<std::int32_t>(p.Shift[c]))),
                      _mm_set1_epi32(static_cast<std::int32_t>(p.Mask[c])));
    pixels = _mm_or_si128(
        pixels, _mm_sll_epi32(bits, _mm_cvtsi32_si128(static_cast<std::int32_t>(p.Field[c]))));
  }
  // Sign-extended from 16 bits, so that the saturating pack keeps every 16-bit value.
  return _mm_srai_epi32(_mm_slli_epi32(pixels, 16), 16);
}

// Eight pixels at a time, the rest of a row one at a time.
void ShiftStandardRows(ZoConvertArea& area) {
  const ZoBitmap& source = *area.Bitmap;
  ZoBitmap& target = *area.Target;
  const ZoPackShifts p = *area.Shifts;
  const std::int32_t width = source.Width;
  for (std::int32_t y = area.Y; y < area.Y + area.Height; ++y) {
    const std::uint8_t* from = source.PixelAddress(0, y);
    std::uint8_t* to = target.PixelAddress(0, y);
    std::int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
      const std::uint8_t* at = from + std::ptrdiff_t{x} * 4;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + std::ptrdiff_t{x} * 2),
                       _mm_packs_epi32(PackFourPixels(at, p), PackFourPixels(at + 16, p)));
    }
    for (; x < width; ++x) {
      std::uint32_t raw;
      std::memcpy(&raw, from + std::ptrdiff_t{x} * 4, 4);
      std::uint32_t pixel = 0;
      for (int c = 0; c < 4; ++c) pixel |= ((raw >> p.Shift[c]) & p.Mask[c]) << p.Field[c];
      const auto packed = static_cast<std::uint16_t>(pixel);
      std::memcpy(to + std::ptrdiff_t{x} * 2, &packed, 2);
    }
  }
}

// Rows whose target keeps the source's leading bytes in place: pixels of fewer than four bytes
// are read and written four bytes at a time where those bytes lie inside the row, the next
// pixels' bytes being rewritten by the next steps; at the end of a row they move byte by byte,
// so that no slice reads or writes outside its own rows.
template <int SourceBytes, int TargetBytes>
void CopyLeadingBytesRow(const std::uint8_t* from, std::uint8_t* to, std::int32_t width,
                         std::uint32_t fill) {
  constexpr int kept = SourceBytes < TargetBytes ? SourceBytes : TargetBytes;
  constexpr std::uint32_t mask = kept == 4 ? 0xFFFFFFFFu : (1u << (8 * kept)) - 1;
  constexpr std::int32_t readTail = (4 + SourceBytes - 1) / SourceBytes - 1;
  constexpr std::int32_t writeTail = (4 + TargetBytes - 1) / TargetBytes - 1;
  const std::int32_t whole = std::max(0, width - std::max(readTail, writeTail));
  std::int32_t x = 0;
  for (; x < whole; ++x, from += SourceBytes, to += TargetBytes) {
    std::uint32_t raw;
    std::memcpy(&raw, from, 4);
    raw = (raw & mask) | fill;
    std::memcpy(to, &raw, 4);
  }
  for (; x < width; ++x, from += SourceBytes, to += TargetBytes) {
    std::uint32_t raw = 0;
    for (int k = 0; k < SourceBytes; ++k) raw |= std::uint32_t{from[k]} << (8 * k);
    raw = (raw & mask) | fill;
    for (int k = 0; k < TargetBytes; ++k) to[k] = static_cast<std::uint8_t>(raw >> (8 * k));
  }
}

using CopyRow = void (*)(const std::uint8_t*, std::uint8_t*, std::int32_t, std::uint32_t);

template <int SourceBytes>
CopyRow CopyRowFor(std::int32_t targetBytes) {
  switch (targetBytes) {
    case 1: return CopyLeadingBytesRow<SourceBytes, 1>;
    case 2: return CopyLeadingBytesRow<SourceBytes, 2>;
    case 3: return CopyLeadingBytesRow<SourceBytes, 3>;
    default: return CopyLeadingBytesRow<SourceBytes, 4>;
  }
}

CopyRow CopyRowFor(std::int32_t sourceBytes, std::int32_t targetBytes) {
  switch (sourceBytes) {
    case 1: return CopyRowFor<1>(targetBytes);
    case 2: return CopyRowFor<2>(targetBytes);
    case 3: return CopyRowFor<3>(targetBytes);
    default: return CopyRowFor<4>(targetBytes);
  }
}

void CopyLeadingBytesRows(ZoConvertArea& area) {
  const ZoBitmap& source = *area.Bitmap;
  ZoBitmap& target = *area.Target;
  const CopyRow copy = CopyRowFor(PixelBytes(source), PixelBytes(target));
  for (std::int32_t y = area.Y; y < area.Y + area.Height; ++y) {
    copy(source.PixelAddress(0, y), target.PixelAddress(0, y), source.Width, area.Fill);
  }
}

// How a byte row reads its pixels: 0 standard B,G,R,A bytes, 1 to 4 by the Unpack tables over
// that many bytes, -1 through the accessor (a palette).
template <int SourceKind>
void ReadColour(const ZoBitmap& source, const ZoByteMoves& m, const std::uint8_t* from,
                std::uint8_t c[4]) {
  if constexpr (SourceKind == 0) {
    std::memcpy(c, from, 4);
  } else if constexpr (SourceKind > 0) {
    std::uint32_t colour = 0;
    for (int k = 0; k < SourceKind; ++k) colour |= m.Unpack[k][from[k]];
    std::memcpy(c, &colour, 4);
  } else {
    const ZoRGBA read = source.ReadPixel(from);
    std::memcpy(c, &read, 4);
  }
}

// The pixel kinds are fixed per row so that the per-pixel loop carries no branch on them;
// TargetKind is 0 for standard B,G,R,A, otherwise the target's bytes per pixel.
template <int SourceKind, int TargetKind>
void MoveByteRow(const ZoBitmap& source, const ZoByteMoves& m, const std::uint8_t* from,
                 std::uint8_t* to, std::int32_t width) {
  constexpr int sourceBytes = SourceKind > 0 ? SourceKind : 4;
  constexpr int targetBytes = TargetKind > 0 ? TargetKind : 4;
  const int step = SourceKind < 0 ? PixelBytes(source) : sourceBytes;
  for (std::int32_t x = 0; x < width; ++x, from += step, to += targetBytes) {
    std::uint8_t c[4];
    ReadColour<SourceKind>(source, m, from, c);
    if constexpr (TargetKind == 0) {
      std::memcpy(to, c, 4);
    } else {
      const std::uint32_t raw =
          m.Pack[0][c[0]] | m.Pack[1][c[1]] | m.Pack[2][c[2]] | m.Pack[3][c[3]];
      for (int k = 0; k < targetBytes; ++k) to[k] = static_cast<std::uint8_t>(raw >> (8 * k));
    }
  }
}

using ByteRowMove = void (*)(const ZoBitmap&, const ZoByteMoves&, const std::uint8_t*,
                             std::uint8_t*, std::int32_t);

template <int SourceKind>
ByteRowMove ByteRowFor(std::int32_t targetKind) {
  switch (targetKind) {
    case 0: return MoveByteRow<SourceKind, 0>;
    case 1: return MoveByteRow<SourceKind, 1>;
    case 2: return MoveByteRow<SourceKind, 2>;
    case 3: return MoveByteRow<SourceKind, 3>;
    default: return MoveByteRow<SourceKind, 4>;
  }
}

ByteRowMove ByteRowFor(std::int32_t sourceKind, std::int32_t targetKind) {
  switch (sourceKind) {
    case 0: return ByteRowFor<0>(targetKind);
    case 1: return ByteRowFor<1>(targetKind);
    case 2: return ByteRowFor<2>(targetKind);
    case 3: return ByteRowFor<3>(targetKind);
    case 4: return ByteRowFor<4>(targetKind);
    default: return ByteRowFor<-1>(targetKind);
  }
}

void ByteRows(ZoConvertArea& area) {
  const ZoBitmap& source = *area.Bitmap;
  ZoBitmap& target = *area.Target;
  const std::int32_t sourceKind = IsStandardRgba(source) ? 0
                                  : IsByteLayout(source) ? PixelBytes(source)
                                                         : -1;
  const std::int32_t targetKind = IsStandardRgba(target) ? 0 : PixelBytes(target);
  const ByteRowMove move = ByteRowFor(sourceKind, targetKind);
  for (std::int32_t y = area.Y; y < area.Y + area.Height; ++y) {
    move(source, *area.Moves, source.PixelAddress(0, y), target.PixelAddress(0, y), source.Width);
  }
}

void ConvertRows(ZoConvertArea& area) {
  if (area.CopiesLeadingBytes) {
    CopyLeadingBytesRows(area);
    return;
  }
  if (area.Shifts != nullptr) {
    ShiftStandardRows(area);
    return;
  }
  if (area.Moves != nullptr) {
    ByteRows(area);
    return;
  }
  const ZoBitmap& source = *area.Bitmap;
  ZoBitmap& target = *area.Target;
  const bool toneMap = area.TargetFormat == ZoBitmap::PIXEL_FORMAT_RGBA &&
                       source.PixelFormatDescriptor.Format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR &&
                       !(source.ExposurePoint == 0.5f && source.ExposureRange == 1.0f);
  const float point = source.ExposurePoint;
  const float scale = SpanScale(source.ExposureRange);
  for (std::int32_t y = area.Y; y < area.Y + area.Height; ++y) {
    for (std::int32_t x = 0; x < source.Width; ++x) {
      const std::uint8_t* from = source.PixelAddress(x, y);
      std::uint8_t* to = target.PixelAddress(x, y);
      if (toneMap) {
        ZoRGBAHDR c = source.ReadPixelHDR(from);
        c.ScaleToLuminance((Luminance(c) - point) * scale + 0.5f);
        target.WritePixel(to, ZoRGBA(c));
      } else {
        MovePixel(source, from, target, to);
      }
    }
  }
}

}  // namespace

bool ZoBitmap::Convert(ZoConversionQuality quality, ZoPixelFormat pixelFormat,
                       std::uint32_t bitsPerPixel, std::uint32_t redMask, std::uint32_t greenMask,
                       std::uint32_t blueMask, std::uint32_t alphaMask) {
  if (bitsPerPixel == kDefaultMask) {
    if (pixelFormat == PIXEL_FORMAT_RGBA) bitsPerPixel = 32;
    if (pixelFormat == PIXEL_FORMAT_RGBA_PALETTISED) bitsPerPixel = 8;
    if (pixelFormat == PIXEL_FORMAT_RGBA_HDR) bitsPerPixel = 64;
  }
  const ZoPixelFormat source = PixelFormatDescriptor.Format;
  if (IsCompressed() && IsUncompressed(pixelFormat)) {
    DefaultChannelMasks(redMask, greenMask, blueMask, alphaMask,
                        static_cast<std::int32_t>(bitsPerPixel), pixelFormat);
    if (HoldsNoChannel(pixelFormat, redMask, greenMask, blueMask, alphaMask)) return false;
    return ConvertDXT(quality, pixelFormat, bitsPerPixel, redMask, greenMask, blueMask,
                      alphaMask);
  }
  if (IsUncompressed(source) && IsDxt(pixelFormat)) {
    return ConvertDXT(quality, pixelFormat, bitsPerPixel, redMask, greenMask, blueMask,
                      alphaMask);
  }

  const bool supported =
      (pixelFormat == PIXEL_FORMAT_RGBA && IsUncompressed(source)) ||
      (pixelFormat == PIXEL_FORMAT_RGBA_HDR &&
       (source == PIXEL_FORMAT_RGBA || source == PIXEL_FORMAT_RGBA_HDR));
  if (!supported) return false;
  DefaultChannelMasks(redMask, greenMask, blueMask, alphaMask,
                      static_cast<std::int32_t>(bitsPerPixel), pixelFormat);
  if (source == pixelFormat && IsPixelFormat(pixelFormat, bitsPerPixel, redMask, greenMask,
                                             blueMask, alphaMask)) {
    return true;
  }
  if (HoldsNoChannel(pixelFormat, redMask, greenMask, blueMask, alphaMask)) return false;

  ZoBitmap target;
  if (!target.Create(pixelFormat, static_cast<std::int32_t>(bitsPerPixel), Width, Height,
                     redMask, greenMask, blueMask, alphaMask, false)) {
    return false;
  }
  auto areas = AllocateOperationAreas<ZoConvertArea>(
      NumOperationAreas(NumOperationThreads(), Height), this, 0, 0, Width, Height);
  if (!areas) return false;
  areas.First().Target = &target;
  areas.First().TargetFormat = pixelFormat;
  std::unique_ptr<ZoByteMoves> moves;
  if (source != PIXEL_FORMAT_RGBA_HDR && pixelFormat == PIXEL_FORMAT_RGBA) {
    moves.reset(new (std::nothrow) ZoByteMoves);
    if (moves == nullptr) return false;
    FillByteMoves(*moves, *this, target);
    areas.First().Moves = moves.get();
    std::int32_t from[4];
    std::uint32_t fill = 0;
    const std::int32_t sourceBytes = PixelBytes(*this);
    const std::int32_t targetBytes = PixelBytes(target);
    if (IsByteLayout(*this) &&
        MovesWholeBytes(*moves, sourceBytes, targetBytes, from, fill)) {
      bool leading = true;
      for (std::int32_t j = 0; j < targetBytes; ++j) {
        leading = leading && (j < sourceBytes ? from[j] == j : from[j] < 0);
      }
      areas.First().CopiesLeadingBytes = leading;
      areas.First().Fill = fill;
    }
  }
  ZoPackShifts shifts;
  if (moves != nullptr && IsStandardRgba(*this) && PixelBytes(target) == 2 &&
      !areas.First().CopiesLeadingBytes && PackShifts(*moves, shifts)) {
    areas.First().Shifts = &shifts;
  }
  RunOperationAreas(areas, ConvertRows);

  ReplacePixelBlock(*this, target);
  // Neither target is palettised.
  core_free(Palette);
  Palette = nullptr;
  PixelFormatDescriptor.Format = pixelFormat;
  PixelFormatDescriptor.BitsPerPixel = static_cast<std::int32_t>(bitsPerPixel);
  SetChannelMasks(redMask, greenMask, blueMask, alphaMask);
  return true;
}

}  // namespace picta
