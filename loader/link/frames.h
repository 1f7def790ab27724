// The frames the loader sends, built in txBuf, and the decoding of a 36-byte answer from rxBuf.
#pragma once

#include <cstdint>

// Commands the loader sends.
inline constexpr uint16_t CMD_FIRMWARE_TEXT = 7;
inline constexpr uint16_t CMD_PAGE_PREPARE = 0xB4;
inline constexpr uint16_t CMD_WRITE_BLOCK = 0xB6;
inline constexpr uint16_t CMD_READ_BLOCK = 0xB8;
inline constexpr uint16_t CMD_RESTART = 0xBB;

// The sensor's EEPROM: page p at word address 0x1000 + 256 p, moved in blocks of 8 words.
inline constexpr uint16_t kEEPROMBase = 0x1000;
inline constexpr int kEEPROMBlockWords = 8;
constexpr uint16_t EEPROMBlockAddress(int page, int block) {
    return static_cast<uint16_t>(kEEPROMBase + 256 * page + kEEPROMBlockWords * block);
}

// The buffers are as large as the port's queues.
inline constexpr int kComBufBytes = 4096;
extern uint8_t txBuf[kComBufBytes];  // never cleared: cells a frame does not write keep their bytes
extern uint8_t rxBuf[kComBufBytes];
inline constexpr int kFrameWordCount = 18;
extern uint16_t rxWords[kFrameWordCount];

// Fills the frame of a command in txBuf (nothing is sent).
void BuildTxFrame(uint16_t command, uint16_t group, uint16_t offset, uint16_t address,
                  uint16_t count);
// rxWords from the 36 bytes at the start of rxBuf.
void DecodeRxFrame();
// rxWords 0 to 15: 0x5555 for even, 0xAAAA for odd indexes.
void FillTestPattern();

// Bytes of the frame in txBuf that a write sends: 2 x frameWords.
int FrameBytes();
// Word i of a frame in bytes, big-endian.
uint16_t FrameWord(const uint8_t* bytes, int i);
