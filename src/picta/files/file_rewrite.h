// Changing an existing file through a new version written beside it, so that a write that fails
// part-way never damages the file.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include <picta/core/file_replacement.h>

namespace picta {

// Reads the regular file at nativePath (symbolic links followed) and hands its bytes to write,
// which writes the new version to the replacement. The new version takes the file's place
// when write returns true and all of it was written; in every other case the file is left as
// it was and nothing stays beside it. A read-only file, or one the caller may not write, is
// refused before anything is made.
bool RewriteFile(const std::string& nativePath,
                 const std::function<bool(std::span<const std::uint8_t> old,
                                          basalt::ZoFileReplacement& replacement)>& write);

}  // namespace picta
