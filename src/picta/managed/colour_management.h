/// @file
/// Converts display pixels from sRGB or Adobe RGB (1998) to the display's colour profile,
/// keeping the profiles and transforms between calls.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <picta/image/exif_properties.h>
#include <picta/platform/icm/profile.h>
#include <picta/platform/icm/transform.h>

namespace clr {
class Bitmap;
}

namespace picta::Managed {

/// Converts pixels meant for an sRGB or Adobe RGB (1998) screen into the display's profile
/// (icm::DisplayProfile()), perceptually, keeping the opened profiles and transforms for the
/// next call. One object serves one thread at a time.
class ColourManagement {
 public:
  /// Nothing is opened until the first conversion.
  ColourManagement() = default;
  /// Releases the cache.
  ~ColourManagement();
  ColourManagement(const ColourManagement&) = delete;
  ColourManagement& operator=(const ColourManagement&) = delete;

  /// width x height pixels of bytes B,G,R,A, rows stride bytes apart, converted in place to the
  /// display profile (icm::DisplayProfile()). Alpha is kept. colourSpace says what the pixels
  /// are: COLOUR_SPACE_ADOBE_RGB, or sRGB for the other two. highQuality asks for the finer
  /// transform table. Nothing happens when width or height is not positive or no transform
  /// could be made (the display has no profile, or a profile cannot be opened). Throws
  /// std::invalid_argument when bits is null or stride is less than width * 4,
  /// std::out_of_range when the block reaches past bits. The profiles and transforms are kept
  /// for the next call with the same quality and the same display profile file (its name
  /// resolved in icm::ProfileFolder()).
  void BitsToMonitorProfile(bool highQuality, std::span<std::uint8_t> bits, std::int32_t width,
                            std::int32_t height, std::int32_t stride,
                            ZoEXIFProperties::ZoColourSpace colourSpace);

  /// The same over the whole bitmap, locked for reading and writing as 32-bit ARGB: a bitmap of
  /// another format has its colours converted into the lock and back. std::invalid_argument for
  /// a null bitmap or one that is already locked; the bitmap is unlocked again also when the
  /// conversion throws.
  void BitmapToMonitorProfile(bool highQuality, clr::Bitmap* bitmap,
                              ZoEXIFProperties::ZoColourSpace colourSpace);

  /// Releases the cache; a later call builds it again.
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
