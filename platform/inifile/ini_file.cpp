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

// Returns 0 with the file's bytes in text, or an INI_ERR code; fd is closed on every path. A file
// over INI_MAX_FILE_BYTES is refused by its reported size and also by the bytes actually read.
int ReadWholeFile(const char* pathName, std::string& text) {
    // Non-blocking so that opening a FIFO cannot hang; it is refused below.
    const int fd = ::open(pathName, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return INI_ERR_CANNOT_OPEN;
    struct stat info{};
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
        // Because of the spare byte, a file that has not changed since fstat gives a zero read
        // before the buffer fills, so growth only happens for a file that grew. Each growth
        // doubles the buffer up to INI_MAX_FILE_BYTES + 1, and filling that size means the limit
        // is passed.
        if (filled == text.size()) {
            if (text.size() > INI_MAX_FILE_BYTES) {
                ::close(fd);
                return INI_ERR_FILE_TOO_LARGE;
            }
            text.resize(std::min(text.size() * 2, INI_MAX_FILE_BYTES + 1));
        }
        const ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
        // A read interrupted by a signal is retried.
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
    // Drops the unused tail, the spare byte included.
    text.resize(filled);
    return 0;
}

// Root may write anywhere, so a file without any write bit counts as protected as well.
bool WriteProtected(const std::string& path, const struct stat& info) {
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    // Only EACCES counts as protection; any other failure of access leaves the file treated as
    // writable.
    return ::access(path.c_str(), W_OK) != 0 && errno == EACCES;
}

int ReplacedResult(mirx::utility::Replaced replaced) {
    // kWriteFailed and any value not listed both map to INI_ERR_WRITE_FAILED.
    switch (replaced) {
        case mirx::utility::Replaced::kDone:
            return 0;
        case mirx::utility::Replaced::kRenameFailed:
            return INI_ERR_RENAME_FAILED;
        case mirx::utility::Replaced::kWriteFailed:
            break;
    }
    return INI_ERR_WRITE_FAILED;
}

int WriteFile(const char* pathName, const std::string& text) {
    // The checks and the replacement act on the path that ResolvedTarget returns, not on pathName
    // itself.
    const std::string target = mirx::utility::ResolvedTarget(pathName);
    struct stat info{};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists) {
        if (!S_ISREG(info.st_mode))
            return INI_ERR_NOT_A_FILE;
        if (WriteProtected(target, info))
            return INI_ERR_WRITE_PROTECTED;
    }
    const std::string directory = mirx::utility::DirectoryOf(target);
    std::string tempPath;
    // The temporary file goes into the target's own directory under the ini$$ prefix;
    // CreateExclusiveFile returns its actual name in tempPath.
    const int fd = mirx::utility::CreateExclusiveFile(directory + "/" + kTempPrefix, tempPath);
    if (fd < 0)
        return INI_ERR_CANNOT_CREATE;

    // Hands on the mode of the existing file, or -1 when no file was there.
    const int mode = exists ? static_cast<int>(info.st_mode) : -1;
    return ReplacedResult(mirx::utility::WriteAndReplace(fd, tempPath, target, text, mode));
}

constexpr int kPrivateMode = 0600;

// The file itself is replaced, never what a symbolic link there names, and the new file is the
// owner's alone from its creation on.
int WritePrivateFile(const char* pathName, const std::string& text) {
    struct stat info{};
    // When lstat finds a symbolic link, or fails as it does for a name not yet present, the type
    // and protection checks are skipped.
    if (::lstat(pathName, &info) == 0 && !S_ISLNK(info.st_mode)) {
        if (!S_ISREG(info.st_mode))
            return INI_ERR_NOT_A_FILE;
        if (WriteProtected(pathName, info))
            return INI_ERR_WRITE_PROTECTED;
    }
    const std::string directory = mirx::utility::DirectoryOf(pathName);
    std::string tempPath;
    const int fd =
        mirx::utility::CreateExclusiveFile(directory + "/" + kTempPrefix, tempPath, kPrivateMode);
    if (fd < 0)
        return INI_ERR_CANNOT_CREATE;
    return ReplacedResult(
        mirx::utility::WriteAndReplace(fd, tempPath, pathName, text, kPrivateMode));
}

// Shared by both writers: it checks the arguments, renders the object to text and hands that text
// to write. Render fails only when an item would need more than 9999 pieces, which is reported as
// INI_ERR_VALUE_TOO_LONG. A bad_alloc while rendering or writing becomes INI_ERR_OUT_OF_MEMORY.
template <typename Write>
int RenderAndWrite(IniText ini, const char* pathName, Write write) {
    if (ini == nullptr || pathName == nullptr || pathName[0] == '\0')
        return INI_ERR_BAD_ARGUMENT;
    try {
        std::string text;
        if (!inifile::Render(*ini, text))
            return INI_ERR_VALUE_TOO_LONG;
        return write(pathName, text);
    } catch (const std::bad_alloc&) {
        return INI_ERR_OUT_OF_MEMORY;
    }
}

}  // namespace

int Ini_ReadFromFile(IniText ini, const char* pathName) {
    if (ini == nullptr || pathName == nullptr)
        return INI_ERR_BAD_ARGUMENT;
    try {
        std::string text;
        // A read fault is returned as it is, before ini is touched.
        const int read = ReadWholeFile(pathName, text);
        if (read != 0)
            return read;
        // Parsed aside first, so that a failure leaves the object as it was.
        IniTextObject parsed;
        inifile::Parse(text, parsed);
        // Parsed sections are merged into ini by name: a section already in ini gains the items,
        // and each item is passed to Put with its tag, value and quoted flag.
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
    return RenderAndWrite(ini, pathName, WriteFile);
}

int Ini_WriteToPrivateFile(IniText ini, const char* pathName) {
    return RenderAndWrite(ini, pathName, WritePrivateFile);
}
