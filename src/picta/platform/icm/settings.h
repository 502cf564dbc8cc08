/// @file
/// The colour-management settings of the process: the display's profile and the folder where
/// profiles named without a path are found. Safe to read and set from any thread; the library
/// itself reads no configuration, so a host sets these from its own.
#pragma once

#include <string>

namespace icm {

/// The display's profile name (a path or a bare name); empty means the display has no profile.
/// Default: the sRGB profile (kSrgbProfileName).
std::string DisplayProfile();
/// Sets the display's profile name, read by later conversions to the display profile.
void SetDisplayProfile(std::string name);

/// The folder where profile names without a '/' are looked for. Default: /usr/share/color/icc.
std::string ProfileFolder();
/// Sets the profile folder; a ColourManagement cache built for another folder is rebuilt on
/// its next use.
void SetProfileFolder(std::string folder);

}  // namespace icm
