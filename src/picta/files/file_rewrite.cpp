#include <picta/files/file_rewrite.h>

#include <picta/files/file_replacement.h>
#include <picta/platform/os/file_system.h>
#include <picta/platform/os/temporary_file.h>

namespace picta {

bool RewriteThroughCopy(const std::string& nativePath,
                        const std::function<bool(const std::string& copy)>& write) {
  const std::optional<std::string> file = os::RealPath(nativePath.c_str());
  if (!file || os::KindOfEntry(file->c_str()) != os::EntryKind::RegularFile ||
      IsReadOnlyFile(*file) || !os::IsWritable(file->c_str())) {
    return false;
  }
  const std::optional<std::string> copy = os::CreateUniqueFile(*file + ".");
  if (!copy) return false;
  ZoFileReplacement replacement(*copy, *file);
  return os::CopyFileContents(file->c_str(), copy->c_str()) && write(*copy) &&
         replacement.Commit(false);
}

}  // namespace picta
