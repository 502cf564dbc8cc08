// Converts display pixels from sRGB or Adobe RGB (1998) to the display's colour profile,
// keeping the profiles and transforms between calls.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <picta/image/exif_properties.h>
#include <picta/platform/icm/profile.h>
#include <picta/platform/icm/transform.h>

namespace picta::Managed {

class ColourManagement {
 public:
  ColourManagement() = default;
  ~ColourManagement();
  ColourManagement(const ColourManagement&) = delete;
  ColourManagement& operator=(const ColourManagement&) = delete;

  // width x height pixels of bytes B,G,R,A, rows stride bytes apart, converted in place to the
  // display profile (icm::DisplayProfile()). Alpha is kept. Nothing happens when width or height
  // is not positive or no transform could be made. Throws std::invalid_argument when bits is
  // null or stride is less than width * 4, std::out_of_range when the block reaches past bits.
  void BitsToMonitorProfile(bool highQuality, std::span<std::uint8_t> bits, std::int32_t width,
                            std::int32_t height, std::int32_t stride,
                            ZoEXIFProperties::ZoColourSpace colourSpace);

  // The same over whole 32-bit pixels (0xAARRGGBB, so bytes B,G,R,A), rows of width pixels.
  void BitmapToMonitorProfile(bool highQuality, std::span<std::uint32_t> pixels, std::int32_t width,
                              std::int32_t height, ZoEXIFProperties::ZoColourSpace colourSpace);

  // Releases the cache; a later call builds it again.
  void Dispose();

 private:
  void ReleaseCache();

  std::optional<std::string> m_pProfileName;
  icm::Profile m_InputProfileHandlesRGB;
  icm::Profile m_InputProfileHandleAdobeRGB;
  icm::Profile m_OutputProfileHandle;
  icm::Transform m_ColourTransformsRGB;
  icm::Transform m_ColourTransformAdobeRGB;
  bool m_HighQuality = false;
};

}  // namespace picta::Managed
