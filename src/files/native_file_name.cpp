/*
 * Checks a wide file name for null and excessive length, then converts it to UTF-8.
 */
#include "files/native_file_name.h"

#include <string_view>

#include "core/conversion.h"

namespace picta {

std::optional<std::string> NativeFileName(const char16_t* fileName) {
  constexpr std::size_t kCapacity = 512;  // characters with the terminating zero
  if (fileName == nullptr) return std::nullopt;
  const std::u16string_view name(fileName);
  // The length is counted in UTF-16 units before conversion: 511 pass, 512 are refused.
  if (name.size() >= kCapacity) return std::nullopt;
  return basalt::NarrowCopyOf(name);
}

}  // namespace picta
