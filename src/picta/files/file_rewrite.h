// Changing an existing file through a copy beside it, so that a write that fails part-way
// never damages the file.
#pragma once

#include <functional>
#include <string>

namespace picta {

// Copies the regular file at nativePath (symbolic links followed) to a fresh name in its folder,
// calls write with the copy's name and, when write returns true, puts the copy in the file's
// place in one step, keeping its permission bits. In every other case the copy is removed and
// the file is left as it was. A read-only file, or one the caller may not write, is refused
// before anything is made.
bool RewriteThroughCopy(const std::string& nativePath,
                        const std::function<bool(const std::string& copy)>& write);

}  // namespace picta
