/*
 * Wraps a native bitmap behind a type that either owns it or only views it, and forwards the work
 * to it. An instance call normally passes through Native(), which throws when there is no live
 * bitmap, and then returns the native result unchanged; the static calls need no instance. The
 * wrapper adds the checks that raw pointers and counts need: null arguments, pixel coordinates and
 * curve lengths. Ownership rests on m_Managed, m_Lifetime and m_Link: an owner ends its lifetime
 * before deleting the native bitmap, and views holding a link to that lifetime then refuse to
 * work.
 */
#include <picta/managed/bitmap.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace picta::Managed {

namespace {

using NativeBitmap = picta::ZoBitmap;

// The result of Load is dropped on purpose of the contract: a file that cannot be loaded still
// yields a bitmap object, so callers must ask IsValid rather than expect an exception. The
// unique_ptr frees the bitmap if Load throws.
std::unique_ptr<NativeBitmap> Loaded(const std::u16string& fileName) {
  auto bitmap = std::make_unique<NativeBitmap>();
  bitmap->Load(fileName.c_str(), false);
  return bitmap;
}

// Two kinds of bad input end differently. An empty array throws before anything is allocated,
// while a size that does not fit the array skips the read and returns the bitmap as constructed.
// With a 100-byte array, a streamSize of 100 is read, but 101, 0 and -1 each give an unread
// bitmap.
std::unique_ptr<NativeBitmap> ReadFromMemory(const std::u16string& fileName,
                                       std::span<const std::uint8_t> streamData,
                                       std::int32_t streamSize) {
  if (streamData.empty()) {
    throw std::out_of_range("streamData holds no byte");
  }
  auto bitmap = std::make_unique<NativeBitmap>();
  // A size beyond the array would make the reader run past it.
  if (streamSize > 0 && static_cast<std::size_t>(streamSize) <= streamData.size()) {
    // The name serves only to pick the format passed to Read. The outcome of Read is not reported,
    // as with Load in Loaded.
    bitmap->Read(streamData.data(), static_cast<std::uint32_t>(streamSize),
                 NativeBitmap::FileFormat(fileName.c_str(), 0), false);
  }
  return bitmap;
}

// The curve's second array must hold as many points as the first.
void CheckCurve(std::span<const float> horizontal, std::span<const float> vertical) {
  // Only a shorter vertical is refused, because callers pass the length of horizontal as the count
  // for both arrays. Five horizontal and four vertical points throw; four and five are accepted,
  // and the fifth vertical point is never counted.
  if (vertical.size() < horizontal.size()) {
    throw std::out_of_range("vertical holds fewer points than horizontal");
  }
}

// Native calls take a signed 32-bit count, so a span must hold no more than INT32_MAX values for
// the count to be right.
std::int32_t Count(std::span<const float> values) {
  return static_cast<std::int32_t>(values.size());
}

}  // namespace

// An owner leaves m_Link default-constructed. Native() tests that link for owners too, so a
// default link has to report itself alive.
ZoBitmap::ZoBitmap() : m_pParent(new NativeBitmap()), m_Managed(true) {}

// The helper's unique_ptr holds the bitmap until loading is over; release() then hands it to
// m_pParent, and from there Dispose is what deletes it.
ZoBitmap::ZoBitmap(const std::u16string& fileName)
    : m_pParent(Loaded(fileName).release()), m_Managed(true) {}

ZoBitmap::ZoBitmap(const std::u16string& fileName, std::span<const std::uint8_t> streamData,
                   std::int32_t streamSize)
    : m_pParent(ReadFromMemory(fileName, streamData, streamSize).release()), m_Managed(true) {}

// The copy is an owner even when rhs is only a view, so it outlives the bitmap that rhs looks at.
// A null, disposed or expired rhs throws from NativeOf before Clone runs.
ZoBitmap::ZoBitmap(const ZoBitmap* rhs) : m_pParent(NativeOf(rhs).Clone()), m_Managed(true) {
  // Clone signals failure with null. Throwing here means the destructor does not run, but there is
  // nothing to delete at this point.
  if (m_pParent == nullptr) {
    throw std::bad_alloc();
  }
}

// As with the clone, the result owns its native bitmap whatever rhs is. The area goes to the
// native constructor without a check here.
ZoBitmap::ZoBitmap(const ZoBitmap* rhs, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t height)
    : m_pParent(new NativeBitmap(NativeOf(rhs), x, y, width, height)), m_Managed(true) {}

ZoBitmap::ZoBitmap(const ZoBitmap* rhs, std::int32_t width, std::int32_t height, bool filtered)
    : m_pParent(new NativeBitmap(NativeOf(rhs), width, height, filtered)), m_Managed(true) {}

// Without a link, nothing tells this view that pParent has been deleted, so the caller must
// guarantee the lifetime. A null pParent is accepted: IsValid is then false and Native() throws.
ZoBitmap::ZoBitmap(picta::ZoBitmap* pParent) : m_pParent(pParent), m_Managed(false) {}

// The pointer alone cannot show that its target is gone; the link is what Native(), Parent() and
// IsValid consult before using it.
ZoBitmap::ZoBitmap(picta::ZoBitmap* pParent, ZoLifeLink link)
    : m_pParent(pParent), m_Managed(false), m_Link(std::move(link)) {}

ZoBitmap::~ZoBitmap() { Dispose(); }

// May be called repeatedly, and the destructor relies on that: after the first call m_Managed is
// false and the pointer is null, so nothing is deleted twice. On a view it deletes nothing and
// keeps the pointer, which is why the view still works afterwards.
void ZoBitmap::Dispose() {
  if (m_Managed) {
    // Must come before the delete, so that linked views already report the bitmap as gone when its
    // memory is released.
    m_Lifetime.End();
    delete m_pParent;
    m_pParent = nullptr;
  }
  m_Managed = false;
}

// A view passes on the link it was given instead of one to its own lifetime. A view made from a
// view therefore depends on the original owner, and disposing the wrapper in between does not
// invalidate it.
ZoLifeLink ZoBitmap::LinkForViews() const { return m_Managed ? m_Lifetime.Link() : m_Link; }

// The quiet counterpart of Native(): a lost bitmap gives null instead of an exception. The link is
// tested because a view's m_pParent keeps its old value after the owner has deleted the target.
picta::ZoBitmap* ZoBitmap::Parent() const { return m_Link.Alive() ? m_pParent : nullptr; }

// The two tests catch different cases. A null pointer means a disposed owner or a view created on
// null; a dead link means a view whose pointer is not null but whose bitmap was deleted by its
// owner.
NativeBitmap& ZoBitmap::Native() const {
  if (m_pParent == nullptr || !m_Link.Alive()) {
    throw std::invalid_argument("the bitmap was disposed or views no bitmap");
  }
  return *m_pParent;
}

// Turns a wrapper argument into its native bitmap. Both a null wrapper and one without a live
// bitmap end in std::invalid_argument, so callers need no check of their own.
const NativeBitmap& ZoBitmap::NativeOf(const ZoBitmap* bitmap) {
  if (bitmap == nullptr) {
    throw std::invalid_argument("bitmap");
  }
  return bitmap->Native();
}

// Native() runs first, so a disposed wrapper is reported as std::invalid_argument and not as bad
// coordinates. Coordinates count from 0: with a width of 4, X may be 0 to 3 and 4 throws. A bitmap
// without pixels rejects every position, whatever its size fields say.
void ZoBitmap::CheckCoordinates(std::int32_t X, std::int32_t Y) const {
  const NativeBitmap& bitmap = Native();
  if (bitmap.Pixels == nullptr || X < 0 || Y < 0 || X >= bitmap.Width || Y >= bitmap.Height) {
    throw std::out_of_range("pixel coordinates outside the bitmap");
  }
}

// Unlike Dispose, this leaves the wrapper's pointer, ownership and links as they are, so later
// calls still reach the same native object.
void ZoBitmap::Destroy() { Native().Destroy(); }

bool ZoBitmap::Create(ZoPixelFormat format, std::int32_t bitsPerPixel, std::int32_t width,
                      std::int32_t height, std::uint32_t redMask, std::uint32_t greenMask,
                      std::uint32_t blueMask, std::uint32_t alphaMask) {
  return Native().Create(format, bitsPerPixel, width, height, redMask, greenMask, blueMask,
                         alphaMask, true);
}

// A bare pointer carries no link, so unlike the record views it cannot report that the bitmap has
// gone. It may be null, as CheckCoordinates allows for.
std::uint8_t* ZoBitmap::Pixels() const { return Native().Pixels; }

// The record lies inside the native bitmap and shares its lifetime, so its address is handed out
// together with a link. EXIFProperties follows the same pattern.
ZoBitmap::ZoRawDevelopment ZoBitmap::RawDevelopment() {
  return ZoRawDevelopment(&Native().RawDevelopment(), LinkForViews());
}

void ZoBitmap::RawDevelopment(const ZoRawDevelopment* rawDevelopment) {
  // The second test covers a record wrapper that no longer yields a native record; without it the
  // assignment below would dereference null.
  if (rawDevelopment == nullptr || rawDevelopment->Parent() == nullptr) {
    throw std::invalid_argument("rawDevelopment");
  }
  Native().RawDevelopment(*rawDevelopment->Parent());
}

ZoEXIFProperties ZoBitmap::EXIFProperties() {
  return ZoEXIFProperties(&Native().EXIFProperties(), LinkForViews());
}

// Unlike the constructor that takes a file name, this returns the native success flag to the
// caller. The false asks for the full image; LoadThumbnail makes the same call with true.
bool ZoBitmap::Load(const std::u16string& fileName) {
  return Native().Load(fileName.c_str(), false);
}

bool ZoBitmap::LoadThumbnail(const std::u16string& fileName) {
  return Native().Load(fileName.c_str(), true);
}

// The caller cannot name a format here: FILE_FORMAT_UNKNOWN leaves the choice to the native Save.
bool ZoBitmap::Save(const std::u16string& fileName, float quality, bool preserveEXIF) {
  return Native().Save(fileName.c_str(), quality, FILE_FORMAT_UNKNOWN, preserveEXIF);
}

bool ZoBitmap::SaveOrientation(const std::u16string& fileName, std::int32_t degrees) {
  return Native().SaveOrientation(fileName.c_str(), degrees);
}

// Static like the next queries, so it works without a live bitmap.
ZoBitmap::ZoFileFormat ZoBitmap::FileFormat(const std::u16string& fileName) {
  return NativeBitmap::FileFormat(fileName.c_str(), 0);
}

bool ZoBitmap::CanOpen(const std::u16string& fileName) {
  return NativeBitmap::CanOpen(fileName.c_str());
}

bool ZoBitmap::CanSave(const std::u16string& fileName) {
  return NativeBitmap::CanSave(fileName.c_str());
}

bool ZoBitmap::IsFileHighDynamicRange(const std::u16string& fileName) {
  return NativeBitmap::IsHighDynamicRange(fileName.c_str());
}

std::int32_t ZoBitmap::NumSupportedFormats() { return NativeBitmap::NumSupportedFormats(); }

std::u16string ZoBitmap::SupportedFormat(std::int32_t index, bool forSaving) {
  return NativeBitmap::SupportedFormat(index, forSaving);
}

// The check comes before the native access in all four pixel accessors, which turns a bad position
// into std::out_of_range instead of passing it on.
ZoBitmap::ZoRGBA ZoBitmap::Pixel(std::int32_t X, std::int32_t Y) const {
  CheckCoordinates(X, Y);
  return ZoRGBA(Native().Pixel(X, Y));
}

void ZoBitmap::Pixel(std::int32_t X, std::int32_t Y, const ZoRGBA& pixel) {
  CheckCoordinates(X, Y);
  Native().Pixel(X, Y, pixel.Native());
}

ZoBitmap::ZoRGBAHDR ZoBitmap::PixelHDR(std::int32_t X, std::int32_t Y) const {
  CheckCoordinates(X, Y);
  return ZoRGBAHDR(Native().PixelHDR(X, Y));
}

// Goes through the same 8-bit setter as Pixel, so a value read with PixelHDR and written back can
// come out changed.
void ZoBitmap::PixelHDR(std::int32_t X, std::int32_t Y, const ZoRGBAHDR& pixel) {
  CheckCoordinates(X, Y);
  Native().Pixel(X, Y,
                 NativeBitmap::ZoRGBA(NativeBitmap::ZoRGBA::ToUInt8(pixel.Red()),
                                NativeBitmap::ZoRGBA::ToUInt8(pixel.Green()),
                                NativeBitmap::ZoRGBA::ToUInt8(pixel.Blue()),
                                NativeBitmap::ZoRGBA::ToUInt8(pixel.Alpha())));
}

std::int32_t ZoBitmap::BitsPerPixel() const {
  return Native().PixelFormatDescriptor.BitsPerPixel;
}
// The shift divides by 8 and drops the remainder: 24 bits give 3 bytes, but 4 bits give 0. Formats
// with less than a byte per pixel therefore cannot be sized by multiplying this by the width.
std::int32_t ZoBitmap::BytesPerPixel() const { return BitsPerPixel() >> 3; }
std::int32_t ZoBitmap::Width() const { return Native().Width; }
std::int32_t ZoBitmap::Height() const { return Native().Height; }
bool ZoBitmap::UsesAlpha() const { return Native().UsesAlpha; }
bool ZoBitmap::LoadedUsingAlpha() const { return Native().LoadedUsingAlpha; }
bool ZoBitmap::TransparentAlpha() const { return Native().TransparentAlpha; }
bool ZoBitmap::UsesPremultipliedAlpha() const { return Native().UsesPremultipliedAlpha; }

// Changes only how the pixels are described; the assignments do not multiply or divide any colour
// value.
void ZoBitmap::UsesPremultipliedAlpha(bool value) {
  Native().UsesPremultipliedAlpha = value;
  Native().PremultipliedAlphaPower = 1.0f;
}

// A range test, so it depends on the enumerators from DXT1 to DXT5 being consecutive. A format
// inserted between them would count as compressed.
bool ZoBitmap::IsCompressed() const {
  const ZoPixelFormat format = PixelFormat();
  return format >= PIXEL_FORMAT_DXT1 && format <= PIXEL_FORMAT_DXT5;
}
bool ZoBitmap::IsPalettised() const { return PixelFormat() == PIXEL_FORMAT_RGBA_PALETTISED; }
bool ZoBitmap::IsHighDynamicRange() const { return PixelFormat() == PIXEL_FORMAT_RGBA_HDR; }
// The order matters: the null and link tests stop the evaluation before a missing or deleted
// bitmap is dereferenced. Going around Native() is what keeps this query from throwing.
bool ZoBitmap::IsValid() const {
  return m_pParent != nullptr && m_Link.Alive() && m_pParent->IsValid();
}
float ZoBitmap::ExposurePoint() const { return Native().ExposurePoint; }
void ZoBitmap::ExposurePoint(float value) { Native().ExposurePoint = value; }
float ZoBitmap::ExposureRange() const { return Native().ExposureRange; }
void ZoBitmap::ExposureRange(float value) { Native().ExposureRange = value; }

// The size is computed in 64 bits and narrowed only when it fits: 2147483647 is returned as it is,
// while 2147483648 becomes -1 instead of wrapping. A negative native answer also becomes -1.
std::int32_t ZoBitmap::NumPixelBytes() const {
  const std::int64_t bytes = Native().NumPixelBytes(-1, -1, -1);
  return bytes >= 0 && bytes <= INT32_MAX ? static_cast<std::int32_t>(bytes) : -1;
}

ZoBitmap::ZoPixelFormat ZoBitmap::PixelFormat() const {
  return Native().PixelFormatDescriptor.Format;
}

bool ZoBitmap::Resize(std::int32_t width, std::int32_t height, bool filtered) {
  return Native().Resize(width, height, filtered);
}

bool ZoBitmap::Crop(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  return Native().Crop(x, y, width, height);
}

// This bitmap is the source and the argument is the one written to, the reverse of the area
// constructor, where rhs is the source. The destination must be live as well, or its Native()
// throws.
bool ZoBitmap::Copy(ZoBitmap* bitmap, std::int32_t x, std::int32_t y, std::int32_t areaX,
                    std::int32_t areaY, std::int32_t areaWidth, std::int32_t areaHeight) {
  if (bitmap == nullptr) {
    throw std::invalid_argument("bitmap");
  }
  return Native().Copy(bitmap->Native(), x, y, areaX, areaY, areaWidth, areaHeight);
}

bool ZoBitmap::Expand(std::int32_t horizontalPixels, std::int32_t verticalPixels) {
  return Native().Expand(horizontalPixels, verticalPixels);
}

bool ZoBitmap::Contract(std::int32_t horizontalPixels, std::int32_t verticalPixels) {
  return Native().Contract(horizontalPixels, verticalPixels);
}

// The area is passed on as given, including the -1 defaults from the declaration. The same holds
// for the other area operations below, so the native method decides what an area means.
bool ZoBitmap::Flip(std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
                    std::int32_t areaHeight) {
  return Native().Flip(areaX, areaY, areaWidth, areaHeight);
}

bool ZoBitmap::Mirror(std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
                      std::int32_t areaHeight) {
  return Native().Mirror(areaX, areaY, areaWidth, areaHeight);
}

bool ZoBitmap::Rotate(std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
                      std::int32_t areaHeight, float angle, bool filtered) {
  return Native().Rotate(areaX, areaY, areaWidth, areaHeight, angle, filtered);
}

bool ZoBitmap::RotateClockwise() { return Native().RotateClockwise(); }
bool ZoBitmap::RotateAntiClockwise() { return Native().RotateAntiClockwise(); }

bool ZoBitmap::Blur(std::int32_t columns, std::int32_t rows, bool wrap, std::int32_t areaX,
                    std::int32_t areaY, std::int32_t areaWidth, std::int32_t areaHeight) {
  return Native().Blur(columns, rows, wrap, areaX, areaY, areaWidth, areaHeight);
}

bool ZoBitmap::Smooth(float smoothRatio, float preserveEdgesRatio, std::int32_t areaX,
                      std::int32_t areaY, std::int32_t areaWidth, std::int32_t areaHeight) {
  return Native().Smooth(smoothRatio, preserveEdgesRatio, areaX, areaY, areaWidth, areaHeight);
}

bool ZoBitmap::NormalMap(float multiplier, bool useAlphaChannel) {
  return Native().NormalMap(multiplier, useAlphaChannel);
}

bool ZoBitmap::ReduceNoise(float ratio, std::int32_t numIterations, std::int32_t areaX,
                           std::int32_t areaY, std::int32_t areaWidth, std::int32_t areaHeight) {
  return Native().ReduceNoise(ratio, numIterations, areaX, areaY, areaWidth, areaHeight);
}

bool ZoBitmap::ReduceNoiseIntelligently(float noiseSize, float smoothness,
                                        float structurePreservation, float generalSmoothing,
                                        float directionalSmoothing, std::int32_t numIterations,
                                        std::int32_t areaX, std::int32_t areaY,
                                        std::int32_t areaWidth, std::int32_t areaHeight) {
  return Native().ReduceNoiseIntelligently(noiseSize, smoothness, structurePreservation,
                                           generalSmoothing, directionalSmoothing, numIterations,
                                           areaX, areaY, areaWidth, areaHeight);
}

bool ZoBitmap::Invert(std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
                      std::int32_t areaHeight) {
  return Native().Invert(areaX, areaY, areaWidth, areaHeight);
}

bool ZoBitmap::GreyScale(std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
                         std::int32_t areaHeight) {
  return Native().GreyScale(areaX, areaY, areaWidth, areaHeight);
}

bool ZoBitmap::Sepia(float ratio, std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
                     std::int32_t areaHeight) {
  return Native().Sepia(ratio, areaX, areaY, areaWidth, areaHeight);
}

bool ZoBitmap::BrightnessContrast(float brightnessRatio, bool additiveBrightness,
                                  float contrastRatio, bool localContrast, float contrastArea,
                                  float quality, std::int32_t areaX, std::int32_t areaY,
                                  std::int32_t areaWidth, std::int32_t areaHeight) {
  return Native().BrightnessContrast(brightnessRatio, additiveBrightness, contrastRatio,
                                     localContrast, contrastArea, quality, areaX, areaY,
                                     areaWidth, areaHeight);
}

bool ZoBitmap::Gamma(float gammaRatio, float quality, std::int32_t areaX, std::int32_t areaY,
                     std::int32_t areaWidth, std::int32_t areaHeight) {
  return Native().Gamma(gammaRatio, quality, areaX, areaY, areaWidth, areaHeight);
}

bool ZoBitmap::RedGreenBlueBalance(float redRatio, float greenRatio, float blueRatio,
                                   std::int32_t areaX, std::int32_t areaY,
                                   std::int32_t areaWidth, std::int32_t areaHeight) {
  return Native().RedGreenBlueBalance(redRatio, greenRatio, blueRatio, areaX, areaY, areaWidth,
                                      areaHeight);
}

bool ZoBitmap::HueSaturation(float hueRatio, float saturationRatio, std::int32_t areaX,
                             std::int32_t areaY, std::int32_t areaWidth,
                             std::int32_t areaHeight) {
  return Native().HueSaturation(hueRatio, saturationRatio, areaX, areaY, areaWidth, areaHeight);
}

bool ZoBitmap::TemperatureSaturation(float temperatureRatio, float saturationRatio,
                                     std::int32_t areaX, std::int32_t areaY,
                                     std::int32_t areaWidth, std::int32_t areaHeight) {
  return Native().TemperatureSaturation(temperatureRatio, saturationRatio, areaX, areaY,
                                        areaWidth, areaHeight);
}

bool ZoBitmap::MultiplyColourByAlpha(float power) { return Native().MultiplyColourByAlpha(power); }
bool ZoBitmap::DetermineAlphaUsage() { return Native().DetermineAlphaUsage(); }

// The length of analysis sets how many values are requested: a span of 256 floats asks for a
// histogram of 256 values.
bool ZoBitmap::Histogram(std::span<float> analysis, bool accurate, ZoColourAttribute attribute,
                         std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
                         std::int32_t areaHeight) {
  // The native call writes into this scratch block, so a failed or cancelled run cannot leave half
  // a result in the caller's array.
  std::vector<float> block(analysis.size());
  const bool result = Native().Histogram(block.data(), Count(analysis), accurate, attribute,
                                         areaX, areaY, areaWidth, areaHeight);
  if (result) {
    std::copy(block.begin(), block.end(), analysis.begin());
  }
  return result;
}

// The input is only read, so it needs no scratch block like the one in Histogram.
bool ZoBitmap::FromHistogram(std::span<const float> analysis) {
  return Native().FromHistogram(analysis.data(), Count(analysis));
}

bool ZoBitmap::EqualiseBrightness(ZoColourAttribute brightnessAttribute, std::int32_t areaX,
                                  std::int32_t areaY, std::int32_t areaWidth,
                                  std::int32_t areaHeight) {
  return Native().EqualiseBrightness(brightnessAttribute, areaX, areaY, areaWidth, areaHeight);
}

// Uses the native StretchEqualise with null arrays and a count of 0, so only the stretch has data
// to work with. The attribute, false and 1.0f fill the curve settings that StretchEqualise leaves
// to its caller.
bool ZoBitmap::Stretch(float inputPosition, float inputRange, float outputPosition,
                       float outputRange, ZoColourAttribute brightnessAttribute,
                       std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
                       std::int32_t areaHeight) {
  return Native().StretchEqualise(inputPosition, inputRange, outputPosition, outputRange,
                                  brightnessAttribute, nullptr, nullptr, 0, ATTRIBUTE_BRIGHTNESS,
                                  false, 1.0f, areaX, areaY, areaWidth, areaHeight);
}

bool ZoBitmap::StretchEqualise(float inputPosition, float inputRange, float outputPosition,
                               float outputRange, ZoColourAttribute brightnessAttribute,
                               std::span<const float> horizontal,
                               std::span<const float> vertical, ZoColourAttribute attribute,
                               bool monochromaticisation, float quality, std::int32_t areaX,
                               std::int32_t areaY, std::int32_t areaWidth,
                               std::int32_t areaHeight) {
  // Needed before the raw pointers are taken: the native side receives one count for both arrays
  // and cannot notice that vertical is shorter. Two empty spans pass and give a count of 0.
  CheckCurve(horizontal, vertical);
  return Native().StretchEqualise(inputPosition, inputRange, outputPosition, outputRange,
                                  brightnessAttribute, horizontal.data(), vertical.data(),
                                  Count(horizontal), attribute, monochromaticisation, quality,
                                  areaX, areaY, areaWidth, areaHeight);
}

// Follows the same curve rule as StretchEqualise, and the length of horizontal again decides the
// number of points.
bool ZoBitmap::FromEqualiser(std::span<const float> horizontal, std::span<const float> vertical,
                             const ZoRGBA& colour, std::int32_t areaX, std::int32_t areaY,
                             std::int32_t areaWidth, std::int32_t areaHeight) {
  CheckCurve(horizontal, vertical);
  return Native().FromEqualiser(horizontal.data(), vertical.data(), Count(horizontal),
                                colour.Native(), areaX, areaY, areaWidth, areaHeight);
}

bool ZoBitmap::LuminanceToAlpha(std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
                                std::int32_t areaHeight) {
  return Native().LuminanceToAlpha(areaX, areaY, areaWidth, areaHeight);
}

bool ZoBitmap::MaskToAlpha(const ZoRGBA& transparentColour, std::int32_t areaX,
                           std::int32_t areaY, std::int32_t areaWidth, std::int32_t areaHeight) {
  return Native().MaskToAlpha(transparentColour.Native(), areaX, areaY, areaWidth, areaHeight);
}

bool ZoBitmap::Convert(ZoConversionQuality quality, ZoPixelFormat pixelFormat,
                       std::uint32_t bitsPerPixel, std::uint32_t redMask, std::uint32_t greenMask,
                       std::uint32_t blueMask, std::uint32_t alphaMask) {
  return Native().Convert(quality, pixelFormat, bitsPerPixel, redMask, greenMask, blueMask,
                          alphaMask);
}

bool ZoBitmap::Expose(ZoExposureMethod method, float p0, float p1, float p2, float p3,
                      bool clamp, ZoPixelFormat pixelFormat, std::uint32_t bitsPerPixel,
                      std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask,
                      std::uint32_t alphaMask) {
  return Native().Expose(method, p0, p1, p2, p3, clamp, pixelFormat, bitsPerPixel, redMask,
                         greenMask, blueMask, alphaMask);
}

void ZoBitmap::DetermineExposure() { Native().DetermineExposure(); }

// The exchange sets the flag and reads its old value in one step, so of several threads cancelling
// at once only one gets false. The flag is atomic but the wrapper's pointer is not, so the bitmap
// must not be disposed while another thread makes this call.
bool ZoBitmap::Cancel() { return Native().Cancelled.exchange(true); }
// Returns true when a cancel was pending. Cancel followed by two resets gives true and then false,
// provided nothing else touches the flag.
bool ZoBitmap::ResetCancelled() { return Native().Cancelled.exchange(false); }

// Static, so the limit is not set through, or stored in, any one wrapper. Pass the same
// currentThread value to the getter below to ask about the same setting.
void ZoBitmap::MaxThreads(std::uint32_t maxThreads, bool currentThread) {
  NativeBitmap::MaxThreads(maxThreads, currentThread);
}

std::uint32_t ZoBitmap::MaxThreads(bool currentThread) {
  return NativeBitmap::MaxThreads(currentThread);
}

}  // namespace picta::Managed
