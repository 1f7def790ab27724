// The sensor's 36-byte frame: building requests and decoding answers.
//
// A frame is 18 big-endian 16-bit words: sync, command (or answer type), parameter word, then 15
// payload words (answers carry 16 data words in words 2 to 17).
#pragma once

#include <cstdint>

inline constexpr int kFrameBytes = 36;
inline constexpr int kFrameWords = 18;
inline constexpr int kPayloadWords = 15;
inline constexpr int kLinkBufferBytes = 4096;  // as large as the port's queues

inline constexpr uint16_t kSyncFromPC = 0x0055;
inline constexpr uint16_t kSyncFromSensor = 0x00AA;

// Commands of the scope program.
inline constexpr uint16_t CMD_SEND_RAM = 1;
inline constexpr uint16_t CMD_GET_RAM = 2;
inline constexpr uint16_t CMD_SEND_EEPROM = 3;
inline constexpr uint16_t CMD_GET_EEPROM = 4;
inline constexpr uint16_t CMD_ECHO = 5;
inline constexpr uint16_t CMD_TEACH = 6;
inline constexpr uint16_t CMD_FIRMWARE_TEXT = 7;
inline constexpr uint16_t CMD_MEASUREMENT = 8;
inline constexpr uint16_t CMD_DATA64 = 9;
inline constexpr uint16_t CMD_HARDWARE_INFO = 10;
inline constexpr uint16_t CMD_RESET_ANALOG = 11;
inline constexpr uint16_t CMD_STORE_AUTO_THD = 13;
inline constexpr uint16_t CMD_XFLASH_CLEAR = 180;
inline constexpr uint16_t CMD_XFLASH_WRITE = 182;
inline constexpr uint16_t CMD_BAUD_CHANGE = 190;

// Answer kinds, as GetRxBuf36 reports them (and the receive callback stores in rxResult).
enum AnswerKind : int {
    ANSWER_NONE = 0,
    ANSWER_DATA = 1,         // parameter and other command answers
    ANSWER_MEASUREMENT = 8,  // measurement answer, or a type of 0 or below
    ANSWER_SHORT = 18,       // types 18 and 19
};

// Answer types (word 1 of an answer, signed) that the decoder tells apart; any other positive
// type is a data answer. The short variant carries 8 data words; type 19 is decoded as 18.
enum AnswerType : int16_t {
    ANSWER_TYPE_MEASUREMENT = 8,
    ANSWER_TYPE_SHORT = 18,
    ANSWER_TYPE_SHORT_ALT = 19,
};
inline constexpr int kAnswerTypeWord = 1;
inline constexpr int kAnswerDataWord = 2;  // first data word of an answer
inline constexpr int kShortAnswerWords = 8;

// Data memory: 16 pages of 256 words from word address 0x1000, in blocks of 8 words.
inline constexpr uint16_t kDataMemoryBase = 0x1000;
inline constexpr int kDataMemoryPages = 16;
inline constexpr int kDataMemoryPageWords = 256;
inline constexpr int kDataMemoryBlockWords = 8;
constexpr uint16_t DataMemoryPageAddress(int page) {
    return static_cast<uint16_t>(kDataMemoryBase + kDataMemoryPageWords * page);
}

extern unsigned char txBuf[kLinkBufferBytes];
extern unsigned char rxBuf[kLinkBufferBytes];
extern uint16_t txCommand;
extern uint16_t txParam;
extern uint16_t frameSync;

// Word i of a buffer, big-endian; and the reverse.
uint16_t FrameWord(const unsigned char* buffer, int word);
void PutFrameWord(unsigned char* buffer, int word, uint16_t value);

// Writes the 36 request bytes of txBuf: 0x0055, command, parameter word, 15 payload words.
void FillTxBuf(uint16_t command, uint16_t parameter, const uint16_t* payload);
// The same with another word 0 (the data-block request takes frameSync there).
void FillTxBufWithSync(uint16_t sync, uint16_t command, uint16_t parameter,
                       const uint16_t* payload);

// Decodes the 36 bytes at the start of rxBuf into PP; returns the answer kind.
int16_t GetRxBuf36();

// Short answer variant (type 18, 8 data words): 1 with PP words 0-7 taken, else 0.
int16_t GetRxBuf18();
