/// @file
/// The public face of picta::ZoBitmap: owns the native bitmap it created, or views another's.
/// This header also brings in the colour values, the EXIF view and the RAW settings.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <picta/image/bitmap.h>
#include <picta/managed/lifetime.h>

namespace clr {
class Bitmap;
}

/// The object API: thin classes over the native bitmap, its metadata and mipmaps, with preview
/// rendering into drawing bitmaps, display colour management and machine facts.
namespace picta::Managed {

class ZoEXIFProperties;

/// A bitmap of the object API. An owner (made by the constructors that load, read, clone or
/// create) holds its own native picta::ZoBitmap and deletes it on Dispose or destruction; a
/// view (made over a native pointer, or handed out by a mipmap) reaches another's and never
/// deletes it.
///
/// Members forward to the native member of the same name with the whole bitmap as the default
/// area and return what it returns; picta::ZoBitmap says for each what it does, its units and
/// ranges, and what false means. Every non-static member but Dispose, Parent and IsValid
/// throws std::invalid_argument when the wrapper holds no native bitmap (a disposed owner, or
/// a view whose bitmap is gone); nothing else throws unless its comment says so. Not safe to
/// use from two threads at once, but Cancel.
class ZoBitmap final {
 public:
  /// @{
  /// The enumerations of picta::ZoBitmap, with their values in this class's scope
  /// (FILE_FORMAT_PNG, PIXEL_FORMAT_RGBA, QUALITY_HIGH, ...).
  using ZoFileFormat = picta::ZoBitmap::ZoFileFormat;
  using ZoPixelFormat = picta::ZoBitmap::ZoPixelFormat;
  using ZoConversionQuality = picta::ZoBitmap::ZoConversionQuality;
  using ZoExposureMethod = picta::ZoBitmap::ZoExposureMethod;
  using ZoColourAttribute = picta::ZoBitmap::ZoColourAttribute;
  /// @}
  using enum picta::ZoBitmap::ZoFileFormat;
  using enum picta::ZoBitmap::ZoPixelFormat;
  using enum picta::ZoBitmap::ZoConversionQuality;
  using enum picta::ZoBitmap::ZoExposureMethod;
  using enum picta::ZoBitmap::ZoColourAttribute;

  class ZoRGBA;
  class ZoRGBAHDR;
  class ZoRawDevelopment;

  /// An owner of an empty bitmap.
  ZoBitmap();
  /// An owner of the file's image (as Load reads it), or of an empty bitmap when it cannot be
  /// loaded: test IsValid.
  explicit ZoBitmap(const std::u16string& fileName);
  /// An owner of the picture in the first streamSize bytes of streamData in the format that
  /// the name's extension selects first (TGA, BMP or DDS; see picta::ZoBitmap::Read); the name
  /// is never opened. Empty when they cannot be read or streamSize is outside 1 .. the array's
  /// length; std::out_of_range for an empty array.
  ZoBitmap(const std::u16string& fileName, std::span<const std::uint8_t> streamData,
           std::int32_t streamSize);
  /// An owner of a copy of rhs; std::invalid_argument for a null rhs or one holding no native
  /// bitmap, std::bad_alloc when memory runs out.
  explicit ZoBitmap(const ZoBitmap* rhs);
  /// An owner of the area (x, y, width, height) of rhs, as picta::ZoBitmap's area constructor
  /// makes it (empty when it cannot); std::invalid_argument for a null rhs or one holding no
  /// native bitmap.
  ZoBitmap(const ZoBitmap* rhs, std::int32_t x, std::int32_t y, std::int32_t width,
           std::int32_t height);
  /// An owner of rhs resampled to width x height (empty when it cannot);
  /// std::invalid_argument for a null rhs or one holding no native bitmap.
  ZoBitmap(const ZoBitmap* rhs, std::int32_t width, std::int32_t height, bool filtered);
  /// A view of pParent, which must outlive it.
  explicit ZoBitmap(picta::ZoBitmap* pParent);
  /// A view that throws std::invalid_argument once link reports pParent gone.
  ZoBitmap(picta::ZoBitmap* pParent, ZoLifeLink link);
  ZoBitmap(const ZoBitmap&) = delete;
  ZoBitmap& operator=(const ZoBitmap&) = delete;
  /// Disposes.
  ~ZoBitmap();

  /// Deletes an owned native bitmap; a view stays usable. Every member but IsValid then throws
  /// std::invalid_argument on a disposed owner, and views made of it report their bitmap gone.
  void Dispose();
  /// Frees the pixels: the bitmap becomes empty (picta::ZoBitmap::Destroy).
  void Destroy();
  /// Replaces the pixels with a cleared block of that layout, as picta::ZoBitmap::Create;
  /// false, with the bitmap empty, for a layout or size it refuses or when memory runs out.
  bool Create(ZoPixelFormat format, std::int32_t bitsPerPixel, std::int32_t width,
              std::int32_t height, std::uint32_t redMask = picta::ZoBitmap::kDefaultMask,
              std::uint32_t greenMask = picta::ZoBitmap::kDefaultMask,
              std::uint32_t blueMask = picta::ZoBitmap::kDefaultMask,
              std::uint32_t alphaMask = picta::ZoBitmap::kDefaultMask);
  /// The native bitmap; null once it is gone.
  picta::ZoBitmap* Parent() const;
  /// The native pixel block (see picta::ZoBitmap::Pixels); null for an empty bitmap.
  std::uint8_t* Pixels() const;
  /// A view of the RAW development settings used when this bitmap loads a camera RAW file; it
  /// throws std::invalid_argument once the native bitmap is gone (this owner disposed, or the
  /// owner of a view's bitmap).
  ZoRawDevelopment RawDevelopment();
  /// Copies the settings of rawDevelopment into the bitmap's; std::invalid_argument for a null
  /// rawDevelopment or one whose record is gone.
  void RawDevelopment(const ZoRawDevelopment* rawDevelopment);
  /// A view of the photo metadata, which throws std::invalid_argument once the native bitmap is
  /// gone. Copies the bitmap's size into the record first.
  ZoEXIFProperties EXIFProperties();

  /// Draws the area into destinationBitmap at (destinationX, destinationY) and makes every other
  /// pixel of it transparent black; the area is clipped to both bitmaps, and a negative position
  /// counts as 0. The destination is locked as 32-bit ARGB for the time of the call; the rows
  /// are copied on worker threads, one per slice. Returns destinationBitmap, or null
  /// (destination untouched) when the area could not be converted to 32 bits. A bitmap without
  /// pixels leaves the destination as it was. Throws std::invalid_argument for a null
  /// destinationBitmap or one that is already locked.
  clr::Bitmap* Preview(std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
                       std::int32_t areaHeight, clr::Bitmap* destinationBitmap,
                       std::int32_t destinationX, std::int32_t destinationY);

  /// Replaces the bitmap with the file's picture (picta::ZoBitmap::Load); false, with the
  /// bitmap empty, when no reader of the name's extension can read it.
  bool Load(const std::u16string& fileName);
  /// Load with thumbnail: a JPEG file's Exif thumbnail, BMP, GIF and PNG scaled to a long side
  /// of 252 pixels, a camera RAW file's embedded preview, other formats whole.
  bool LoadThumbnail(const std::u16string& fileName);
  /// Writes the bitmap in the format of the name's extension (picta::ZoBitmap::Save). quality,
  /// 0 to 1, is JPEG's (1: quality 100); with preserveEXIF a JPEG save carries the replaced
  /// file's Exif block. The file is replaced only when the whole write succeeds (other hard
  /// links keep the old picture). False, with nothing written, for a quality outside 0 to 1,
  /// a format that cannot be written (GIF, camera RAW) or an empty bitmap; false also when the
  /// write fails.
  bool Save(const std::u16string& fileName, float quality = 1.0f, bool preserveEXIF = true);
  /// Turns the JPEG file clockwise by 90, 180 or 270 degrees without loss (0: true, file
  /// untouched) (picta::ZoBitmap::SaveOrientation); false when this bitmap's width or height is
  /// odd.
  bool SaveOrientation(const std::u16string& fileName, std::int32_t degrees);
  /// The first format of the name's extension; FILE_FORMAT_UNKNOWN for none.
  static ZoFileFormat FileFormat(const std::u16string& fileName);
  /// Whether the first format of the name's extension can be loaded.
  static bool CanOpen(const std::u16string& fileName);
  /// Whether a format of the name's extension can be saved.
  static bool CanSave(const std::u16string& fileName);
  /// Whether the first format of the name's extension holds high dynamic range.
  static bool IsFileHighDynamicRange(const std::u16string& fileName);
  /// The number of distinct extensions the library knows.
  static std::int32_t NumSupportedFormats();
  /// The index-th distinct extension, lower case without the dot; with forSaving only one that
  /// can be saved; else empty.
  static std::u16string SupportedFormat(std::int32_t index, bool forSaving);

  /// Pixel (X, Y) as an 8-bit colour. Coordinates outside the bitmap, or a bitmap without
  /// pixels, throw std::out_of_range.
  ZoRGBA Pixel(std::int32_t X, std::int32_t Y) const;
  /// Writes pixel (X, Y) (palettised: the nearest entry; DXT: nothing). Coordinates outside the
  /// bitmap throw std::out_of_range.
  void Pixel(std::int32_t X, std::int32_t Y, const ZoRGBA& pixel);
  /// Pixel (X, Y) as a float colour, 1.0 full. Coordinates outside the bitmap throw
  /// std::out_of_range.
  ZoRGBAHDR PixelHDR(std::int32_t X, std::int32_t Y) const;
  /// Writes pixel (X, Y). Written as 8-bit channels, so an HDR bitmap receives 0..1 in steps
  /// of 1/255. Coordinates outside the bitmap throw std::out_of_range.
  void PixelHDR(std::int32_t X, std::int32_t Y, const ZoRGBAHDR& pixel);

  /// Bits of one pixel (see picta::ZoBitmap::ZoPixelFormatDescriptor::BitsPerPixel).
  std::int32_t BitsPerPixel() const;
  /// BitsPerPixel() / 8, rounded down (0 for DXT1).
  std::int32_t BytesPerPixel() const;
  /// Pixels per row; 0 when empty.
  std::int32_t Width() const;
  /// Rows; 0 when empty.
  std::int32_t Height() const;
  /// Some pixel is not fully opaque.
  bool UsesAlpha() const;
  /// The file loaded had an alpha channel.
  bool LoadedUsingAlpha() const;
  /// No pixel has alpha above 0, as DetermineAlphaUsage measured it.
  bool TransparentAlpha() const;
  /// The colours are multiplied by alpha.
  bool UsesPremultipliedAlpha() const;
  /// Sets the premultiplied flag without changing a pixel. Also sets the premultiplied-alpha
  /// power to 1, for true and false alike.
  void UsesPremultipliedAlpha(bool value);
  /// True for the DXT formats.
  bool IsCompressed() const;
  /// True for PIXEL_FORMAT_RGBA_PALETTISED.
  bool IsPalettised() const;
  /// True for PIXEL_FORMAT_RGBA_HDR.
  bool IsHighDynamicRange() const;
  /// True when the wrapper reaches a native bitmap that holds pixels; never throws.
  bool IsValid() const;
  /// The middle of the luminance span an HDR bitmap is shown with (default 0.5).
  float ExposurePoint() const;
  /// Sets the middle of the luminance span.
  void ExposurePoint(float value);
  /// The width of the luminance span an HDR bitmap is shown with (default 1).
  float ExposureRange() const;
  /// Sets the width of the luminance span.
  void ExposureRange(float value);
  /// Bytes of the pixel block. Negative when the size does not fit in 32 bits.
  std::int32_t NumPixelBytes() const;
  /// The pixel format; PIXEL_FORMAT_UNKNOWN when empty.
  ZoPixelFormat PixelFormat() const;

  /// Resamples to width x height, filtered or nearest (picta::ZoBitmap::Resize); false, with
  /// the bitmap unchanged, for a negative size, DXT or no memory.
  bool Resize(std::int32_t width, std::int32_t height, bool filtered);
  /// Keeps the area, its size clipped to the bitmap (picta::ZoBitmap::Crop); false for DXT, a
  /// position outside the bitmap or a negative size.
  bool Crop(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  /// This bitmap's area goes to (x, y) of bitmap, converted to its layout
  /// (picta::ZoBitmap::Copy); std::invalid_argument for a null bitmap or one holding no native
  /// bitmap.
  bool Copy(ZoBitmap* bitmap, std::int32_t x, std::int32_t y, std::int32_t areaX,
            std::int32_t areaY, std::int32_t areaWidth, std::int32_t areaHeight);
  /// Grows the canvas by transparent black pixels, at the right and bottom for positive counts,
  /// at the left and top for negative ones (picta::ZoBitmap::Expand).
  bool Expand(std::int32_t horizontalPixels, std::int32_t verticalPixels);
  /// Shrinks the canvas, at the right and bottom for positive counts, at the left and top for
  /// negative ones; false when no pixel would be left (picta::ZoBitmap::Contract).
  bool Contract(std::int32_t horizontalPixels, std::int32_t verticalPixels);
  /// Turns the area upside down (picta::ZoBitmap::Flip).
  bool Flip(std::int32_t areaX = -1, std::int32_t areaY = -1, std::int32_t areaWidth = -1,
            std::int32_t areaHeight = -1);
  /// Mirrors the area left to right (picta::ZoBitmap::Mirror).
  bool Mirror(std::int32_t areaX = -1, std::int32_t areaY = -1, std::int32_t areaWidth = -1,
              std::int32_t areaHeight = -1);
  /// The bitmap becomes the areaWidth x areaHeight window (areaX, areaY) of its own frame,
  /// turned clockwise by angle radians about its centre (picta::ZoBitmap::Rotate).
  bool Rotate(std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
              std::int32_t areaHeight, float angle, bool filtered);
  /// A quarter turn clockwise; width and height swap.
  bool RotateClockwise();
  /// A quarter turn anticlockwise; width and height swap.
  bool RotateAntiClockwise();

  /// The mean of the (2 rows + 1) x (2 columns + 1) neighbourhood of each area pixel, wrapping
  /// round the edges with wrap (picta::ZoBitmap::Blur); negative columns or rows are refused.
  bool Blur(std::int32_t columns, std::int32_t rows, bool wrap, std::int32_t areaX = -1,
            std::int32_t areaY = -1, std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  /// Tent-weighted smoothing of radius 2 smoothRatio + 1, keeping edges by preserveEdgesRatio
  /// (picta::ZoBitmap::Smooth); stops early, true, when Cancel is called.
  bool Smooth(float smoothRatio, float preserveEdgesRatio, std::int32_t areaX = -1,
              std::int32_t areaY = -1, std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  /// The bitmap, read as a height field (luminance, or alpha), becomes a normal map; multiplier
  /// scales the slopes (picta::ZoBitmap::NormalMap).
  bool NormalMap(float multiplier, bool useAlphaChannel);
  /// numIterations passes of a per-channel median of radius max(1, ratio)
  /// (picta::ZoBitmap::ReduceNoise); stops early, true, when Cancel is called.
  bool ReduceNoise(float ratio, std::int32_t numIterations, std::int32_t areaX = -1,
                   std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                   std::int32_t areaHeight = -1);
  /// Structure-preserving anisotropic smoothing (picta::ZoBitmap::ReduceNoiseIntelligently);
  /// stops early, true, when Cancel is called.
  bool ReduceNoiseIntelligently(float noiseSize, float smoothness, float structurePreservation,
                                float generalSmoothing, float directionalSmoothing,
                                std::int32_t numIterations, std::int32_t areaX = -1,
                                std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                                std::int32_t areaHeight = -1);

  /// Blue, green and red become 255 minus themselves (picta::ZoBitmap::Invert); false for
  /// RGBA_HDR, DXT, or a palettised bitmap with less than the whole area.
  bool Invert(std::int32_t areaX = -1, std::int32_t areaY = -1, std::int32_t areaWidth = -1,
              std::int32_t areaHeight = -1);
  /// Each pixel becomes the grey of its CIE L* lightness (picta::ZoBitmap::GreyScale).
  bool GreyScale(std::int32_t areaX = -1, std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                 std::int32_t areaHeight = -1);
  /// Blends toward a sepia-tinted grey: 0 changes nothing, 1 gives the tinted grey
  /// (picta::ZoBitmap::Sepia).
  bool Sepia(float ratio, std::int32_t areaX = -1, std::int32_t areaY = -1,
             std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  /// Brightness, then contrast (picta::ZoBitmap::BrightnessContrast). Neutral values:
  /// brightnessRatio 0 and contrastRatio 0 (within 1/255 of 0 a step is left out), whatever the
  /// other arguments; both typically -1 to 1, positive for brighter and more contrast.
  /// additiveBrightness adds brightnessRatio / 2 instead of multiplying by 2^(1.5 x ratio);
  /// localContrast works around each pixel's neighbourhood of radius contrastArea x (shorter side /
  /// 64); quality, 0 to 64, sizes the local power table and below 0.33 picks a faster brightness
  /// measure.
  bool BrightnessContrast(float brightnessRatio, bool additiveBrightness, float contrastRatio,
                          bool localContrast, float contrastArea, float quality,
                          std::int32_t areaX = -1, std::int32_t areaY = -1,
                          std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  /// A power on red, green and blue: positive gammaRatio brightens, negative darkens, 0 (within
  /// 1/255) changes nothing; quality, 0 to 16, sizes the power table (picta::ZoBitmap::Gamma).
  bool Gamma(float gammaRatio, float quality, std::int32_t areaX = -1, std::int32_t areaY = -1,
             std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  /// Red, green and blue multiplied by 1 + their ratios; all 0 (within 1/255) changes nothing
  /// (picta::ZoBitmap::RedGreenBlueBalance).
  bool RedGreenBlueBalance(float redRatio, float greenRatio, float blueRatio,
                           std::int32_t areaX = -1, std::int32_t areaY = -1,
                           std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  /// Turns hues by hueRatio half turns and changes chroma by saturationRatio, -1 (grey) to 1;
  /// both 0 change nothing (picta::ZoBitmap::HueSaturation).
  bool HueSaturation(float hueRatio, float saturationRatio, std::int32_t areaX = -1,
                     std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                     std::int32_t areaHeight = -1);
  /// Red multiplied by 1 + temperatureRatio / 4 and blue by 1 - temperatureRatio / 4, then chroma
  /// by saturationRatio; both 0 change nothing (picta::ZoBitmap::TemperatureSaturation).
  bool TemperatureSaturation(float temperatureRatio, float saturationRatio,
                             std::int32_t areaX = -1, std::int32_t areaY = -1,
                             std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  /// Multiplies the colours by alpha raised to power, once
  /// (picta::ZoBitmap::MultiplyColourByAlpha).
  bool MultiplyColourByAlpha(float power);
  /// Sets UsesAlpha and TransparentAlpha from the pixels and returns UsesAlpha
  /// (picta::ZoBitmap::DetermineAlphaUsage).
  bool DetermineAlphaUsage();

  /// Fills analysis with the distribution of ATTRIBUTE_BRIGHTNESS or ATTRIBUTE_LUMINANCE over
  /// analysis.size() bins, summing to 1 (picta::ZoBitmap::Histogram). analysis receives the
  /// histogram only when the operation succeeds.
  bool Histogram(std::span<float> analysis, bool accurate, ZoColourAttribute attribute,
                 std::int32_t areaX = -1, std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                 std::int32_t areaHeight = -1);
  /// The bitmap becomes a bar chart of analysis, one column per bin
  /// (picta::ZoBitmap::FromHistogram).
  bool FromHistogram(std::span<const float> analysis);
  /// Moves luminance a quarter of the way toward its equalised value; RGBA and RGBA_HDR only
  /// (picta::ZoBitmap::EqualiseBrightness).
  bool EqualiseBrightness(ZoColourAttribute brightnessAttribute, std::int32_t areaX = -1,
                          std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                          std::int32_t areaHeight = -1);
  /// StretchEqualise without a curve: brightness or luminance stretched from the input window
  /// (centre inputPosition, width inputRange, on 0..1) onto the output window.
  bool Stretch(float inputPosition, float inputRange, float outputPosition, float outputRange,
               ZoColourAttribute brightnessAttribute, std::int32_t areaX = -1,
               std::int32_t areaY = -1, std::int32_t areaWidth = -1,
               std::int32_t areaHeight = -1);
  /// Stretches brightness or luminance from the input window onto the output window, then
  /// applies the curve (horizontal[i], vertical[i]) to attribute
  /// (picta::ZoBitmap::StretchEqualise: no curve, or at least 4 points; quality 0 to 16 sizes
  /// its table). The curve has as many points as horizontal; a shorter vertical throws
  /// std::out_of_range.
  bool StretchEqualise(float inputPosition, float inputRange, float outputPosition,
                       float outputRange, ZoColourAttribute brightnessAttribute,
                       std::span<const float> horizontal, std::span<const float> vertical,
                       ZoColourAttribute attribute, bool monochromaticisation, float quality,
                       std::int32_t areaX = -1, std::int32_t areaY = -1,
                       std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  /// Draws the curve (horizontal[i], vertical[i]) as a line in colour
  /// (picta::ZoBitmap::FromEqualiser); a vertical shorter than horizontal throws std::out_of_range.
  bool FromEqualiser(std::span<const float> horizontal, std::span<const float> vertical,
                     const ZoRGBA& colour, std::int32_t areaX = -1, std::int32_t areaY = -1,
                     std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  /// RGBA only: alpha becomes the luminance (picta::ZoBitmap::LuminanceToAlpha).
  bool LuminanceToAlpha(std::int32_t areaX = -1, std::int32_t areaY = -1,
                        std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  /// RGBA only: alpha 0 where the colour is transparentColour, else full
  /// (picta::ZoBitmap::MaskToAlpha).
  bool MaskToAlpha(const ZoRGBA& transparentColour, std::int32_t areaX = -1,
                   std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                   std::int32_t areaHeight = -1);

  /// Changes the pixel format, bits per pixel or masks (kDefaultMask: the default), DXT
  /// compression and decompression included (picta::ZoBitmap::Convert).
  bool Convert(ZoConversionQuality quality, ZoPixelFormat pixelFormat,
               std::uint32_t bitsPerPixel = picta::ZoBitmap::kDefaultMask,
               std::uint32_t redMask = picta::ZoBitmap::kDefaultMask,
               std::uint32_t greenMask = picta::ZoBitmap::kDefaultMask,
               std::uint32_t blueMask = picta::ZoBitmap::kDefaultMask,
               std::uint32_t alphaMask = picta::ZoBitmap::kDefaultMask);
  /// Tone-maps an RGBA_HDR bitmap by method with parameter p0 (p1 to p3 unused), then converts
  /// it to pixelFormat (PIXEL_FORMAT_UNKNOWN: stays HDR); clamp limits an HDR result to 0..1
  /// (picta::ZoBitmap::Expose).
  bool Expose(ZoExposureMethod method, float p0, float p1, float p2, float p3, bool clamp,
              ZoPixelFormat pixelFormat = PIXEL_FORMAT_UNKNOWN,
              std::uint32_t bitsPerPixel = picta::ZoBitmap::kDefaultMask,
              std::uint32_t redMask = picta::ZoBitmap::kDefaultMask,
              std::uint32_t greenMask = picta::ZoBitmap::kDefaultMask,
              std::uint32_t blueMask = picta::ZoBitmap::kDefaultMask,
              std::uint32_t alphaMask = picta::ZoBitmap::kDefaultMask);
  /// Measures the luminance span into ExposurePoint and ExposureRange.
  void DetermineExposure();

  /// Asks the running Smooth, ReduceNoise or ReduceNoiseIntelligently on this bitmap to stop;
  /// safe from any thread. Sets the cancel flag atomically and returns its previous value.
  bool Cancel();
  /// Clears the cancel flag atomically and returns its previous value.
  bool ResetCancelled();
  /// Sets the worker-thread limit of the sliced operations, clamped to 1 to 16: the calling
  /// thread's own (currentThread true) or the process-wide one.
  static void MaxThreads(std::uint32_t maxThreads, bool currentThread);
  /// The worker-thread limit, 1 to 16: the calling thread's own when currentThread is true and
  /// it has set one, else the process-wide limit (16 until set).
  static std::uint32_t MaxThreads(bool currentThread);

 private:
  // Throws std::invalid_argument when the wrapper holds no native bitmap.
  picta::ZoBitmap& Native() const;
  static const picta::ZoBitmap& NativeOf(const ZoBitmap* bitmap);
  void CheckCoordinates(std::int32_t X, std::int32_t Y) const;

  // What views made of this wrapper are linked to.
  ZoLifeLink LinkForViews() const;

  picta::ZoBitmap* m_pParent;
  bool m_Managed;
  ZoLifetime m_Lifetime;  // an owner's; ended when it deletes the native bitmap
  ZoLifeLink m_Link;      // a view's
};

}  // namespace picta::Managed

#include <picta/managed/colour_values.h>
#include <picta/managed/exif_properties.h>
#include <picta/managed/raw_development.h>
