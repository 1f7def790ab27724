// Any bytes as the plain-text files the programs read: array files of any shape (read whole or
// refused with the array untouched; what is read writes and reads back the same), the word and
// number scans of the calibration and parameter files (the words are the file's white-space
// separated words, the numbers are the words that are decimal integers), and line reads (the
// lines are the file's LF-ended lines, cut to the buffer, without the CR of a CR LF).
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/formatio/formatio.h"
#include "tests/fuzz/target_support.h"

namespace {

void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

constexpr uint16_t kUntouched = 0xBEEF;
constexpr std::size_t kMaxWord = 256;  // longer words are cut by the scan

const std::string& Directory() {
    static const std::string dir = mirx_fuzz::RunDirectory("text");
    return dir;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// The value of a word that is a decimal integer a long long holds.
std::optional<long long> Integer(const std::string& word) {
    std::size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-'))
        negative = word[i++] == '-';
    if (i == word.size())
        return std::nullopt;
    unsigned long long magnitude = 0;
    const unsigned long long limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9')
            return std::nullopt;
        const unsigned digit = static_cast<unsigned>(word[i] - '0');
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    return negative ? static_cast<long long>(0ULL - magnitude) : static_cast<long long>(magnitude);
}

void CheckArrayFile(const std::string& path, int elements, int groups) {
    std::vector<uint16_t> values(static_cast<std::size_t>(elements), kUntouched);
    const int result =
        FileToArray(path.c_str(), values.data(), VAL_UNSIGNED_SHORT_INTEGER, elements, groups,
                    VAL_GROUPS_TOGETHER, VAL_GROUPS_AS_ROWS, VAL_ASCII);
    if (result != 0) {
        Check(result < 0 && result >= FMTIO_ERR_OUT_OF_RANGE);
        for (uint16_t v : values)
            Check(v == kUntouched);
        return;
    }
    // Read whole: the file's words are exactly the values.
    const std::string again = Directory() + "/again.txt";
    Check(ArrayToFile(again.c_str(), values.data(), VAL_UNSIGNED_SHORT_INTEGER, elements, groups,
                      VAL_GROUPS_TOGETHER, VAL_GROUPS_AS_ROWS, VAL_SEP_BY_TAB, 10, VAL_ASCII,
                      VAL_TRUNCATE) == 0);
    std::vector<uint16_t> back(values.size(), kUntouched);
    Check(FileToArray(again.c_str(), back.data(), VAL_UNSIGNED_SHORT_INTEGER, elements, groups,
                      VAL_GROUPS_TOGETHER, VAL_GROUPS_AS_ROWS, VAL_ASCII) == 0);
    Check(back == values);
}

void CheckScans(const std::string& path, const std::string& text, uint8_t plan) {
    const std::vector<std::string> words = Words(text);
    ScanFileHandle* file = OpenScanFile(path.c_str());
    Check(file != nullptr);
    std::size_t next = 0;
    // The plan picks the scan for each word; a word cut by the scan still counts as one.
    for (int step = 0; step <= static_cast<int>(words.size()); ++step) {
        const bool more = next < words.size();
        const std::string word = more ? words[next].substr(0, kMaxWord) : "";
        const std::string text = word.c_str();  // what a C string of it holds
        switch ((plan >> (2 * (step % 4))) & 3) {
            case 0: {
                char buffer[64];
                std::memset(buffer, 'x', sizeof buffer);
                Check(ScanWord(file, buffer, sizeof buffer) == more);
                Check(std::string(buffer) == text.substr(0, sizeof buffer - 1));
                break;
            }
            case 1: {
                long long value = -7;
                const bool got = ScanInteger(file, &value);
                const std::optional<long long> expected = more ? Integer(word) : std::nullopt;
                Check(got == expected.has_value());
                Check(value == (got ? *expected : -7));
                break;
            }
            case 2: {
                double value = -7;
                const bool got = ScanReal(file, &value);
                Check(more || !got);
                if (Integer(word))
                    Check(got);  // every integer is a real number too
                if (!got)
                    Check(value == -7);
                break;
            }
            case 3: {
                uint16_t values[3] = {kUntouched, kUntouched, kUntouched};
                const int got = ScanIntegers16(file, values, 3);
                int expected = 0;
                while (expected < 3 && next + expected < words.size() &&
                       Integer(words[next + expected].substr(0, kMaxWord)))
                    ++expected;
                Check(got == expected);
                for (int i = 0; i < got; ++i) {
                    const long long v = *Integer(words[next + i].substr(0, kMaxWord));
                    Check(values[i] == static_cast<uint16_t>(v & 0xFFFF));
                }
                // The word that ended the scan is used up too.
                next += static_cast<std::size_t>(got + (got < 3 && next + got < words.size()));
                continue;
            }
        }
        if (more)
            ++next;
    }
    CloseScanFile(file);
}

void CheckLines(const std::string& path, const std::string& text, int type, int max) {
    const int handle = CVI_OpenFile(path.c_str(), VAL_READ_ONLY, VAL_OPEN_AS_IS, type);
    Check(handle >= 0);
    std::vector<char> buffer(static_cast<std::size_t>(max) + 1);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t lf = text.find('\n', at);
        const bool ended = lf != std::string::npos;
        std::string line = text.substr(at, ended ? lf - at : std::string::npos);
        at = ended ? lf + 1 : text.size();
        if (type == VAL_ASCII && ended && !line.empty() && line.back() == '\r' &&
            line.size() <= static_cast<std::size_t>(max))
            line.pop_back();
        line = line.substr(0, static_cast<std::size_t>(max));
        const int got = ReadLine(handle, buffer.data(), max);
        Check(got == static_cast<int>(line.size()));
        Check(std::memcmp(buffer.data(), line.data(), line.size()) == 0);
        Check(buffer[line.size()] == '\0');
    }
    Check(ReadLine(handle, buffer.data(), max) == READLINE_END_OF_FILE);
    Check(CVI_CloseFile(handle) == 0);
    Check(CVI_CloseFile(handle) == -1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mirx_fuzz::Input in(data, size);
    const uint8_t shape = in.Byte();
    const uint8_t plan = in.Byte();
    const std::string text = in.Rest();
    const std::string path = mirx_fuzz::WriteFile(Directory(), "input.txt", text);

    // Groups of equal size: elements a multiple of the group count.
    const int groups = 1 + (shape & 0x07);
    const int elements = groups * (1 + (shape >> 3));
    CheckArrayFile(path, elements, groups);

    std::vector<uint16_t> values(static_cast<std::size_t>(elements));
    if (FileToArrayU16(path.c_str(), values.data(), elements) == 0) {
        const std::vector<std::string> words = Words(text);
        Check(words.size() >= values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            Check(values[i] == static_cast<uint16_t>(*Integer(words[i].substr(0, kMaxWord))));
    }

    CheckScans(path, text, plan);
    CheckLines(path, text, (plan & 1) ? VAL_ASCII : VAL_BINARY, plan >> 1);
    return 0;
}
