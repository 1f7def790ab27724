// A small firmware package for trying the loader against the stand-in sensor: a package file and
// two S-record files with valid checksums, written from nothing but the numbers below.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mirx_sample {

inline constexpr const char* kPackageFile = "IniFile.ini";
inline constexpr const char* kProgramMemoryFile = "MIRX-ProgMem.s19";
inline constexpr const char* kFirmwareFile = "MIRX-Firmware.s19";

// S<type><count><address><data><checksum> in upper-case hex; the address has the width of its
// type (S0, S1, S5, S9: 2 bytes; S2, S8: 3; S3, S7: 4).
std::string SRecord(int type, uint32_t address, const std::vector<uint8_t>& data);

// A header record naming the image, dataRecords S1 records of bytesPerRecord bytes from base,
// a count record and an S9 end record starting at base.
std::vector<std::string> ImageRecords(const std::string& name, uint16_t base, int dataRecords,
                                      int bytesPerRecord);

// An image as GNU objcopy writes one beyond 64 KiB: a header record naming it, dataRecords S2
// records of bytesPerRecord bytes from base (24-bit addresses, wrapping), no count record, and
// an S8 end record starting at base. 65,536 records of 16 bytes are a 1 MiB image.
std::vector<std::string> WideImageRecords(const std::string& name, uint32_t base, int dataRecords,
                                          int bytesPerRecord);

// The sample's two images: a few records of program memory, and a firmware of 32 data records.
std::vector<std::string> ProgramMemoryRecords();
std::vector<std::string> FirmwareRecords();

// Writes the lines, each ended by CR LF, to a temporary file renamed over path. 0 or -1.
int WriteSRecordFile(const std::string& path, const std::vector<std::string>& lines);

// The package in dir: its file with the two flags, a page table that restores every page where
// it was read, and both S-record files. 0 or -1 (with the reason in *error when given).
int WriteSamplePackage(const std::string& dir, int progMemFirst, int createBackup,
                       std::string* error = nullptr);

}  // namespace mirx_sample
