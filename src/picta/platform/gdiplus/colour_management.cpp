// The embedded ICC profile applied through LittleCMS: pixels converted to sRGB, alpha kept.
#include <lcms2.h>

#include <vector>

#include <picta/platform/gdiplus/decoded_image.h>
#include <picta/platform/icm/profile.h>
#include <picta/platform/icm/transform.h>

namespace gdiplus::detail {
namespace {

// A grey file's pixels hold the grey value in all three colour bytes; read the first.
constexpr cmsUInt32Number kGreyInBgra =
    COLORSPACE_SH(PT_GRAY) | EXTRA_SH(3) | CHANNELS_SH(1) | BYTES_SH(1);

}  // namespace

void ConvertToSrgb(DecodedImage& image) {
  if (image.icc.empty() || !image.pixels) return;
  icm::Profile source(cmsOpenProfileFromMem(image.icc.data(), static_cast<cmsUInt32Number>(image.icc.size())));
  if (!source) return;
  cmsUInt32Number format = 0;
  // Held as a number: a hostile profile's signature need not be one the enumeration names.
  const auto space = static_cast<cmsUInt32Number>(cmsGetColorSpace(source.get()));
  if (space == cmsSigRgbData && image.model == ColourModel::Rgb) {
    format = TYPE_BGRA_8;
  } else if (space == cmsSigGrayData && image.model == ColourModel::Grey) {
    format = kGreyInBgra;
  } else {
    return;
  }
  icm::Profile srgb(cmsCreate_sRGBProfile());
  if (!srgb) return;
  icm::Transform transform(cmsCreateTransform(
      source.get(), format, srgb.get(), TYPE_BGR_8, INTENT_PERCEPTUAL, 0));
  if (!transform) return;
  std::vector<std::uint8_t> converted(std::size_t{image.width} * 3);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    std::uint8_t* row = image.pixels.get() + std::uint64_t{y} * image.width * 4;
    cmsDoTransform(transform.get(), row, converted.data(), image.width);
    for (std::uint32_t x = 0; x < image.width; ++x) {
      row[4 * x] = converted[3 * x];
      row[4 * x + 1] = converted[3 * x + 1];
      row[4 * x + 2] = converted[3 * x + 2];
    }
  }
}

}  // namespace gdiplus::detail
