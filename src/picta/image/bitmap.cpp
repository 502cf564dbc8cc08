/*
 * Manages the memory of a bitmap and keeps its size, layout descriptor and blocks in step. Create,
 * copying and moving first empty the object through Destroy, and a failed allocation ends there as
 * well, so a bitmap is left either complete or empty. Create stores the format and bits per pixel
 * before SetChannelMasks, which reads them to derive the rest of the descriptor, and only then
 * counts bytes and allocates. The colour constructors convert between 8-bit and float channels.
 */
#include <picta/image/bitmap.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

#include <picta/core/checked_arithmetic.h>
#include <picta/core/core_allocator.h>
#include <picta/image/pixel_block.h>

namespace picta {
namespace {

constexpr std::uint64_t kPaletteBytes = 256 * sizeof(ZoBitmap::ZoRGBA);

// Relies on the five DXT values being contiguous in the enumeration.
bool IsDxt(ZoBitmap::ZoPixelFormat format) {
  return format >= ZoBitmap::PIXEL_FORMAT_DXT1 && format <= ZoBitmap::PIXEL_FORMAT_DXT5;
}

std::int32_t LowestRunLength(std::uint32_t mask) {
  // A zero mask has to leave here: countr_zero would give 32, and shifting a 32-bit value by 32 is
  // undefined. Otherwise 0x3E0 shifts down to 0x1F and counts 5.
  if (mask == 0) return 0;
  return std::countr_one(mask >> std::countr_zero(mask));
}

// The bytes a DXT decoder reads for a surface of that size: whole 4 x 4 blocks.
std::uint64_t DxtDecodedBytes(ZoBitmap::ZoPixelFormat format, std::uint64_t width,
                              std::uint64_t height) {
  const std::uint64_t block = format == ZoBitmap::PIXEL_FORMAT_DXT1 ? 8 : 16;
  // Sides round up to whole blocks: 5 x 5 pixels in DXT1 take 2 x 2 blocks of 8 bytes, 32 in all.
  return (width + 3) / 4 * ((height + 3) / 4) * block;
}

// Layouts whose accessors or decoders would reach outside the block are refused.
bool LayoutIsSound(const ZoBitmap::ZoPixelFormatDescriptor& d) {
  switch (d.Format) {
    case ZoBitmap::PIXEL_FORMAT_RGBA: {
      if (d.BitsPerPixel != 8 && d.BitsPerPixel != 16 && d.BitsPerPixel != 24 &&
          d.BitsPerPixel != 32) {
        return false;
      }
      // The shift is done in 64 bits because a 32-bit pixel would otherwise shift by the full
      // width of the type. For 16 bits room is 0xFFFF, and a mask with any higher bit is refused.
      const std::uint64_t room = (std::uint64_t{1} << d.BitsPerPixel) - 1;
      for (std::uint32_t mask : {d.RedMask, d.GreenMask, d.BlueMask, d.AlphaMask}) {
        if (LowestRunLength(mask) > 8 || (mask & ~room) != 0) return false;
      }
      return true;
    }
    case ZoBitmap::PIXEL_FORMAT_RGBA_HDR:
      // For HDR the masks are component indices, so anything above 3 would address a float or half
      // beyond the pixel.
      return (d.BitsPerPixel == 64 || d.BitsPerPixel == 128) && d.RedMask <= 3 &&
             d.GreenMask <= 3 && d.BlueMask <= 3 && d.AlphaMask <= 3;
    case ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED:
      return d.BitsPerPixel == 8;
    case ZoBitmap::PIXEL_FORMAT_UNKNOWN:
      return false;
    default:
      return IsDxt(d.Format);
  }
}

}  // namespace

ZoBitmap::ZoRGBA::ZoRGBA(const ZoRGBAHDR& c)
    : Blue(ToUInt8(c.Blue)), Green(ToUInt8(c.Green)), Red(ToUInt8(c.Red)), Alpha(ToUInt8(c.Alpha)) {}

ZoBitmap::ZoRGBAHDR::ZoRGBAHDR(const ZoRGBA& c) {
  // The float nearest 1/255; 255 times it rounds to exactly 1.0, so a full channel stays full.
  constexpr float kByteToFloat = std::bit_cast<float>(0x3B808081u);
  Blue = c.Blue * kByteToFloat;
  Green = c.Green * kByteToFloat;
  Red = c.Red * kByteToFloat;
  Alpha = c.Alpha * kByteToFloat;
}

std::uint8_t ZoBitmap::ZoRGBA::ToUInt8(float value) {
  // Just under 256, so truncation splits 0..1 into nearly equal steps: 0.5 gives 127. A byte
  // turned into a float by ZoRGBAHDR comes back unchanged, 128 arriving here as about 128.5.
  constexpr float kFloatToByte = std::bit_cast<float>(0x437FFFF9u);
  const float p = value * kFloatToByte;
  if (!(p > 0.0f)) return 0;  // also NaN
  // Also catches infinity and HDR values above 1, whose cast to a byte would be undefined.
  if (p >= 255.0f) return 255;
  return static_cast<std::uint8_t>(p);
}

ZoBitmap::ZoBitmap() { Destroy(); }

// The member initialisers have already nulled both pointers, so the Destroy inside CopyFrom meets
// no stray address.
ZoBitmap::ZoBitmap(const ZoBitmap& source) { CopyFrom(source); }

ZoBitmap& ZoBitmap::operator=(const ZoBitmap& source) {
  // CopyFrom begins by destroying the target, which in a self-assignment would free the source.
  if (this != &source) CopyFrom(source);
  return *this;
}

ZoBitmap::~ZoBitmap() { Destroy(); }

ZoBitmap& ZoBitmap::operator=(ZoBitmap&& source) {
  if (this == &source) return *this;
  Destroy();
  // The development settings are part of the record even when there are no pixels to move.
  RawDevelopmentSettings = source.RawDevelopmentSettings;
  if (source.Pixels == nullptr) return *this;
  CopyRecord(*this, source);
  // Taking the pointers out of source leaves it null ones, so its Destroy below cannot free the
  // blocks that now belong here.
  Pixels = std::exchange(source.Pixels, nullptr);
  Palette = std::exchange(source.Palette, nullptr);
  source.Destroy();
  return *this;
}

void ZoBitmap::CopyFrom(const ZoBitmap& source) {
  Destroy();
  RawDevelopmentSettings = source.RawDevelopmentSettings;
  if (source.Pixels == nullptr) return;
  CopyRecord(*this, source);
  // Counted from this bitmap's own size and layout, so CopyRecord has to come first.
  const auto bytes = static_cast<std::uint64_t>(NumPixelBytes());
  Pixels = static_cast<std::uint8_t*>(core_malloc(bytes, 16));
  if (Pixels != nullptr) std::memcpy(Pixels, source.Pixels, bytes);
  if (Pixels != nullptr && source.Palette != nullptr) {
    Palette = static_cast<ZoRGBA*>(core_malloc(kPaletteBytes, 1));
    if (Palette != nullptr) {
      std::memcpy(Palette, source.Palette, kPaletteBytes);
    } else {
      // A palettised bitmap is not kept without its palette: dropping the pixels leads to the
      // Destroy below, which also clears the copied record.
      core_free(Pixels);
      Pixels = nullptr;
    }
  }
  if (Pixels == nullptr) Destroy();
}

bool ZoBitmap::Create(ZoPixelFormat format, std::int32_t bitsPerPixel, std::int32_t width,
                      std::int32_t height, std::uint32_t redMask, std::uint32_t greenMask,
                      std::uint32_t blueMask, std::uint32_t alphaMask, bool clear) {
  Destroy();
  if (format < PIXEL_FORMAT_RGBA || format >= PIXEL_FORMAT_UNKNOWN || width < 0 || height < 0) {
    return false;
  }
  if (IsDxt(format)) {
    // The caller's bits and masks are ignored for DXT; 8 or 16 bytes for 16 pixels make 4 or 8
    // bits each.
    bitsPerPixel = format == PIXEL_FORMAT_DXT1 ? 4 : 8;
    redMask = greenMask = blueMask = alphaMask = 0;
  } else if (bitsPerPixel == -1) {
    bitsPerPixel = format == PIXEL_FORMAT_RGBA ? 32 : format == PIXEL_FORMAT_RGBA_HDR ? 64 : 8;
  }
  PixelFormatDescriptor.BitsPerPixel = bitsPerPixel;
  PixelFormatDescriptor.Format = format;
  Width = width;
  Height = height;
  const bool masksTaken = SetChannelMasks(redMask, greenMask, blueMask, alphaMask);

  const std::int64_t bytes = NumPixelBytes();
  // The sign is tested before the cast, since NumPixelBytes gives -1 on overflow. DXT sizes must
  // also cover whole blocks: 5 x 5 in DXT1 counts 12 bytes where a decoder reads 32, so it is
  // refused.
  const bool sound = masksTaken && bytes >= 0 &&
                     static_cast<std::uint64_t>(bytes) < kCoreLargestRequest &&
                     (!IsDxt(format) || static_cast<std::uint64_t>(bytes) >=
                                            DxtDecodedBytes(format, width, height));
  if (!sound) {
    Destroy();
    return false;
  }
  if (format == PIXEL_FORMAT_RGBA_PALETTISED) {
    Palette = static_cast<ZoRGBA*>(core_malloc(kPaletteBytes, 1));
    if (Palette != nullptr) std::fill(Palette, Palette + 256, ZoRGBA());
  }
  // When the palette could not be had, Pixels stays null from Destroy, and the one test below
  // handles both failures.
  if (format != PIXEL_FORMAT_RGBA_PALETTISED || Palette != nullptr) {
    Pixels = static_cast<std::uint8_t*>(core_malloc(static_cast<std::uint64_t>(bytes), 16));
  }
  if (Pixels == nullptr) {
    Destroy();
    return false;
  }
  if (clear) std::memset(Pixels, 0, static_cast<std::size_t>(bytes));
  return true;
}

// Leaves RawDevelopmentSettings alone, so settings made before a load survive the Create inside
// it. Cancelled is cleared, so a request set before Create or an assignment is lost.
void ZoBitmap::Destroy() {
  core_free(Pixels);
  core_free(Palette);
  Pixels = nullptr;
  Palette = nullptr;
  Width = Height = 0;
  PixelFormatDescriptor = ZoPixelFormatDescriptor();
  UsesAlpha = LoadedUsingAlpha = TransparentAlpha = UsesPremultipliedAlpha = false;
  ExposurePoint = 0.5f;
  ExposureRange = 1.0f;
  PremultipliedAlphaPower = 0.0f;
  EXIFRecord.Reset();
  Cancelled.store(false);
}

// The nothrow form covers the object only; if its pixel block fails, the result is non-null but
// empty, so callers test both.
ZoBitmap* ZoBitmap::Clone() const { return new (std::nothrow) ZoBitmap(*this); }

std::int64_t ZoBitmap::NumPixelBytes(std::int32_t width, std::int32_t height,
                                     std::int32_t bitsPerPixel) const {
  if (width == -1) width = Width;
  if (height == -1) height = Height;
  if (bitsPerPixel == -1) bitsPerPixel = PixelFormatDescriptor.BitsPerPixel;
  if (IsCompressed()) return CompressedSize(width, height);
  if (width < 0 || height < 0 || bitsPerPixel < 0) return -1;
  const auto bits = basalt::CheckedMultiply(static_cast<std::uint64_t>(width),
                                            static_cast<std::uint64_t>(height),
                                            static_cast<std::uint64_t>(bitsPerPixel));
  // Bits are multiplied first and divided after: 3 x 2 pixels of 24 bits are 144 bits, 18 bytes.
  // The shift also brings the count within the signed range.
  return bits ? static_cast<std::int64_t>(*bits >> 3) : -1;
}

std::int64_t ZoBitmap::CompressedSize(std::int32_t width, std::int32_t height) const {
  if (width == -1) width = Width;
  if (height == -1) height = Height;
  if (width < 0 || height < 0) return -1;
  // Two 31-bit sides make at most 62 bits of pixels, and the bits per pixel (4 or 8) are
  // divided out before they could take the product past 64: 4 / 8 is exactly half.
  const auto pixels = basalt::CheckedMultiply(static_cast<std::uint64_t>(width),
                                              static_cast<std::uint64_t>(height));
  if (!pixels) return -1;
  return static_cast<std::int64_t>(PixelFormatDescriptor.Format == PIXEL_FORMAT_DXT1 ? *pixels / 2
                                                                                     : *pixels);
}

bool ZoBitmap::IsCompressed() const { return IsDxt(PixelFormatDescriptor.Format); }

void ZoBitmap::RawDevelopment(const ZoRawDevelopment& rawDevelopment) {
  RawDevelopmentSettings = rawDevelopment;
}

ZoEXIFProperties& ZoBitmap::EXIFProperties() {
  // Refreshed on each call, so code reading EXIFRecord directly may see an older size.
  EXIFRecord.Width = Width;
  EXIFRecord.Height = Height;
  return EXIFRecord;
}

void ZoBitmap::ChannelMasks(std::uint32_t& red, std::uint32_t& green, std::uint32_t& blue,
                            std::uint32_t& alpha) const {
  red = PixelFormatDescriptor.RedMask;
  green = PixelFormatDescriptor.GreenMask;
  blue = PixelFormatDescriptor.BlueMask;
  alpha = PixelFormatDescriptor.AlphaMask;
}

void ZoBitmap::DefaultChannelMasks(std::uint32_t& red, std::uint32_t& green, std::uint32_t& blue,
                                   std::uint32_t& alpha, std::int32_t bitsPerPixel,
                                   ZoPixelFormat format) {
  // RGBA of 8 bits matches no case below, so its default masks are 0 and it has no channels unless
  // the caller names them.
  std::uint32_t d[4] = {0, 0, 0, 0};
  if (format == PIXEL_FORMAT_RGBA_HDR) {
    d[0] = 0, d[1] = 1, d[2] = 2, d[3] = 3;
  } else if (bitsPerPixel == 16) {
    d[0] = 0x7C00, d[1] = 0x3E0, d[2] = 0x1F, d[3] = 0x8000;
  } else if (bitsPerPixel == 24) {
    d[0] = 0xFF0000, d[1] = 0xFF00, d[2] = 0xFF;
  } else if (bitsPerPixel == 32) {
    d[0] = 0xFF0000, d[1] = 0xFF00, d[2] = 0xFF, d[3] = 0xFF000000;
  }
  std::uint32_t* masks[4] = {&red, &green, &blue, &alpha};
  for (int i = 0; i < 4; ++i) {
    if (*masks[i] == kDefaultMask) *masks[i] = d[i];
  }
}

bool ZoBitmap::SetChannelMasks(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                               std::uint32_t alpha) {
  // Filled aside and taken only when Create would accept it: masks past the pixel or wider
  // than a channel would send pixel access outside the pixel.
  ZoPixelFormatDescriptor d = PixelFormatDescriptor;
  bool usesAlpha = false;
  if (d.Format == PIXEL_FORMAT_RGBA_HDR) {
    DefaultChannelMasks(red, green, blue, alpha, d.BitsPerPixel, d.Format);
    d.RedMask = red, d.GreenMask = green, d.BlueMask = blue, d.AlphaMask = alpha;
    // ZoRGBAHDR stores blue first, hence red at index 2; the default indices 0, 1, 2, 3 put red
    // first and so are not standard.
    d.StandardLayout = red == 2 && green == 1 && blue == 0 && alpha == 3 && d.BitsPerPixel == 128;
    usesAlpha = true;
  } else if (d.Format != PIXEL_FORMAT_RGBA) {
    const ZoPixelFormat format = d.Format;
    const std::int32_t bits = d.BitsPerPixel;
    // Starts from a blank descriptor, so masks passed for a palettised or DXT format are dropped.
    d = ZoPixelFormatDescriptor();
    d.Format = format;
    d.BitsPerPixel = bits;
  } else {
    DefaultChannelMasks(red, green, blue, alpha, d.BitsPerPixel, d.Format);
    d.RedMask = red, d.GreenMask = green, d.BlueMask = blue, d.AlphaMask = alpha;
    // A narrower pixel with these masks cannot hold a ZoRGBA, so it never counts as standard.
    d.StandardLayout = red == 0xFF0000 && green == 0xFF00 && blue == 0xFF &&
                       alpha == 0xFF000000 && d.BitsPerPixel == 32;
    usesAlpha = alpha != 0;
    // For 0x3E0 the shift is 5 and the loss 3; a missing channel gets 0 and 8.
    const auto shift_and_loss = [](std::uint32_t mask, std::int32_t& shift, std::int32_t& loss) {
      shift = mask == 0 ? 0 : std::countr_zero(mask);
      loss = 8 - LowestRunLength(mask);
    };
    shift_and_loss(red, d.RedShift, d.RedLoss);
    shift_and_loss(green, d.GreenShift, d.GreenLoss);
    shift_and_loss(blue, d.BlueShift, d.BlueLoss);
    shift_and_loss(alpha, d.AlphaShift, d.AlphaLoss);
  }
  // An empty bitmap skips the check, which refuses PIXEL_FORMAT_UNKNOWN. On success only the
  // description changes: existing pixels are not rewritten, just read differently.
  if (d.Format != PIXEL_FORMAT_UNKNOWN && !LayoutIsSound(d)) return false;
  PixelFormatDescriptor = d;
  UsesAlpha = usesAlpha;
  return true;
}

}  // namespace picta
