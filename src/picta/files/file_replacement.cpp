/*
 * Replaces a file by way of a copy whose name is the target's plus a suffix. Commit moves the
 * finished copy over the target, and without a successful Commit the destructor removes it.
 */
#include <picta/files/file_replacement.h>

#include <utility>

#include <picta/platform/os/file_system.h>

namespace picta {

ZoFileReplacement::ZoFileReplacement(const std::string& target, const char* suffix)
    : target_(os::CanonicalPath(target.c_str()).value_or(target)) {
  copy_ = target_ + suffix;
  os::RemoveFile(copy_.c_str());
}

ZoFileReplacement::ZoFileReplacement(std::string copy, std::string target)
    : copy_(std::move(copy)), target_(std::move(target)) {}

ZoFileReplacement::~ZoFileReplacement() {
  if (!committed_) os::RemoveFile(copy_.c_str());
}

bool ZoFileReplacement::Commit(bool keepModifiedTime) {
  // Permissions and times go on the copy first, so a failure here leaves the target untouched. A
  // target that does not exist yet skips this.
  if (const std::optional<os::FileStatus> old = os::StatusOfFile(target_.c_str())) {
    if (!os::SetPermissions(copy_.c_str(), old->Permissions)) return false;
    if (keepModifiedTime && !os::SetFileTimes(copy_.c_str(), old->Modified, old->Modified)) {
      return false;
    }
  }
  committed_ = os::ReplaceFile(copy_.c_str(), target_.c_str());
  return committed_;
}

bool IsReadOnlyFile(const std::string& path) {
  // 0200 is the owner's write bit; a missing file does not count as read-only.
  const std::optional<os::FileStatus> status = os::StatusOfFile(path.c_str());
  return status && (status->Permissions & 0200) == 0;
}

}  // namespace picta
