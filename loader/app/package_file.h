// The firmware package file: a comment, the EEPROM page table, two update flags and the names
// of two S-record files lying beside it, in the INI text layout. No user interface here.
#pragma once

#include <cstdint>

#include "loader/state.h"

inline constexpr const char* kPackageDefaultFile = "IniFile.ini";
inline constexpr const char* kPackageFilter = "*.ini";
inline constexpr const char* kPackageMissingComment = "No Comment";
inline constexpr const char* kPackageMissingName = "No file name available";
inline constexpr int kPackageKeyCount = 21;

struct PackageValues {
    char comment[kCommentLen + 1];
    int32_t pageTable[kEEPROMPages];
    int32_t progMemFirst;
    int32_t createEEPROMBackup;
    char psRecordName[kFileNameLen + 1];
    char sRecordName[kFileNameLen + 1];
};

// Reads the file at path. Each key that is missing (absent, blank, not of its type) gets its
// stand-in value; a comment over kCommentLen characters keeps what fits, a file name over
// kFileNameLen counts as missing, since a cut name names another file. Returns how many of the
// 21 keys were missing or too long: 0 for a complete package. A file that cannot be read has
// every key missing.
int ReadPackageFile(const char* path, PackageValues* values);

// Writes the file whole (an existing one is replaced only once the new text is complete).
// 0, or negative on failure; a failure leaves an existing file as it was.
int WritePackageFile(const char* path, const PackageValues& values);

// True when name is a file name of the package's own directory: not empty, no directory
// separator, not "." and no "..".
bool IsPackageFileName(const char* name);
