/*
 * Sends the query requests: the echo line check, the firmware text, a measurement poll, and
 * 64-point blocks of the 256-point curves. Each request goes out through its exchange-table row,
 * waits with AwaitAnswer, and reports through the status text. ReadCurve64 takes the receive
 * callback off the port for the raw block reads and puts it back when done.
 */
#include "scope/link/queries.h"

#include <cstring>

#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "scope/control_attributes.h"
#include "scope/link/com232.h"
#include "scope/link/exchange.h"
#include "scope/link/frame.h"
#include "scope/link/payload.h"
#include "scope/scope_uir.h"
#include "scope/state.h"

// One extra byte for the terminator.
char firmwareInfo[kFirmwareTextLen + 1];
uint16_t videoData[kVideoPoints];
uint16_t eeThreshold[kVideoPoints];
uint16_t eeVideoLimit[kVideoPoints];

namespace {

uint16_t* Data64Target(uint16_t type) {
    // Types 1 and 2 share eeThreshold, DATA64_VIDEO_LIMIT fills eeVideoLimit, and every other type
    // fills videoData.
    switch (type) {
        case 1:
        case 2:
            return eeThreshold;
        case DATA64_VIDEO_LIMIT:
            return eeVideoLimit;
        default:
            return videoData;
    }
}

const char* Data64WaitText(uint16_t offset) {
    switch (offset) {
        case 0:
            return "Waiting for Data[64] Block 0 ...";
        case 64:
            return "Waiting for Data[64] Block 1 ...";
        case 128:
            return "Waiting for Data[64] Block 2 ...";
        case 192:
            return "Waiting for Data[64] Block 3 ...";
        default:
            return "Waiting for Data[64] Block x ...";
    }
}

}  // namespace

// Sends para0 as payload. Returns -1 with no answer, and 1 when word 0 or 1 of the answer is
// 0x00AA. Otherwise it returns 0, and a non-data answer leaves the earlier status text.
int CheckComLine(int port) {
    CopyVarsToPP(0);
    SendFrameOn(port, kEchoCheck, 0, PP);
    const AnswerWait w = AwaitAnswer(kEchoCheck);

    int result = 0;
    if (!w.answered) {
        SetStatusText("Timeout-RS-232...");
        result = -1;
    } else if (rxResult == ANSWER_DATA) {
        PP[0] = FrameWord(rxBuf, 0);
        PP[1] = FrameWord(rxBuf, 1);
        if (PP[0] == kSyncFromSensor || PP[1] == kSyncFromSensor) {
            SetStatusText("Echo Check - Line Ok!");
            result = 1;
        } else {
            SetStatusText("read error - not sync byte 0xAA!");
            result = 0;
        }
    }
    StatusOnMainAndConnect(statusText);
    return result;
}

int GetVERSIONInfo() {
    SendFrame(kFirmwareText, 0, PP);
    StatusOnMainAndConnect("Waiting for firmware info ...");
    const AnswerWait w = AwaitAnswer(kFirmwareText);

    // The text is cut at the first NUL within the bytes read, and never runs past
    // kFirmwareTextLen.
    const int len =
        static_cast<int>(strnlen(reinterpret_cast<const char*>(rxBuf),
                                 w.read < kFirmwareTextLen ? w.read : kFirmwareTextLen));
    std::memcpy(firmwareInfo, rxBuf, len);
    firmwareInfo[len] = '\0';
    SetStatusText(firmwareInfo);

    FlushInQ(comPort);
    FlushOutQ(comPort);
    // Cleared so the next wait starts with no answer recorded.
    rxResult = ANSWER_NONE;
    return w.queued < 0 ? 0 : w.queued;
}

int PushGETRAW() {
    rxReady = 0;
    if (SendFrame(kMeasurement, 0, PP) == kFrameBytes)
        Status("Line Ok!");
    if (AwaitAnswer(kMeasurement).answered)
        return ANSWER_MEASUREMENT;
    // A time-out also stops the loop through transferState.
    Status("Timeout RS232-Line!");
    transferState = 1;
    return 0;
}

int ReadData64(uint16_t offset, uint16_t type) {
    // Word 0 of the payload carries the type, and the other words are zero.
    uint16_t payload[kPayloadWords] = {type};
    SendFrame(kDataBlock, offset, payload);
    Status(Data64WaitText(offset));
    const AnswerWait w = AwaitAnswer(kDataBlock);

    int result = 0;
    const char* text;
    // A block that would run past the curve's end is refused: the curves hold 256 points.
    if (w.read == kData64Bytes && offset <= kVideoPoints - kData64Points) {
        uint16_t* target = Data64Target(type);
        for (int i = 0; i < kData64Points; ++i)
            target[offset + i] = FrameWord(rxBuf, i);
        text = "Data[64] block received!";
        result = 1;
    } else if (w.ranOut || w.read < kData64Bytes) {
        text = "Timeout-RS-232 while reading 64 data-words!";
    } else {
        text = "More than 64 data-words !";
    }
    Status(text);
    return result;
}

// Stops at the first failed block, so earlier blocks are already written. The callback is put back
// in either case.
bool ReadCurve64(uint16_t type) {
    DetachRxCallback();
    FlushInQ(comPort);
    FlushOutQ(comPort);
    bool ok = true;
    for (uint16_t offset = 0; offset < kVideoPoints; offset += kData64Points) {
        if (ReadData64(offset, type) <= 0) {
            ok = false;
            break;
        }
    }
    AttachRxCallback();
    return ok;
}
