/*
 * Scans text files word by word through a heap-allocated handle that wraps a stdio stream, and
 * writes and reads arrays of unsigned 16-bit values as text. OpenScanFile must be paired with
 * CloseScanFile. Every scan pulls its word through NextWord, so a number must fill a whole word.
 * ArrayToFileU16 writes a temporary file beside the path and renames it over the path, and
 * FileToArrayU16 reads the values back with ScanIntegers16.
 */
#include "platform/formatio/formatio.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/utility/read_open.h"

struct ScanFileHandle {
    std::FILE* f;
};

ScanFileHandle* OpenScanFile(const char* path) {
    if (!path)
        return nullptr;
    // A FIFO would hold an ordinary open, a device would never end: regular files only.
    const int fd = mirx::utility::OpenRegularFileForReading(path);
    if (fd < 0)
        return nullptr;
    // On success the stream owns fd, so the fclose in CloseScanFile closes it; fd is closed here
    // only when fdopen fails.
    std::FILE* f = fdopen(fd, "rb");
    if (!f) {
        close(fd);
        return nullptr;
    }
    return new ScanFileHandle{f};
}

void CloseScanFile(ScanFileHandle* file) {
    if (!file)
        return;
    std::fclose(file->f);
    delete file;
}

// Words longer than this are cut; the rest of such a word is skipped.
constexpr std::size_t kMaxWord = 256;

// Skips white space, then collects one word; characters past kMaxWord are read and dropped, so the
// next call starts at the following word. False only when no word character was found: at end of
// file, on a read error that fgetc reports as EOF, or on a null handle.
static bool NextWord(ScanFileHandle* file, std::string* word) {
    word->clear();
    if (!file)
        return false;
    int c;
    do {
        c = std::fgetc(file->f);
    } while (c != EOF && std::isspace(c));
    while (c != EOF && !std::isspace(c)) {
        if (word->size() < kMaxWord)
            word->push_back(static_cast<char>(c));
        c = std::fgetc(file->f);
    }
    return !word->empty();
}

bool ScanWord(ScanFileHandle* file, char* word, std::size_t size) {
    std::string w;
    const bool got = NextWord(file, &w);
    // With size 0 the buffer is not touched, but the word is used up all the same.
    if (size > 0)
        std::snprintf(word, size, "%s", w.c_str());
    return got;
}

bool ScanInteger(ScanFileHandle* file, long long* value) {
    std::string w;
    if (!NextWord(file, &w))
        return false;
    // errno is cleared so that an ERANGE from strtoll, as for a 20-digit word, is told apart from
    // a leftover value.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(w.c_str(), &end, 10);
    // The whole word: one with a zero byte inside is not the number before it.
    if (errno != 0 || end == w.c_str() || end != w.c_str() + w.size())
        return false;
    *value = v;
    return true;
}

bool ScanReal(ScanFileHandle* file, double* value) {
    std::string w;
    if (!NextWord(file, &w))
        return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(w.c_str(), &end);
    if (errno != 0 || end == w.c_str() || end != w.c_str() + w.size())
        return false;
    *value = v;
    return true;
}

int ScanIntegers16(ScanFileHandle* file, uint16_t* values, int count) {
    for (int i = 0; i < count; ++i) {
        long long v = 0;
        if (!ScanInteger(file, &v))
            return i;
        // Values outside 16 bits wrap rather than fail: -1 becomes 65535 and 65536 becomes 0.
        values[i] = static_cast<uint16_t>(v & 0xFFFF);
    }
    return count;
}

int ArrayToFileU16(const char* path, const uint16_t* values, int count, int perLine, int width) {
    if (!path || !values || count < 0 || perLine < 1)
        return -1;
    const std::string temp = std::string(path) + ".tmp$$";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return -2;
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        // The last value ends its line even when that line is short, so count 5 with perLine 2
        // gives lines of 2, 2 and 1 values.
        const bool lineEnd = (i + 1) % perLine == 0 || i + 1 == count;
        ok = std::fprintf(f, "%*u%s", width, static_cast<unsigned>(values[i]),
                          lineEnd ? "\r\n" : "") > 0;
    }
    // fclose runs even after a failed write, and its own failure also counts; on any failure the
    // temporary file is removed and rename is never reached.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path) != 0) {
        std::remove(temp.c_str());
        return -3;
    }
    return 0;
}

int FileToArrayU16(const char* path, uint16_t* values, int count) {
    ScanFileHandle* file = OpenScanFile(path);
    if (!file)
        return -1;
    const int n = ScanIntegers16(file, values, count);
    CloseScanFile(file);
    // Values read before a failure are already stored in values even though -2 is returned.
    return n == count ? 0 : -2;
}
