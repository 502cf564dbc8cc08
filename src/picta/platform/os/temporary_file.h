// The user's temporary folder and unique temporary files in it.
#pragma once

#include <optional>
#include <string>

namespace picta::os {

// TMPDIR when it is an absolute path, else /tmp; no trailing separator.
std::string TemporaryFolder();

// Creates, exclusively and readable by the owner only, an empty file named prefix + a unique
// part + ".tmp" in the temporary folder and returns its path; empty on failure.
std::optional<std::string> CreateTemporaryFile(const std::string& prefix);

// The same beside a given name: stem + a unique part + ".tmp", in stem's folder.
std::optional<std::string> CreateUniqueFile(const std::string& stem);

// Creates path as an empty file readable by the owner only; false when anything (a symbolic
// link included) is already there.
bool CreateExclusiveFile(const std::string& path);

}  // namespace picta::os
