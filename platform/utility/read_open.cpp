#include "platform/utility/read_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirx::utility {

int OpenRegularFileForReading(const char* path) {
    if (path == nullptr)
        return -1;
    // O_NONBLOCK only for the open itself: a FIFO without a writer returns at once.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat info{};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace mirx::utility
