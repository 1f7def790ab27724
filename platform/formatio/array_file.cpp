// Array files: an array of values as lines of decimal text, written so that a failure never
// leaves a partial file, and read back only when the file holds exactly the values asked for.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/formatio/formatio.h"
#include "platform/utility/replace_file.h"

namespace {

constexpr const char* kTempSuffix = ".arr$$";
constexpr std::size_t kReadChunk = 65536;
constexpr unsigned kMaxU16 = 65535;

// The one layout the programs use: groups one after the other in the array, one line per group,
// unsigned 16-bit values as text.
bool Implemented(const void* array, int dataType, int numberOfElements, int numberOfGroups,
                 int arrayDataOrder, int fileLayout, int fileType) {
    return array && dataType == VAL_UNSIGNED_SHORT_INTEGER && fileType == VAL_ASCII &&
           arrayDataOrder == VAL_GROUPS_TOGETHER && fileLayout == VAL_GROUPS_AS_ROWS &&
           numberOfElements >= 1 && numberOfGroups >= 1 && numberOfElements % numberOfGroups == 0;
}

std::string Text(const uint16_t* values, int count, int perLine) {
    std::string text;
    text.reserve(static_cast<std::size_t>(count) * 7);
    char field[16];
    for (int j = 0; j < count; ++j) {
        std::snprintf(field, sizeof field, "%u", static_cast<unsigned>(values[j]));
        text += field;
        text += (j + 1) % perLine == 0 ? "\r\n" : "\t";
    }
    return text;
}

bool IsSeparator(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Reads words one by one from a file, in chunks.
class WordReader {
  public:
    explicit WordReader(int fd) : fd_(fd) {}
    // The next byte, -1 at the end, -2 on a read failure.
    int Next() {
        if (pos_ == filled_) {
            ssize_t got;
            do {
                got = ::read(fd_, buf_, sizeof buf_);
            } while (got < 0 && errno == EINTR);
            if (got < 0)
                return -2;
            if (got == 0)
                return -1;
            filled_ = static_cast<std::size_t>(got);
            pos_ = 0;
        }
        return static_cast<unsigned char>(buf_[pos_++]);
    }

  private:
    int fd_;
    char buf_[kReadChunk];
    std::size_t pos_ = 0;
    std::size_t filled_ = 0;
};

enum class Word { kNumber, kEnd, kNotANumber, kOutOfRange, kReadFailed };

// The next word as a decimal value with an optional sign; digits beyond the range saturate, so
// leading zeros of any length are still read right.
Word NextValue(WordReader& in, unsigned* value) {
    int c;
    do {
        c = in.Next();
    } while (c >= 0 && IsSeparator(c));
    if (c == -1)
        return Word::kEnd;
    if (c == -2)
        return Word::kReadFailed;
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = in.Next();
    }
    bool digits = false, number = true;
    unsigned long v = 0;
    for (; c >= 0 && !IsSeparator(c); c = in.Next()) {
        if (c < '0' || c > '9') {
            number = false;
            continue;
        }
        digits = true;
        v = v * 10 + static_cast<unsigned>(c - '0');
        if (v > kMaxU16)
            v = kMaxU16 + 1;
    }
    if (c == -2)
        return Word::kReadFailed;
    if (!number || !digits)
        return Word::kNotANumber;
    if (v > kMaxU16 || (negative && v != 0))
        return Word::kOutOfRange;
    *value = static_cast<unsigned>(v);
    return Word::kNumber;
}

}  // namespace

int ArrayToFile(const char* fileName, const void* array, int dataType, int numberOfElements,
                int numberOfGroups, int arrayDataOrder, int fileLayout, int columnSeparation,
                int fieldWidth, int fileType, int fileAction) {
    // The field width has no effect with a separator character.
    (void)fieldWidth;
    if (!fileName || !*fileName || fileAction != VAL_TRUNCATE ||
        columnSeparation != VAL_SEP_BY_TAB ||
        !Implemented(array, dataType, numberOfElements, numberOfGroups, arrayDataOrder, fileLayout,
                     fileType)) {
        return FMTIO_ERR_ARGUMENT;
    }
    const std::string text = Text(static_cast<const uint16_t*>(array), numberOfElements,
                                  numberOfElements / numberOfGroups);

    const std::string target = mirx::utility::ResolvedTarget(fileName);
    struct stat info{};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode))
        return FMTIO_ERR_CANNOT_OPEN;
    std::string tempPath;
    const int fd = mirx::utility::CreateExclusiveFile(target + kTempSuffix, tempPath);
    if (fd < 0)
        return FMTIO_ERR_CANNOT_OPEN;
    const int mode = exists ? static_cast<int>(info.st_mode) : -1;
    return mirx::utility::WriteAndReplace(fd, tempPath, target, text, mode) ==
                   mirx::utility::Replaced::kDone
               ? 0
               : FMTIO_ERR_WRITE_FAILED;
}

int FileToArray(const char* fileName, void* array, int dataType, int numberOfElements,
                int numberOfGroups, int arrayDataOrder, int fileLayout, int fileType) {
    if (!fileName || !Implemented(array, dataType, numberOfElements, numberOfGroups, arrayDataOrder,
                                  fileLayout, fileType)) {
        return FMTIO_ERR_ARGUMENT;
    }
    // Non-blocking so that opening a FIFO cannot hang; it is refused below.
    const int fd = ::open(fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return FMTIO_ERR_CANNOT_OPEN;
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return FMTIO_ERR_READ_FAILED;
    }
    std::vector<uint16_t> values(static_cast<std::size_t>(numberOfElements));
    WordReader in(fd);
    int result = 0;
    unsigned v = 0;
    for (int j = 0; j <= numberOfElements && result == 0; ++j) {
        const Word w = NextValue(in, &v);
        if (w == Word::kEnd) {
            if (j < numberOfElements)
                result = FMTIO_ERR_TOO_FEW;
            break;
        }
        if (w == Word::kReadFailed)
            result = FMTIO_ERR_READ_FAILED;
        else if (j == numberOfElements)
            result = FMTIO_ERR_TOO_MANY;  // whatever the word is
        else if (w == Word::kNotANumber)
            result = FMTIO_ERR_NOT_A_NUMBER;
        else if (w == Word::kOutOfRange)
            result = FMTIO_ERR_OUT_OF_RANGE;
        else
            values[static_cast<std::size_t>(j)] = static_cast<uint16_t>(v);
    }
    ::close(fd);
    if (result == 0)
        std::memcpy(array, values.data(), values.size() * sizeof(uint16_t));
    return result;
}
