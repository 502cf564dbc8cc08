// Names in the file system: what is there, removal, the owner's write bit, copying and moving.
#pragma once

#include <cstdint>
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

// Renames source to target only when nothing exists under target; never replaces.
bool MoveToMissingName(const char* source, const char* target);

// The absolute path of the file a path leads to, symbolic links resolved; empty when nothing is
// there.
std::optional<std::string> CanonicalPath(const char* path);

// Renames source to target in one step, replacing what target named: a reader of target sees
// either the old file or the new one, never a part.
bool ReplaceFile(const char* source, const char* target);

struct FileTimestamp {
  std::int64_t Seconds = 0;  // since 1970-01-01 UTC
  std::int64_t Nanoseconds = 0;
};

struct FileStatus {
  std::uint32_t Permissions = 0;  // the permission bits, set-id and sticky bits included
  std::uint64_t Size = 0;
  FileTimestamp Modified;
};

// Follows symbolic links; empty when nothing is there.
std::optional<FileStatus> StatusOfFile(const char* path);

// Sets the permission bits (07777 of them).
bool SetPermissions(const char* path, std::uint32_t permissions);
// Sets the access and modification times, following symbolic links.
bool SetFileTimes(const char* path, FileTimestamp accessed, FileTimestamp modified);

// The absolute name with every symbolic link followed; empty when a part is missing.
std::optional<std::string> RealPath(const char* path);

// The calling process may write to the file.
bool IsWritable(const char* path);

}  // namespace picta::os
