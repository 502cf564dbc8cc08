/*
 * Prints the component's messages; warnings and fatal errors go to stderr and name the current
 * file from the shared state when one is set. A fatal error then throws to unwind to the running
 * entry.
 */
#include <picta/files/jpegmeta/messages.h>

#include <picta/files/jpegmeta/jpeg_meta_state.h>

namespace picta {

void JpegMetaWarning(const char* format, int a, int b) {
  std::fputs("\nNonfatal Error : ", stderr);
  const std::string& file = JpegMeta().CurrentFile;
  if (!file.empty()) std::fprintf(stderr, "'%s' ", file.c_str());
  // The format may use two int arguments, one or none, since fprintf ignores surplus arguments.
  std::fprintf(stderr, format, a, b);
  std::fputs("\n", stderr);
}

void JpegMetaPrintFatal(const char* message) {
  std::fprintf(stderr, "\nError : %s\n", message);
  const std::string& file = JpegMeta().CurrentFile;
  if (!file.empty()) std::fprintf(stderr, "in file '%s'\n", file.c_str());
}

void JpegMetaFatalError(const char* message) {
  JpegMetaPrintFatal(message);
  throw JpegMetaFatal{};
}

void JpegMetaReport(std::FILE* stream, const char* format, const char* text) {
  std::fprintf(stream, format, text);
  std::fflush(stream);
}

}  // namespace picta
