#include <sys/stat.h>

#include <cerrno>

#include "platform/utility/utility.h"

namespace {

constexpr mode_t kAllWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
// The attribute value that leaves an attribute as it is.
constexpr int kLeaveUnchanged = -1;

}  // namespace

int GetFileInfo(const char* fileName, long* fileSize) {
    if (fileSize != nullptr)
        *fileSize = 0;
    if (fileName == nullptr)
        return -1;
    struct stat st{};
    if (stat(fileName, &st) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? 0 : -1;
    }
    if (S_ISDIR(st.st_mode))
        return 0;  // a directory is not a file
    if (fileSize != nullptr)
        *fileSize = static_cast<long>(st.st_size);
    return 1;
}

int IsRegularFile(const char* fileName) {
    struct stat st{};
    return fileName != nullptr && stat(fileName, &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}

int IsDirectory(const char* pathName) {
    struct stat st{};
    return pathName != nullptr && stat(pathName, &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

int SetFileAttrs(const char* fileName, int readOnly, int /*system*/, int /*hidden*/,
                 int /*archive*/) {
    if (fileName == nullptr)
        return -1;
    struct stat st{};
    if (stat(fileName, &st) != 0)
        return -1;
    if (readOnly == kLeaveUnchanged)
        return 0;
    // Read-only takes every write permission away; writable gives the owner's back.
    const mode_t mode = readOnly ? st.st_mode & ~kAllWriteBits : st.st_mode | S_IWUSR;
    return chmod(fileName, mode & 07777) == 0 ? 0 : -1;
}
