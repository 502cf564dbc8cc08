// The image record: a pixel block in one of the pixel formats, with its palette, descriptor,
// RAW development settings and photo metadata.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include <picta/image/exif_properties.h>

namespace basalt {
class ZoMappedFile;
}

namespace picta {

struct ZoDdsHeader;

class ZoBitmap {
 public:
  enum ZoPixelFormat : std::int32_t {
    PIXEL_FORMAT_RGBA = 0,
    PIXEL_FORMAT_RGBA_HDR = 1,
    PIXEL_FORMAT_RGBA_PALETTISED = 2,
    PIXEL_FORMAT_DXT1 = 3,
    PIXEL_FORMAT_DXT2 = 4,
    PIXEL_FORMAT_DXT3 = 5,
    PIXEL_FORMAT_DXT4 = 6,
    PIXEL_FORMAT_DXT5 = 7,
    PIXEL_FORMAT_UNKNOWN = 8,
  };

  enum ZoFileFormat : std::int32_t {
    FILE_FORMAT_TGA = 0,
    FILE_FORMAT_BMP = 1,
    FILE_FORMAT_GIF = 2,
    FILE_FORMAT_JPG = 3,
    FILE_FORMAT_PNG = 4,
    FILE_FORMAT_DDS = 5,
    FILE_FORMAT_EXR = 6,
    FILE_FORMAT_RAW = 7,
    FILE_FORMAT_TIF = 8,
    FILE_FORMAT_UNKNOWN = 9,
  };

  enum ZoConversionQuality : std::int32_t {
    QUALITY_LOW = 0,
    QUALITY_MEDIUM = 1,
    QUALITY_HIGH = 2,
  };

  enum ZoExposureMethod : std::int32_t {
    EXPOSURE_CLAMP = 0,
    EXPOSURE_NORMALISE = 1,
    EXPOSURE_PHOTORECEPTOR_PHYSIOLOGY = 2,
    EXPOSURE_NON_LINEAR_MASK = 3,
  };

  enum ZoColourAttribute : std::int32_t {
    ATTRIBUTE_HUE = 0,
    ATTRIBUTE_SATURATION = 1,
    ATTRIBUTE_BRIGHTNESS = 2,
    ATTRIBUTE_LUMINANCE = 3,
    ATTRIBUTE_RED_GREEN_BLUE = 4,
    ATTRIBUTE_RED_GREEN_BLUE_ALPHA = 5,
    ATTRIBUTE_RED = 6,
    ATTRIBUTE_GREEN = 7,
    ATTRIBUTE_BLUE = 8,
    ATTRIBUTE_ALPHA = 9,
  };

  struct ZoRGBAHDR;

  // The colour spaces of the colour operations (Alpha is written 0 by the conversions and never
  // read). DEF is linear: D is the achromatic axis, E-F the chromatic plane, and a colour's
  // length is its brightness.
  struct ZoDEF {
    float D = 0.0f;
    float E = 0.0f;
    float F = 0.0f;
    float Alpha = 0.0f;

    ZoDEF() = default;
    constexpr ZoDEF(float d, float e, float f, float alpha = 0.0f)
        : D(d), E(e), F(f), Alpha(alpha) {}

    // The length by a reciprocal square-root estimate.
    float FastBrightness() const;
    // Scales (D, E, F) to that length, a negative one taken as 0; a colour too short to
    // scale gets D = brightness.
    void SetBrightness(float brightness);
    // The angle of (E, F), 0 to 2 pi; 0 without chroma.
    float Hue() const;
    // Turns (E, F) to that angle, keeping its length.
    void SetHue(float angle);
    // The angle between the colour and the D axis, 0 to pi/2.
    float Chroma() const;

    bool operator==(const ZoDEF&) const = default;
  };

  // CIE L*a*b* with the D65 white point.
  struct ZoCIELAB {
    float L = 0.0f;
    float A = 0.0f;
    float B = 0.0f;
    float Alpha = 0.0f;

    ZoCIELAB() = default;
    constexpr ZoCIELAB(float l, float a, float b, float alpha = 0.0f)
        : L(l), A(a), B(b), Alpha(alpha) {}

    bool operator==(const ZoCIELAB&) const = default;
  };

  struct ZoHSI {
    float Hue = 0.0f;
    float Saturation = 0.0f;
    float Intensity = 0.0f;
    float Alpha = 0.0f;
  };

  // Memory order Blue, Green, Red, Alpha: 0xAARRGGBB read as a little-endian u32.
  struct ZoRGBA {
    std::uint8_t Blue = 0;
    std::uint8_t Green = 0;
    std::uint8_t Red = 0;
    std::uint8_t Alpha = 0;

    ZoRGBA() = default;
    constexpr ZoRGBA(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
        : Blue(blue), Green(green), Red(red), Alpha(alpha) {}
    explicit ZoRGBA(const ZoRGBAHDR& colour);

    // Truncates value * 255.9999 into 0..255; NaN gives 0.
    static std::uint8_t ToUInt8(float value);
    // Blue, Green and Red become 255 minus themselves.
    ZoRGBA& Invert();
    // The grey of ZoRGBAHDR::GreyScale, through float and back; Alpha stays.
    ZoRGBA& GreyScale();

    bool operator==(const ZoRGBA&) const = default;
  };

  // Float channels in the same order; 1.0 is full.
  struct ZoRGBAHDR {
    float Blue = 0.0f;
    float Green = 0.0f;
    float Red = 0.0f;
    float Alpha = 0.0f;

    ZoRGBAHDR() = default;
    constexpr ZoRGBAHDR(float red, float green, float blue, float alpha)
        : Blue(blue), Green(green), Red(red), Alpha(alpha) {}
    explicit ZoRGBAHDR(const ZoRGBA& colour);

    // Red, Green and Blue are display values: decoded with gamma 2.2 on the way in, encoded on
    // the way back; nothing is clamped, and Alpha takes no part.
    ZoDEF& ToDEF(ZoDEF& out) const;
    ZoRGBAHDR& FromDEF(const ZoDEF& colour);
    ZoCIELAB& ToCIELAB(ZoCIELAB& out) const;
    ZoRGBAHDR& FromCIELAB(const ZoCIELAB& colour);
    // The length of the DEF value.
    float Brightness() const;
    ZoRGBAHDR& SetBrightness(float brightness);
    // A neutral grey of the colour's CIE L*, with Blue, Green and Red exactly equal; Alpha
    // stays.
    ZoRGBAHDR& GreyScale();

    // All four components.
    ZoRGBAHDR operator*(float factor) const;
    ZoRGBAHDR& operator*=(const ZoRGBAHDR& other);

    bool operator==(const ZoRGBAHDR&) const = default;

    // Scales red, green and blue so that the colour has that luminance (at least 0); a colour
    // too dark to scale becomes a grey of it. Alpha stays.
    void ScaleToLuminance(float luminance);
  };

  struct ZoPixelFormatDescriptor {
    ZoPixelFormat Format = PIXEL_FORMAT_UNKNOWN;
    // RGBA: the bits of each channel; RGBA_HDR: each channel's component index.
    std::uint32_t RedMask = 0;
    std::uint32_t GreenMask = 0;
    std::uint32_t BlueMask = 0;
    std::uint32_t AlphaMask = 0;
    std::int32_t RedShift = 0;
    std::int32_t GreenShift = 0;
    std::int32_t BlueShift = 0;
    std::int32_t AlphaShift = 0;
    std::int32_t RedLoss = 8;
    std::int32_t GreenLoss = 8;
    std::int32_t BlueLoss = 8;
    std::int32_t AlphaLoss = 8;
    std::int32_t BitsPerPixel = 0;
    // A pixel is stored exactly as a ZoRGBA (RGBA) or a ZoRGBAHDR (RGBA_HDR).
    bool StandardLayout = false;
  };

  struct ZoRawDevelopment {
    std::int32_t WhiteBalanceMethod = 0;
    ZoRGBAHDR WhiteBalanceColour{1.0f, 1.0f, 1.0f, 1.0f};
    std::int32_t HighlightControlMethod = 0;
    float HighlightSaturationPoint = 0.0f;
    std::int32_t InterpolationMethod = 0;
    bool FourColourInterpolation = false;
    std::int32_t NoiseReductionPasses = 0;
    std::int32_t OutputColourSpace = 1;
    ZoExposureMethod ExposureMethod = EXPOSURE_CLAMP;
    float ExposureBrightness = 0.0f;
    float GammaEncoding = 0.49f;
  };

  // One row of the file-format table.
  struct ZoFileFormatSupport {
    char16_t extension[8];  // lower case, without the dot
    ZoFileFormat format;
    bool canOpen;
    bool canSave;
    bool isHighDynamicRange;
  };

  static constexpr std::uint32_t kDefaultMask = 0xFFFFFFFFu;
  // File names are refused at this many characters or more.
  static constexpr std::size_t kMaxFileNameLength = 512;

  ZoBitmap();
  ZoBitmap(const ZoBitmap& source);
  ZoBitmap& operator=(const ZoBitmap& source);
  ~ZoBitmap();

  // Lifecycle and layout.
  bool Create(ZoPixelFormat format, std::int32_t bitsPerPixel, std::int32_t width,
              std::int32_t height, std::uint32_t redMask = kDefaultMask,
              std::uint32_t greenMask = kDefaultMask, std::uint32_t blueMask = kDefaultMask,
              std::uint32_t alphaMask = kDefaultMask, bool clear = true);
  void Destroy();
  ZoBitmap* Clone() const;
  // Bytes of an uncompressed or DXT block of that size; -1 takes the bitmap's own value.
  // Negative when the count does not fit in 63 bits.
  std::int64_t NumPixelBytes(std::int32_t width = -1, std::int32_t height = -1,
                             std::int32_t bitsPerPixel = -1) const;
  std::int64_t CompressedSize(std::int32_t width = -1, std::int32_t height = -1) const;
  bool IsCompressed() const;
  bool IsValid() const { return Pixels != nullptr; }
  ZoRawDevelopment& RawDevelopment() { return RawDevelopmentSettings; }
  void RawDevelopment(const ZoRawDevelopment& rawDevelopment);
  // Copies the bitmap's size into the record first.
  ZoEXIFProperties& EXIFProperties();
  void ChannelMasks(std::uint32_t& red, std::uint32_t& green, std::uint32_t& blue,
                    std::uint32_t& alpha) const;
  // False, keeping the descriptor as it was, for masks that Create would refuse.
  bool SetChannelMasks(std::uint32_t red = kDefaultMask, std::uint32_t green = kDefaultMask,
                       std::uint32_t blue = kDefaultMask, std::uint32_t alpha = kDefaultMask);
  static void DefaultChannelMasks(std::uint32_t& red, std::uint32_t& green, std::uint32_t& blue,
                                  std::uint32_t& alpha, std::int32_t bitsPerPixel,
                                  ZoPixelFormat format);

  // Pixel access. Nothing is checked: callers keep 0 <= x < Width, 0 <= y < Height.
  std::uint8_t* PixelAddress(std::int32_t x, std::int32_t y) const;
  ZoRGBA Pixel(std::int32_t x, std::int32_t y) const;
  void Pixel(std::int32_t x, std::int32_t y, const ZoRGBA& pixel);
  ZoRGBAHDR PixelHDR(std::int32_t x, std::int32_t y) const;
  void PixelHDR(std::int32_t x, std::int32_t y, const ZoRGBAHDR& pixel);
  ZoRGBA ReadPixel(const std::uint8_t* address) const;
  void WritePixel(std::uint8_t* address, const ZoRGBA& colour);
  ZoRGBAHDR ReadPixelHDR(const std::uint8_t* address) const;
  void WritePixelHDR(std::uint8_t* address, const ZoRGBAHDR& colour);
  std::uint32_t ReadRawPixel(const std::uint8_t* address) const;
  void WriteRawPixel(std::uint8_t* address, std::uint32_t raw);
  bool IsPixelFormat(ZoPixelFormat format, std::uint32_t bitsPerPixel = kDefaultMask,
                     std::uint32_t red = kDefaultMask, std::uint32_t green = kDefaultMask,
                     std::uint32_t blue = kDefaultMask, std::uint32_t alpha = kDefaultMask) const;
  std::int32_t NearestPaletteEntry(const ZoRGBA& colour) const;

  // Readers backed by libraries, defined in files/. Each takes the wide name that Load copied;
  // of these three only LoadGdiplus acts on thumbnail (a long side of 252 pixels).

  // Readers and writers backed by libraries, defined in files/. Each takes the wide name that
  // Load or Save copied; only LoadGdiplus acts on thumbnail (a long side of 252 pixels). The
  // writers convert a clone and leave the bitmap as it is.
  bool LoadGdiplus(const char16_t* fileName, bool thumbnail);
  bool SavePNG(const char16_t* fileName) const;
  bool LoadTIFF(const char16_t* fileName, bool thumbnail);
  bool SaveTIFF(const char16_t* fileName) const;
  bool LoadEXR(const char16_t* fileName, bool thumbnail);
  bool SaveEXR(const char16_t* fileName) const;

  // Camera RAW files through LibRaw (files/raw.cpp): developed with RawDevelopmentSettings into
  // a half-float bitmap (8 bits a channel beyond 25 million pixels), with the EXIF fields LibRaw
  // reads; with thumbnail, the camera's embedded preview instead.
  bool LoadRAW(const char16_t* fileName, bool thumbnail);

  // Operation areas and worker limits (the slicing framework is in image/operation_area.h).
  // Clips an area in place: a negative position becomes 0, a negative size reaches the edge.
  // False, with nothing changed, when the area starts outside the bitmap.
  bool ClipArea(std::int32_t& x, std::int32_t& y, std::int32_t& width,
                std::int32_t& height) const;
  // The worker-thread limit, 1 to 16: the calling thread's own when currentThread is true and
  // it has set one, else the process-wide limit (16 until set).
  static std::uint32_t MaxThreads(bool currentThread);
  // Sets the calling thread's limit (currentThread true) or the process-wide one.
  static void MaxThreads(std::uint32_t maxThreads, bool currentThread);

  // Pixel-format conversion, DXT compression and decompression, HDR exposure and alpha state.
  // Takes over the whole record and the blocks of source, which is left empty.
  ZoBitmap& operator=(ZoBitmap&& source);
  // Changes the pixel format, bits per pixel or masks in place (-1: the format's default).
  // False, with the bitmap unchanged, for an unsupported pair or when memory runs out; a DXT
  // compression that fails after its resize leaves the bitmap resized.
  bool Convert(ZoConversionQuality quality, ZoPixelFormat pixelFormat,
               std::uint32_t bitsPerPixel = kDefaultMask, std::uint32_t redMask = kDefaultMask,
               std::uint32_t greenMask = kDefaultMask, std::uint32_t blueMask = kDefaultMask,
               std::uint32_t alphaMask = kDefaultMask);
  // The DXT pairs of Convert: decompression to RGBA or RGBA_HDR, compression from RGBA,
  // RGBA_HDR or RGBA_PALETTISED to DXT1 to DXT5. False for any other pair.
  bool ConvertDXT(ZoConversionQuality quality, ZoPixelFormat pixelFormat,
                  std::uint32_t bitsPerPixel = kDefaultMask, std::uint32_t redMask = kDefaultMask,
                  std::uint32_t greenMask = kDefaultMask, std::uint32_t blueMask = kDefaultMask,
                  std::uint32_t alphaMask = kDefaultMask);
  // Measures the luminance span into ExposurePoint and ExposureRange; DXT and empty bitmaps
  // are left alone.
  void DetermineExposure();
  // Maps the measured span of an HDR bitmap onto 0 .. 1 / (1 - x) and resets the exposure.
  bool NormaliseExposure(float x);
  // Tone-maps an HDR bitmap by method, then converts it (PIXEL_FORMAT_UNKNOWN: stays HDR);
  // clamp limits an HDR result to 0..1. p1 to p3 are accepted and unused.
  bool Expose(ZoExposureMethod method, float p0, float p1, float p2, float p3, bool clamp,
              ZoPixelFormat pixelFormat, std::uint32_t bitsPerPixel = kDefaultMask,
              std::uint32_t redMask = kDefaultMask, std::uint32_t greenMask = kDefaultMask,
              std::uint32_t blueMask = kDefaultMask, std::uint32_t alphaMask = kDefaultMask);
  // Sets UsesAlpha and TransparentAlpha from the pixels; returns UsesAlpha.
  bool DetermineAlphaUsage();
  bool MultiplyColourByAlpha(float power);
  bool DivideColourByAlpha();

  // Geometry, rotation and resampling (image/geometry.cpp, flip.cpp, quarter_turn.cpp,
  // rotate.cpp, resize.cpp). Only uncompressed bitmaps are worked on; the palette, format,
  // masks and flags stay, and only the pixel block and the size change.
  // A bitmap holding the area (x, y, width, height) of rhs; empty for a negative size.
  ZoBitmap(const ZoBitmap& rhs, std::int32_t x, std::int32_t y, std::int32_t width,
           std::int32_t height);
  // A bitmap holding rhs resampled to width x height; empty for a negative size.
  ZoBitmap(const ZoBitmap& rhs, std::int32_t width, std::int32_t height, bool filtered);
  // Keeps the area (x, y, width, height), its size clipped to the bitmap.
  bool Crop(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  // Copies this bitmap's area to (x, y) of another bitmap, converting the layout as needed.
  bool Copy(ZoBitmap& destination, std::int32_t x, std::int32_t y, std::int32_t areaX = -1,
            std::int32_t areaY = -1, std::int32_t areaWidth = -1,
            std::int32_t areaHeight = -1) const;
  // Grows (Expand) or shrinks (Contract) the canvas; a negative count works at the left or top
  // edge. New pixels are transparent black.
  bool Expand(std::int32_t horizontalPixels, std::int32_t verticalPixels);
  bool Contract(std::int32_t horizontalPixels, std::int32_t verticalPixels);
  // Sets the size and writes colour to every pixel. False, with the bitmap unchanged, for an
  // empty or DXT bitmap, a negative size or a block that cannot be allocated.
  bool Fill(const ZoRGBA& colour, std::int32_t width, std::int32_t height);
  bool Flip(std::int32_t areaX = -1, std::int32_t areaY = -1, std::int32_t areaWidth = -1,
            std::int32_t areaHeight = -1);
  bool Mirror(std::int32_t areaX = -1, std::int32_t areaY = -1, std::int32_t areaWidth = -1,
              std::int32_t areaHeight = -1);
  bool RotateClockwise();
  bool RotateAntiClockwise();
  // The bitmap becomes the areaWidth x areaHeight window (areaX, areaY) of its own frame,
  // turned clockwise by angle radians about the centre of the whole bitmap.
  bool Rotate(std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
              std::int32_t areaHeight, float angle, bool filtered);
  bool Resize(std::int32_t width, std::int32_t height, bool filtered);
  // This bitmap receives source, which has its layout and palette, resampled to width x height.
  bool ResizeFrom(std::int32_t width, std::int32_t height, bool filtered,
                  const ZoBitmap& source);

  // Neighbourhood filters and noise reduction (image/blur.cpp, smooth.cpp, normal_map.cpp,
  // median_noise.cpp, anisotropic_noise.cpp). Each reads its neighbourhoods from the pixels as
  // they were before it wrote any. Smooth, ReduceNoise and ReduceNoiseIntelligently stop when
  // Cancelled is set and return true with the part done so far. The area filters return false,
  // with the bitmap unchanged, for an area outside the bitmap, a DXT bitmap, or when the copy
  // they read or their scratch memory cannot be had.
  // The mean of the (2 rows + 1) x (2 columns + 1) neighbourhood of each area pixel; wrap takes
  // the neighbours beyond an edge from the opposite one, else they are left out. Negative
  // columns or rows are refused.
  bool Blur(std::int32_t columns, std::int32_t rows, bool wrap, std::int32_t areaX = -1,
            std::int32_t areaY = -1, std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  // A tent-weighted mean of radius 2 smoothRatio + 1 (below 1/255 nothing changes); a
  // preserveEdgesRatio other than 0 lowers the weight of neighbours by their luminance
  // difference and takes them from the area only, as 8-bit colours.
  bool Smooth(float smoothRatio, float preserveEdgesRatio, std::int32_t areaX = -1,
              std::int32_t areaY = -1, std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  // The whole bitmap, read as a height field (luminance, or alpha), becomes a tangent-space
  // normal map in RGBA of at least 24 bits; other layouts are converted to 24-bit RGBA first,
  // and stay converted when the copy cannot be made afterwards.
  bool NormalMap(float multiplier, bool useAlphaChannel);
  // numIterations passes of a per-channel median of the square window of radius
  // max(1, truncate(ratio)); border pixels repeat beyond the edges, alpha stays.
  bool ReduceNoise(float ratio, std::int32_t numIterations, std::int32_t areaX = -1,
                   std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                   std::int32_t areaHeight = -1);
  // numIterations passes of structure-preserving anisotropic smoothing of the area's 8-bit
  // colours, which are written back with alpha 255.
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
  bool Invert(std::int32_t areaX = -1, std::int32_t areaY = -1, std::int32_t areaWidth = -1,
              std::int32_t areaHeight = -1);
  // Red, green and blue multiplied by 1 + their ratios.
  bool RedGreenBlueBalance(float redRatio, float greenRatio, float blueRatio,
                           std::int32_t areaX = -1, std::int32_t areaY = -1,
                           std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  // Palettised bitmaps: the whole bitmap only, changing the palette.
  bool GreyScale(std::int32_t areaX = -1, std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                 std::int32_t areaHeight = -1);
  // Blends toward (ratio 1) or beyond a tinted grey; palettised bitmaps as GreyScale.
  bool Sepia(float ratio, std::int32_t areaX = -1, std::int32_t areaY = -1,
             std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  // Brightness added or multiplied, then contrast around mid grey or, with localContrast,
  // around the mean brightness of a window whose size grows with contrastArea.
  bool BrightnessContrast(float brightnessRatio, bool additiveBrightness, float contrastRatio,
                          bool localContrast, float contrastArea, float quality,
                          std::int32_t areaX = -1, std::int32_t areaY = -1,
                          std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  // Positive ratios brighten, negative ones darken.
  bool Gamma(float gammaRatio, float quality, std::int32_t areaX = -1, std::int32_t areaY = -1,
             std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  // Turns hues by hueRatio half turns and changes chroma along the saturation curve, in CIE
  // L*a*b*.
  bool HueSaturation(float hueRatio, float saturationRatio, std::int32_t areaX = -1,
                     std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                     std::int32_t areaHeight = -1);
  // Red multiplied by 1 + temperatureRatio / 4 and blue by 1 - temperatureRatio / 4, then
  // chroma as HueSaturation changes it.
  bool TemperatureSaturation(float temperatureRatio, float saturationRatio,
                             std::int32_t areaX = -1, std::int32_t areaY = -1,
                             std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  // Samples the curve through the count points (horizontal[i], vertical[i] x maxValue) into
  // table: entry i is the mean output over inputs i / size to (i + 1) / size, limited to
  // 0 .. maxValue, and the last entry is the curve's end point. False, with table untouched,
  // for no point, no entry or no memory.
  static bool BuildCurveTable(const float* horizontal, const float* vertical, std::int32_t count,
                              float maxValue, float* table, std::int32_t size);
  // Draws the curve as a line in colour over the whole height, output 0 on the bottom row,
  // from the left edge over the clipped width (into a DXT bitmap nothing is drawn). False for
  // no point or an empty clipped width.
  bool FromEqualiser(const float* horizontal, const float* vertical, std::int32_t count,
                     const ZoRGBA& colour, std::int32_t areaX = -1, std::int32_t areaY = -1,
                     std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  // The distribution of brightness or luminance over size bins, summing to 1 (every fourth
  // pixel of every fourth row unless accurate); HDR values go through the exposure mapping.
  // False, with analysis untouched, for another attribute, no bin or no pixel sampled.
  bool Histogram(float* analysis, std::int32_t size, bool accurate,
                 ZoColourAttribute attribute, std::int32_t areaX = -1, std::int32_t areaY = -1,
                 std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  // The bitmap becomes a count-column bar chart of values, one bin per column, in opaque and
  // transparent white; a bin of 1/128 fills its column but for the top row.
  bool FromHistogram(const float* values, std::int32_t count);
  // Moves luminance a quarter of the way toward the equalised luminance of the whole bitmap.
  // RGBA and RGBA_HDR only; brightnessAttribute has no influence.
  bool EqualiseBrightness(ZoColourAttribute brightnessAttribute, std::int32_t areaX = -1,
                          std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                          std::int32_t areaHeight = -1);
  // Stretches brightness or luminance from the input window onto the output window, then
  // applies the curve of count points (0 for none, else at least 4) to attribute; with
  // monochromaticisation, dark pixels that are brightened lose their colour noise.
  bool StretchEqualise(float inputPosition, float inputRange, float outputPosition,
                       float outputRange, ZoColourAttribute brightnessAttribute,
                       const float* horizontal, const float* vertical, std::int32_t count,
                       ZoColourAttribute attribute, bool monochromaticisation, float quality,
                       std::int32_t areaX = -1, std::int32_t areaY = -1,
                       std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  // RGBA only: alpha 0 where the colour is transparentColour as the layout stores it, else 255.
  bool MaskToAlpha(const ZoRGBA& transparentColour, std::int32_t areaX = -1,
                   std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                   std::int32_t areaHeight = -1);
  // RGBA only: alpha becomes the luminance.
  bool LuminanceToAlpha(std::int32_t areaX = -1, std::int32_t areaY = -1,
                        std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);

  // File formats by extension. Names of kMaxFileNameLength characters or more match nothing.
  static ZoFileFormat FileFormat(const char16_t* fileName, std::uint32_t index);
  static bool CanOpen(const char16_t* fileName);
  static bool CanSave(const char16_t* fileName);
  static bool IsHighDynamicRange(const char16_t* fileName);
  static std::int32_t NumSupportedFormats();
  // The index-th distinct extension; with forSaving only one that can be saved; else "".
  static const char16_t* SupportedFormat(std::int32_t index, bool forSaving);

  // Loading and saving by file name, and reading memory blocks; the candidates come from the
  // format table.
  bool Load(const char16_t* fileName, bool thumbnail);
  bool Save(const char16_t* fileName, float quality, ZoFileFormat format, bool preserveEXIF) const;
  bool Read(const std::uint8_t* data, std::uint32_t size, ZoFileFormat format, bool thumbnail);
  bool LoadTGA(basalt::ZoMappedFile& file, bool thumbnail);
  bool LoadBMP(basalt::ZoMappedFile& file, bool thumbnail);
  bool SaveTGA(const char16_t* fileName) const;
  bool SaveBMP(const char16_t* fileName) const;

  // JPEG files through libjpeg (files/jpeg_reader.cpp, jpeg_writer.cpp, jpeg_rotation.cpp).
  // The Exif thumbnail when thumbnail is true and the file has one, else the whole image.
  bool LoadJPEG(const char16_t* fileName, bool thumbnail);
  // Encodes the colours at quality 0 to 100, carrying the first APP1 block of the file it
  // replaces when preserveEXIF is true; that file loses its Exif thumbnail first.
  bool SaveJPEG(const char16_t* fileName, std::int32_t quality, bool preserveEXIF) const;
  // Turns the JPEG file clockwise by 0, 90, 180 or 270 degrees without decoding it; refused when
  // this bitmap's width or height is odd.
  bool SaveOrientation(const char16_t* fileName, std::int32_t degrees) const;

  // DDS files (files/dds_*.cpp): pixels are read and written as stored, never converted.
  // LoadDDS reads the first surface's level 0; SaveDDS writes a one-level file.
  bool LoadDDS(basalt::ZoMappedFile& file, bool thumbnail);
  bool SaveDDS(const char16_t* fileName) const;
  // Creates level `level` of the surface that header describes from the file's position and
  // consumes its bytes; rows or blocks missing from the end stay zero. False, with nothing
  // created, for a layout that cannot be read or a surface of which less than half is there.
  bool ReadDDSSurface(std::uint32_t level, const ZoDdsHeader& header, basalt::ZoMappedFile& file);

  ZoRGBA* Palette = nullptr;  // 256 entries, only in a palettised bitmap
  std::uint8_t* Pixels = nullptr;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  ZoPixelFormatDescriptor PixelFormatDescriptor;
  bool UsesAlpha = false;
  bool LoadedUsingAlpha = false;
  bool TransparentAlpha = false;
  float ExposurePoint = 0.5f;
  float ExposureRange = 1.0f;
  bool UsesPremultipliedAlpha = false;
  float PremultipliedAlphaPower = 0.0f;
  ZoRawDevelopment RawDevelopmentSettings;
  ZoEXIFProperties EXIFRecord;
  // Set by any thread to ask the running operation to stop; never copied.
  std::atomic<bool> Cancelled{false};

 private:
  void CopyFrom(const ZoBitmap& source);
};

}  // namespace picta
