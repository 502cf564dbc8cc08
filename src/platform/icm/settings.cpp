/*
 * Keeps two process-wide strings, the display profile's name and the profile folder, in one object
 * behind one mutex. The getters return copies made under the lock, so a caller's string is
 * unaffected when another thread sets a new one.
 */
#include "platform/icm/settings.h"

#include <mutex>

#include "platform/icm/profile.h"

namespace icm {
namespace {

struct Settings {
  std::mutex lock;
  std::string display_profile = kSrgbProfileName;
  std::string profile_folder = "/usr/share/color/icc";
};

// The static local is built on the first call, which the language makes thread-safe.
Settings& TheSettings() {
  static Settings settings;
  return settings;
}

}  // namespace

std::string DisplayProfile() {
  Settings& settings = TheSettings();
  std::lock_guard<std::mutex> guard(settings.lock);
  return settings.display_profile;
}

void SetDisplayProfile(std::string name) {
  Settings& settings = TheSettings();
  std::lock_guard<std::mutex> guard(settings.lock);
  settings.display_profile = std::move(name);
}

std::string ProfileFolder() {
  Settings& settings = TheSettings();
  std::lock_guard<std::mutex> guard(settings.lock);
  return settings.profile_folder;
}

void SetProfileFolder(std::string folder) {
  Settings& settings = TheSettings();
  std::lock_guard<std::mutex> guard(settings.lock);
  settings.profile_folder = std::move(folder);
}

}  // namespace icm
