/*
 * Generates the sample images as S-record text and writes them into a directory, with a package
 * file that names them. ImageBytes derives each data byte from its address, SRecord encodes one
 * record, and ImageRecords or WideImageRecords frame the data records with header and end records.
 * WriteSamplePackage writes both images through WriteSRecordFile, then the package file.
 */
#include "tools/sample_package.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "loader/app/package_file.h"

namespace mirx_sample {

namespace {

// Indexed by record type; any type outside 0..9 gets a 2-byte address.
int AddressBytes(int type) {
    constexpr int kBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};
    return type >= 0 && type <= 9 ? kBytes[type] : 2;
}

// The same bytes for the same address in every image.
std::vector<uint8_t> ImageBytes(uint32_t address, int count) {
    // Each byte depends only on its address, kept to 8 bits: address 0x0100 gives (256*29+7) &
    // 0xFF = 0x07 as its first byte.
    std::vector<uint8_t> data;
    for (int i = 0; i < count; ++i)
        data.push_back(static_cast<uint8_t>((address + i) * 29 + 7));
    return data;
}

}  // namespace

std::string SRecord(int type, uint32_t address, const std::vector<uint8_t>& data) {
    const int addressBytes = AddressBytes(type);
    std::vector<uint8_t> bytes;
    // The count covers the address, the data and the checksum byte; the address follows, most
    // significant byte first.
    bytes.push_back(static_cast<uint8_t>(addressBytes + data.size() + 1));
    for (int i = addressBytes - 1; i >= 0; --i)
        bytes.push_back(static_cast<uint8_t>(address >> (8 * i)));
    bytes.insert(bytes.end(), data.begin(), data.end());
    // For example, S9 at 0x0100 with no data gives count 3, sum 3+1+0 = 4 and checksum 0xFB, so
    // the record is S9030100FB.
    unsigned sum = 0;
    for (uint8_t b : bytes)
        sum += b;
    bytes.push_back(static_cast<uint8_t>(~sum));  // ones' complement of the sum's low byte
    std::string text = "S" + std::to_string(type);
    for (uint8_t b : bytes) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", b);
        text += hex;
    }
    return text;
}

std::vector<std::string> ImageRecords(const std::string& name, uint16_t base, int dataRecords,
                                      int bytesPerRecord) {
    std::vector<std::string> lines;
    lines.push_back(SRecord(0, 0, std::vector<uint8_t>(name.begin(), name.end())));
    for (int r = 0; r < dataRecords; ++r) {
        // ProgramMemoryRecords' 8 records of 16 bytes from 0x0100 cover 0x0100 to 0x017F; S1 keeps
        // only the low 16 address bits.
        const uint32_t address = base + static_cast<uint32_t>(r * bytesPerRecord);
        lines.push_back(SRecord(1, address & 0xFFFF, ImageBytes(address, bytesPerRecord)));
    }
    // The S5 record carries the number of data records in its address field.
    lines.push_back(SRecord(5, static_cast<uint32_t>(dataRecords), {}));
    lines.push_back(SRecord(9, base, {}));
    return lines;
}

std::vector<std::string> WideImageRecords(const std::string& name, uint32_t base, int dataRecords,
                                          int bytesPerRecord) {
    constexpr uint32_t kAddressMask = 0xFFFFFF;
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(dataRecords) + 2);
    lines.push_back(SRecord(0, 0, std::vector<uint8_t>(name.begin(), name.end())));
    for (int r = 0; r < dataRecords; ++r) {
        // Computed in unsigned 32 bits and then masked to 24, so addresses past 0xFFFFFF wrap to
        // 0.
        const uint32_t address =
            (base + static_cast<uint32_t>(r) * static_cast<uint32_t>(bytesPerRecord)) &
            kAddressMask;
        lines.push_back(SRecord(2, address, ImageBytes(address, bytesPerRecord)));
    }
    lines.push_back(SRecord(8, base & kAddressMask, {}));
    return lines;
}

std::vector<std::string> ProgramMemoryRecords() {
    return ImageRecords("MIRX-PM", 0x0100, 8, 16);
}

std::vector<std::string> FirmwareRecords() {
    return ImageRecords("MIRX-FW-324", 0x1000, 32, 16);
}

int WriteSRecordFile(const std::string& path, const std::vector<std::string>& lines) {
    // The inner block closes the stream before the rename; flushing first lets a failed write show
    // in the stream state, and on any failure the temporary file is removed.
    const std::string temp = path + ".tmp$$";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines)
            out << line << "\r\n";
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return -1;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return -1;
    }
    return 0;
}

int WriteSamplePackage(const std::string& dir, int progMemFirst, int createBackup,
                       std::string* error) {
    std::error_code ec;
    // A failure here is not reported; it shows up as the first write failing.
    std::filesystem::create_directories(dir, ec);
    const std::string base = dir + "/";
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return -1;
    };
    // Both images are written before the package file, so the package file is written only after
    // the files it names exist.
    if (WriteSRecordFile(base + kProgramMemoryFile, ProgramMemoryRecords()) != 0)
        return fail("cannot write " + base + kProgramMemoryFile);
    if (WriteSRecordFile(base + kFirmwareFile, FirmwareRecords()) != 0)
        return fail("cannot write " + base + kFirmwareFile);
    PackageValues values{};
    std::snprintf(values.comment, sizeof values.comment, "%s",
                  "Sample package for the stand-in sensor mirx-sensor");
    // Identity page table: slot n is restored to page n.
    for (int slot = 0; slot < kEEPROMPages; ++slot)
        values.pageTable[slot] = slot;
    values.progMemFirst = progMemFirst;
    values.createEEPROMBackup = createBackup;
    std::snprintf(values.psRecordName, sizeof values.psRecordName, "%s", kProgramMemoryFile);
    std::snprintf(values.sRecordName, sizeof values.sRecordName, "%s", kFirmwareFile);
    if (WritePackageFile((base + kPackageFile).c_str(), values) != 0)
        return fail("cannot write " + base + kPackageFile);
    return 0;
}

}  // namespace mirx_sample
