// The loader's five exchanges with the sensor, on one send routine and one answer wait.
#include "loader/link/exchanges.h"

#include <algorithm>
#include <cstring>

#include "loader/link/com232.h"
#include "loader/link/waits.h"
#include "loader/state.h"
#include "platform/rs232/rs232.h"

namespace {

constexpr int kFirmwareTextBufBytes = 1024;
constexpr int kReadDataWord = 4;  // answer words 4 to 11 hold the block

constexpr const char* kNoFirmwareText = "CONNECTION FAILURE \n";
constexpr const char* kRestartFailure = "\nCONNECTION FAILURE \n";
constexpr const char* kRestartRefused = "Waiting for HARDWARE RESET \n";
constexpr const char* kRestartUnanswered = "Waiting for HARDWARE RESET!";
constexpr const char* kTransferFailure =
    " \nFailure! \nError occured while creating EEPROM backup! \nPlease verify sensor power "
    "supply, connection cables and comport settings! \nTry to establish connection again! \nSEE "
    "MANUAL!!!\n";

template <typename T, typename V>
bool OneOf(std::span<const T> table, V value) {
    return std::find(table.begin(), table.end(), value) != table.end();
}

// Reads the n bytes the last look at the queue found into rxBuf; returns how many came.
int ReadQueued(int n) {
    if (n <= 0)
        return 0;
    const int got = ComRd(comPort, reinterpret_cast<char*>(rxBuf), std::min(n, kComBufBytes));
    return std::max(got, 0);
}

}  // namespace

int SendFrame(const LoaderExchange& x, uint16_t group, uint16_t offset, uint16_t address,
              uint16_t count) {
    txCommand = x.command;
    BuildTxFrame(x.command, group, offset, address, count);
    if (x.flush) {
        FlushInQ(comPort);
        FlushOutQ(comPort);
    }
    return ComWrt(comPort, reinterpret_cast<const char*>(txBuf), FrameBytes());
}

int AwaitAnswer(const LoaderExchange& x) {
    if (x.wait == WaitKind::PAUSE) {
        PauseFixed(x.limit);
        return GetInQLen(comPort);
    }
    return ReadQueued(WaitForInQ({x.lengths.front(), x.limit, x.events, false}));
}

bool AnswerLengthAccepted(const LoaderExchange& x, int n) {
    return OneOf(x.lengths, n);
}

bool AnswerFrameAccepted(const LoaderExchange& x) {
    if (!x.status.empty() && !OneOf(x.status, FrameWord(rxBuf, 0)))
        return false;
    // The command is echoed in word 1; a write echoes its address, count and data after it.
    if (x.echoWords >= 2 && FrameWord(rxBuf, 1) != x.command)
        return false;
    const int echoEnd = std::min(2 * x.echoWords, FrameBytes());
    if (echoEnd > 4 && std::memcmp(rxBuf + 4, txBuf + 4, static_cast<size_t>(echoEnd - 4)) != 0)
        return false;
    return x.word2 == kAnyWord || FrameWord(rxBuf, 2) == x.word2;
}

void ReadFirmwareInfo() {
    char text[kFirmwareTextBufBytes];
    std::memset(text, 0, sizeof text);
    SendFrame(kFirmwareText, 0, 0, 0, 0);
    const int n = AwaitAnswer(kFirmwareText);
    if (!AnswerLengthAccepted(kFirmwareText, n)) {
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
    SendFrame(kRestart, 0, 0, 0, 0);
    if (!AnswerLengthAccepted(kRestart, AwaitAnswer(kRestart))) {
        // No answer is taken as a sensor that restarts without one; the user resets it by hand.
        AppendStatus(kRestartFailure);
        AppendStatus(kRestartUnanswered);
        return;
    }
    DecodeRxFrame();
    if (AnswerFrameAccepted(kRestart))
        return;
    AppendStatus(kRestartFailure);
    AppendStatus(kRestartRefused);
    transferOk = 0;
}

void WaitWriteAck(const LoaderExchange& x) {
    if (!AnswerLengthAccepted(x, AwaitAnswer(x))) {
        ReportTransferFailure();
        return;
    }
    transferOk = AnswerFrameAccepted(x) ? 1 : 0;
    if (transferOk == 0)
        ReportTransferFailure();
}

int ReadEEPROMBlock(uint16_t address, uint16_t words[8]) {
    SendFrame(kReadBlock, 0, 0, address, kEEPROMBlockWords);
    if (!AnswerLengthAccepted(kReadBlock, AwaitAnswer(kReadBlock))) {
        ReportTransferFailure();
        return 0;
    }
    DecodeRxFrame();
    // The echoed address and count are not compared with the request.
    if (!AnswerFrameAccepted(kReadBlock)) {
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

void BeginEEPROMSequence() {
    FlushInQ(comPort);
    FlushOutQ(comPort);
    transferOk = 1;
}
