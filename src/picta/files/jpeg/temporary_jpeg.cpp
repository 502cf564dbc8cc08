#include <picta/files/jpeg/temporary_jpeg.h>

#include <optional>
#include <string>

#include <picta/core/conversion.h>
#include <picta/core/file_functions.h>
#include <picta/files/short_path.h>
#include <picta/platform/os/temporary_file.h>

namespace picta {

bool LoadThroughTemporaryJpeg(ZoBitmap& bitmap,
                              const std::function<bool(const char* twin)>& write) {
  const std::optional<std::string> reserved = os::CreateTemporaryFile("Velmora-");
  if (!reserved) return false;
  bool loaded = false;
  // A name cut to fit would be another file's.
  if (reserved->size() < kShortPathChars) {
    char twin[kShortPathChars];
    CopyPath260(twin, reserved->c_str());
    SetExtension260(twin, "jpg");
    // Made exclusively, so that a file someone else placed under that name is neither written
    // nor removed.
    if (os::CreateExclusiveFile(twin)) {
      if (write(twin)) loaded = bitmap.Load(basalt::WideCopy(twin).c_str(), false);
      basalt::DeleteFile(twin);
    }
  }
  basalt::DeleteFile(reserved->c_str());
  return loaded;
}

}  // namespace picta
