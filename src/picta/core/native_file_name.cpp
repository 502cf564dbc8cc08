/*
 * Checks each conversion by a round trip: the result is converted back and compared with its
 * input, so a name that changed on the way comes back as an empty optional.
 */
#include <picta/core/native_file_name.h>

#include <algorithm>

#include <picta/core/conversion.h>
#include <picta/core/file_name.h>

namespace basalt {

std::optional<std::string> NativeFileName(const char16_t* resolved) {
  std::u16string wide(resolved != nullptr ? resolved : u"");
  std::replace(wide.begin(), wide.end(), u'\\', u'/');
  std::string native = NarrowCopyOf(wide);
  if (WideCopy(native) != wide) return std::nullopt;
  return native;
}

std::optional<std::string> ResolvedNativeFileName(const char16_t* path) {
  char16_t resolved[kFileNameChars];
  if (ZoFileName(path).Resolve(resolved, true) == nullptr) return std::nullopt;
  return NativeFileName(resolved);
}

std::optional<std::u16string> WideFileName(const char* path) {
  // Null succeeds with an empty name; it is not reported as a failed conversion.
  if (path == nullptr) return std::u16string();
  std::u16string wide = WideCopy(path);
  if (NarrowCopyOf(wide) != path) return std::nullopt;
  return wide;
}

}  // namespace basalt
