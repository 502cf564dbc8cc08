/*
 * Converts 32-bit pixels in place to the display's colour profile. Two transforms, one for each
 * source colour space, share one output profile and are built together, then cached under the
 * display profile's resolved path and the quality flag. A bitmap call locks the pixels, hands them
 * to the span version and unlocks them on the way out. The cached members change during a
 * conversion, so calls on one object must not overlap.
 */
#include <picta/managed/colour_management.h>

#include <stdexcept>

#include <picta/platform/clr/bitmap.h>
#include <picta/platform/icm/settings.h>

namespace picta::Managed {

ColourManagement::~ColourManagement() { Dispose(); }

void ColourManagement::Dispose() {
  ReleaseCache();
  m_pProfileName.reset();
}

// Transforms go before the profiles they were made from. The cache key stays set here, which is
// why Dispose clears it too: with the key still matching, the next conversion would skip the
// rebuild and run on empty transforms.
void ColourManagement::ReleaseCache() {
  m_ColourTransformAdobeRGB.reset();
  m_ColourTransformsRGB.reset();
  m_OutputProfileHandle.reset();
  m_InputProfileHandleAdobeRGB.reset();
  m_InputProfileHandlesRGB.reset();
}

void ColourManagement::BitsToMonitorProfile(bool highQuality, std::span<std::uint8_t> bits,
                                            std::int32_t width, std::int32_t height,
                                            std::int32_t stride,
                                            ZoEXIFProperties::ZoColourSpace colourSpace) {
  if (width <= 0 || height <= 0) return;
  // Sizes are worked out in 64 bits, as width * 4 would overflow a 32-bit int from a width of
  // 536870912.
  const std::uint64_t row_bytes = std::uint64_t(width) * 4;
  if (bits.data() == nullptr) throw std::invalid_argument("bits");
  if (stride < 0 || std::uint64_t(stride) < row_bytes) throw std::invalid_argument("stride");
  // The last row needs only its pixels, not a full stride: 10 x 3 pixels at stride 48 take 2 * 48
  // + 40 = 136 bytes, not 144.
  if (std::uint64_t(height - 1) * std::uint64_t(stride) + row_bytes > bits.size()) {
    throw std::out_of_range("bits");
  }

  const std::string display = icm::DisplayProfile();
  // Keyed by the file, so that a new profile folder counts as a new display profile.
  std::string name = icm::ResolvedProfilePath(display);
  if (!m_pProfileName || *m_pProfileName != name || highQuality != m_HighQuality) {
    // A failed rebuild is kept as it is: no transform, pixels left alone, until name or quality change.
    m_HighQuality = highQuality;
    m_pProfileName = std::move(name);
    ReleaseCache();
    m_InputProfileHandlesRGB = icm::OpenProfile(icm::kSrgbProfileName);
    m_InputProfileHandleAdobeRGB = icm::OpenProfile(icm::kAdobeRgbProfileName);
    m_OutputProfileHandle = icm::OpenProfile(display);
    m_ColourTransformsRGB =
        icm::CreateTransform(m_InputProfileHandlesRGB, m_OutputProfileHandle, highQuality);
    m_ColourTransformAdobeRGB =
        icm::CreateTransform(m_InputProfileHandleAdobeRGB, m_OutputProfileHandle, highQuality);
  }

  // A colour space other than Adobe RGB falls back to the sRGB transform.
  const icm::Transform& transform = colourSpace == ZoEXIFProperties::COLOUR_SPACE_ADOBE_RGB
                                        ? m_ColourTransformAdobeRGB
                                        : m_ColourTransformsRGB;
  icm::TranslateBits(transform, bits.data(), std::uint32_t(width), std::uint32_t(height),
                     std::uint32_t(stride));
}

void ColourManagement::BitmapToMonitorProfile(bool highQuality, clr::Bitmap* bitmap,
                                              ZoEXIFProperties::ZoColourSpace colourSpace) {
  if (bitmap == nullptr) throw std::invalid_argument("bitmap");
  const clr::BitmapData data =
      bitmap->LockBits({0, 0, bitmap->Width(), bitmap->Height()}, clr::ImageLockMode::ReadWrite,
                       clr::PixelFormat::Format32bppArgb);
  // Unlocked also when the conversion throws, so that the bitmap stays usable.
  struct Unlock {
    clr::Bitmap& bitmap;
    const clr::BitmapData& data;
    ~Unlock() { bitmap.UnlockBits(data); }
  } unlock{*bitmap, data};
  // The same extent as the span version checks, so that its range test passes exactly.
  const std::size_t bytes = static_cast<std::size_t>(data.Height - 1) * static_cast<std::size_t>(data.Stride) +
                            static_cast<std::size_t>(data.Width) * 4;
  BitsToMonitorProfile(highQuality, std::span<std::uint8_t>(data.Scan0, bytes), data.Width,
                       data.Height, data.Stride, colourSpace);
}

}  // namespace picta::Managed
