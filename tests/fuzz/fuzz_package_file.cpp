// Any bytes as a firmware package file: read, every value within its field, written and read
// back to the same values.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "loader/app/package_file.h"
#include "tests/fuzz/target_support.h"

namespace {

// Memory-backed when it can be: every run syncs its files.
std::string Directory() {
    static const std::string dir = mirx_fuzz::RunDirectory("package");
    return dir;
}

bool Terminated(const char* field, std::size_t size) {
    return std::memchr(field, '\0', size) != nullptr;
}

bool Same(const PackageValues& a, const PackageValues& b) {
    return std::strcmp(a.comment, b.comment) == 0 &&
           std::memcmp(a.pageTable, b.pageTable, sizeof a.pageTable) == 0 &&
           a.progMemFirst == b.progMemFirst && a.createEEPROMBackup == b.createEEPROMBackup &&
           std::strcmp(a.psRecordName, b.psRecordName) == 0 &&
           std::strcmp(a.sRecordName, b.sRecordName) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = Directory() + "/input.ini";
    const std::string again = Directory() + "/again.ini";
    std::ofstream(input, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    PackageValues first;
    std::memset(&first, 0x5A, sizeof first);  // every field must be written by the reader
    const int missing = ReadPackageFile(input.c_str(), &first);
    if (missing < 0 || missing > kPackageKeyCount)
        __builtin_trap();
    if (!Terminated(first.comment, sizeof first.comment) ||
        !Terminated(first.psRecordName, sizeof first.psRecordName) ||
        !Terminated(first.sRecordName, sizeof first.sRecordName)) {
        __builtin_trap();
    }
    (void)IsPackageFileName(first.psRecordName);

    // What was read writes and reads back whole. A comment holding a NUL byte reads back only
    // up to it, so it is compared as C text on both sides.
    if (WritePackageFile(again.c_str(), first) != 0)
        __builtin_trap();
    PackageValues second;
    std::memset(&second, 0xA5, sizeof second);
    if (ReadPackageFile(again.c_str(), &second) != 0 || !Same(first, second))
        __builtin_trap();
    return 0;
}
