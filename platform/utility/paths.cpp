#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/utility/utility.h"

namespace {

constexpr char kSeparator = '/';

// Copies at most size - 1 bytes of text and terminates; false when text was cut short (callers
// then empty the output rather than hand on a cut path).
bool CopyPiece(char* out, size_t size, const char* text, size_t length) {
    if (out == nullptr)
        return true;
    const bool fits = length < size;
    const size_t n = fits ? length : size - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
    return fits;
}

}  // namespace

namespace {
// Set by tests that run a program in-process with its files in a directory of their own.
std::string projectDirOverride;
}  // namespace

void SetProjectDirForTesting(const char* directory) {
    projectDirOverride = directory ? directory : "";
}

int GetProjectDir(char directory[MAX_DIRNAME_LEN]) {
    if (directory == nullptr)
        return -1;
    directory[0] = '\0';
    if (!projectDirOverride.empty()) {
        if (!CopyPiece(directory, MAX_DIRNAME_LEN, projectDirOverride.c_str(),
                       projectDirOverride.size())) {
            directory[0] = '\0';
            return -1;
        }
        return 0;
    }
    char exe[MAX_PATHNAME_LEN];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe);
    // A result that fills the buffer may have been cut short by readlink.
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof exe))
        return -1;
    exe[n] = '\0';
    char* slash = std::strrchr(exe, kSeparator);
    if (slash == nullptr)
        return -1;
    const size_t length = slash == exe ? 1 : static_cast<size_t>(slash - exe);  // keep "/" itself
    if (!CopyPiece(directory, MAX_DIRNAME_LEN, exe, length)) {
        directory[0] = '\0';
        return -1;
    }
    return 0;
}

int MakePathname(const char* directory, const char* fileName, char pathName[MAX_PATHNAME_LEN]) {
    if (pathName == nullptr)
        return -1;
    pathName[0] = '\0';
    if (directory == nullptr || fileName == nullptr)
        return -1;

    const size_t dirLength = std::strlen(directory);
    const size_t fileLength = std::strlen(fileName);
    const bool needSeparator = dirLength > 0 && directory[dirLength - 1] != kSeparator;
    const size_t total = dirLength + (needSeparator ? 1 : 0) + fileLength;
    if (total >= static_cast<size_t>(MAX_PATHNAME_LEN))
        return -1;

    std::memcpy(pathName, directory, dirLength);
    size_t at = dirLength;
    if (needSeparator)
        pathName[at++] = kSeparator;
    std::memcpy(pathName + at, fileName, fileLength);
    pathName[total] = '\0';
    return 0;
}

int SplitPath(const char* pathName, char* driveName, char* directoryName, char* fileName) {
    CopyPiece(driveName, MAX_DRIVENAME_LEN, "", 0);  // no drives on this system
    if (pathName == nullptr) {
        CopyPiece(directoryName, MAX_DIRNAME_LEN, "", 0);
        CopyPiece(fileName, MAX_FILENAME_LEN, "", 0);
        return -1;
    }
    const char* slash = std::strrchr(pathName, kSeparator);
    const size_t dirLength = slash == nullptr ? 0 : static_cast<size_t>(slash - pathName) + 1;
    const char* file = pathName + dirLength;
    const bool dirFits = CopyPiece(directoryName, MAX_DIRNAME_LEN, pathName, dirLength);
    const bool fileFits = CopyPiece(fileName, MAX_FILENAME_LEN, file, std::strlen(file));
    if (dirFits && fileFits)
        return 0;
    // A piece cut short would name another file: the caller gets none.
    CopyPiece(directoryName, MAX_DIRNAME_LEN, "", 0);
    CopyPiece(fileName, MAX_FILENAME_LEN, "", 0);
    return -1;
}
