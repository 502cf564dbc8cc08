// Moving colours between pixels: when bytes may be copied as they are, and how a colour goes
// through the accessors otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <picta/image/bitmap.h>

namespace picta {

inline constexpr std::size_t kPaletteBytes = 256 * sizeof(ZoBitmap::ZoRGBA);

// Both bitmaps store a pixel the same way, so rows can be copied as bytes; palettised
// bitmaps also need equal palettes, since an index means a colour only through its palette.
bool SameLayout(const ZoBitmap& a, const ZoBitmap& b);

// Reading a pixel and writing it back through the accessors gives the same bytes, so a fast
// path may move the bytes themselves.
inline bool MovesAsBytes(const ZoBitmap& bitmap) {
  return bitmap.PixelFormatDescriptor.StandardLayout;
}

// Moves one colour from a pixel of source to a pixel of target through the accessors: as
// floats when source is HDR, so that nothing is cut, else as bytes (a palettised target takes
// the nearest entry of its palette).
inline void MovePixel(const ZoBitmap& source, const std::uint8_t* from, ZoBitmap& target,
                      std::uint8_t* to) {
  if (source.PixelFormatDescriptor.Format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR) {
    target.WritePixelHDR(to, source.ReadPixelHDR(from));
  } else {
    target.WritePixel(to, source.ReadPixel(from));
  }
}

// How a kernel reads and writes float colours. ZoStandardPixels serves standard 32-bit
// pixels with a table and direct stores, giving exactly what ZoAccessorPixels, which goes
// through ReadPixelHDR and WritePixelHDR, gives for them.
class ZoStandardPixels {
 public:
  ZoStandardPixels() : scale_(ByteScale()) {}
  ZoBitmap::ZoRGBAHDR Read(const ZoBitmap&, const std::uint8_t* pixel) const {
    return ZoBitmap::ZoRGBAHDR(pixel[2] * scale_, pixel[1] * scale_, pixel[0] * scale_,
                               pixel[3] * scale_);
  }
  void Write(ZoBitmap&, std::uint8_t* pixel, const ZoBitmap::ZoRGBAHDR& colour) const {
    const ZoBitmap::ZoRGBA bytes(colour);
    std::memcpy(pixel, &bytes, sizeof bytes);
  }

 private:
  // The factor by which a byte becomes a float: the float of the byte 1.
  static float ByteScale() { return ZoBitmap::ZoRGBAHDR(ZoBitmap::ZoRGBA(1, 1, 1, 1)).Red; }
  float scale_;
};

struct ZoAccessorPixels {
  ZoBitmap::ZoRGBAHDR Read(const ZoBitmap& source, const std::uint8_t* pixel) const {
    return source.ReadPixelHDR(pixel);
  }
  void Write(ZoBitmap& target, std::uint8_t* pixel, const ZoBitmap::ZoRGBAHDR& colour) const {
    target.WritePixelHDR(pixel, colour);
  }
};

// The 32-bit layout whose pixel is exactly a ZoRGBA.
inline bool IsStandardRgba(const ZoBitmap& bitmap) {
  return MovesAsBytes(bitmap) && bitmap.PixelFormatDescriptor.Format == ZoBitmap::PIXEL_FORMAT_RGBA;
}

// Calls visit(colour) for every pixel of the area on the float path and stores what it
// leaves, as TransformPixels does; standard 32-bit pixels are read and written directly.
template <class Visit>
void TransformFloatPixels(ZoBitmap& bitmap, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height, Visit&& visit) {
  const auto rows = [&](const auto& pixels) {
    const std::ptrdiff_t step = bitmap.PixelFormatDescriptor.BitsPerPixel / 8;
    for (std::int32_t row = y; row < y + height; ++row) {
      std::uint8_t* p = bitmap.PixelAddress(x, row);
      for (std::int32_t i = 0; i < width; ++i, p += step) {
        ZoBitmap::ZoRGBAHDR c = pixels.Read(bitmap, p);
        visit(c);
        pixels.Write(bitmap, p, c);
      }
    }
  };
  if (IsStandardRgba(bitmap)) {
    rows(ZoStandardPixels());
  } else {
    rows(ZoAccessorPixels());
  }
}

// Bytes of one pixel of an uncompressed bitmap.
inline std::int32_t PixelBytes(const ZoBitmap& bitmap) {
  return bitmap.PixelFormatDescriptor.BitsPerPixel / 8;
}

}  // namespace picta
