// The component's paths and the files it opens by them.
#pragma once

#include <optional>
#include <string>

#include <picta/platform/os/file_stream.h>

namespace picta {

// Every '/' becomes '\', the separator of the library's resolved names.
void JpegMetaNormalisePath(std::string& path);

// The name the operating system takes for a component path; empty when it is not UTF-8.
std::optional<std::string> JpegMetaNativePath(const std::string& path);

// Null when the path does not lead to a regular file that opens that way.
os::FileStream JpegMetaOpen(const std::string& path, os::FileAccess access,
                            os::FileCreation creation);

}  // namespace picta
