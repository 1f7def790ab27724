// Pieces of the safe replace that the INI and array-file writers share: a new temporary file
// beside the target, and the path whose file a write replaces.
#pragma once

#include <string>

namespace mirx::utility {

// A new file at stem + six random characters, created exclusively so that no other file is ever
// opened by mistake, with mode less the umask (0666: the umask decides as for any new file). The
// descriptor, or -1 with errno set; path holds the name tried last.
int CreateExclusiveFile(const std::string& stem, std::string& path, int mode = 0666);

// A symbolic link's target, else the path as given.
std::string ResolvedTarget(const char* path);

// The directory part of a path: "." for a bare name, "/" for a file at the root.
std::string DirectoryOf(const std::string& path);

enum class Replaced { kDone, kWriteFailed, kRenameFailed };

// Writes text into fd, the temporary file at tempPath, syncs it, gives it mode (the permissions
// of the file it replaces; a negative mode leaves the new file's own) and closes it, then renames
// it over target. Any failure removes the temporary file and leaves target as it was.
Replaced WriteAndReplace(int fd, const std::string& tempPath, const std::string& target,
                         const std::string& text, int mode);

}  // namespace mirx::utility
