// Any bytes as an INI file: read, looked up, written and read again to the same text.
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/inifile/inifile.h"
#include "tests/fuzz/target_support.h"

namespace {

// Memory-backed when it can be: every run syncs its files.
std::string Directory() {
    static const std::string dir = mirx_fuzz::RunDirectory("ini");
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = Directory() + "/input.ini";
    const std::string first = Directory() + "/first.ini";
    const std::string second = Directory() + "/second.ini";
    std::ofstream(input, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    IniText ini = Ini_New(0);
    if (Ini_ReadFromFile(ini, input.c_str()) != 0)
        __builtin_trap();  // every byte sequence below the size limit reads

    // Lookups with names taken from the input itself.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string section = bytes.substr(0, bytes.find('\n') == std::string::npos ? 0 : 8);
    const std::string tag = size > 4 ? bytes.substr(size / 2, 6) : "Comment";
    int value = 0;
    const int got = Ini_GetInt(ini, section.c_str(), tag.c_str(), &value);
    if (got != 1 && got != 0 && got != INI_ERR_NOT_AN_INTEGER)
        __builtin_trap();
    char buffer[16];
    Ini_GetStringIntoBuffer(ini, section.c_str(), tag.c_str(), buffer, sizeof buffer);
    Ini_GetStringIntoBuffer(ini, "S", "T", buffer, 1);

    // What was read writes, and reads back to the very same text. Only an input that holds
    // "line" may change once: a stray "<tag> LineNNNN" item next to a long <tag> cannot be told
    // from its continuation after the first write.
    std::string lower = bytes;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool mayChangeOnce = lower.find("line") != std::string::npos;
    if (Ini_WriteToFile(ini, first.c_str()) != 0)
        __builtin_trap();
    std::string previous = mirx_fuzz::ReadFile(first);
    for (int round = 0; round < (mayChangeOnce ? 2 : 1); ++round) {
        IniText again = Ini_New(0);
        if (Ini_ReadFromFile(again, first.c_str()) != 0 ||
            Ini_WriteToFile(again, second.c_str()) != 0)
            __builtin_trap();
        Ini_Dispose(again);
        const std::string next = mirx_fuzz::ReadFile(second);
        if (next != previous && !(mayChangeOnce && round == 0))
            __builtin_trap();
        previous = next;
        std::rename(second.c_str(), first.c_str());
    }
    Ini_Dispose(ini);
    return 0;
}
