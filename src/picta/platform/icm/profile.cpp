/*
 * Opens colour profiles by name, from disk or from built-in definitions. OpenProfile resolves the
 * name to a path and prefers a regular file there, whose bytes go through OpenProfileFromMemory;
 * the built-in spaces serve only when there is no such file. Failures come back as a null Profile,
 * which otherwise owns its handle.
 */
#include <picta/platform/icm/profile.h>

#include <lcms2.h>

#include <new>
#include <optional>
#include <vector>

#include <picta/platform/icm/settings.h>
#include <picta/platform/os/file_descriptor.h>
#include <picta/platform/os/file_system.h>

namespace icm {
namespace {

// Adobe RGB (1998): D65 white, its three primaries and a pure power curve of 563/256.
Profile BuildAdobeRgb() {
  const cmsCIExyY white{0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
  // The exponent is 563 / 256 = 2.19921875. One curve serves all three channels and is freed once,
  // because the profile keeps its own copies.
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 563.0 / 256.0);
  if (curve == nullptr) return nullptr;
  cmsToneCurve* curves[3] = {curve, curve, curve};
  Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsFreeToneCurve(curve);
  return profile;
}

// The whole file, or nothing when it cannot be read or is too large to be a profile.
std::optional<std::vector<std::uint8_t>> ReadProfileFile(const std::string& path) {
  const int descriptor = picta::os::OpenRegularFile(
      path.c_str(), picta::os::FileAccess::Read, picta::os::FileCreation::MustExist,
      picta::os::FileHints{.Sequential = true});
  if (descriptor < 0) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> bytes;
  const std::optional<std::uint64_t> size = picta::os::DescriptorSize(descriptor);
  // The size is checked before the buffer is allocated, so an oversized file costs no memory.
  if (size && *size <= kMaxProfileBytes) {
    try {
      std::vector<std::uint8_t> buffer(static_cast<std::size_t>(*size));
      const picta::os::Transfer read =
          picta::os::ReadDescriptor(descriptor, buffer.data(), buffer.size());
      // A short read, as when the file shrinks meanwhile, leaves bytes empty. So does a failed
      // allocation, which is caught here so that the descriptor is still closed.
      if (!read.Failed && read.Bytes == buffer.size()) bytes = std::move(buffer);
    } catch (const std::bad_alloc&) {
    }
  }
  picta::os::CloseDescriptor(descriptor);
  return bytes;
}

}  // namespace

void CloseProfile::operator()(void* profile) const { cmsCloseProfile(profile); }

std::string ResolvedProfilePath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return name;
  return ProfileFolder() + "/" + name;
}

Profile OpenProfileFromMemory(std::span<const std::uint8_t> bytes) {
  // The upper bound also keeps the cast to 32 bits lossless.
  if (bytes.empty() || bytes.size() > kMaxProfileBytes) return nullptr;
  return Profile(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
}

Profile OpenProfile(const std::string& name) {
  if (name.empty()) return nullptr;
  const std::string path = ResolvedProfilePath(name);
  // A file that exists but cannot be read or parsed gives null, even under a standard name; the
  // built-in profiles do not replace it.
  if (picta::os::KindOfEntry(path.c_str()) == picta::os::EntryKind::RegularFile) {
    const std::optional<std::vector<std::uint8_t>> bytes = ReadProfileFile(path);
    // The buffer dies on return; LittleCMS copies a memory block it opens for reading, so the
    // profile stays valid.
    return bytes ? OpenProfileFromMemory(*bytes) : nullptr;
  }
  if (name == kSrgbProfileName) return Profile(cmsCreate_sRGBProfile());
  if (name == kAdobeRgbProfileName) return BuildAdobeRgb();
  return nullptr;
}

}  // namespace icm
