/*
 * Turns component paths into names for the operating system and opens files by them. A path is
 * first converted to UTF-16 and then to the native name; when the first step fails there is no
 * name, and opening gives null.
 */
#include <picta/files/jpegmeta/meta_files.h>

#include <algorithm>

#include <picta/core/native_file_name.h>

namespace picta {

void JpegMetaNormalisePath(std::string& path) { std::replace(path.begin(), path.end(), '/', '\\'); }

std::optional<std::string> JpegMetaNativePath(const std::string& path) {
  const std::optional<std::u16string> wide = basalt::WideFileName(path.c_str());
  if (!wide) return std::nullopt;
  return basalt::NativeFileName(wide->c_str());
}

os::FileStream JpegMetaOpen(const std::string& path, os::FileAccess access,
                            os::FileCreation creation) {
  const std::optional<std::string> native = JpegMetaNativePath(path);
  if (!native) return nullptr;
  return os::OpenRegularFileStream(native->c_str(), access, creation);
}

}  // namespace picta
