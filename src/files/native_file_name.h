// The one place where a reader or writer turns the name it was given into the path it opens.
#pragma once

#include <optional>
#include <string>

namespace picta {

// The name as a native (UTF-8) path; empty for a null name or one of 512 characters or more.
// Path macros and separators are not resolved yet: that comes with the path value.
std::optional<std::string> NativeFileName(const char16_t* fileName);

}  // namespace picta
