// Any bytes as an EEPROM backup file: read whole or refused with the array left as it was; what
// is read writes, and reads back to the same words and the same text.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/formatio/formatio.h"
#include "tests/fuzz/target_support.h"

namespace {

constexpr int kWords = 4096;
constexpr int kGroups = 16;
constexpr uint16_t kUntouched = 0xBEEF;

// Memory-backed when it can be: every run syncs its files.
std::string Directory() {
    static const std::string dir = mirx_fuzz::RunDirectory("backup");
    return dir;
}

int Read(const std::string& path, uint16_t* words) {
    return FileToArray(path.c_str(), words, VAL_UNSIGNED_SHORT_INTEGER, kWords, kGroups,
                       VAL_GROUPS_TOGETHER, VAL_GROUPS_AS_ROWS, VAL_ASCII);
}

int Write(const std::string& path, const uint16_t* words) {
    return ArrayToFile(path.c_str(), words, VAL_UNSIGNED_SHORT_INTEGER, kWords, kGroups,
                       VAL_GROUPS_TOGETHER, VAL_GROUPS_AS_ROWS, VAL_SEP_BY_TAB, 10, VAL_ASCII,
                       VAL_TRUNCATE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = Directory() + "/input.dat";
    const std::string first = Directory() + "/first.dat";
    std::ofstream(input, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    static std::array<uint16_t, kWords> words;
    words.fill(kUntouched);
    const int result = Read(input, words.data());
    if (result != 0) {
        if (result > 0 || result < FMTIO_ERR_OUT_OF_RANGE)
            __builtin_trap();  // only the reader's own codes
        if (std::any_of(words.begin(), words.end(), [](uint16_t w) { return w != kUntouched; }))
            __builtin_trap();  // a refused file leaves the array alone
        return 0;
    }
    static std::array<uint16_t, kWords> again;
    if (Write(first, words.data()) != 0 || Read(first, again.data()) != 0 || again != words)
        __builtin_trap();
    const std::string text = mirx_fuzz::ReadFile(first);
    if (Write(first, again.data()) != 0 || mirx_fuzz::ReadFile(first) != text)
        __builtin_trap();
    return 0;
}
