// Names in the file system: what is there, removal, the owner's write bit, copying and moving.
#pragma once

#include <optional>
#include <string>

namespace picta::os {

enum class EntryKind { Missing, RegularFile, Directory, Other };

// Follows symbolic links.
EntryKind KindOfEntry(const char* path);

bool RemoveFile(const char* path);

// Sets the owner's write bit, keeping every other permission bit.
bool MakeOwnerWritable(const char* path);

// Both names exist and lead to the same file (hard links and symbolic links included).
bool SameFile(const char* first, const char* second);

// Copies the bytes of the regular file source over target, creating target with source's
// permission bits when it is missing and keeping target's when it exists. Refuses when both
// names lead to the same file, before anything is written.
bool CopyFileContents(const char* source, const char* target);

// Renames source to target only when nothing exists under target; never replaces.
bool MoveToMissingName(const char* source, const char* target);

// Puts source in the place of the existing file target in one step, so that target never goes
// missing; source first takes target's permission bits (and, where allowed, its owner and
// group). Both must be in the same file system.
bool ReplaceFile(const char* source, const char* target);

// The absolute name with every symbolic link followed; empty when a part is missing.
std::optional<std::string> RealPath(const char* path);

// The calling process may write to the file.
bool IsWritable(const char* path);

}  // namespace picta::os
