// The component's messages: non-fatal warnings, fatal errors that end the running entry, and
// report lines.
#pragma once

#include <cstdio>

namespace picta {

// Thrown by JpegMetaFatalError and caught by the entry that is running; it never leaves the
// component.
struct JpegMetaFatal {};

// Prints "\nNonfatal Error : ", the current file name when one is set, and format with a and b;
// the caller goes on.
void JpegMetaWarning(const char* format, int a = 0, int b = 0);

// Prints the message and the current file name; JpegMetaFatalError then abandons the work.
void JpegMetaPrintFatal(const char* message);
[[noreturn]] void JpegMetaFatalError(const char* message);

// One line with text put into format, written to stream at once.
void JpegMetaReport(std::FILE* stream, const char* format, const char* text);

}  // namespace picta
