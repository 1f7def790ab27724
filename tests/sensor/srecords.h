// S-records made for the tests, with correct checksums unless told otherwise.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace mirx::sensor::testing {

inline int AddressBytes(int type) {
    static const int kBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};
    return type >= 0 && type <= 9 ? kBytes[type] : 2;
}

// S<type><count><address><data><checksum>, hex in upper case; checksum_error is added to the sum.
inline std::string SRecord(int type, uint32_t address, const std::vector<uint8_t>& data,
                           int checksum_error = 0) {
    const int address_bytes = AddressBytes(type);
    std::vector<uint8_t> bytes;
    bytes.push_back(static_cast<uint8_t>(address_bytes + data.size() + 1));
    for (int i = address_bytes - 1; i >= 0; --i) {
        bytes.push_back(static_cast<uint8_t>(address >> (8 * i)));
    }
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (uint8_t b : bytes) {
        sum += b;
    }
    bytes.push_back(static_cast<uint8_t>(~sum + checksum_error));
    std::string text = "S" + std::to_string(type);
    char hex[3];
    for (uint8_t b : bytes) {
        std::snprintf(hex, sizeof hex, "%02X", b);
        text += hex;
    }
    return text;
}

// A small firmware file: header, four data records of 16 bytes from 0x1000, count, end at 0x1000.
inline std::vector<std::string> FirmwareFile() {
    std::vector<std::string> lines;
    lines.push_back(SRecord(0, 0, {'M', 'I', 'R', 'X', '-', '3', '2', '4'}));
    for (uint32_t address = 0x1000; address < 0x1040; address += 16) {
        std::vector<uint8_t> data;
        for (uint32_t i = 0; i < 16; ++i) {
            data.push_back(static_cast<uint8_t>((address + i) * 7));
        }
        lines.push_back(SRecord(1, address, data));
    }
    lines.push_back(SRecord(5, 4, {}));
    lines.push_back(SRecord(9, 0x1000, {}));
    return lines;
}

}  // namespace mirx::sensor::testing
