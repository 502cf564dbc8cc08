#include <picta/platform/icm/profile.h>

#include <lcms2.h>

#include <filesystem>

#include <picta/platform/icm/settings.h>

namespace icm {
namespace {

// Adobe RGB (1998): D65 white, its three primaries and a pure power curve of 563/256.
Profile BuildAdobeRgb() {
  const cmsCIExyY white{0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 563.0 / 256.0);
  if (curve == nullptr) return nullptr;
  cmsToneCurve* curves[3] = {curve, curve, curve};
  Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsFreeToneCurve(curve);
  return profile;
}

std::string PathOf(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  return ProfileFolder() + "/" + name;
}

}  // namespace

void CloseProfile::operator()(void* profile) const { cmsCloseProfile(profile); }

Profile OpenProfile(const std::string& name) {
  if (name.empty()) return nullptr;
  const std::string path = PathOf(name);
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error)) return Profile(cmsOpenProfileFromFile(path.c_str(), "r"));
  if (name == kSrgbProfileName) return Profile(cmsCreate_sRGBProfile());
  if (name == kAdobeRgbProfileName) return BuildAdobeRgb();
  return nullptr;
}

}  // namespace icm
