/*
 * Wraps OpenRegularFile's descriptor in a stdio stream; fdopen does not truncate for "wb", so
 * creation alone decides whether old contents survive.
 */
#include <picta/platform/os/file_stream.h>

#include <stdio.h>

namespace picta::os {

FileStream OpenRegularFileStream(const char* path, FileAccess access, FileCreation creation) {
  const int descriptor = OpenRegularFile(path, access, creation, {});
  if (descriptor < 0) return nullptr;
  const char* mode = access == FileAccess::Read ? "rb" : access == FileAccess::Write ? "wb" : "r+b";
  FileStream stream(fdopen(descriptor, mode));
  // A failed fdopen leaves the descriptor open and still ours.
  if (!stream) CloseDescriptor(descriptor);
  return stream;
}

}  // namespace picta::os
