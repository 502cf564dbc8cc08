// Reading and writing single pixels in every pixel format.
#include <half.h>

#include <cstdlib>
#include <cstring>

#include <picta/image/bitmap.h>

namespace picta {
namespace {

using ZoRGBA = ZoBitmap::ZoRGBA;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

// The shift drops the channels below this one, and the 0xFF mask drops those above it, since they
// land at bit 8 or higher after the left shift. The lost low bits come back as zeros: a full
// five-bit channel with shift 11 and loss 3 reads as 31 << 3 = 248, not 255.
std::uint8_t Channel(std::uint32_t raw, std::int32_t shift, std::int32_t loss) {
  return static_cast<std::uint8_t>(((raw >> shift) << loss) & 0xFF);
}

std::uint32_t Pack(std::uint8_t value, std::int32_t shift, std::int32_t loss) {
  // A loss of 8 or more means the layout has no bits for this channel, so it adds nothing to the
  // pixel. Otherwise the low bits are cut off, not rounded: 255 with loss 3 and shift 11 gives 31
  // << 11 = 0xF800.
  if (loss >= 8) return 0;
  return static_cast<std::uint32_t>(value >> loss) << shift;
}

bool IsDxt(ZoBitmap::ZoPixelFormat format) {
  // The range test relies on the enumerators from DXT1 to DXT5 being contiguous.
  return format >= ZoBitmap::PIXEL_FORMAT_DXT1 && format <= ZoBitmap::PIXEL_FORMAT_DXT5;
}

template <class T>
T LoadValue(const std::uint8_t* address, std::uint32_t index) {
  T value;
  // Copying the bytes keeps this valid at addresses that are not aligned for T. The index counts
  // values of T, not bytes.
  std::memcpy(&value, address + index * sizeof(T), sizeof(T));
  return value;
}

template <class T>
void StoreValue(std::uint8_t* address, std::uint32_t index, T value) {
  std::memcpy(address + index * sizeof(T), &value, sizeof(T));
}

}  // namespace

std::uint8_t* ZoBitmap::PixelAddress(std::int32_t x, std::int32_t y) const {
  // Widened before the multiplication, so that the index of a large bitmap does not overflow 32
  // bits. Rows follow each other without padding: at 24 bits and Width 10, pixel (2, 3) has index
  // 32 and starts at byte 96. The coordinates are not checked here.
  const std::ptrdiff_t index =
      static_cast<std::ptrdiff_t>(x) + static_cast<std::ptrdiff_t>(y) * Width;
  return Pixels + index * (PixelFormatDescriptor.BitsPerPixel / 8);
}

ZoBitmap::ZoRGBA ZoBitmap::Pixel(std::int32_t x, std::int32_t y) const {
  return ReadPixel(PixelAddress(x, y));
}

void ZoBitmap::Pixel(std::int32_t x, std::int32_t y, const ZoRGBA& pixel) {
  WritePixel(PixelAddress(x, y), pixel);
}

ZoBitmap::ZoRGBAHDR ZoBitmap::PixelHDR(std::int32_t x, std::int32_t y) const {
  return ReadPixelHDR(PixelAddress(x, y));
}

void ZoBitmap::PixelHDR(std::int32_t x, std::int32_t y, const ZoRGBAHDR& pixel) {
  WritePixelHDR(PixelAddress(x, y), pixel);
}

std::uint32_t ZoBitmap::ReadRawPixel(const std::uint8_t* address) const {
  const std::int32_t n = PixelFormatDescriptor.BitsPerPixel / 8;
  if (n < 1 || n > 4) return 0;
  std::uint32_t raw = 0;
  // The first byte is the lowest whatever the byte order of the machine, so bytes 10 20 30 (hex)
  // give 0x302010 and shifts apply to that value.
  for (std::int32_t i = 0; i < n; ++i) raw |= static_cast<std::uint32_t>(address[i]) << (8 * i);
  return raw;
}

void ZoBitmap::WriteRawPixel(std::uint8_t* address, std::uint32_t raw) {
  const std::int32_t n = PixelFormatDescriptor.BitsPerPixel / 8;
  if (n < 1 || n > 4) return;
  // Exactly n bytes are written, so a three-byte pixel leaves the first byte of its neighbour
  // alone.
  for (std::int32_t i = 0; i < n; ++i) address[i] = static_cast<std::uint8_t>(raw >> (8 * i));
}

ZoBitmap::ZoRGBA ZoBitmap::ReadPixel(const std::uint8_t* address) const {
  const ZoPixelFormatDescriptor& d = PixelFormatDescriptor;
  // ReadPixelHDR calls back here only for formats other than HDR, so the two never recurse
  // further. WritePixel and WritePixelHDR divide the work in the same way.
  if (d.Format == PIXEL_FORMAT_RGBA_HDR) return ZoRGBA(ReadPixelHDR(address));
  if (IsDxt(d.Format)) return ZoRGBA();
  // The mask keeps the index within the 256 palette entries even when a pixel is wider than one
  // byte.
  if (d.Format == PIXEL_FORMAT_RGBA_PALETTISED) return Palette[ReadRawPixel(address) & 0xFF];
  if (d.StandardLayout) return LoadValue<ZoRGBA>(address, 0);
  const std::uint32_t raw = ReadRawPixel(address);
  ZoRGBA c;
  c.Red = Channel(raw, d.RedShift, d.RedLoss);
  c.Green = Channel(raw, d.GreenShift, d.GreenLoss);
  c.Blue = Channel(raw, d.BlueShift, d.BlueLoss);
  // A layout without usable alpha bits reads as opaque.
  c.Alpha = d.AlphaLoss >= 0 && d.AlphaLoss <= 7 ? Channel(raw, d.AlphaShift, d.AlphaLoss) : 255;
  return c;
}

void ZoBitmap::WritePixel(std::uint8_t* address, const ZoRGBA& colour) {
  const ZoPixelFormatDescriptor& d = PixelFormatDescriptor;
  if (d.Format == PIXEL_FORMAT_RGBA_HDR) {
    WritePixelHDR(address, ZoRGBAHDR(colour));
  } else if (d.Format == PIXEL_FORMAT_RGBA_PALETTISED) {
    // The palette itself stays as it is, so the colour read back may differ from the one written.
    // Each write searches the palette, which makes it far slower than the other layouts.
    WriteRawPixel(address, static_cast<std::uint32_t>(NearestPaletteEntry(colour)));
  } else if (IsDxt(d.Format)) {
    // DXT pixels are coded in blocks and cannot be set one by one, so the write is dropped without
    // a report.
    return;
  } else if (d.StandardLayout) {
    StoreValue(address, 0, colour);
  } else {
    WriteRawPixel(address, Pack(colour.Blue, d.BlueShift, d.BlueLoss) |
                               Pack(colour.Alpha, d.AlphaShift, d.AlphaLoss) |
                               Pack(colour.Red, d.RedShift, d.RedLoss) |
                               Pack(colour.Green, d.GreenShift, d.GreenLoss));
  }
}

ZoBitmap::ZoRGBAHDR ZoBitmap::ReadPixelHDR(const std::uint8_t* address) const {
  const ZoPixelFormatDescriptor& d = PixelFormatDescriptor;
  if (d.Format != PIXEL_FORMAT_RGBA_HDR) return ZoRGBAHDR(ReadPixel(address));
  if (d.StandardLayout) return LoadValue<ZoRGBAHDR>(address, 0);
  if (d.BitsPerPixel == 64) {
    const auto component = [address](std::uint32_t index) {
      half h;
      h.setBits(LoadValue<std::uint16_t>(address, index));
      return static_cast<float>(h);
    };
    // For HDR formats the mask fields hold component positions, not bit masks. A RedMask of 2
    // reads bytes 4 and 5 of a 64-bit pixel, or bytes 8 to 11 when the components are floats.
    return ZoRGBAHDR(component(d.RedMask), component(d.GreenMask), component(d.BlueMask),
                     component(d.AlphaMask));
  }
  return ZoRGBAHDR(LoadValue<float>(address, d.RedMask), LoadValue<float>(address, d.GreenMask),
                   LoadValue<float>(address, d.BlueMask), LoadValue<float>(address, d.AlphaMask));
}

void ZoBitmap::WritePixelHDR(std::uint8_t* address, const ZoRGBAHDR& colour) {
  const ZoPixelFormatDescriptor& d = PixelFormatDescriptor;
  if (d.Format != PIXEL_FORMAT_RGBA_HDR) {
    WritePixel(address, ZoRGBA(colour));
  } else if (d.StandardLayout) {
    StoreValue(address, 0, colour);
  } else if (d.BitsPerPixel == 64) {
    // Converting to half rounds to 11 significant bits, and values too large for its range, which
    // ends at 65504, become infinity.
    StoreValue(address, d.RedMask, half(colour.Red).bits());
    StoreValue(address, d.GreenMask, half(colour.Green).bits());
    StoreValue(address, d.BlueMask, half(colour.Blue).bits());
    StoreValue(address, d.AlphaMask, half(colour.Alpha).bits());
  } else {
    StoreValue(address, d.RedMask, colour.Red);
    StoreValue(address, d.GreenMask, colour.Green);
    StoreValue(address, d.BlueMask, colour.Blue);
    StoreValue(address, d.AlphaMask, colour.Alpha);
  }
}

bool ZoBitmap::IsPixelFormat(ZoPixelFormat format, std::uint32_t bitsPerPixel, std::uint32_t red,
                             std::uint32_t green, std::uint32_t blue, std::uint32_t alpha) const {
  const ZoPixelFormatDescriptor& d = PixelFormatDescriptor;
  if (format != d.Format) return false;
  // Only these two formats have variants in depth and channel order; for the others a matching
  // format is enough and the remaining arguments are ignored.
  if (format != PIXEL_FORMAT_RGBA && format != PIXEL_FORMAT_RGBA_HDR) return true;
  // The depth must be settled first because DefaultChannelMasks takes it as an input.
  if (bitsPerPixel == kDefaultMask) bitsPerPixel = format == PIXEL_FORMAT_RGBA ? 32 : 64;
  DefaultChannelMasks(red, green, blue, alpha, static_cast<std::int32_t>(bitsPerPixel), format);
  return bitsPerPixel == static_cast<std::uint32_t>(d.BitsPerPixel) && red == d.RedMask &&
         green == d.GreenMask && blue == d.BlueMask && alpha == d.AlphaMask;
}

std::int32_t ZoBitmap::NearestPaletteEntry(const ZoRGBA& colour) const {
  // Above the largest possible distance, 4 * 255 = 1020, so entry 0 is always accepted first and
  // the result is a real match.
  std::int32_t best = 1024;
  std::int32_t result = 0;
  for (std::int32_t i = 0; i < 256; ++i) {
    const ZoRGBA& e = Palette[i];
    // Sum of the absolute channel differences, with alpha weighing as much as a colour. The bytes
    // are promoted to int, so a difference may be negative before abs.
    const std::int32_t d = std::abs(colour.Blue - e.Blue) + std::abs(colour.Green - e.Green) +
                           std::abs(colour.Red - e.Red) + std::abs(colour.Alpha - e.Alpha);
    // The strict comparison keeps the lowest index among equally near entries.
    if (d < best) {
      best = d;
      result = i;
      if (d == 0) return i;
    }
  }
  return result;
}

}  // namespace picta
