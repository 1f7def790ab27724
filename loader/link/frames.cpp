// The frames the loader sends, built in txBuf, and the decoding of a 36-byte answer.
//
// txBuf is never cleared: each command writes only its own cells, and the others keep what the
// frame before left there.
#include "loader/link/frames.h"

#include <algorithm>

#include "loader/state.h"

uint8_t txBuf[kComBufBytes];
uint8_t rxBuf[kComBufBytes];
uint16_t rxWords[kFrameWordCount];

namespace {

constexpr int kPatternWords = 16;  // frame words 2 to 17
constexpr uint16_t kPatternEven = 0x5555;
constexpr uint16_t kPatternOdd = 0xAAAA;

void PutTxWord(int word, uint16_t value) {
    txBuf[2 * word] = static_cast<uint8_t>(value / 256);
    txBuf[2 * word + 1] = static_cast<uint8_t>(value % 256);
}

}  // namespace

void BuildTxFrame(uint16_t command, uint16_t group, uint16_t offset, uint16_t address,
                  uint16_t count) {
    PutTxWord(0, frameSync);
    PutTxWord(1, command);
    switch (command) {
        case CMD_FIRMWARE_TEXT:
        case CMD_RESTART:
            // The restart's test pattern is in rxWords, put there by FillTestPattern.
            for (int i = 0; i < kPatternWords; ++i)
                PutTxWord(2 + i, rxWords[i]);
            break;
        case CMD_PAGE_PREPARE:
            PutTxWord(2, address);
            for (int w = 3; w < kFrameWordCount; ++w)
                PutTxWord(w, 0);
            break;
        case CMD_WRITE_BLOCK: {
            PutTxWord(2, address);
            PutTxWord(3, count);
            const int words = std::min<int>(count, kEEPROMBlockWords);
            for (int k = 0; k < words; ++k) {
                const int index = kEEPROMPageWords * group + offset + k;
                if (index < kEEPROMWords)
                    PutTxWord(4 + k, eepromImage[index]);
            }
            break;
        }
        case CMD_READ_BLOCK:
            PutTxWord(2, address);
            PutTxWord(3, count);
            break;
        default:
            break;
    }
}

void DecodeRxFrame() {
    for (int i = 0; i < kFrameWordCount; ++i)
        rxWords[i] = static_cast<uint16_t>(rxBuf[2 * i] * 256 + rxBuf[2 * i + 1]);
}

void FillTestPattern() {
    for (int i = 0; i < kPatternWords; ++i)
        rxWords[i] = i % 2 == 0 ? kPatternEven : kPatternOdd;
}

int FrameBytes() {
    return std::min(2 * static_cast<int>(frameWords), kComBufBytes);
}

uint16_t FrameWord(const uint8_t* bytes, int i) {
    return static_cast<uint16_t>(bytes[2 * i] * 256 + bytes[2 * i + 1]);
}
