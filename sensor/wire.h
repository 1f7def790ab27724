// The frame format on the wire, as the sensor sees it: 36 bytes, 18 big-endian words.
#pragma once

#include <array>
#include <cstdint>

namespace mirx::sensor::wire {

// A frame is 18 words of two bytes each, so Word and PutWord index words 0 to 17.
inline constexpr int kFrameBytes = 36;
inline constexpr int kFrameWords = 18;
inline constexpr int kPayloadWords = 15;  // frame words 3 to 17

inline constexpr uint16_t kRequestSync = 0x0055;
inline constexpr uint16_t kAnswerStatus = 0x00AA;

using Frame = std::array<uint8_t, kFrameBytes>;

// The underlying type is uint16_t so that each command fits one frame word.
enum Command : uint16_t {
    kSendRam = 1,
    kGetRam = 2,
    kSendEeprom = 3,
    kGetEeprom = 4,
    kEcho = 5,
    kTeach = 6,
    kFirmwareText = 7,
    kMeasure = 8,
    kDataBlock = 9,
    kHardwareInfo = 10,
    kResetAnalog = 11,
    kStoreAutoThreshold = 13,
    kPagePrepare = 0xB4,
    kMemoryWrite = 0xB6,
    kMemoryRead = 0xB8,
    kRestart = 0xBB,
    kBaudChange = 0xBE,
};

// Big-endian: the bytes 0x00, 0xBB at word i read as 0x00BB.
inline uint16_t Word(const Frame& frame, int i) {
    return static_cast<uint16_t>(frame[2 * i] << 8 | frame[2 * i + 1]);
}

// The inverse of Word, writing the high byte first.
inline void PutWord(Frame& frame, int i, uint16_t value) {
    frame[2 * i] = static_cast<uint8_t>(value >> 8);
    frame[2 * i + 1] = static_cast<uint8_t>(value & 0xFF);
}

// Baud-rate index to rate; any other index means 19200.
struct BaudEntry {
    int index;
    int baud;
};
// BaudOfIndex compares the index field, not the position in this table.
inline constexpr BaudEntry kBaudTable[] = {
    {0, 9600}, {1, 19200}, {2, 38400}, {3, 57600}, {4, 115200},
};
inline constexpr int kDefaultBaud = 19200;
inline constexpr int kBootLoaderBaud = 115200;

// Linear search: index 3 gives 57600, and index 7 falls back to kDefaultBaud.
inline int BaudOfIndex(int index) {
    for (const BaudEntry& entry : kBaudTable) {
        if (entry.index == index) {
            return entry.baud;
        }
    }
    return kDefaultBaud;
}

}  // namespace mirx::sensor::wire
