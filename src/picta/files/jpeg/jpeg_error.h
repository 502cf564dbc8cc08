// libjpeg's standard error manager with a jump point, for the calls that must come back from a
// fatal library error.
#pragma once

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <csetjmp>

namespace picta {

struct JpegErrorManager {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
};

// The error-exit operation of a JpegErrorManager: prints the library's message on the standard
// error stream and jumps back to the manager's jump point.
[[noreturn]] void JpegErrorExit(j_common_ptr common);

// Points the object at a standard error manager whose fatal errors jump back.
void UseJumpingErrors(j_common_ptr common, JpegErrorManager& error);

}  // namespace picta
