// Names in the file system: what is there, removal, the owner's write bit, copying and moving.
#pragma once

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

}  // namespace picta::os
