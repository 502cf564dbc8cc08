/// @file
/// Colour profiles: read from a file by name, or built in memory for the two standard RGB spaces.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

/// Display colour management: the colour profiles, the transforms between them and the
/// settings that say which profile the display has.
namespace icm {

/// The file name of the sRGB profile; when no such file is found, OpenProfile builds sRGB in
/// memory.
inline constexpr const char* kSrgbProfileName = "sRGB Color Space Profile.icm";
/// The file name of the Adobe RGB (1998) profile; when no such file is found, OpenProfile
/// builds it in memory.
inline constexpr const char* kAdobeRgbProfileName = "AdobeRGB1998.icc";

/// Profiles larger than this (16 MiB), in a file or in memory, are refused unread.
inline constexpr std::uint64_t kMaxProfileBytes = 16u << 20;

/// Closes an open profile: the deleter of Profile.
struct CloseProfile {
  /// Closes profile, which is not null.
  void operator()(void* profile) const;
};
/// An open LittleCMS profile; null when not open. Closed when it goes out of scope.
using Profile = std::unique_ptr<void, CloseProfile>;

/// A name with a '/' is a path; a bare name is looked for in ProfileFolder(). Empty for an
/// empty name.
std::string ResolvedProfilePath(const std::string& name);

/// The file at ResolvedProfilePath(name), read whole into memory and closed before the profile
/// is parsed, so that no descriptor stays open. When no file of that name exists, the two
/// standard names give a profile built from their published primaries. Null when the profile
/// cannot be opened.
Profile OpenProfile(const std::string& name);

/// A profile parsed from bytes, which need not outlive it; null for bytes that are not a
/// usable profile.
Profile OpenProfileFromMemory(std::span<const std::uint8_t> bytes);

}  // namespace icm
