/*
 * Rewrites a file by letting a callback change a uniquely named copy, which then takes the place
 * of the original; a failure before that last step leaves the original in place.
 */
#include "files/file_rewrite.h"

#include "platform/os/file_system.h"
#include "platform/os/temporary_file.h"

namespace picta {
namespace {

// Removes the copy unless it took the file's place, also when write throws.
struct CopyGuard {
  const std::string& path;
  bool placed = false;
  ~CopyGuard() {
    if (!placed) os::RemoveFile(path.c_str());
  }
};

}  // namespace

bool RewriteThroughCopy(const std::string& nativePath,
                        const std::function<bool(const std::string& copy)>& write) {
  // Resolving the path first means that a symbolic link stays a link and the file it leads to is
  // rewritten.
  const std::optional<std::string> file = os::RealPath(nativePath.c_str());
  if (!file || os::KindOfEntry(file->c_str()) != os::EntryKind::RegularFile ||
      !os::IsWritable(file->c_str())) {
    return false;
  }
  // The name extends the resolved path, so the copy lies in the same folder as the file.
  const std::optional<std::string> copy = os::CreateUniqueFile(*file + ".");
  if (!copy) return false;
  CopyGuard guard{*copy};
  // The order matters: the callback sees a filled copy, and the replacement happens only if the
  // callback returns true.
  guard.placed = os::CopyFileContents(file->c_str(), copy->c_str()) && write(*copy) &&
                 os::ReplaceFile(copy->c_str(), file->c_str());
  return guard.placed;
}

}  // namespace picta
