/// @file
/// The image record: a pixel block in one of the pixel formats, with its palette, descriptor,
/// RAW development settings and photo metadata, and every operation, reader and writer that
/// works on it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include <picta/image/exif_properties.h>

namespace basalt {
class ZoMappedFile;
}

/// The imaging library: the bitmap with its operations and files, mipmap chains and
/// collections, and (in picta::Managed) the object API.
namespace picta {

struct ZoDdsHeader;

/// One picture in memory: Width x Height pixels in one pixel format, rows stored top-down
/// without padding (Width * BitsPerPixel / 8 bytes each; DXT formats as 4 x 4 blocks), with a
/// 256-entry palette for palettised bitmaps, its alpha and exposure state, the settings a
/// camera RAW file is developed with, and its photo metadata.
///
/// Calls are synchronous. The long operations split their rows over worker threads (one per
/// processor the process may run on, at most MaxThreads()) and join them before they return.
/// A bitmap has no lock: one call at a time per bitmap is the caller's duty, but Cancelled may
/// be set from any thread. No exception leaves a member: failures are false (or null, or an
/// empty bitmap), and memory running out is a failure too.
///
/// Operation areas: the operations that take (areaX, areaY, areaWidth, areaHeight) work inside
/// that rectangle, clipped to the bitmap (ClipArea): a negative position counts as 0, a
/// negative size reaches the bitmap's edge (so the defaults, -1, mean the whole bitmap), and
/// an area that starts outside the bitmap makes the operation return false with nothing
/// changed. File names are UTF-16 (see basalt::WideCopy), refused at kMaxFileNameLength
/// characters or more, and resolved before a file is opened (SaveOrientation aside): a
/// backslash counts as a separator, "." and ".." parts are folded, and a leading "~" or path
/// macro ("$DATA_ROOT::" and its like) expands to nothing, so "~/a.png" names "/a.png", not a
/// file in the home folder.
class ZoBitmap {
 public:
  /// How the pixels are stored.
  enum ZoPixelFormat : std::int32_t {
    /// 8, 16, 24 or 32 bits a pixel, each channel a bit field of at most 8 bits given by its
    /// mask (a zero alpha mask: no alpha).
    PIXEL_FORMAT_RGBA = 0,
    /// Half floats (64 bits a pixel) or floats (128 bits), four components; the masks give
    /// each channel's component index. 1.0 is full; values may exceed it.
    PIXEL_FORMAT_RGBA_HDR = 1,
    /// 8 bits a pixel indexing the 256-entry Palette.
    PIXEL_FORMAT_RGBA_PALETTISED = 2,
    /// DXT1 blocks: 8 bytes per 4 x 4 pixels, 1-bit alpha.
    PIXEL_FORMAT_DXT1 = 3,
    /// DXT2 blocks (premultiplied DXT3): 16 bytes per 4 x 4 pixels; cannot be decompressed.
    PIXEL_FORMAT_DXT2 = 4,
    /// DXT3 blocks: 16 bytes per 4 x 4 pixels, explicit 4-bit alpha.
    PIXEL_FORMAT_DXT3 = 5,
    /// DXT4 blocks (premultiplied DXT5): 16 bytes per 4 x 4 pixels; cannot be decompressed.
    PIXEL_FORMAT_DXT4 = 6,
    /// DXT5 blocks: 16 bytes per 4 x 4 pixels, interpolated alpha.
    PIXEL_FORMAT_DXT5 = 7,
    /// No pixels: an empty bitmap.
    PIXEL_FORMAT_UNKNOWN = 8,
  };

  /// The image file formats. Where a call takes one, FILE_FORMAT_UNKNOWN means "by the file
  /// name's extension".
  enum ZoFileFormat : std::int32_t {
    /// Targa: read and written.
    FILE_FORMAT_TGA = 0,
    /// Windows bitmap: read and written.
    FILE_FORMAT_BMP = 1,
    /// GIF: read (first frame), never written.
    FILE_FORMAT_GIF = 2,
    /// JPEG: read and written.
    FILE_FORMAT_JPG = 3,
    /// PNG: read and written.
    FILE_FORMAT_PNG = 4,
    /// DirectDraw surface: read and written, pixels as stored.
    FILE_FORMAT_DDS = 5,
    /// OpenEXR: read and written, high dynamic range.
    FILE_FORMAT_EXR = 6,
    /// Camera RAW files (3fr, arw, cr2, crw, dcr, dng, kdc, mrw, nef, nrw, orf, raf, raw, rw2,
    /// sr2; also offered tif and tiff files first): read, never written.
    FILE_FORMAT_RAW = 7,
    /// TIFF: read and written.
    FILE_FORMAT_TIF = 8,
    /// No format: choose by the file name's extension.
    FILE_FORMAT_UNKNOWN = 9,
  };

  /// How hard a conversion works; only DXT compression tells them apart (LOW fits colours by
  /// range, MEDIUM by clusters, HIGH by iterated clusters, slowest and closest).
  enum ZoConversionQuality : std::int32_t {
    /// Fastest.
    QUALITY_LOW = 0,
    /// Between the two.
    QUALITY_MEDIUM = 1,
    /// Closest to the source.
    QUALITY_HIGH = 2,
  };

  /// Tone mappings of Expose, from high dynamic range to a displayable range.
  enum ZoExposureMethod : std::int32_t {
    /// No mapping: values outside 0..1 are left (and clamped by an 8-bit result).
    EXPOSURE_CLAMP = 0,
    /// The measured luminance span stretched linearly over 0..1 (see NormaliseExposure).
    EXPOSURE_NORMALISE = 1,
    /// A photoreceptor model: bright parts compressed, contrast set from the picture's key.
    EXPOSURE_PHOTORECEPTOR_PHYSIOLOGY = 2,
    /// A power per pixel that raises dark pixels and lowers bright ones.
    EXPOSURE_NON_LINEAR_MASK = 3,
  };

  /// What a colour operation measures or changes.
  enum ZoColourAttribute : std::int32_t {
    /// The hue angle.
    ATTRIBUTE_HUE = 0,
    /// The colour's chroma.
    ATTRIBUTE_SATURATION = 1,
    /// The length of the colour's DEF vector (brightness).
    ATTRIBUTE_BRIGHTNESS = 2,
    /// 0.299 R + 0.587 G + 0.114 B.
    ATTRIBUTE_LUMINANCE = 3,
    /// Red, green and blue together.
    ATTRIBUTE_RED_GREEN_BLUE = 4,
    /// Red, green, blue and alpha together.
    ATTRIBUTE_RED_GREEN_BLUE_ALPHA = 5,
    /// Red alone.
    ATTRIBUTE_RED = 6,
    /// Green alone.
    ATTRIBUTE_GREEN = 7,
    /// Blue alone.
    ATTRIBUTE_BLUE = 8,
    /// Alpha alone.
    ATTRIBUTE_ALPHA = 9,
  };

  struct ZoRGBAHDR;

  /// The colour spaces of the colour operations (Alpha is written 0 by the conversions and never
  /// read). DEF is linear: D is the achromatic axis, E-F the chromatic plane, and a colour's
  /// length is its brightness.
  struct ZoDEF {
    /// The achromatic component.
    float D = 0.0f;
    /// The first chromatic component.
    float E = 0.0f;
    /// The second chromatic component.
    float F = 0.0f;
    /// Carried along, never read.
    float Alpha = 0.0f;

    /// Black.
    ZoDEF() = default;
    /// The components as given.
    constexpr ZoDEF(float d, float e, float f, float alpha = 0.0f)
        : D(d), E(e), F(f), Alpha(alpha) {}

    /// The length by a reciprocal square-root estimate.
    float FastBrightness() const;
    /// Scales (D, E, F) to that length, a negative one taken as 0; a colour too short to
    /// scale gets D = brightness.
    void SetBrightness(float brightness);
    /// The angle of (E, F), 0 to 2 pi; 0 without chroma.
    float Hue() const;
    /// Turns (E, F) to that angle, keeping its length.
    void SetHue(float angle);
    /// The angle between the colour and the D axis, 0 to pi/2.
    float Chroma() const;

    /// True when all four components are equal.
    bool operator==(const ZoDEF&) const = default;
  };

  /// CIE L*a*b* with the D65 white point.
  struct ZoCIELAB {
    /// Lightness L*, 0 (black) to 100 (white).
    float L = 0.0f;
    /// a*: green (negative) to red (positive).
    float A = 0.0f;
    /// b*: blue (negative) to yellow (positive).
    float B = 0.0f;
    /// Carried along, never read.
    float Alpha = 0.0f;

    /// Black.
    ZoCIELAB() = default;
    /// The components as given.
    constexpr ZoCIELAB(float l, float a, float b, float alpha = 0.0f)
        : L(l), A(a), B(b), Alpha(alpha) {}

    /// True when all four components are equal.
    bool operator==(const ZoCIELAB&) const = default;
  };

  /// Hue, saturation and intensity with alpha; no operation of the library uses it.
  struct ZoHSI {
    /// Hue.
    float Hue = 0.0f;
    /// Saturation.
    float Saturation = 0.0f;
    /// Intensity.
    float Intensity = 0.0f;
    /// Alpha.
    float Alpha = 0.0f;
  };

  /// An 8-bit colour, each channel 0 to 255 (alpha 255 opaque). Memory order Blue, Green, Red,
  /// Alpha: 0xAARRGGBB read as a little-endian u32.
  struct ZoRGBA {
    /// Blue, 0 to 255.
    std::uint8_t Blue = 0;
    /// Green, 0 to 255.
    std::uint8_t Green = 0;
    /// Red, 0 to 255.
    std::uint8_t Red = 0;
    /// Alpha, 0 (transparent) to 255 (opaque).
    std::uint8_t Alpha = 0;

    /// Transparent black.
    ZoRGBA() = default;
    /// The channels as given (note the argument order: red first).
    constexpr ZoRGBA(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
        : Blue(blue), Green(green), Red(red), Alpha(alpha) {}
    /// Each float channel through ToUInt8.
    explicit ZoRGBA(const ZoRGBAHDR& colour);

    /// Truncates value * 255.9999 into 0..255; NaN gives 0.
    static std::uint8_t ToUInt8(float value);
    /// Blue, Green and Red become 255 minus themselves. Returns this colour.
    ZoRGBA& Invert();
    /// The grey of ZoRGBAHDR::GreyScale, through float and back; Alpha stays. Returns this
    /// colour.
    ZoRGBA& GreyScale();

    /// True when all four channels are equal.
    bool operator==(const ZoRGBA&) const = default;
  };

  /// A float colour in the same order as ZoRGBA; 1.0 is full, HDR values may exceed it. 8-bit
  /// channels convert as x / 255.
  struct ZoRGBAHDR {
    /// Blue; 1.0 full.
    float Blue = 0.0f;
    /// Green; 1.0 full.
    float Green = 0.0f;
    /// Red; 1.0 full.
    float Red = 0.0f;
    /// Alpha; 1.0 opaque.
    float Alpha = 0.0f;

    /// Transparent black.
    ZoRGBAHDR() = default;
    /// The channels as given (red first).
    constexpr ZoRGBAHDR(float red, float green, float blue, float alpha)
        : Blue(blue), Green(green), Red(red), Alpha(alpha) {}
    /// Each 8-bit channel divided by 255.
    explicit ZoRGBAHDR(const ZoRGBA& colour);

    /// @{
    /// Red, Green and Blue are display values: decoded with gamma 2.2 on the way in, encoded on
    /// the way back; nothing is clamped, and Alpha takes no part. ToDEF and ToCIELAB fill and
    /// return out; FromDEF and FromCIELAB set this colour and return it.
    ZoDEF& ToDEF(ZoDEF& out) const;
    ZoRGBAHDR& FromDEF(const ZoDEF& colour);
    ZoCIELAB& ToCIELAB(ZoCIELAB& out) const;
    ZoRGBAHDR& FromCIELAB(const ZoCIELAB& colour);
    /// @}
    /// The length of the DEF value.
    float Brightness() const;
    /// Scales the DEF value to that length (a negative one taken as 0) and sets red, green and
    /// blue from it. Returns this colour.
    ZoRGBAHDR& SetBrightness(float brightness);
    /// A neutral grey of the colour's CIE L*, with Blue, Green and Red exactly equal; Alpha
    /// stays. Returns this colour.
    ZoRGBAHDR& GreyScale();

    /// All four components multiplied by factor.
    ZoRGBAHDR operator*(float factor) const;
    /// Multiplies component by component. Returns this colour.
    ZoRGBAHDR& operator*=(const ZoRGBAHDR& other);

    /// True when all four components are equal; NaN is never equal.
    bool operator==(const ZoRGBAHDR&) const = default;

    /// Scales red, green and blue so that the colour has that luminance (at least 0); a colour
    /// too dark to scale becomes a grey of it. Alpha stays.
    void ScaleToLuminance(float luminance);
  };

  /// The layout of a pixel.
  struct ZoPixelFormatDescriptor {
    /// The pixel format; PIXEL_FORMAT_UNKNOWN for an empty bitmap.
    ZoPixelFormat Format = PIXEL_FORMAT_UNKNOWN;
    /// @{
    /// RGBA: the bits of each channel in the pixel read as a little-endian number (0 for a
    /// channel the layout lacks); RGBA_HDR: each channel's component index, 0 to 3; other
    /// formats: 0.
    std::uint32_t RedMask = 0;
    std::uint32_t GreenMask = 0;
    std::uint32_t BlueMask = 0;
    std::uint32_t AlphaMask = 0;
    /// @}
    /// @{
    /// RGBA: the position of each mask's lowest bit.
    std::int32_t RedShift = 0;
    std::int32_t GreenShift = 0;
    std::int32_t BlueShift = 0;
    std::int32_t AlphaShift = 0;
    /// @}
    /// @{
    /// RGBA: 8 minus each channel's bits (0 for an 8-bit channel, 8 for a missing one).
    std::int32_t RedLoss = 8;
    std::int32_t GreenLoss = 8;
    std::int32_t BlueLoss = 8;
    std::int32_t AlphaLoss = 8;
    /// @}
    /// Bits of one pixel: 8, 16, 24 or 32 (RGBA), 64 or 128 (RGBA_HDR), 8 (palettised), 4
    /// (DXT1) or 8 (other DXT formats, per pixel of a block).
    std::int32_t BitsPerPixel = 0;
    /// A pixel is stored exactly as a ZoRGBA (RGBA) or a ZoRGBAHDR (RGBA_HDR).
    bool StandardLayout = false;
  };

  /// The settings a camera RAW file is developed with (LoadRAW); every bitmap holds one in
  /// RawDevelopmentSettings. picta::Managed::ZoBitmap::ZoRawDevelopment describes each value.
  struct ZoRawDevelopment {
    /// 0 or 2 the camera's white balance, 1 the decoder's daylight balance, 3 measured.
    std::int32_t WhiteBalanceMethod = 0;
    /// Kept with the settings; the development does not use it.
    ZoRGBAHDR WhiteBalanceColour{1.0f, 1.0f, 1.0f, 1.0f};
    /// 0 clip, 1 unclip, 2 blend, 3 to 5 rebuild the highlights.
    std::int32_t HighlightControlMethod = 0;
    /// Saturation level as a fraction of 16384; 0 or less keeps the camera's.
    float HighlightSaturationPoint = 0.0f;
    /// 1 bilinear, 2 VNG, 3 PPG, 4 AHD; other values the decoder's default.
    std::int32_t InterpolationMethod = 0;
    /// Interpolates the sensor's two greens as separate colours.
    bool FourColourInterpolation = false;
    /// Median-filter passes after demosaicing.
    std::int32_t NoiseReductionPasses = 0;
    /// 0 raw, 1 sRGB, 2 Adobe RGB, 3 wide gamut, 4 ProPhoto, 5 XYZ.
    std::int32_t OutputColourSpace = 1;
    /// The tone mapping run after development; EXPOSURE_CLAMP runs none.
    ZoExposureMethod ExposureMethod = EXPOSURE_CLAMP;
    /// The first parameter of that tone mapping.
    float ExposureBrightness = 0.0f;
    /// The output gamma is 1 + 2.5 x |GammaEncoding| (encoding above 0, decoding below, 0
    /// linear); 0.49 gives about 2.2.
    float GammaEncoding = 0.49f;
  };

  /// One row of the file-format table.
  struct ZoFileFormatSupport {
    /// The extension, lower case, without the dot, null-terminated.
    char16_t extension[8];  // lower case, without the dot
    /// The format files of that extension are read or written as.
    ZoFileFormat format;
    /// Whether files of the extension can be loaded.
    bool canOpen;
    /// Whether files of the extension can be saved.
    bool canSave;
    /// Whether the format holds high dynamic range.
    bool isHighDynamicRange;
  };

  /// The "default" value of bits-per-pixel and mask arguments: the format's own (see
  /// DefaultChannelMasks).
  static constexpr std::uint32_t kDefaultMask = 0xFFFFFFFFu;
  /// File names are refused at this many characters or more.
  static constexpr std::size_t kMaxFileNameLength = 512;

  /// An empty bitmap: no pixels, PIXEL_FORMAT_UNKNOWN, default settings and metadata.
  ZoBitmap();
  /// A copy of source: pixels, palette, layout, flags, settings and metadata (Cancelled is not
  /// copied). Empty when memory runs out: test IsValid.
  ZoBitmap(const ZoBitmap& source);
  /// Replaces this bitmap with a copy of source; empty when memory runs out.
  ZoBitmap& operator=(const ZoBitmap& source);
  /// Frees the pixels and the palette.
  ~ZoBitmap();

  // Lifecycle and layout.
  /// Replaces the pixels with a new block of width x height in that layout (bitsPerPixel -1:
  /// 32 for RGBA, 64 for RGBA_HDR, 8 for palettised; DXT formats take their own and no masks;
  /// kDefaultMask masks: the defaults of DefaultChannelMasks), cleared to 0 when clear is true.
  /// A palettised bitmap gets a palette of 256 transparent black entries. False, with the
  /// bitmap empty, for PIXEL_FORMAT_UNKNOWN or another value outside the enumeration, a
  /// negative side, a layout that is not sound (RGBA: 8, 16, 24 or 32 bits with each mask at
  /// most 8 contiguous bits inside the pixel; RGBA_HDR: 64 or 128 bits with indices 0 to 3;
  /// palettised: 8 bits), a block too large to address, or when memory runs out.
  bool Create(ZoPixelFormat format, std::int32_t bitsPerPixel, std::int32_t width,
              std::int32_t height, std::uint32_t redMask = kDefaultMask,
              std::uint32_t greenMask = kDefaultMask, std::uint32_t blueMask = kDefaultMask,
              std::uint32_t alphaMask = kDefaultMask, bool clear = true);
  /// Frees the pixels and the palette: the bitmap becomes empty (size 0 x 0,
  /// PIXEL_FORMAT_UNKNOWN, alpha flags false, exposure 0.5 and 1, Cancelled clear) and the
  /// EXIF record is reset. The RAW development settings stay.
  void Destroy();
  /// A new copy that the caller deletes; null when memory runs out, and a copy without pixels
  /// (IsValid false) when only the pixel block could not be had.
  ZoBitmap* Clone() const;
  /// Bytes of an uncompressed or DXT block of that size; -1 takes the bitmap's own value.
  /// Negative when the count does not fit in 63 bits.
  std::int64_t NumPixelBytes(std::int32_t width = -1, std::int32_t height = -1,
                             std::int32_t bitsPerPixel = -1) const;
  /// Bytes of a DXT block of width x height in this bitmap's DXT format (4 bits a pixel for
  /// DXT1, 8 for the others); -1 takes the bitmap's own size. Negative for a negative size or
  /// a count that does not fit in 63 bits.
  std::int64_t CompressedSize(std::int32_t width = -1, std::int32_t height = -1) const;
  /// True for the DXT formats.
  bool IsCompressed() const;
  /// True when the bitmap holds pixels.
  bool IsValid() const { return Pixels != nullptr; }
  /// The RAW development settings, for reading and changing before LoadRAW or Load.
  ZoRawDevelopment& RawDevelopment() { return RawDevelopmentSettings; }
  /// Replaces the RAW development settings with a copy of rawDevelopment.
  void RawDevelopment(const ZoRawDevelopment& rawDevelopment);
  /// The photo metadata, for reading and changing. Copies the bitmap's size into the record
  /// first.
  ZoEXIFProperties& EXIFProperties();
  /// The four channel masks of the layout (RGBA: bit masks; RGBA_HDR: component indices).
  void ChannelMasks(std::uint32_t& red, std::uint32_t& green, std::uint32_t& blue,
                    std::uint32_t& alpha) const;
  /// Sets the channel masks of an RGBA or RGBA_HDR layout (kDefaultMask: the default), with
  /// the shifts, losses and UsesAlpha that follow from them. False, keeping the descriptor as
  /// it was, for masks that Create would refuse.
  bool SetChannelMasks(std::uint32_t red = kDefaultMask, std::uint32_t green = kDefaultMask,
                       std::uint32_t blue = kDefaultMask, std::uint32_t alpha = kDefaultMask);
  /// Replaces each of red, green, blue and alpha that is kDefaultMask by the format's default
  /// and leaves the others: RGBA_HDR indices 0, 1, 2, 3; RGBA of 16 bits 0x7C00, 0x3E0, 0x1F,
  /// 0x8000 (1-5-5-5), of 24 bits 0xFF0000, 0xFF00, 0xFF and no alpha, of 32 bits the same with
  /// alpha 0xFF000000; other cases 0.
  static void DefaultChannelMasks(std::uint32_t& red, std::uint32_t& green, std::uint32_t& blue,
                                  std::uint32_t& alpha, std::int32_t bitsPerPixel,
                                  ZoPixelFormat format);

  // Pixel access. Nothing is checked: callers keep 0 <= x < Width, 0 <= y < Height.
  /// The address of pixel (x, y) of an uncompressed bitmap. Nothing is checked.
  std::uint8_t* PixelAddress(std::int32_t x, std::int32_t y) const;
  /// Pixel (x, y) as an 8-bit colour: HDR through ZoRGBA::ToUInt8, palettised as its palette
  /// entry, a missing alpha as 255, DXT as transparent black. Nothing is checked: callers keep
  /// 0 <= x < Width, 0 <= y < Height.
  ZoRGBA Pixel(std::int32_t x, std::int32_t y) const;
  /// Writes pixel (x, y) from an 8-bit colour: narrower channels keep their high bits,
  /// palettised bitmaps get the nearest palette entry, DXT bitmaps nothing. Nothing is checked.
  void Pixel(std::int32_t x, std::int32_t y, const ZoRGBA& pixel);
  /// Pixel (x, y) as a float colour (8-bit channels as x / 255). Nothing is checked.
  ZoRGBAHDR PixelHDR(std::int32_t x, std::int32_t y) const;
  /// Writes pixel (x, y) from a float colour: HDR layouts store it as it is (rounded to half
  /// floats in 64-bit pixels), others through ZoRGBA::ToUInt8. Nothing is checked.
  void PixelHDR(std::int32_t x, std::int32_t y, const ZoRGBAHDR& pixel);
  /// @{
  /// Pixel as Pixel and PixelHDR read and write it, at an address from PixelAddress.
  ZoRGBA ReadPixel(const std::uint8_t* address) const;
  void WritePixel(std::uint8_t* address, const ZoRGBA& colour);
  ZoRGBAHDR ReadPixelHDR(const std::uint8_t* address) const;
  void WritePixelHDR(std::uint8_t* address, const ZoRGBAHDR& colour);
  /// @}
  /// The pixel's 1 to 4 bytes as a little-endian number, as the masks address it; 0 for
  /// layouts of other widths.
  std::uint32_t ReadRawPixel(const std::uint8_t* address) const;
  /// Stores the low 1 to 4 bytes of raw as the pixel; layouts of other widths are left alone.
  void WriteRawPixel(std::uint8_t* address, std::uint32_t raw);
  /// True when the bitmap has that format and, for RGBA and RGBA_HDR, those bits per pixel and
  /// masks (kDefaultMask: 32 bits for RGBA, 64 for RGBA_HDR, and the default masks).
  bool IsPixelFormat(ZoPixelFormat format, std::uint32_t bitsPerPixel = kDefaultMask,
                     std::uint32_t red = kDefaultMask, std::uint32_t green = kDefaultMask,
                     std::uint32_t blue = kDefaultMask, std::uint32_t alpha = kDefaultMask) const;
  /// The index of the palette entry closest to colour (least sum of channel differences,
  /// alpha included; the first of equals). Only for palettised bitmaps.
  std::int32_t NearestPaletteEntry(const ZoRGBA& colour) const;

  // Readers backed by libraries, defined in files/. Each takes the wide name that Load copied;
  // of these three only LoadGdiplus acts on thumbnail (a long side of 252 pixels).

  // Readers and writers backed by libraries, defined in files/. Each takes the wide name that
  // Load or Save copied; only LoadGdiplus acts on thumbnail (a long side of 252 pixels). The
  // writers convert a clone and leave the bitmap as it is.
  /// Reads a BMP, GIF (first frame), PNG or JPEG file into a 32-bit bitmap, with its EXIF
  /// fields and embedded colour profile; with thumbnail, scaled to a long side of 252 pixels.
  /// False, with the bitmap empty, when the file cannot be read. Load calls it; a caller
  /// normally calls Load.
  bool LoadGdiplus(const char16_t* fileName, bool thumbnail);
  /// Writes a PNG file of the bitmap's colours (with the EXIF title, author and comments as
  /// text chunks), replacing the file only when the whole write succeeds; false otherwise.
  bool SavePNG(const char16_t* fileName) const;
  /// Reads a TIFF file's first page; thumbnail has no influence. False, with the bitmap empty,
  /// when the file cannot be read.
  bool LoadTIFF(const char16_t* fileName, bool thumbnail);
  /// Writes a TIFF file, replacing the file only when the whole write succeeds; false
  /// otherwise.
  bool SaveTIFF(const char16_t* fileName) const;
  /// Reads an OpenEXR file into an RGBA_HDR bitmap; thumbnail has no influence. False, with
  /// the bitmap empty, when the file cannot be read.
  bool LoadEXR(const char16_t* fileName, bool thumbnail);
  /// Writes an OpenEXR file of half floats, replacing the file only when the whole write
  /// succeeds; false otherwise.
  bool SaveEXR(const char16_t* fileName) const;

  // Camera RAW files through LibRaw (files/raw.cpp): developed with RawDevelopmentSettings into
  // a half-float bitmap (8 bits a channel beyond 25 million pixels), with the EXIF fields LibRaw
  // reads; with thumbnail, the camera's embedded preview instead.
  /// Develops a camera RAW file with RawDevelopmentSettings into a half-float RGBA_HDR bitmap
  /// (32-bit RGBA beyond 25 million pixels), with the EXIF fields the file gives; with
  /// thumbnail, the camera's embedded preview instead. False, with the bitmap empty, when the
  /// file cannot be read or developed.
  bool LoadRAW(const char16_t* fileName, bool thumbnail);

  // Operation areas and worker limits (the slicing framework is in image/operation_area.h).
  // Clips an area in place: a negative position becomes 0, a negative size reaches the edge.
  // False, with nothing changed, when the area starts outside the bitmap.
  /// Clips an area in place: a negative position becomes 0, a negative size (or one reaching
  /// past the edge) reaches the edge. False, with nothing changed, when the bitmap is empty or
  /// the area starts at or beyond its right or bottom edge.
  bool ClipArea(std::int32_t& x, std::int32_t& y, std::int32_t& width,
                std::int32_t& height) const;
  // The worker-thread limit, 1 to 16: the calling thread's own when currentThread is true and
  // it has set one, else the process-wide limit (16 until set).
  /// The worker-thread limit of the sliced operations, 1 to 16: the calling thread's own when
  /// currentThread is true and it has set one, else the process-wide limit (16 until set).
  static std::uint32_t MaxThreads(bool currentThread);
  /// Sets the calling thread's limit (currentThread true) or the process-wide one, clamped to
  /// 1 to 16. A thread's own limit wins over the process-wide one.
  static void MaxThreads(std::uint32_t maxThreads, bool currentThread);

  // Pixel-format conversion, DXT compression and decompression, HDR exposure and alpha state.
  /// Takes over the whole record and the blocks of source, which is left empty.
  ZoBitmap& operator=(ZoBitmap&& source);
  /// Changes the pixel format, bits per pixel or masks in place (kDefaultMask: 32 bits for
  /// RGBA, 64 for RGBA_HDR, and the default masks). The pairs: RGBA from RGBA, RGBA_HDR or
  /// palettised; RGBA_HDR from RGBA or RGBA_HDR; and the DXT pairs of ConvertDXT. quality
  /// matters only for DXT compression. Converting to the layout the bitmap already has is
  /// true at once. False, with the bitmap unchanged, for any other pair (to palettised among
  /// them) or when memory runs out; a DXT compression that fails after its resize leaves the
  /// bitmap resized.
  bool Convert(ZoConversionQuality quality, ZoPixelFormat pixelFormat,
               std::uint32_t bitsPerPixel = kDefaultMask, std::uint32_t redMask = kDefaultMask,
               std::uint32_t greenMask = kDefaultMask, std::uint32_t blueMask = kDefaultMask,
               std::uint32_t alphaMask = kDefaultMask);
  /// The DXT pairs of Convert: decompression of DXT1, DXT3 and DXT5 to RGBA or RGBA_HDR,
  /// compression from RGBA, RGBA_HDR or RGBA_PALETTISED to DXT1 to DXT5 (a size that is not a
  /// multiple of 4 is first resized up to one; DXT2 and DXT4 are compressed without
  /// premultiplying). quality: QUALITY_LOW fastest, QUALITY_HIGH closest. False for any other
  /// pair, DXT2 and DXT4 sources included.
  bool ConvertDXT(ZoConversionQuality quality, ZoPixelFormat pixelFormat,
                  std::uint32_t bitsPerPixel = kDefaultMask, std::uint32_t redMask = kDefaultMask,
                  std::uint32_t greenMask = kDefaultMask, std::uint32_t blueMask = kDefaultMask,
                  std::uint32_t alphaMask = kDefaultMask);
  /// Measures the luminance span into ExposurePoint (its middle) and ExposureRange (its
  /// width), each limited to 0 .. 1000000; DXT and empty bitmaps are left alone.
  void DetermineExposure();
  /// Maps the measured span of an HDR bitmap onto 0 .. 1 / (1 - x) (x below 1; 0 maps it onto
  /// 0..1) and resets the exposure to 0.5 and 1. False for a bitmap that is not RGBA_HDR or
  /// when memory runs out.
  bool NormaliseExposure(float x);
  /// Tone-maps an RGBA_HDR bitmap by method (p0: EXPOSURE_NORMALISE maps as
  /// NormaliseExposure(p0 x 0.9); EXPOSURE_PHOTORECEPTOR_PHYSIOLOGY takes p0 as intensity and,
  /// above 0, as a contrast boost; EXPOSURE_NON_LINEAR_MASK raises each channel to
  /// 2^((2L - 1)(p0 + 1)) of the pixel's luminance L; EXPOSURE_CLAMP maps nothing), then
  /// converts it to pixelFormat (PIXEL_FORMAT_UNKNOWN: stays HDR); clamp limits an HDR result
  /// to 0..1. p1 to p3 are accepted and unused. False for a bitmap that is not RGBA_HDR, or
  /// when the mapping or the conversion fails; a failed conversion keeps the tone mapping.
  bool Expose(ZoExposureMethod method, float p0, float p1, float p2, float p3, bool clamp,
              ZoPixelFormat pixelFormat, std::uint32_t bitsPerPixel = kDefaultMask,
              std::uint32_t redMask = kDefaultMask, std::uint32_t greenMask = kDefaultMask,
              std::uint32_t blueMask = kDefaultMask, std::uint32_t alphaMask = kDefaultMask);
  /// Sets UsesAlpha (some pixel is not fully opaque) and TransparentAlpha (every pixel is
  /// fully transparent) from the pixels of an RGBA layout with alpha or an HDR one; returns
  /// UsesAlpha. Layouts without alpha give UsesAlpha false and TransparentAlpha true; DXT
  /// bitmaps keep their flags.
  bool DetermineAlphaUsage();
  /// Multiplies red, green and blue by alpha raised to power, once: true at once when the
  /// colours are already premultiplied (UsesPremultipliedAlpha), false for DXT.
  bool MultiplyColourByAlpha(float power);
  /// Undoes MultiplyColourByAlpha with its power (pixels whose factor is about 0 stay as
  /// stored): true at once when the colours are not premultiplied, false for DXT.
  bool DivideColourByAlpha();

  // Geometry, rotation and resampling (image/geometry.cpp, flip.cpp, quarter_turn.cpp,
  // rotate.cpp, resize.cpp). Only uncompressed bitmaps are worked on; the palette, format,
  // masks and flags stay, and only the pixel block and the size change.
  /// A width x height bitmap in rhs's layout and palette holding the area (x, y) of rhs; what
  /// rhs does not cover is transparent black. A DXT rhs gives whole 4 x 4 blocks (sizes
  /// rounded down to multiples of 4). Empty for a negative size, an rhs without pixels or when
  /// memory runs out.
  ZoBitmap(const ZoBitmap& rhs, std::int32_t x, std::int32_t y, std::int32_t width,
           std::int32_t height);
  /// A bitmap holding rhs resampled to width x height (as Resize); empty for a negative size
  /// or when it fails.
  ZoBitmap(const ZoBitmap& rhs, std::int32_t width, std::int32_t height, bool filtered);
  /// Keeps the area (x, y, width, height), its size clipped to the bitmap. Only uncompressed
  /// bitmaps are cropped; the layout, palette and flags stay. False, with the bitmap unchanged,
  /// for a DXT bitmap, a position outside the bitmap, a negative size or when memory runs out.
  bool Crop(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  /// Copies this bitmap's area to (x, y) of destination, clipped to both, converting each
  /// pixel to destination's layout (into a palettised one: the nearest entries of its palette).
  /// False, with destination unchanged, for destination being this bitmap, an area outside this
  /// bitmap, (x, y) outside destination, or a DXT source; a DXT destination is left as it is
  /// (true).
  bool Copy(ZoBitmap& destination, std::int32_t x, std::int32_t y, std::int32_t areaX = -1,
            std::int32_t areaY = -1, std::int32_t areaWidth = -1,
            std::int32_t areaHeight = -1) const;
  /// @{
  /// Grows (Expand) or shrinks (Contract) the canvas by that many pixels; a positive count
  /// works at the right or bottom edge, a negative one at the left or top edge. New pixels are
  /// transparent black. A DXT bitmap is left as it is (true). False, with the bitmap unchanged,
  /// for an empty bitmap, a size that would not fit, a Contract that would leave no pixel, or
  /// when memory runs out.
  bool Expand(std::int32_t horizontalPixels, std::int32_t verticalPixels);
  bool Contract(std::int32_t horizontalPixels, std::int32_t verticalPixels);
  /// @}
  /// Sets the size and writes colour to every pixel. False, with the bitmap unchanged, for an
  /// empty or DXT bitmap, a negative size or a block that cannot be allocated.
  bool Fill(const ZoRGBA& colour, std::int32_t width, std::int32_t height);
  /// Turns the area upside down (rows swapped top to bottom). False, with the bitmap
  /// unchanged, for an area outside the bitmap, a DXT bitmap or when memory runs out.
  bool Flip(std::int32_t areaX = -1, std::int32_t areaY = -1, std::int32_t areaWidth = -1,
            std::int32_t areaHeight = -1);
  /// Mirrors the area left to right. False, with the bitmap unchanged, for an area outside the
  /// bitmap, a DXT bitmap or when memory runs out.
  bool Mirror(std::int32_t areaX = -1, std::int32_t areaY = -1, std::int32_t areaWidth = -1,
              std::int32_t areaHeight = -1);
  /// @{
  /// Turns the whole bitmap a quarter turn clockwise or anticlockwise; width and height swap.
  /// False, with the bitmap unchanged, for a DXT bitmap or when memory runs out.
  bool RotateClockwise();
  bool RotateAntiClockwise();
  /// @}
  /// The bitmap becomes the areaWidth x areaHeight window (areaX, areaY) of its own frame,
  /// turned clockwise by angle radians about the centre of the whole bitmap; the window is not
  /// clipped, and what it shows outside the bitmap is transparent black. filtered interpolates,
  /// else the nearest pixel is taken. An angle of about 0 changes nothing. False, with the
  /// bitmap unchanged, for a DXT bitmap, a negative size or when memory runs out.
  bool Rotate(std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
              std::int32_t areaHeight, float angle, bool filtered);
  /// Resamples the bitmap to width x height: filtered averages (shrinking) or interpolates
  /// (growing), unfiltered takes the nearest pixel. Same size: nothing changes. False, with the
  /// bitmap unchanged, for a negative size, a DXT bitmap or when memory runs out.
  bool Resize(std::int32_t width, std::int32_t height, bool filtered);
  /// This bitmap receives source, which has its layout and palette, resampled to width x height
  /// (as Resize). False for a negative size, a DXT bitmap on either side, a source without
  /// pixels or when memory runs out.
  bool ResizeFrom(std::int32_t width, std::int32_t height, bool filtered,
                  const ZoBitmap& source);

  // Neighbourhood filters and noise reduction (image/blur.cpp, smooth.cpp, normal_map.cpp,
  // median_noise.cpp, anisotropic_noise.cpp). Each reads its neighbourhoods from the pixels as
  // they were before it wrote any. Smooth, ReduceNoise and ReduceNoiseIntelligently stop when
  // Cancelled is set and return true with the part done so far. The area filters return false,
  // with the bitmap unchanged, for an area outside the bitmap, a DXT bitmap, or when the copy
  // they read or their scratch memory cannot be had.
  /// The mean of the (2 rows + 1) x (2 columns + 1) neighbourhood of each area pixel; wrap takes
  /// the neighbours beyond an edge from the opposite one, else they are left out. Negative
  /// columns or rows are refused. Neighbourhoods are read from the pixels as they were before
  /// the blur wrote any. False, with the bitmap unchanged, for an area outside the bitmap, a
  /// DXT bitmap, negative columns or rows, or when memory runs out.
  bool Blur(std::int32_t columns, std::int32_t rows, bool wrap, std::int32_t areaX = -1,
            std::int32_t areaY = -1, std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  /// A tent-weighted mean of radius 2 smoothRatio + 1 (below 1/255 nothing changes); a
  /// preserveEdgesRatio other than 0 lowers the weight of neighbours by their luminance
  /// difference and takes them from the area only, as 8-bit colours. Stops when Cancelled is
  /// set and returns true with the rows done so far. False, with the bitmap unchanged, for an
  /// area outside the bitmap, a DXT bitmap or when memory runs out.
  bool Smooth(float smoothRatio, float preserveEdgesRatio, std::int32_t areaX = -1,
              std::int32_t areaY = -1, std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  /// The whole bitmap, read as a height field (luminance, or alpha), becomes a tangent-space
  /// normal map in RGBA of at least 24 bits; other layouts are converted to 24-bit RGBA first,
  /// and stay converted when the copy cannot be made afterwards. multiplier scales the height
  /// differences (larger: steeper normals). Neighbours wrap round the edges. False when the
  /// conversion or the copy fails.
  bool NormalMap(float multiplier, bool useAlphaChannel);
  /// numIterations passes of a per-channel median of the square window of radius
  /// max(1, truncate(ratio)); border pixels repeat beyond the edges, alpha stays. Stops when
  /// Cancelled is set and returns true with the part done so far. False, with the bitmap
  /// unchanged, for an area outside the bitmap, a DXT bitmap or when memory runs out.
  bool ReduceNoise(float ratio, std::int32_t numIterations, std::int32_t areaX = -1,
                   std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                   std::int32_t areaHeight = -1);
  /// numIterations passes of structure-preserving anisotropic smoothing of the area's 8-bit
  /// colours, which are written back with alpha 255. generalSmoothing is the amount smoothed per
  /// pass, structurePreservation how strongly edges are kept, directionalSmoothing (0 to 1) how
  /// much the smoothing follows edges rather than spreading evenly, noiseSize the scale of the
  /// noise in pixels and smoothness that of the structure measured. Runs threads of its own
  /// (one per processor, at most 16; MaxThreads does not apply) and polls Cancelled every
  /// 10 ms, returning true with the part done so far. A DXT bitmap is left as it is (true).
  /// False, with the bitmap unchanged, for an area outside the bitmap or when memory runs out.
  bool ReduceNoiseIntelligently(float noiseSize, float smoothness, float structurePreservation,
                                float generalSmoothing, float directionalSmoothing,
                                std::int32_t numIterations, std::int32_t areaX = -1,
                                std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                                std::int32_t areaHeight = -1);

  // Colour adjustments, hue and saturation, curves, histograms, equalisation and the alpha
  // tools (image/colour_adjustments.cpp, hue_saturation.cpp, curve.cpp, histogram.cpp,
  // stretch_equalise.cpp, alpha_tools.cpp). Each works inside the clipped area, refuses DXT
  // bitmaps and leaves alpha alone unless it says otherwise; a ratio whose magnitude is within
  // 1/255 leaves its adjustment inactive, and a quality sets the size of a lookup table.
  // Palettised bitmaps: the whole bitmap only, changing the palette; not RGBA_HDR.
  /// Blue, green and red become 255 minus themselves; alpha stays. A palettised bitmap is
  /// inverted only as a whole, through its palette. False, with the bitmap unchanged, for an
  /// area outside the bitmap, a DXT or RGBA_HDR bitmap, or a palettised one with a smaller area.
  bool Invert(std::int32_t areaX = -1, std::int32_t areaY = -1, std::int32_t areaWidth = -1,
              std::int32_t areaHeight = -1);
  /// Red, green and blue multiplied by 1 + their ratios (0 keeps a channel, -1 removes it,
  /// 0.5 gives 1.5 times; 8-bit results are clamped to 0..255). When all three ratios are
  /// within 1/255 of 0 nothing changes and the result is true, DXT bitmaps included.
  /// Palettised bitmaps take the nearest palette entries. False, with the bitmap unchanged,
  /// for an area outside the bitmap or a DXT bitmap.
  bool RedGreenBlueBalance(float redRatio, float greenRatio, float blueRatio,
                           std::int32_t areaX = -1, std::int32_t areaY = -1,
                           std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  /// Each pixel becomes the neutral grey of its CIE L* lightness (blue, green and red equal);
  /// alpha stays. A palettised bitmap only as a whole, through its palette. False, with the
  /// bitmap unchanged, for an area outside the bitmap, a DXT bitmap, or a palettised one with a
  /// smaller area.
  bool GreyScale(std::int32_t areaX = -1, std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                 std::int32_t areaHeight = -1);
  /// Blends each pixel toward its sepia-tinted grey: ratio 0 changes nothing, 1 gives the
  /// tinted grey, values between blend and values beyond extrapolate; alpha stays. Palettised
  /// bitmaps as GreyScale. False, with the bitmap unchanged, as for GreyScale.
  bool Sepia(float ratio, std::int32_t areaX = -1, std::int32_t areaY = -1,
             std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  /// Brightness, then contrast; alpha stays. Neutral values: brightnessRatio 0 and
  /// contrastRatio 0 (a ratio within 1/255 of 0 leaves its step out), whatever the other
  /// arguments. Brightness, typically -1 to 1: with additiveBrightness, brightnessRatio / 2 is
  /// added to red, green and blue (results below 0 become 0); else the colour's DEF vector is
  /// multiplied by 2^(1.5 x brightnessRatio) (1 gives 2.83 times, -1 about 0.35). Contrast,
  /// typically -1 to 1, positive for more: around mid grey, brightness b becomes
  /// (b - 0.5) x 2^(0.75 x contrastRatio) + 0.5; with localContrast, each pixel's brightness is
  /// raised to a power (contrastRatio x 2 + 1, or contrastRatio / 2 + 1 when negative) relative
  /// to the mean brightness of a square window of radius contrastArea x (the bitmap's shorter
  /// side / 64), at least 1. quality, 0 to 64: the local power table has quality^2 x 4096
  /// entries (below 1/64: powers computed exactly), and below 0.33 brightness is measured with
  /// a faster estimate. False, with the bitmap unchanged, for an area outside the bitmap, a DXT
  /// bitmap, local contrast with quality above 64, or when memory runs out.
  bool BrightnessContrast(float brightnessRatio, bool additiveBrightness, float contrastRatio,
                          bool localContrast, float contrastArea, float quality,
                          std::int32_t areaX = -1, std::int32_t areaY = -1,
                          std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  /// Red, green and blue each raised to a power: 1 / (1 + 2.5 x gammaRatio) for positive
  /// ratios, which brighten, 1 - 2.5 x gammaRatio for negative ones, which darken (1 gives
  /// 0.286, -1 gives 3.5). gammaRatio within 1/255 of 0 changes nothing and gives true, DXT
  /// bitmaps included. quality, 0 to 16: the power table has quality^2 x 65536 entries (below
  /// 1/256: powers computed exactly). Alpha stays. False, with the bitmap unchanged, for an
  /// area outside the bitmap, a DXT bitmap, quality above 16, or when memory runs out.
  bool Gamma(float gammaRatio, float quality, std::int32_t areaX = -1, std::int32_t areaY = -1,
             std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  /// In CIE L*a*b* (L* kept): turns hues by hueRatio half turns (1: 180 degrees, 2: a full
  /// turn) and changes chroma by saturationRatio, -1 to 1: -1 removes all colour, negative
  /// values scale chroma down evenly, positive ones raise it along a curve that lifts mid
  /// chroma most (1 takes a third of the reference chroma to about three fifths) and never
  /// beyond the chroma of pure blue. Neutral values 0 (within 1/255: inactive; both inactive
  /// gives true at once, DXT bitmaps included). Alpha stays; palettised bitmaps take the
  /// nearest palette entries. False, with the bitmap unchanged, for an area outside the bitmap,
  /// a DXT bitmap or when memory runs out.
  bool HueSaturation(float hueRatio, float saturationRatio, std::int32_t areaX = -1,
                     std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                     std::int32_t areaHeight = -1);
  /// Red multiplied by 1 + temperatureRatio / 4 and blue by 1 - temperatureRatio / 4
  /// (temperatureRatio typically -1 to 1: 1 warms, -1 cools), then chroma as HueSaturation
  /// changes it by saturationRatio. Neutral values 0; a temperature whose quarter is within
  /// 1/255 of 0 is inactive. False, with the bitmap unchanged, as for HueSaturation.
  bool TemperatureSaturation(float temperatureRatio, float saturationRatio,
                             std::int32_t areaX = -1, std::int32_t areaY = -1,
                             std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  /// Samples the Catmull-Rom curve through the count points (horizontal[i], vertical[i] x
  /// maxValue), horizontal rising from 0 to 1, into table: entry i is the mean output over
  /// inputs i / size to (i + 1) / size, limited to 0 .. maxValue, and the last entry is the
  /// curve's end point. False, with table untouched, for no point, no entry or no memory.
  static bool BuildCurveTable(const float* horizontal, const float* vertical, std::int32_t count,
                              float maxValue, float* table, std::int32_t size);
  /// Draws the curve of count points (as BuildCurveTable takes them) as a line in colour over
  /// the whole height, output 0 on the bottom row, from the left edge over the clipped width
  /// (into a DXT bitmap nothing is drawn). False for an area outside the bitmap, no point or an
  /// empty clipped width.
  bool FromEqualiser(const float* horizontal, const float* vertical, std::int32_t count,
                     const ZoRGBA& colour, std::int32_t areaX = -1, std::int32_t areaY = -1,
                     std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  /// Fills analysis[0 .. size - 1] with the distribution of ATTRIBUTE_BRIGHTNESS (relative to
  /// white) or ATTRIBUTE_LUMINANCE over size bins of 0 to 1, summing to 1 (every fourth pixel
  /// of every fourth row unless accurate); HDR values go through the exposure mapping
  /// (ExposurePoint, ExposureRange). False, with analysis untouched, for an area outside the
  /// bitmap, another attribute, a DXT bitmap, no bin or no pixel sampled.
  bool Histogram(float* analysis, std::int32_t size, bool accurate,
                 ZoColourAttribute attribute, std::int32_t areaX = -1, std::int32_t areaY = -1,
                 std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  /// The bitmap becomes a count-column bar chart of values (a histogram, as Histogram gives
  /// it), one bin per column over the bitmap's height, opaque white bars over transparent
  /// white; a bin of 1/128 fills its column but for the top row. The layout stays. False for a
  /// DXT bitmap, null values with a count above 0, or when the resize fails.
  bool FromHistogram(const float* values, std::int32_t count);
  /// Moves each area pixel's luminance a quarter of the way toward its histogram-equalised
  /// luminance, measured over the whole bitmap; alpha stays. RGBA and RGBA_HDR only;
  /// brightnessAttribute has no influence. False, with the bitmap unchanged, for an area
  /// outside the bitmap, another format or when memory runs out.
  bool EqualiseBrightness(ZoColourAttribute brightnessAttribute, std::int32_t areaX = -1,
                          std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                          std::int32_t areaHeight = -1);
  /// Stretches brightness (relative to white) or luminance, as brightnessAttribute says, from
  /// the input window onto the output window (each given by its centre and width on 0..1;
  /// both widths 1 leave values as they are, whatever the centres), then applies the curve of
  /// count points (0 for none, else at least 4; as BuildCurveTable takes them) to attribute:
  /// brightness, luminance, hue (the curve maps the angle), saturation, or the colour channels
  /// (alpha only for the attributes that name it). With monochromaticisation, dark pixels
  /// that are brightened lose their colour noise. quality, 0 to 16, sizes the curve table
  /// (quality^2 x 65536 entries); below 0.33 brightness is measured with a faster estimate.
  /// False, with the bitmap unchanged, for a count of 1 to 3 or below 0, an area outside the
  /// bitmap, a brightnessAttribute other than BRIGHTNESS and LUMINANCE, a DXT bitmap, quality
  /// above 16 with a curve, or when memory runs out.
  bool StretchEqualise(float inputPosition, float inputRange, float outputPosition,
                       float outputRange, ZoColourAttribute brightnessAttribute,
                       const float* horizontal, const float* vertical, std::int32_t count,
                       ZoColourAttribute attribute, bool monochromaticisation, float quality,
                       std::int32_t areaX = -1, std::int32_t areaY = -1,
                       std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  /// RGBA only: alpha becomes 0 where the colour is transparentColour as the layout stores it
  /// (its alpha ignored), else full (a layout without alpha keeps none). False, with the
  /// bitmap unchanged, for an area outside the bitmap or another format.
  bool MaskToAlpha(const ZoRGBA& transparentColour, std::int32_t areaX = -1,
                   std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                   std::int32_t areaHeight = -1);
  /// RGBA only: alpha becomes the pixel's luminance (white opaque, black transparent; a layout
  /// without alpha keeps none). False, with the bitmap unchanged, for an area outside the
  /// bitmap or another format.
  bool LuminanceToAlpha(std::int32_t areaX = -1, std::int32_t areaY = -1,
                        std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);

  // File formats by extension. Names of kMaxFileNameLength characters or more match nothing.
  /// The index-th format (from 0) that the file-format table lists for the name's extension
  /// (compared without regard to ASCII case), in the order Load and Save try them: "tif" gives
  /// FILE_FORMAT_RAW, then FILE_FORMAT_TIF. FILE_FORMAT_UNKNOWN past the last, for a name
  /// without an extension, or one of kMaxFileNameLength characters or more.
  static ZoFileFormat FileFormat(const char16_t* fileName, std::uint32_t index);
  /// Whether the first format of the name's extension can be loaded.
  static bool CanOpen(const char16_t* fileName);
  /// Whether any format of the name's extension can be saved.
  static bool CanSave(const char16_t* fileName);
  /// Whether the first format of the name's extension holds high dynamic range (OpenEXR).
  static bool IsHighDynamicRange(const char16_t* fileName);
  /// The number of distinct extensions in the file-format table.
  static std::int32_t NumSupportedFormats();
  /// The index-th distinct extension (0 to NumSupportedFormats() - 1), lower case without the
  /// dot; with forSaving only one that can be saved; else "". The text lives as long as the
  /// process.
  static const char16_t* SupportedFormat(std::int32_t index, bool forSaving);

  // Loading and saving by file name, and reading memory blocks; the candidates come from the
  // format table.
  /// Replaces the bitmap with the file's picture: the formats of the name's extension are
  /// tried in table order until a reader succeeds, and the bitmap keeps the layout its reader
  /// chose. thumbnail asks for a small picture: a JPEG file's Exif thumbnail (the whole image
  /// when it has none), BMP, GIF and PNG scaled to a long side of 252 pixels, a camera RAW
  /// file's embedded preview; the other readers load the whole picture. The photo metadata is
  /// read where the format has it. False, with the bitmap empty, for a missing, unreadable or
  /// non-regular file (a folder or pipe), an unknown extension, or a name of kMaxFileNameLength
  /// characters or more.
  bool Load(const char16_t* fileName, bool thumbnail);
  /// Writes the bitmap to fileName in format (FILE_FORMAT_UNKNOWN: the formats of the name's
  /// extension, tried in table order until a writer succeeds); the bitmap is not changed.
  /// quality, 0 to 1, is used by JPEG (quality x 100); with preserveEXIF a JPEG save carries
  /// the Exif block of the file it replaces (without its thumbnail). The new file is written
  /// beside the old one and renamed over it only when complete, so a failed save leaves the
  /// old file as it was, and other hard links to the old file keep the old picture. False,
  /// with nothing written, for a quality outside 0 to 1, GIF or camera RAW, an empty bitmap, a
  /// target that is a folder, pipe or read-only file, or a name of kMaxFileNameLength
  /// characters or more; false also when the write fails.
  bool Save(const char16_t* fileName, float quality, ZoFileFormat format, bool preserveEXIF) const;
  /// Replaces the bitmap with the picture in the first size bytes at data, in format: TGA,
  /// BMP or DDS (thumbnail as Load takes it). False, with the bitmap empty, for null data,
  /// another format, or bytes that do not hold a readable picture.
  bool Read(const std::uint8_t* data, std::uint32_t size, ZoFileFormat format, bool thumbnail);
  /// @{
  /// Replaces the bitmap with the TGA or BMP picture that file holds (every common TGA and BMP
  /// layout, RLE included), keeping its layout; thumbnail has no influence. False, with the
  /// bitmap empty, when the bytes do not hold a readable picture. Load and Read call these.
  bool LoadTGA(basalt::ZoMappedFile& file, bool thumbnail);
  bool LoadBMP(basalt::ZoMappedFile& file, bool thumbnail);
  /// @}
  /// @{
  /// Writes a TGA or BMP file of the bitmap, replacing the file only when the whole write
  /// succeeds; false otherwise. Save calls these.
  bool SaveTGA(const char16_t* fileName) const;
  bool SaveBMP(const char16_t* fileName) const;
  /// @}

  // JPEG files through libjpeg (files/jpeg_reader.cpp, jpeg_writer.cpp, jpeg_rotation.cpp).
  /// Reads a JPEG file: the Exif thumbnail when thumbnail is true and the file has one, else
  /// the whole image. False, with the bitmap empty, when the file cannot be read.
  bool LoadJPEG(const char16_t* fileName, bool thumbnail);
  /// Encodes the colours as a JPEG file at quality 0 to 100 (percent), carrying the first APP1
  /// block (the Exif data, without its thumbnail) of the file it replaces when preserveEXIF is
  /// true. The file is replaced only when the whole write succeeds. False for an empty
  /// bitmap, a side above 65500 or a failed write.
  bool SaveJPEG(const char16_t* fileName, std::int32_t quality, bool preserveEXIF) const;
  /// Turns the JPEG file fileName clockwise by 90, 180 or 270 degrees without decoding it (no
  /// loss), replacing it only when the whole write succeeds; this bitmap is not changed. 0
  /// degrees is true with the file untouched. The name must have a JPEG extension and is taken
  /// as it is, without the resolving that other names get. False for another angle, when this
  /// bitmap's width or height is odd, for a file that is not a JPEG that can be turned, or a
  /// failed write.
  bool SaveOrientation(const char16_t* fileName, std::int32_t degrees) const;

  // DDS files (files/dds_*.cpp): pixels are read and written as stored, never converted.
  // LoadDDS reads the first surface's level 0; SaveDDS writes a one-level file.
  /// Replaces the bitmap with level 0 of the first surface of the DDS file in memory, its
  /// pixels as stored (DXT stays DXT); thumbnail has no influence. False, with the bitmap
  /// empty, when the bytes do not hold a readable surface.
  bool LoadDDS(basalt::ZoMappedFile& file, bool thumbnail);
  /// Writes a one-level DDS file of the pixels as stored, replacing the file only when the
  /// whole write succeeds; false otherwise.
  bool SaveDDS(const char16_t* fileName) const;
  /// Creates level `level` of the surface that header describes from the file's position and
  /// consumes its bytes; rows or blocks missing from the end stay zero. False, with nothing
  /// created, for a layout that cannot be read or a surface of which less than half is there.
  /// The DDS readers call it.
  bool ReadDDSSurface(std::uint32_t level, const ZoDdsHeader& header, basalt::ZoMappedFile& file);

  /// The palette of a palettised bitmap: 256 entries that the bitmap owns; null otherwise.
  ZoRGBA* Palette = nullptr;  // 256 entries, only in a palettised bitmap
  /// The pixel block that the bitmap owns (top row first, NumPixelBytes() bytes, 16-byte
  /// aligned); null for an empty bitmap. Written through freely; never freed or reassigned by
  /// a caller.
  std::uint8_t* Pixels = nullptr;
  /// Pixels per row; 0 for an empty bitmap.
  std::int32_t Width = 0;
  /// Rows; 0 for an empty bitmap.
  std::int32_t Height = 0;
  /// The pixel layout; change it only through Create, Convert and SetChannelMasks.
  ZoPixelFormatDescriptor PixelFormatDescriptor;
  /// Some pixel is not fully opaque (set by the readers and DetermineAlphaUsage).
  bool UsesAlpha = false;
  /// The file the bitmap was loaded from had an alpha channel.
  bool LoadedUsingAlpha = false;
  /// No pixel has an alpha above 0, as DetermineAlphaUsage measures it.
  bool TransparentAlpha = false;
  /// The middle of the luminance span an HDR bitmap is shown with; 0.5 by default.
  float ExposurePoint = 0.5f;
  /// The width of that span; 1.0 by default (0 to 1 shown as it is).
  float ExposureRange = 1.0f;
  /// The colours are multiplied by alpha (MultiplyColourByAlpha).
  bool UsesPremultipliedAlpha = false;
  /// The power of alpha the colours were multiplied by.
  float PremultipliedAlphaPower = 0.0f;
  /// The settings a camera RAW file is developed with when this bitmap loads one.
  ZoRawDevelopment RawDevelopmentSettings;
  /// The photo metadata, filled by the readers; see EXIFProperties().
  ZoEXIFProperties EXIFRecord;
  /// Set by any thread to ask the running operation to stop; never copied. Smooth,
  /// ReduceNoise and ReduceNoiseIntelligently poll it; constructors and Destroy clear it.
  std::atomic<bool> Cancelled{false};

 private:
  void CopyFrom(const ZoBitmap& source);
};

}  // namespace picta
