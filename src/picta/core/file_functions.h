// File functions by name: existence, removal, the read-only bit, copying and moving. Every
// name is resolved as a ZoFileName first; 8-bit names are UTF-8.
#pragma once

#include <cstdint>

namespace basalt {

// CopyFile flag: the chunked copy, whose target is written through (the bit is
// FILE_FLAG_WRITE_THROUGH): its new version reaches the device before it replaces the target.
inline constexpr std::uint32_t COPY_FLAG_CHUNKED = 2;

// True when the name leads to a regular file. An empty name is false.
bool FileExists(const char16_t* path);
bool FileExists(const char* path);

bool DeleteFile(const char16_t* path);
bool DeleteFile(const char* path);

// Read-only is the owner's write bit: sets it and keeps the other bits.
bool ClearReadOnly(const char16_t* path);

// Copies source over target, through a new version that replaces the target only when all of
// it was written: after a failure the target is as it was. A new target gets the source's
// permission bits, an existing one keeps its own. Refused, with both files untouched, when the
// two names lead to the same file. With reopenTarget, the target is made writable and opened
// for appending once.
bool CopyFile(const char16_t* source, const char16_t* target, bool reopenTarget,
              std::uint32_t flags, bool clearReadOnlyFirst);

// Renames source to target only when nothing exists under target.
bool MoveFileToMissingName(const char16_t* source, const char16_t* target);

}  // namespace basalt
