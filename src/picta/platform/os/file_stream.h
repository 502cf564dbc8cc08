// Regular files as stdio streams, for the libraries that read and write through a FILE.
#pragma once

#include <cstdio>
#include <memory>

#include <picta/platform/os/file_descriptor.h>

namespace picta::os {

struct CloseFileStream {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using FileStream = std::unique_ptr<std::FILE, CloseFileStream>;

// A binary stream over OpenRegularFile's descriptor, or null; closing the stream closes the
// descriptor. Only regular files open, so that a FIFO or a device never blocks a reader.
FileStream OpenRegularFileStream(const char* path, FileAccess access, FileCreation creation);

}  // namespace picta::os
