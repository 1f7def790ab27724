#include "platform/utility/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

namespace mirx::utility {

namespace {
constexpr int kTempNameTries = 100;
}  // namespace

int CreateExclusiveFile(const std::string& stem, std::string& path) {
    static unsigned counter = 0;
    static constexpr char kChars[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u ^
                    static_cast<unsigned>(std::time(nullptr)) ^ (++counter * 40503u);
    for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
        path = stem;
        for (int i = 0; i < 6; ++i) {
            seed = seed * 1103515245u + 12345u;
            path += kChars[(seed >> 16) % (sizeof kChars - 1)];
        }
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

std::string ResolvedTarget(const char* path) {
    char resolved[PATH_MAX];
    if (::realpath(path, resolved) != nullptr)
        return resolved;
    return path;
}

}  // namespace mirx::utility
