/*
 * Keeps two process-wide strings behind one mutex. The public getters and setters pass a member
 * pointer to Read or Write, which hold the lock for a single copy or move, so two settings read
 * one after the other may straddle another thread's write.
 */
#include <picta/platform/icm/settings.h>

#include <mutex>
#include <utility>

#include <picta/platform/icm/profile.h>

namespace icm {
namespace {

struct Settings {
  std::mutex lock;
  std::string display_profile = kSrgbProfileName;
  std::string profile_folder = "/usr/share/color/icc";
};

Settings& TheSettings() {
  static Settings settings;
  return settings;
}

std::string Read(std::string Settings::*field) {
  Settings& settings = TheSettings();
  std::lock_guard<std::mutex> guard(settings.lock);
  // The returned copy is made before guard releases the lock.
  return settings.*field;
}

void Write(std::string Settings::*field, std::string value) {
  Settings& settings = TheSettings();
  std::lock_guard<std::mutex> guard(settings.lock);
  settings.*field = std::move(value);
}

}  // namespace

std::string DisplayProfile() { return Read(&Settings::display_profile); }
void SetDisplayProfile(std::string name) { Write(&Settings::display_profile, std::move(name)); }
std::string ProfileFolder() { return Read(&Settings::profile_folder); }
void SetProfileFolder(std::string folder) { Write(&Settings::profile_folder, std::move(folder)); }

}  // namespace icm
