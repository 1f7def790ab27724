// The loader's five exchanges with the sensor, on one send routine and one queue wait.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "loader/link/com232.h"
#include "loader/state.h"
#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"

namespace {

constexpr double kFirmwareTextPause = 1.0;
constexpr double kRestartWait = 2.0;
constexpr double kEEPROMAnswerWait = 3.0;
// A wait without events sleeps this long between looks when the port cannot be slept on
// (closed, or its line lost); and it waits this much past the limit so that it ends beyond it.
constexpr double kLookSeconds = 0.002;

constexpr int kFirmwareTextBufBytes = 1024;
// clang-format off
constexpr int kFirmwareTextBytes[] = {36, 48, 72};
constexpr uint16_t kRestartStatus[] = {0x0055, 0x0000, 0x00AA};
constexpr uint16_t kRestartAccepted = 0x00AA;
constexpr uint8_t kAckStatus[] = {0xAA, 0x55};
constexpr uint16_t kReadStatus[] = {0x00AA, 0x0055};
// clang-format on
constexpr int kReadDataWord = 4;  // answer words 4 to 11 hold the block

constexpr const char* kNoFirmwareText = "CONNECTION FAILURE \n";
constexpr const char* kRestartFailure = "\nCONNECTION FAILURE \n";
constexpr const char* kRestartRefused = "Waiting for HARDWARE RESET \n";
constexpr const char* kRestartUnanswered = "Waiting for HARDWARE RESET!";
constexpr const char* kTransferFailure =
    " \nFailure! \nError occured while creating EEPROM backup! \nPlease verify sensor power "
    "supply, connection cables and comport settings! \nTry to establish connection again! \nSEE "
    "MANUAL!!!\n";

template <typename T, std::size_t N, typename V>
bool OneOf(const T (&table)[N], V value) {
    return std::find(std::begin(table), std::end(table), value) != std::end(table);
}

int FrameBytes() {
    return std::min(2 * static_cast<int>(frameWords), kComBufBytes);
}

// Reads the n bytes the last look at the queue found into rxBuf; returns how many came.
int ReadQueued(int n) {
    if (n <= 0)
        return 0;
    const int got = ComRd(comPort, reinterpret_cast<char*>(rxBuf), std::min(n, kComBufBytes));
    return std::max(got, 0);
}

}  // namespace

int SendFrame(uint16_t command, uint16_t group, uint16_t offset, uint16_t address, uint16_t count,
              bool flushFirst) {
    txCommand = command;
    BuildTxFrame(command, group, offset, address, count);
    if (flushFirst) {
        FlushInQ(comPort);
        FlushOutQ(comPort);
    }
    return ComWrt(comPort, reinterpret_cast<const char*>(txBuf), FrameBytes());
}

int WaitForInQ(int count, double limit, bool processEvents) {
    const double t0 = Timer();
    int n = GetInQLen(comPort);
    for (;;) {
        if (n >= count)
            return n;
        const double elapsed = Timer() - t0;
        if (elapsed > limit)
            return n;
        if (processEvents) {
            ProcessSystemEvents();
        } else if (ComWaitInput(comPort, limit - elapsed + kLookSeconds) < 0) {
            Delay(kLookSeconds);
        }
        n = GetInQLen(comPort);
    }
}

void PauseFixed(double seconds) {
    const double t0 = Timer();
    for (double elapsed = 0.0; elapsed < seconds; elapsed = Timer() - t0)
        Delay(seconds - elapsed);
}

void ReadFirmwareInfo() {
    char text[kFirmwareTextBufBytes];
    std::memset(text, 0, sizeof text);
    SendFrame(CMD_FIRMWARE_TEXT, 0, 0, 0, 0, true);
    PauseFixed(kFirmwareTextPause);
    const int n = GetInQLen(comPort);
    if (!OneOf(kFirmwareTextBytes, n)) {
        // What came stays queued until the next flush.
        AppendStatus(kNoFirmwareText);
        return;
    }
    ComRdTerm(comPort, text, n, 0);
    AppendStatus(text);
    AppendStatus("\n");
}

void RestartSensor() {
    FillTestPattern();
    transferOk = 1;
    SendFrame(CMD_RESTART, 0, 0, 0, 0, true);
    const int n = WaitForInQ(FrameBytes(), kRestartWait, false);
    if (ReadQueued(n) != FrameBytes()) {
        // No answer is taken as a sensor that restarts without one; the user resets it by hand.
        AppendStatus(kRestartFailure);
        AppendStatus(kRestartUnanswered);
        return;
    }
    DecodeRxFrame();
    if (OneOf(kRestartStatus, rxWords[0]) && rxWords[1] == CMD_RESTART &&
        rxWords[2] == kRestartAccepted) {
        return;
    }
    AppendStatus(kRestartFailure);
    AppendStatus(kRestartRefused);
    transferOk = 0;
}

void WaitWriteAck(int words) {
    const int n = WaitForInQ(FrameBytes(), kEEPROMAnswerWait, true);
    if (ReadQueued(n) != FrameBytes()) {
        ReportTransferFailure();
        return;
    }
    // The answer echoes the bytes after the status word: the command, and for a write the
    // address, the count and the data.
    const int echoEnd = std::clamp(2 * words, 2, FrameBytes());
    transferOk = 1;
    if (rxBuf[0] != 0x00 || !OneOf(kAckStatus, rxBuf[1]) ||
        std::memcmp(rxBuf + 2, txBuf + 2, static_cast<size_t>(echoEnd - 2)) != 0) {
        transferOk = 0;
    }
    if (transferOk == 0)
        ReportTransferFailure();
}

int ReadEEPROMBlock(uint16_t address, uint16_t words[8]) {
    SendFrame(CMD_READ_BLOCK, 0, 0, address, kEEPROMBlockWords, false);
    const int n = WaitForInQ(FrameBytes(), kEEPROMAnswerWait, true);
    if (ReadQueued(n) != FrameBytes()) {
        ReportTransferFailure();
        return 0;
    }
    DecodeRxFrame();
    // The echoed address and count are not compared with the request.
    if (!OneOf(kReadStatus, rxWords[0]) || rxWords[1] != CMD_READ_BLOCK) {
        ReportTransferFailure();
        return 0;
    }
    std::copy_n(rxWords + kReadDataWord, kEEPROMBlockWords, words);
    return 1;
}

void ReportTransferFailure() {
    transferOk = 0;
    updateGo = 0;
    AppendStatus(kTransferFailure);
}
