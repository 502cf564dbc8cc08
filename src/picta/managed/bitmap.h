// The public face of picta::ZoBitmap: owns the native bitmap it created, or views another's.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <picta/image/bitmap.h>
#include <picta/managed/lifetime.h>

namespace clr {
class Bitmap;
}

namespace picta::Managed {

class ZoEXIFProperties;

class ZoBitmap final {
 public:
  using ZoFileFormat = picta::ZoBitmap::ZoFileFormat;
  using ZoPixelFormat = picta::ZoBitmap::ZoPixelFormat;
  using ZoConversionQuality = picta::ZoBitmap::ZoConversionQuality;
  using ZoExposureMethod = picta::ZoBitmap::ZoExposureMethod;
  using ZoColourAttribute = picta::ZoBitmap::ZoColourAttribute;
  using enum picta::ZoBitmap::ZoFileFormat;
  using enum picta::ZoBitmap::ZoPixelFormat;
  using enum picta::ZoBitmap::ZoConversionQuality;
  using enum picta::ZoBitmap::ZoExposureMethod;
  using enum picta::ZoBitmap::ZoColourAttribute;

  class ZoRGBA;
  class ZoRGBAHDR;
  class ZoRawDevelopment;

  // An empty bitmap.
  ZoBitmap();
  // The file's image, or an empty bitmap when it cannot be loaded.
  explicit ZoBitmap(const std::u16string& fileName);
  // The first streamSize bytes of streamData in the format that the name's extension selects
  // first; the name is never opened. Empty when they cannot be read or streamSize is outside
  // 1 .. the array's length; std::out_of_range for an empty array.
  ZoBitmap(const std::u16string& fileName, std::span<const std::uint8_t> streamData,
           std::int32_t streamSize);
  // A clone of rhs.
  explicit ZoBitmap(const ZoBitmap* rhs);
  // The area copy and the resized copy of rhs.
  ZoBitmap(const ZoBitmap* rhs, std::int32_t x, std::int32_t y, std::int32_t width,
           std::int32_t height);
  ZoBitmap(const ZoBitmap* rhs, std::int32_t width, std::int32_t height, bool filtered);
  // A view of pParent, which must outlive it.
  explicit ZoBitmap(picta::ZoBitmap* pParent);
  // A view that throws std::invalid_argument once link reports pParent gone.
  ZoBitmap(picta::ZoBitmap* pParent, ZoLifeLink link);
  ZoBitmap(const ZoBitmap&) = delete;
  ZoBitmap& operator=(const ZoBitmap&) = delete;
  ~ZoBitmap();

  // Deletes an owned native bitmap; a view stays usable. Every member but IsValid then throws
  // std::invalid_argument on a disposed owner.
  void Dispose();
  void Destroy();
  bool Create(ZoPixelFormat format, std::int32_t bitsPerPixel, std::int32_t width,
              std::int32_t height, std::uint32_t redMask = picta::ZoBitmap::kDefaultMask,
              std::uint32_t greenMask = picta::ZoBitmap::kDefaultMask,
              std::uint32_t blueMask = picta::ZoBitmap::kDefaultMask,
              std::uint32_t alphaMask = picta::ZoBitmap::kDefaultMask);
  // Null once the native bitmap is gone.
  picta::ZoBitmap* Parent() const;
  std::uint8_t* Pixels() const;
  // Views of the embedded records; they throw std::invalid_argument once the native bitmap is
  // gone (this owner disposed, or the owner of a view's bitmap).
  ZoRawDevelopment RawDevelopment();
  void RawDevelopment(const ZoRawDevelopment* rawDevelopment);
  // Copies the bitmap's size into the record first.
  ZoEXIFProperties EXIFProperties();

  // Draws the area into destinationBitmap at (destinationX, destinationY) and makes every other
  // pixel of it transparent black; the area is clipped to both bitmaps, and a negative position
  // counts as 0. Returns destinationBitmap, or null (destination untouched) when the area
  // could not be converted to 32 bits. A bitmap without pixels leaves the destination as it was.
  clr::Bitmap* Preview(std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
                       std::int32_t areaHeight, clr::Bitmap* destinationBitmap,
                       std::int32_t destinationX, std::int32_t destinationY);

  bool Load(const std::u16string& fileName);
  bool LoadThumbnail(const std::u16string& fileName);
  bool Save(const std::u16string& fileName, float quality = 1.0f, bool preserveEXIF = true);
  bool SaveOrientation(const std::u16string& fileName, std::int32_t degrees);
  static ZoFileFormat FileFormat(const std::u16string& fileName);
  static bool CanOpen(const std::u16string& fileName);
  static bool CanSave(const std::u16string& fileName);
  static bool IsFileHighDynamicRange(const std::u16string& fileName);
  static std::int32_t NumSupportedFormats();
  static std::u16string SupportedFormat(std::int32_t index, bool forSaving);

  // Coordinates outside the bitmap throw std::out_of_range.
  ZoRGBA Pixel(std::int32_t X, std::int32_t Y) const;
  void Pixel(std::int32_t X, std::int32_t Y, const ZoRGBA& pixel);
  ZoRGBAHDR PixelHDR(std::int32_t X, std::int32_t Y) const;
  // Written as 8-bit channels, so an HDR bitmap receives 0..1 in steps of 1/255.
  void PixelHDR(std::int32_t X, std::int32_t Y, const ZoRGBAHDR& pixel);

  std::int32_t BitsPerPixel() const;
  std::int32_t BytesPerPixel() const;
  std::int32_t Width() const;
  std::int32_t Height() const;
  bool UsesAlpha() const;
  bool LoadedUsingAlpha() const;
  bool TransparentAlpha() const;
  bool UsesPremultipliedAlpha() const;
  // Also sets the premultiplied-alpha power to 1, for true and false alike.
  void UsesPremultipliedAlpha(bool value);
  bool IsCompressed() const;
  bool IsPalettised() const;
  bool IsHighDynamicRange() const;
  bool IsValid() const;
  float ExposurePoint() const;
  void ExposurePoint(float value);
  float ExposureRange() const;
  void ExposureRange(float value);
  // Negative when the size does not fit in 32 bits.
  std::int32_t NumPixelBytes() const;
  ZoPixelFormat PixelFormat() const;

  bool Resize(std::int32_t width, std::int32_t height, bool filtered);
  bool Crop(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  // This bitmap's area goes to (x, y) of bitmap.
  bool Copy(ZoBitmap* bitmap, std::int32_t x, std::int32_t y, std::int32_t areaX,
            std::int32_t areaY, std::int32_t areaWidth, std::int32_t areaHeight);
  bool Expand(std::int32_t horizontalPixels, std::int32_t verticalPixels);
  bool Contract(std::int32_t horizontalPixels, std::int32_t verticalPixels);
  bool Flip(std::int32_t areaX = -1, std::int32_t areaY = -1, std::int32_t areaWidth = -1,
            std::int32_t areaHeight = -1);
  bool Mirror(std::int32_t areaX = -1, std::int32_t areaY = -1, std::int32_t areaWidth = -1,
              std::int32_t areaHeight = -1);
  bool Rotate(std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
              std::int32_t areaHeight, float angle, bool filtered);
  bool RotateClockwise();
  bool RotateAntiClockwise();

  bool Blur(std::int32_t columns, std::int32_t rows, bool wrap, std::int32_t areaX = -1,
            std::int32_t areaY = -1, std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  bool Smooth(float smoothRatio, float preserveEdgesRatio, std::int32_t areaX = -1,
              std::int32_t areaY = -1, std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  bool NormalMap(float multiplier, bool useAlphaChannel);
  bool ReduceNoise(float ratio, std::int32_t numIterations, std::int32_t areaX = -1,
                   std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                   std::int32_t areaHeight = -1);
  bool ReduceNoiseIntelligently(float noiseSize, float smoothness, float structurePreservation,
                                float generalSmoothing, float directionalSmoothing,
                                std::int32_t numIterations, std::int32_t areaX = -1,
                                std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                                std::int32_t areaHeight = -1);

  bool Invert(std::int32_t areaX = -1, std::int32_t areaY = -1, std::int32_t areaWidth = -1,
              std::int32_t areaHeight = -1);
  bool GreyScale(std::int32_t areaX = -1, std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                 std::int32_t areaHeight = -1);
  bool Sepia(float ratio, std::int32_t areaX = -1, std::int32_t areaY = -1,
             std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  bool BrightnessContrast(float brightnessRatio, bool additiveBrightness, float contrastRatio,
                          bool localContrast, float contrastArea, float quality,
                          std::int32_t areaX = -1, std::int32_t areaY = -1,
                          std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  bool Gamma(float gammaRatio, float quality, std::int32_t areaX = -1, std::int32_t areaY = -1,
             std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  bool RedGreenBlueBalance(float redRatio, float greenRatio, float blueRatio,
                           std::int32_t areaX = -1, std::int32_t areaY = -1,
                           std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  bool HueSaturation(float hueRatio, float saturationRatio, std::int32_t areaX = -1,
                     std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                     std::int32_t areaHeight = -1);
  bool TemperatureSaturation(float temperatureRatio, float saturationRatio,
                             std::int32_t areaX = -1, std::int32_t areaY = -1,
                             std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  bool MultiplyColourByAlpha(float power);
  bool DetermineAlphaUsage();

  // analysis receives the histogram only when the operation succeeds.
  bool Histogram(std::span<float> analysis, bool accurate, ZoColourAttribute attribute,
                 std::int32_t areaX = -1, std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                 std::int32_t areaHeight = -1);
  bool FromHistogram(std::span<const float> analysis);
  bool EqualiseBrightness(ZoColourAttribute brightnessAttribute, std::int32_t areaX = -1,
                          std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                          std::int32_t areaHeight = -1);
  bool Stretch(float inputPosition, float inputRange, float outputPosition, float outputRange,
               ZoColourAttribute brightnessAttribute, std::int32_t areaX = -1,
               std::int32_t areaY = -1, std::int32_t areaWidth = -1,
               std::int32_t areaHeight = -1);
  // The curve has as many points as horizontal; a shorter vertical throws std::out_of_range.
  bool StretchEqualise(float inputPosition, float inputRange, float outputPosition,
                       float outputRange, ZoColourAttribute brightnessAttribute,
                       std::span<const float> horizontal, std::span<const float> vertical,
                       ZoColourAttribute attribute, bool monochromaticisation, float quality,
                       std::int32_t areaX = -1, std::int32_t areaY = -1,
                       std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  bool FromEqualiser(std::span<const float> horizontal, std::span<const float> vertical,
                     const ZoRGBA& colour, std::int32_t areaX = -1, std::int32_t areaY = -1,
                     std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  bool LuminanceToAlpha(std::int32_t areaX = -1, std::int32_t areaY = -1,
                        std::int32_t areaWidth = -1, std::int32_t areaHeight = -1);
  bool MaskToAlpha(const ZoRGBA& transparentColour, std::int32_t areaX = -1,
                   std::int32_t areaY = -1, std::int32_t areaWidth = -1,
                   std::int32_t areaHeight = -1);

  bool Convert(ZoConversionQuality quality, ZoPixelFormat pixelFormat,
               std::uint32_t bitsPerPixel = picta::ZoBitmap::kDefaultMask,
               std::uint32_t redMask = picta::ZoBitmap::kDefaultMask,
               std::uint32_t greenMask = picta::ZoBitmap::kDefaultMask,
               std::uint32_t blueMask = picta::ZoBitmap::kDefaultMask,
               std::uint32_t alphaMask = picta::ZoBitmap::kDefaultMask);
  bool Expose(ZoExposureMethod method, float p0, float p1, float p2, float p3, bool clamp,
              ZoPixelFormat pixelFormat = PIXEL_FORMAT_UNKNOWN,
              std::uint32_t bitsPerPixel = picta::ZoBitmap::kDefaultMask,
              std::uint32_t redMask = picta::ZoBitmap::kDefaultMask,
              std::uint32_t greenMask = picta::ZoBitmap::kDefaultMask,
              std::uint32_t blueMask = picta::ZoBitmap::kDefaultMask,
              std::uint32_t alphaMask = picta::ZoBitmap::kDefaultMask);
  void DetermineExposure();

  // Set and clear the cancel flag atomically; each returns the flag's previous value.
  bool Cancel();
  bool ResetCancelled();
  static void MaxThreads(std::uint32_t maxThreads, bool currentThread);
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
