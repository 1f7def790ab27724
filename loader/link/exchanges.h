// The loader's five exchanges with the sensor. Every frame is written by SendFrame and every
// answer awaited and checked as its row of the exchange table says, so that each command's
// flush, wait, limit and accepted answer stand side by side in one place.
#pragma once

#include <cstdint>
#include <span>

#include "loader/link/frames.h"

enum class WaitKind {
    PAUSE,  // a fixed pause without looking at the queue, then one look
    POLL,   // polls the queue until it holds the row's (first) answer length, or more than the
            // limit passed
};

inline constexpr int kAnyWord = -1;

struct LoaderExchange {
    uint16_t command;
    bool flush;     // FlushInQ, then FlushOutQ, before the write
    WaitKind wait;  // from right after the write
    double limit;   // seconds
    bool events;    // events processed on every pass of the wait
    // The accepted answer: its length in bytes; word 0 (the status word) one of status, or any
    // value when status is empty; words 1 to echoWords - 1 equal to the frame sent (word 1, the
    // command, included); word 2 equal to word2 unless kAnyWord.
    std::span<const int> lengths;
    std::span<const uint16_t> status;
    int echoWords;
    int word2;
};

inline constexpr int kTextLengths[] = {36, 48, 72};
inline constexpr int kFrameLength[] = {36};
inline constexpr uint16_t kRestartStatus[] = {0x0055, 0x0000, 0x00AA};
// Byte 0 0x00, byte 1 0xAA or 0x55.
inline constexpr uint16_t kEEPROMStatus[] = {0x00AA, 0x0055};
inline constexpr uint16_t kRestartAccepted = 0x00AA;

// clang-format off
//                                               command            flush  wait             limit  events  lengths       status          echo  word 2
inline constexpr LoaderExchange kFirmwareText = {CMD_FIRMWARE_TEXT, true,  WaitKind::PAUSE, 1.0,   false,  kTextLengths, {},             0,    kAnyWord};
inline constexpr LoaderExchange kRestart      = {CMD_RESTART,       true,  WaitKind::POLL,  2.0,   false,  kFrameLength, kRestartStatus, 2,    kRestartAccepted};
inline constexpr LoaderExchange kPagePrepare  = {CMD_PAGE_PREPARE,  false, WaitKind::POLL,  3.0,   true,   kFrameLength, kEEPROMStatus,  2,    kAnyWord};
inline constexpr LoaderExchange kWriteBlock   = {CMD_WRITE_BLOCK,   false, WaitKind::POLL,  3.0,   true,   kFrameLength, kEEPROMStatus,  12,   kAnyWord};
inline constexpr LoaderExchange kReadBlock    = {CMD_READ_BLOCK,    false, WaitKind::POLL,  3.0,   true,   kFrameLength, kEEPROMStatus,  2,    kAnyWord};
// clang-format on

inline constexpr const LoaderExchange* kLoaderExchanges[] = {
    &kFirmwareText, &kRestart, &kPagePrepare, &kWriteBlock, &kReadBlock};

// txCommand = the row's command, BuildTxFrame, both queues flushed when the row says, then the
// FrameBytes() bytes of txBuf written to comPort. Returns what ComWrt returns.
int SendFrame(const LoaderExchange& x, uint16_t group, uint16_t offset, uint16_t address,
              uint16_t count);

// The row's wait, from now. A pause returns the queue length it then finds, and leaves the bytes
// queued; a poll reads everything queued into rxBuf (at most its size) and returns how many bytes
// came (0 on a port error).
int AwaitAnswer(const LoaderExchange& x);

// Whether n bytes are an answer length the row accepts.
bool AnswerLengthAccepted(const LoaderExchange& x, int n);
// Whether the frame at the start of rxBuf is the row's answer to the frame in txBuf.
bool AnswerFrameAccepted(const LoaderExchange& x);

// The exchanges.
void ReadFirmwareInfo();  // command 7: the sensor's text or a failure line
void RestartSensor();     // command 0xBB: outcome in transferOk
// The answer to a page prepare (kPagePrepare) or a block write (kWriteBlock) just written;
// transferOk 1, or 0 reported.
void WaitWriteAck(const LoaderExchange& x);
int ReadEEPROMBlock(uint16_t address, uint16_t words[8]);  // command 0xB8: 1, or 0 reported
void ReportTransferFailure();

// An EEPROM sequence begins: its frames flush nothing, so both queues are flushed once here, and
// transferOk is 1 until its first failure.
void BeginEEPROMSequence();
