// The loader's link to the sensor: the port in its two configurations, the frames of its five
// commands, and their exchanges. Every answer is read by polling the input queue; no receive
// callback is installed.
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

// Baud rate of an index; any index outside 0 to 4 gives 19200.
long BaudIndexTable(int index);
// The index of the rate BaudIndexTable gives for index: index itself within 0 to 4, else 1.
int BaudIndexUsed(int index);
// Text of a negative port result code; codes outside the table (-13 among them) give
// "RS-232 error!".
const char* ComErrorTexts(int code);

// Appends a text to the status box of the firmware-update panel.
void AppendStatus(const char* text);

// Close comPort, then open it for normal work at the rate of baudIndex, or for the boot loader
// (115200 baud, XON/XOFF). A failure appends its error text and leaves the port closed.
void OpenComPort();
void OpenBootLoaderPort();

// Fills the frame of a command in txBuf (nothing is sent).
void BuildTxFrame(uint16_t command, uint16_t group, uint16_t offset, uint16_t address,
                  uint16_t count);
// rxWords from the 36 bytes at the start of rxBuf.
void DecodeRxFrame();
// rxWords 0 to 15: 0x5555 for even, 0xAAAA for odd indexes.
void FillTestPattern();

// The steps every exchange is made of, for the sequences built on them as well.
// txCommand = command, BuildTxFrame, both queues flushed when flushFirst, then the 2 x frameWords
// frame bytes of txBuf written to comPort. Returns what ComWrt returns.
int SendFrame(uint16_t command, uint16_t group, uint16_t offset, uint16_t address, uint16_t count,
              bool flushFirst);
// Waits, from now, until at least count bytes are queued on comPort or more than limit seconds
// passed. processEvents: ProcessSystemEvents on every pass; otherwise no events are processed and
// the wait sleeps on the port between looks. Returns the last queue length (negative: port error).
int WaitForInQ(int count, double limit, bool processEvents);
// Pauses until at least seconds have passed, processing no events and leaving the port alone.
void PauseFixed(double seconds);

// The exchanges.
void ReadFirmwareInfo();       // command 7: the sensor's text or a failure line
void RestartSensor();          // command 0xBB: outcome in transferOk
void WaitWriteAck(int words);  // answer to 0xB4 (2) or 0xB6 (12)
int ReadEEPROMBlock(uint16_t address, uint16_t words[8]);  // command 0xB8: 1, or 0 reported
void ReportTransferFailure();
