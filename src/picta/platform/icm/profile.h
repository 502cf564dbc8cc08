// Colour profiles: read from a file by name, or built in memory for the two standard RGB spaces.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace icm {

inline constexpr const char* kSrgbProfileName = "sRGB Color Space Profile.icm";
inline constexpr const char* kAdobeRgbProfileName = "AdobeRGB1998.icc";

// Larger profile files are refused unread.
inline constexpr std::uint64_t kMaxProfileBytes = 16u << 20;

struct CloseProfile {
  void operator()(void* profile) const;
};
// An open LittleCMS profile; null when not open.
using Profile = std::unique_ptr<void, CloseProfile>;

// A name with a '/' is a path; a bare name is looked for in ProfileFolder(). Empty for an
// empty name.
std::string ResolvedProfilePath(const std::string& name);

// The file at ResolvedProfilePath(name), read whole into memory and closed before the profile
// is parsed, so that no descriptor stays open. When no file of that name exists, the two
// standard names give a profile built from their published primaries. Null when the profile
// cannot be opened.
Profile OpenProfile(const std::string& name);

// Null for bytes that are not a usable profile.
Profile OpenProfileFromMemory(std::span<const std::uint8_t> bytes);

}  // namespace icm
