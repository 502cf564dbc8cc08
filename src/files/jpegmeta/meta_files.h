// The component's paths and the files it opens by them.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/os/file_descriptor.h"

namespace picta {

// Every '/' becomes '\', the separator of the library's resolved names.
void JpegMetaNormalisePath(std::string& path);

// The name the operating system takes for a component path; empty when it is not UTF-8.
std::optional<std::string> JpegMetaNativePath(const std::string& path);

struct JpegMetaCloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using JpegMetaFile = std::unique_ptr<std::FILE, JpegMetaCloseFile>;

// Null when the path does not lead to a regular file that opens that way.
JpegMetaFile JpegMetaOpen(const std::string& path, os::FileAccess access,
                          os::FileCreation creation);

}  // namespace picta
