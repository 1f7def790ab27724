/*
 * Reads and writes the package file as an INI text: a comment, sixteen page entries keyed Page 0
 * to Page 15, two integer flags and two S-record file names. Reading fills every field, using a
 * default where a key is missing or a name is too long, and counts those fields. Writing stops at
 * the first key it cannot put, and then no file is written.
 */
#include "loader/app/package_file.h"

#include <cstdio>
#include <cstring>

#include "platform/inifile/inifile.h"

namespace {

// clang-format off
constexpr const char* kCommentSection   = "Comment";
constexpr const char* kCommentKey       = "Comment";
constexpr const char* kPageSection      = "Page";
constexpr const char* kProgMemSection   = "Program Memory";
constexpr const char* kProgMemKey       = "Program Memory First";
constexpr const char* kEEPROMSection    = "EEPROM";
constexpr const char* kBackupKey        = "Create EEPROM Backup";
constexpr const char* kFileNamesSection = "File Names";
constexpr const char* kPSRecordKey      = "P.S Record File";
constexpr const char* kSRecordKey       = "S Record File";
// clang-format on

// "Page 0" to "Page 15"; the buffer takes any int, as the compiler checks.
constexpr std::size_t kPageKeySize = 24;
void PageKey(int slot, char (&key)[kPageKeySize]) {
    std::snprintf(key, sizeof key, "Page %d", slot);
}

// Cuts text to at most n bytes without splitting a UTF-8 sequence.
void CutAtCharacter(char* text, std::size_t n) {
    if (std::strlen(text) <= n)
        return;
    // Steps back over UTF-8 continuation bytes so the cut lands on a lead byte. For example, with
    // "abcdé" (bytes a b c d C3 A9) and n 5, the step goes from A9 back to C3 at index 4, leaving
    // "abcd".
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    text[n] = '\0';
}

// One byte more than the field holds tells a value that fits from one that does not.
template <std::size_t N>
bool ReadString(IniText ini, const char* section, const char* key, char (&field)[N],
                const char* missing, bool cutLonger) {
    // One byte more than field means a string that fits is shorter than N, and one of N bytes or
    // more fails the check below. With N 8, "abcdefg" fits but "abcdefgh" does not.
    char value[N + 1];
    if (Ini_GetStringIntoBuffer(ini, section, key, value, sizeof value) > 0) {
        if (std::strlen(value) < N) {
            std::memcpy(field, value, std::strlen(value) + 1);
            return true;
        }
        // Only the comment is cut. A file name that is too long is replaced by missing, so it
        // never names a shortened, different file.
        if (cutLonger) {
            CutAtCharacter(value, N - 1);
            std::memcpy(field, value, std::strlen(value) + 1);
            return false;
        }
    }
    std::snprintf(field, N, "%s", missing);
    return false;
}

bool ReadInt(IniText ini, const char* section, const char* key, int32_t* field, int missing) {
    int value = 0;
    // When the lookup does not report success, missing is stored instead.
    if (Ini_GetInt(ini, section, key, &value) > 0) {
        *field = value;
        return true;
    }
    *field = missing;
    return false;
}

}  // namespace

int ReadPackageFile(const char* path, PackageValues* values) {
    IniText ini = Ini_New(0);
    // Without an object every lookup reports missing: the file reads as unreadable.
    if (ini)
        Ini_ReadFromFile(ini, path);
    // Counts the fields that took their default or were cut, at most 21 (a comment, 16 pages, two
    // flags, two names). 0 means a complete package.
    int missing = 0;
    if (!ReadString(ini, kCommentSection, kCommentKey, values->comment, kPackageMissingComment,
                    true)) {
        ++missing;
    }
    for (int slot = 0; slot < kEEPROMPages; ++slot) {
        char key[kPageKeySize];
        PageKey(slot, key);
        if (!ReadInt(ini, kPageSection, key, &values->pageTable[slot], -1))
            ++missing;
    }
    if (!ReadInt(ini, kProgMemSection, kProgMemKey, &values->progMemFirst, 0))
        ++missing;
    if (!ReadInt(ini, kEEPROMSection, kBackupKey, &values->createEEPROMBackup, 0))
        ++missing;
    if (!ReadString(ini, kFileNamesSection, kPSRecordKey, values->psRecordName, kPackageMissingName,
                    false)) {
        ++missing;
    }
    if (!ReadString(ini, kFileNamesSection, kSRecordKey, values->sRecordName, kPackageMissingName,
                    false)) {
        ++missing;
    }
    Ini_Dispose(ini);
    return missing;
}

int WritePackageFile(const char* path, const PackageValues& values) {
    IniText ini = Ini_New(0);
    // When the object cannot be made, no file is written and an old one stays.
    if (!ini)
        return INI_ERR_OUT_OF_MEMORY;
    // A key that could not be put would leave a package that reads back incomplete: such a
    // text is not written at all.
    int result = Ini_PutString(ini, kCommentSection, kCommentKey, values.comment);
    for (int slot = 0; slot < kEEPROMPages && result >= 0; ++slot) {
        char key[kPageKeySize];
        PageKey(slot, key);
        result = Ini_PutInt(ini, kPageSection, key, values.pageTable[slot]);
    }
    if (result >= 0)
        result = Ini_PutInt(ini, kProgMemSection, kProgMemKey, values.progMemFirst);
    if (result >= 0)
        result = Ini_PutInt(ini, kEEPROMSection, kBackupKey, values.createEEPROMBackup);
    if (result >= 0)
        result = Ini_PutString(ini, kFileNamesSection, kPSRecordKey, values.psRecordName);
    if (result >= 0)
        result = Ini_PutString(ini, kFileNamesSection, kSRecordKey, values.sRecordName);
    if (result >= 0)
        result = Ini_WriteToFile(ini, path);
    Ini_Dispose(ini);
    return result;
}

bool IsPackageFileName(const char* name) {
    // Refuses null, empty and ".", any slash or backslash, and any "..". A name joined to the
    // package's directory therefore stays in it: "fw.s19" passes, but "a..b" is refused too.
    return name && name[0] != '\0' && std::strchr(name, '/') == nullptr &&
           std::strchr(name, '\\') == nullptr && std::strstr(name, "..") == nullptr &&
           std::strcmp(name, ".") != 0;
}
