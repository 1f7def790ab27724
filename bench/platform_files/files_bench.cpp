// The readers and writers of the files a technician brings or keeps, at growing sizes, so that a
// cost per item that grows with the items before it shows: the S-record file of a download (the
// check before the restart, which reads it whole, and its lines read one by one as they are
// sent), INI files (the package, settings and parameter files) with many sections, with one long
// section and with one long string, the EEPROM backup and linearisation files (array files), and
// the calibration file's scan. Each file is written once per size in a temporary folder; the
// best of a few runs is timed.
// The report, one row per file and size:
//   items    records, INI items, continuation pieces or values
//   bytes    the file's size
//   ms       one run: a read, or a write with its sync and rename
//   us/item  ms per item, in microseconds
//   growth   us/item against the smallest size of the same row's file: near 1 is a linear
//            cost; a growth with the size is a cost per item that grows with the items before it
//
//   bench_platform_files
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "loader/app/package_file.h"
#include "loader/app/update.h"
#include "platform/formatio/formatio.h"
#include "platform/inifile/inifile.h"
#include "platform/utility/data_types.h"
#include "tools/sample_package.h"

namespace {

constexpr double kLeastSeconds = 0.3;  // runs of a size go on until they took this long
constexpr int kLeastRuns = 3;
constexpr int kItemsPerSection = 20;
constexpr int kBackupValuesPerLine = 256;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long long FileBytes(const std::string& path) {
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// One file at its sizes: make writes the file for n items (untimed), run does what the program
// does with it, false when that fails.
struct Case {
    const char* name;
    std::vector<int> sizes;
    std::function<bool(const std::string& path, int n)> make;
    std::function<bool(const std::string& path, int n)> run;
};

// The best time of one run, or a negative value when a run failed.
double Time(const Case& c, const std::string& path, int n) {
    double best = 1e30;
    double spent = 0;
    for (int runs = 0; runs < kLeastRuns || spent < kLeastSeconds; ++runs) {
        const double t0 = Now();
        if (!c.run(path, n))
            return -1;
        const double t = Now() - t0;
        best = std::min(best, t);
        spent += t;
    }
    return best;
}

// ---- S-record files ---------------------------------------------------------------------------

bool MakeSRecordFile(const std::string& path, int n) {
    return mirx_sample::WriteSRecordFile(
               path, mirx_sample::WideImageRecords("MIRX-FW-BENCH", 0, n, 16)) == 0;
}

// The check before the restart: read whole, then back at the start.
bool CheckSRecords(const std::string& path, int) {
    const int file = OpenSRecordFile(path.c_str());
    return file >= 0 && CVI_CloseFile(file) == 0;
}

// The lines as the download reads them, one before each is sent.
bool ReadSRecordLines(const std::string& path, int n) {
    const int file = CVI_OpenFile(path.c_str(), VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII);
    if (file < 0)
        return false;
    char line[kSRecordLineMax + 1];
    int lines = 0;
    while (ReadLine(file, line, kSRecordLineMax) >= 0)
        ++lines;
    CVI_CloseFile(file);
    return lines == n + 2;  // the header and the end record besides the data
}

// ---- INI files --------------------------------------------------------------------------------

void SectionAndTag(int i, int perSection, char (&section)[32], char (&tag)[32]) {
    std::snprintf(section, sizeof section, "Section %d", i / perSection);
    std::snprintf(tag, sizeof tag, "Item %d", i);
}

bool PutAndWrite(const std::string& path, int n, int perSection) {
    IniText ini = Ini_New(0);
    bool ok = ini != nullptr;
    for (int i = 0; ok && i < n; ++i) {
        char section[32], tag[32];
        SectionAndTag(i, perSection, section, tag);
        ok =
            (i % 2 == 0 ? Ini_PutInt(ini, section, tag, 100000L + i)
                        : Ini_PutString(ini, section, tag, "C:\\MIRX\\Firmware\\Package.ini")) == 0;
    }
    ok = ok && Ini_WriteToFile(ini, path.c_str()) == 0;
    Ini_Dispose(ini);
    return ok;
}

// Reads the file and looks every item up, as the programs read their keys.
bool ReadAndGet(const std::string& path, int n, int perSection) {
    IniText ini = Ini_New(0);
    bool ok = ini != nullptr && Ini_ReadFromFile(ini, path.c_str()) == 0;
    for (int i = 0; ok && i < n; ++i) {
        char section[32], tag[32];
        SectionAndTag(i, perSection, section, tag);
        int value = 0;
        char text[64];
        ok = i % 2 == 0 ? Ini_GetInt(ini, section, tag, &value) == 1 && value == 100000 + i
                        : Ini_GetStringIntoBuffer(ini, section, tag, text, sizeof text) == 1;
    }
    Ini_Dispose(ini);
    return ok;
}

std::string LongString(int pieces) {
    std::string text;
    for (int i = 0; static_cast<int>(text.size()) < pieces * static_cast<int>(INI_MAX_LINE_VALUE);
         ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}

bool WriteLongString(const std::string& path, int pieces) {
    IniText ini = Ini_New(0);
    const bool ok = ini != nullptr &&
                    Ini_PutString(ini, "Comment", "Comment", LongString(pieces).c_str()) == 0 &&
                    Ini_WriteToFile(ini, path.c_str()) == 0;
    Ini_Dispose(ini);
    return ok;
}

bool ReadLongString(const std::string& path, int pieces) {
    IniText ini = Ini_New(0);
    std::vector<char> text(static_cast<std::size_t>(pieces) * INI_MAX_LINE_VALUE + 2);
    const bool ok =
        ini != nullptr && Ini_ReadFromFile(ini, path.c_str()) == 0 &&
        Ini_GetStringIntoBuffer(ini, "Comment", "Comment", text.data(), text.size()) == 1 &&
        std::string(text.data()) == LongString(pieces);
    Ini_Dispose(ini);
    return ok;
}

// A maker's package: its 21 keys and, beside them, n - 21 items of notes in sections of their own.
bool MakePackage(const std::string& path, int n) {
    PackageValues values{};
    std::snprintf(values.comment, sizeof values.comment, "%s", "Firmware 3.24 for MIRX-75");
    for (int slot = 0; slot < kEEPROMPages; ++slot)
        values.pageTable[slot] = slot;
    values.progMemFirst = 1;
    values.createEEPROMBackup = 1;
    std::snprintf(values.psRecordName, sizeof values.psRecordName, "%s", "ProgMem.s19");
    std::snprintf(values.sRecordName, sizeof values.sRecordName, "%s", "Firmware.s19");
    if (WritePackageFile(path.c_str(), values) != 0)
        return false;
    IniText ini = Ini_New(0);
    bool ok = ini != nullptr && Ini_ReadFromFile(ini, path.c_str()) == 0;
    for (int i = 0; ok && i < n - kPackageKeyCount; ++i) {
        char section[32], tag[32];
        SectionAndTag(i, kItemsPerSection, section, tag);
        ok = Ini_PutString(ini, section, tag, "a note of the package's maker") == 0;
    }
    ok = ok && Ini_WriteToFile(ini, path.c_str()) == 0;
    Ini_Dispose(ini);
    return ok;
}

bool ReadPackage(const std::string& path, int) {
    PackageValues values{};
    return ReadPackageFile(path.c_str(), &values) == 0;
}

// ---- Array files and the calibration scan -----------------------------------------------------

std::vector<uint16_t> Values(int n) {
    std::vector<uint16_t> values(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        values[static_cast<std::size_t>(i)] = static_cast<uint16_t>(i * 40503u);
    return values;
}

bool WriteBackup(const std::string& path, int n) {
    const std::vector<uint16_t> values = Values(n);
    return ArrayToFile(path.c_str(), values.data(), VAL_UNSIGNED_SHORT_INTEGER, n,
                       n / kBackupValuesPerLine, VAL_GROUPS_TOGETHER, VAL_GROUPS_AS_ROWS,
                       VAL_SEP_BY_TAB, 10, VAL_ASCII, VAL_TRUNCATE) == 0;
}

bool ReadBackup(const std::string& path, int n) {
    std::vector<uint16_t> values(static_cast<std::size_t>(n));
    return FileToArray(path.c_str(), values.data(), VAL_UNSIGNED_SHORT_INTEGER, n,
                       n / kBackupValuesPerLine, VAL_GROUPS_TOGETHER, VAL_GROUPS_AS_ROWS,
                       VAL_ASCII) == 0 &&
           values == Values(n);
}

// "[HEADER]", eight label and value lines, "[XFLASH]" and the table, a value a line.
bool MakeCalibration(const std::string& path, int n) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "[HEADER]\r\n";
    const char* labels[] = {"Sensor",   "Serial", "Date", "Pixels",
                            "um-Slope", "Offset", "Temp", "Operator"};
    for (int i = 0; i < 8; ++i)
        out << labels[i] << "\t" << (i == 4 ? "12.25" : "1") << "\r\n";
    out << "[XFLASH]\r\n";
    for (const uint16_t v : Values(n))
        out << v << "\r\n";
    return static_cast<bool>(out.flush());
}

bool ScanCalibration(const std::string& path, int n) {
    ScanFileHandle* file = OpenScanFile(path.c_str());
    char word[64];
    bool ok = ScanWord(file, word, sizeof word);
    for (int item = 0; ok && item < 8; ++item) {
        double value = 0;
        ok = ScanWord(file, word, sizeof word);
        ScanReal(file, &value);
    }
    std::vector<uint16_t> values(static_cast<std::size_t>(n));
    ok = ok && ScanWord(file, word, sizeof word) && ScanIntegers16(file, values.data(), n) == n &&
         values == Values(n);
    CloseScanFile(file);
    return ok;
}

}  // namespace

int main() {
    char tmpl[] = "/tmp/mirx-files-bench-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = tmpl;
    using namespace std::placeholders;
    const Case cases[] = {
        {"S-records, checked", {4096, 16384, 65536, 262144}, MakeSRecordFile, CheckSRecords},
        {"S-records, lines", {4096, 16384, 65536, 262144}, MakeSRecordFile, ReadSRecordLines},
        {"INI read, sections",
         {1000, 4000, 16000},
         std::bind(PutAndWrite, _1, _2, kItemsPerSection),
         std::bind(ReadAndGet, _1, _2, kItemsPerSection)},
        {"INI read, one section",
         {1000, 4000, 16000},
         std::bind(PutAndWrite, _1, _2, 1 << 30),
         std::bind(ReadAndGet, _1, _2, 1 << 30)},
        {"INI write, sections",
         {1000, 4000, 16000},
         std::bind(PutAndWrite, _1, _2, kItemsPerSection),
         std::bind(PutAndWrite, _1, _2, kItemsPerSection)},
        {"INI write, one section",
         {1000, 4000, 16000},
         std::bind(PutAndWrite, _1, _2, 1 << 30),
         std::bind(PutAndWrite, _1, _2, 1 << 30)},
        {"INI read, long string", {100, 400, 1600}, WriteLongString, ReadLongString},
        {"INI write, long string", {100, 400, 1600}, WriteLongString, WriteLongString},
        {"package read",
         {kPackageKeyCount, 4 * kPackageKeyCount, 16 * kPackageKeyCount},
         MakePackage,
         ReadPackage},
        {"backup read", {4096, 16384, 65536}, WriteBackup, ReadBackup},
        {"backup write", {4096, 16384, 65536}, WriteBackup, WriteBackup},
        {"calibration scan", {1024, 4096, 16384}, MakeCalibration, ScanCalibration},
    };
    std::printf("%-24s %8s %10s %9s %9s %7s\n", "file", "items", "bytes", "ms", "us/item",
                "growth");
    int failures = 0;
    for (const Case& c : cases) {
        const std::string path = dir + "/file";
        double first = 0;
        for (const int n : c.sizes) {
            std::filesystem::remove(path);
            const double t = c.make(path, n) ? Time(c, path, n) : -1;
            if (t < 0) {
                std::printf("%-24s %8d FAILED\n", c.name, n);
                ++failures;
                continue;
            }
            const double perItem = 1e6 * t / n;
            if (first == 0)
                first = perItem;
            std::printf("%-24s %8d %10lld %9.3f %9.3f %7.2f\n", c.name, n, FileBytes(path), 1e3 * t,
                        perItem, perItem / first);
            std::fflush(stdout);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return failures == 0 ? 0 : 1;
}
