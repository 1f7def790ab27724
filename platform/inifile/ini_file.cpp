// Reading a whole file within a size limit, and replacing a file without a moment of loss.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/inifile/ini_text.h"
#include "platform/utility/replace_file.h"

namespace {

constexpr const char* kTempPrefix = "ini$$";

int ReadWholeFile(const char* pathName, std::string& text) {
    // Non-blocking so that opening a FIFO cannot hang; it is refused below.
    const int fd = ::open(pathName, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return INI_ERR_CANNOT_OPEN;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return INI_ERR_READ_FAILED;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return INI_ERR_NOT_A_FILE;
    }
    if (static_cast<unsigned long long>(info.st_size) > INI_MAX_FILE_BYTES) {
        ::close(fd);
        return INI_ERR_FILE_TOO_LARGE;
    }
    // The file may grow while it is read: one byte past the limit is enough to refuse it.
    text.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == text.size()) {
            if (text.size() > INI_MAX_FILE_BYTES) {
                ::close(fd);
                return INI_ERR_FILE_TOO_LARGE;
            }
            text.resize(std::min(text.size() * 2, INI_MAX_FILE_BYTES + 1));
        }
        const ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return INI_ERR_READ_FAILED;
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    text.resize(filled);
    return 0;
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Root may write anywhere, so a file without any write bit counts as protected as well.
bool WriteProtected(const std::string& path, const struct stat& info) {
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    return ::access(path.c_str(), W_OK) != 0 && errno == EACCES;
}

void SyncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);  // the rename is done either way; this only makes it durable sooner
    ::close(fd);
}

int WriteFile(const char* pathName, const std::string& text) {
    const std::string target = mirx::utility::ResolvedTarget(pathName);
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists) {
        if (!S_ISREG(info.st_mode))
            return INI_ERR_NOT_A_FILE;
        if (WriteProtected(target, info))
            return INI_ERR_WRITE_PROTECTED;
    }
    const std::string directory = DirectoryOf(target);
    std::string tempPath;
    const int fd = mirx::utility::CreateExclusiveFile(directory + "/" + kTempPrefix, tempPath);
    if (fd < 0)
        return INI_ERR_CANNOT_CREATE;

    int result = 0;
    if (!WriteAll(fd, text) || ::fsync(fd) != 0)
        result = INI_ERR_WRITE_FAILED;
    else if (exists && ::fchmod(fd, info.st_mode & 07777) != 0)
        result = INI_ERR_WRITE_FAILED;
    if (::close(fd) != 0 && result == 0)
        result = INI_ERR_WRITE_FAILED;
    if (result == 0 && ::rename(tempPath.c_str(), target.c_str()) != 0)
        result = INI_ERR_RENAME_FAILED;
    if (result != 0) {
        ::unlink(tempPath.c_str());
        return result;
    }
    SyncDirectory(directory);
    return 0;
}

}  // namespace

int Ini_ReadFromFile(IniText ini, const char* pathName) {
    if (ini == nullptr || pathName == nullptr)
        return INI_ERR_BAD_ARGUMENT;
    try {
        std::string text;
        const int read = ReadWholeFile(pathName, text);
        if (read != 0)
            return read;
        // Parsed aside first, so that a failure leaves the object as it was.
        IniTextObject parsed;
        inifile::Parse(text, parsed);
        for (inifile::Section& section : parsed.sections) {
            inifile::Section& into = ini->SectionNamed(section.name);
            for (inifile::Item& item : section.items)
                inifile::Put(into, item.tag, std::move(item.value), item.quoted);
        }
    } catch (const std::bad_alloc&) {
        return INI_ERR_OUT_OF_MEMORY;
    }
    return 0;
}

int Ini_WriteToFile(IniText ini, const char* pathName) {
    if (ini == nullptr || pathName == nullptr || pathName[0] == '\0')
        return INI_ERR_BAD_ARGUMENT;
    try {
        std::string text;
        if (!inifile::Render(*ini, text))
            return INI_ERR_VALUE_TOO_LONG;
        return WriteFile(pathName, text);
    } catch (const std::bad_alloc&) {
        return INI_ERR_OUT_OF_MEMORY;
    }
}
