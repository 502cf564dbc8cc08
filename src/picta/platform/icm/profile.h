// Colour profiles: opened from a file by name, or built in memory for the two standard RGB spaces.
#pragma once

#include <memory>
#include <string>

namespace icm {

inline constexpr const char* kSrgbProfileName = "sRGB Color Space Profile.icm";
inline constexpr const char* kAdobeRgbProfileName = "AdobeRGB1998.icc";

struct CloseProfile {
  void operator()(void* profile) const;
};
// An open LittleCMS profile; null when not open.
using Profile = std::unique_ptr<void, CloseProfile>;

// A name with a '/' is a path; a bare name is looked for in ProfileFolder(). When no file of
// that name exists, the two standard names give a profile built from their published primaries.
// Null when the profile cannot be opened.
Profile OpenProfile(const std::string& name);

}  // namespace icm
