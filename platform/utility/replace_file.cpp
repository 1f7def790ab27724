/*
 * Replaces a file's contents all at once by writing them into a new temporary file and renaming
 * that over the target, so the target holds either its old text or the whole new text. A caller
 * first takes a descriptor and temporary name from CreateExclusiveFile, then uses ResolvedTarget
 * to pick the file a symbolic link names, so the rename replaces that file and leaves the link in
 * place. WriteAndReplace then writes, syncs, sets permissions, closes and renames, and finally
 * syncs the directory holding the target. The descriptor and temporary path from the first call
 * are handed to the last.
 */
#include "platform/utility/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

namespace mirx::utility {

namespace {

constexpr int kTempNameTries = 100;

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        // A write interrupted by a signal before any byte went out is tried again; a zero result
        // counts as failure, so the loop cannot spin forever.
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

void SyncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);  // the rename is done either way; this only makes it durable sooner
    ::close(fd);
}

}  // namespace

int CreateExclusiveFile(const std::string& stem, std::string& path, int mode) {
    static unsigned counter = 0;
    static constexpr char kChars[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Process id, seconds and a per-call counter are mixed, so two calls in the same process and
    // second still start from different seeds.
    unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u ^
                    static_cast<unsigned>(std::time(nullptr)) ^ (++counter * 40503u);
    for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
        path = stem;
        for (int i = 0; i < 6; ++i) {
            // One linear congruential step per character; the upper bits of the seed pick one of
            // the 62 characters, since sizeof counts the terminator, hence the - 1.
            seed = seed * 1103515245u + 12345u;
            path += kChars[(seed >> 16) % (sizeof kChars - 1)];
        }
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              static_cast<mode_t>(mode) & 07777);
        // Only a name that is already taken earns another try; success or any other error returns
        // at once, with errno as open left it.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // A file at the root: substr(0, 0) would give an empty directory, so "/a" gives "/" while
    // "dir/a" gives "dir".
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

Replaced WriteAndReplace(int fd, const std::string& tempPath, const std::string& target,
                         const std::string& text, int mode) {
    Replaced result = Replaced::kDone;
    // The data is synced before the rename, so the name never points at contents that have not
    // reached the disk.
    if (!WriteAll(fd, text) || ::fsync(fd) != 0)
        result = Replaced::kWriteFailed;
    else if (mode >= 0 && ::fchmod(fd, static_cast<mode_t>(mode) & 07777) != 0)
        result = Replaced::kWriteFailed;
    // close can report a delayed write error, so its failure also blocks the rename; a failure
    // already recorded keeps its own kind.
    if (::close(fd) != 0 && result == Replaced::kDone)
        result = Replaced::kWriteFailed;
    if (result == Replaced::kDone && ::rename(tempPath.c_str(), target.c_str()) != 0)
        result = Replaced::kRenameFailed;
    // Each failure, a failed rename included, removes the temporary file, so nothing is left
    // beside the target.
    if (result != Replaced::kDone) {
        ::unlink(tempPath.c_str());
        return result;
    }
    SyncDirectory(DirectoryOf(target));
    return result;
}

std::string ResolvedTarget(const char* path) {
    char resolved[PATH_MAX];
    // realpath fails for a target that does not exist yet; the path as given is then the one
    // replaced.
    if (::realpath(path, resolved) != nullptr)
        return resolved;
    return path;
}

}  // namespace mirx::utility
