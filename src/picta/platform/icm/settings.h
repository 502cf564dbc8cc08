// The colour-management settings a Windows system would hold: the display's profile and the
// folder where profiles named without a path are found. Safe to read and set from any thread.
#pragma once

#include <string>

namespace icm {

// The display's profile name (a path or a bare name); empty means the display has no profile.
// Default: the sRGB profile.
std::string DisplayProfile();
void SetDisplayProfile(std::string name);

// Default: /usr/share/color/icc.
std::string ProfileFolder();
void SetProfileFolder(std::string folder);

}  // namespace icm
