// One request to the sensor and the wait for its answer. Every sender of the program writes its
// frame with SendFrame and waits with AwaitAnswer; what differs between the senders is a row of
// the exchange table below, so the protocol lives in one place.
#pragma once

#include <cstdint>

#include "scope/link/com232.h"
#include "scope/link/frame.h"
#include "scope/link/queries.h"

// Queues emptied before a request is written, in the order named.
enum class Flush { IN, IN_OUT, OUT_IN };

inline constexpr int kAnyKind = -1;   // any decoded answer ends the wait
inline constexpr int kRawAnswer = 0;  // no frame: the answer is raw bytes read from the queue
inline constexpr int kAnySet = -1;

struct Exchange {
    uint16_t command;
    Flush flush;
    // Word 0 from frameSync instead of the constant 0x0055 (the data-block request).
    bool frameSyncWord;
    // The receive callback is taken off the port before the write and put back once the raw
    // answer is read; a raw request without it needs its caller to have detached the callback.
    bool detach;
    // Events are processed once right after the write, before the sender shows its text.
    bool eventsAfterWrite;
    // A frame answer of this kind ends the wait (kAnyKind: any kind); kRawAnswer for raw bytes.
    int kind;
    // Raw answers: the wait ends once this many bytes are queued, and reads all of them.
    int bytes;
    // The RUN loop's wait: any frame, or a stop of the loop (transferState), also ends it.
    bool endsLoop;
    double limit;
};

// clang-format off
//                                           command             flush          sync   detach  events  kind                bytes             loop   limit
inline constexpr Exchange kSendRAM        = {CMD_SEND_RAM,       Flush::IN,     false, false,  false,  ANSWER_DATA,        0,                false, comTimeout};
inline constexpr Exchange kGetRAM         = {CMD_GET_RAM,        Flush::IN_OUT, false, false,  false,  ANSWER_DATA,        0,                false, comTimeout};
inline constexpr Exchange kSendEEPROM     = {CMD_SEND_EEPROM,    Flush::IN,     false, false,  false,  ANSWER_DATA,        0,                false, comTimeout};
inline constexpr Exchange kGetEEPROM      = {CMD_GET_EEPROM,     Flush::IN_OUT, false, false,  false,  ANSWER_DATA,        0,                false, comTimeout};
inline constexpr Exchange kEchoCheck      = {CMD_ECHO,           Flush::OUT_IN, false, false,  false,  kAnyKind,           0,                false, comTimeout};
inline constexpr Exchange kTeach          = {CMD_TEACH,          Flush::IN_OUT, false, false,  true,   ANSWER_DATA,        0,                false, comTimeout};
inline constexpr Exchange kFirmwareText   = {CMD_FIRMWARE_TEXT,  Flush::IN_OUT, false, true,   false,  kRawAnswer,         kFirmwareTextLen, false, comTimeout};
inline constexpr Exchange kMeasurement    = {CMD_MEASUREMENT,    Flush::IN_OUT, false, false,  false,  ANSWER_MEASUREMENT, 0,                false, comTimeout};
inline constexpr Exchange kRunMeasurement = {CMD_MEASUREMENT,    Flush::IN_OUT, false, false,  false,  ANSWER_MEASUREMENT, 0,                true,  comTimeout};
inline constexpr Exchange kDataBlock      = {CMD_DATA64,         Flush::OUT_IN, true,  false,  false,  kRawAnswer,         kData64Bytes,     false, comTimeout};
inline constexpr Exchange kHardwareInfo   = {CMD_HARDWARE_INFO,  Flush::OUT_IN, false, false,  false,  kAnyKind,           0,                false, comTimeout};
inline constexpr Exchange kResetAnalog    = {CMD_RESET_ANALOG,   Flush::IN_OUT, false, false,  true,   ANSWER_DATA,        0,                false, comTimeout};
inline constexpr Exchange kStoreAutoThd   = {CMD_STORE_AUTO_THD, Flush::IN_OUT, false, false,  false,  ANSWER_DATA,        0,                false, comTimeout};
inline constexpr Exchange kXFlashClear    = {CMD_XFLASH_CLEAR,   Flush::IN_OUT, false, false,  false,  ANSWER_DATA,        0,                false, comTimeout};
inline constexpr Exchange kXFlashWrite    = {CMD_XFLASH_WRITE,   Flush::IN_OUT, false, false,  false,  ANSWER_DATA,        0,                false, comTimeout};
inline constexpr Exchange kBaudChange     = {CMD_BAUD_CHANGE,    Flush::IN_OUT, false, false,  false,  ANSWER_DATA,        0,                false, comTimeout};
// clang-format on

// Builds the request of x with the parameter word and 15 payload words in txBuf and writes its
// 36 bytes to comPort (SendFrameOn: to port), as the row says: callback detached, queues
// flushed, rxResult cleared for a frame answer, events processed after the write. Returns what
// ComWrt returned.
int SendFrame(const Exchange& x, uint16_t parameter, const uint16_t* payload);
int SendFrameOn(int port, const Exchange& x, uint16_t parameter, const uint16_t* payload);

// How a wait ended. answered and ranOut are taken at the same look, so a sender can let either
// decide when both hold.
struct AnswerWait {
    bool answered = false;  // the awaited answer is there
    bool ranOut = false;    // more than the row's limit has passed
    int queued = 0;         // raw answers: the queue length at the last look
    int read = 0;           // raw answers: the bytes read into rxBuf
};

// Waits for the answer of x from now (AwaitAnswerSince: from t0), processing events between
// looks; the receive callback delivers frames meanwhile. With a set number, only a frame answer
// whose word 2 is that set ends the wait: a late answer to the other set's request is dropped.
// A raw answer is then read whole into rxBuf, and the callback put back when the row detached it.
AnswerWait AwaitAnswer(const Exchange& x, int set = kAnySet);
AnswerWait AwaitAnswerSince(const Exchange& x, double t0);
