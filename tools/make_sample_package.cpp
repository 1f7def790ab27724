// Writes the sample firmware package into a directory:
//   mirx-sample-package DIR [--program-memory-first 0|1] [--backup 0|1]
// Both flags default to 1: program memory, EEPROM backup, firmware and restore.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/sample_package.h"

namespace {

// Accepts only the exact strings "0" and "1", so "01" or "true" are rejected and *out stays
// untouched.
bool Flag(const char* text, int* out) {
    if (std::strcmp(text, "0") != 0 && std::strcmp(text, "1") != 0)
        return false;
    *out = text[0] - '0';
    return true;
}

// Exit status 2 marks bad arguments, apart from 1 for a failed write.
int Usage() {
    std::fprintf(stderr,
                 "usage: mirx-sample-package DIR [--program-memory-first 0|1] [--backup 0|1]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-')
        return Usage();
    int progMemFirst = 1;
    int backup = 1;
    // Options come as name-value pairs after DIR; a name given twice keeps its last value, and a
    // name without its value ends in Usage.
    for (int i = 2; i < argc; i += 2) {
        if (i + 1 >= argc)
            return Usage();
        int* target = std::strcmp(argv[i], "--program-memory-first") == 0 ? &progMemFirst
                      : std::strcmp(argv[i], "--backup") == 0             ? &backup
                                                                          : nullptr;
        if (!target || !Flag(argv[i + 1], target))
            return Usage();
    }
    std::string error;
    if (mirx_sample::WriteSamplePackage(argv[1], progMemFirst, backup, &error) != 0) {
        std::fprintf(stderr, "mirx-sample-package: %s\n", error.c_str());
        return 1;
    }
    // On success only the package file's path is printed, e.g. out/IniFile.ini for DIR out.
    std::printf("%s/%s\n", argv[1], mirx_sample::kPackageFile);
    return 0;
}
