#include "scope/link/queries.h"

#include <cstring>

#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"
#include "scope/scope_uir.h"
#include "scope/state.h"
#include "scope/link/com232.h"
#include "scope/link/frame.h"
#include "scope/link/payload.h"

char firmwareInfo[kFirmwareTextLen + 1];
uint16_t videoData[kVideoPoints];
uint16_t eeThreshold[kVideoPoints];
uint16_t eeVideoLimit[kVideoPoints];

namespace {

void ShowOnMainAndConnect(const char* text) {
    SetCtrlVal(panelMain, MAIN_STATUS, text);
    SetCtrlVal(panelConnect, CONNECT_STATUS, text);
}

bool TimedOut(double t0) {
    return Timer() - t0 > comTimeout;
}

// Reads everything queued (at most the buffer) into rxBuf; 0 on a port error.
int ReadAllQueued(int queued) {
    if (queued <= 0)
        return 0;
    if (queued > kLinkBufferBytes)
        queued = kLinkBufferBytes;
    const int r = ComRd(comPort, reinterpret_cast<char*>(rxBuf), queued);
    return r < 0 ? 0 : r;
}

uint16_t* Data64Target(uint16_t type) {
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

int CheckComLine(int port) {
    txCommand = CMD_ECHO;
    txParam = 0;
    CopyVarsToPP(0);
    FillTxBuf(CMD_ECHO, 0, PP);
    FlushOutQ(port);
    FlushInQ(port);
    ComWrt(port, reinterpret_cast<const char*>(txBuf), kFrameBytes);
    const double t0 = Timer();
    rxResult = 0;

    int result = 0;
    for (;;) {
        if (TimedOut(t0)) {
            SetStatusText("Timeout-RS-232...");
            result = -1;
            break;
        }
        ProcessSystemEvents();
        if (rxResult != 0)
            break;
    }
    if (rxResult == ANSWER_DATA) {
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
    ShowOnMainAndConnect(statusText);
    return result;
}

int GetVERSIONInfo() {
    DetachRxCallback();
    FlushInQ(comPort);
    FlushOutQ(comPort);
    txCommand = CMD_FIRMWARE_TEXT;
    txParam = 0;
    FillTxBuf(CMD_FIRMWARE_TEXT, 0, PP);
    ComWrt(comPort, reinterpret_cast<const char*>(txBuf), kFrameBytes);
    ShowOnMainAndConnect("Waiting for firmware info ...");

    const double t0 = Timer();
    int n = 0;
    for (;;) {
        ProcessSystemEvents();
        n = GetInQLen(comPort);
        if (TimedOut(t0) || n >= kFirmwareTextLen)
            break;
    }
    const int got = ReadAllQueued(n);

    const int len = static_cast<int>(strnlen(reinterpret_cast<const char*>(rxBuf),
                                             got < kFirmwareTextLen ? got : kFirmwareTextLen));
    std::memcpy(firmwareInfo, rxBuf, len);
    firmwareInfo[len] = '\0';
    SetStatusText(firmwareInfo);

    AttachRxCallback();
    FlushInQ(comPort);
    FlushOutQ(comPort);
    rxResult = 0;
    return n < 0 ? 0 : n;
}

int PushGETRAW() {
    FlushInQ(comPort);
    FlushOutQ(comPort);
    txCommand = CMD_MEASUREMENT;
    txParam = 0;
    FillTxBuf(CMD_MEASUREMENT, 0, PP);
    rxReady = 0;
    rxResult = 0;
    if (ComWrt(comPort, reinterpret_cast<const char*>(txBuf), kFrameBytes) == kFrameBytes) {
        SetCtrlVal(panelMain, MAIN_STATUS, "Line Ok!");
    }
    const double t0 = Timer();
    for (;;) {
        ProcessSystemEvents();
        if (rxResult == ANSWER_MEASUREMENT)
            return ANSWER_MEASUREMENT;
        if (TimedOut(t0)) {
            SetCtrlVal(panelMain, MAIN_STATUS, "Timeout RS232-Line!");
            transferState = 1;
            return 0;
        }
    }
}

int ReadData64(uint16_t offset, uint16_t type) {
    txCommand = CMD_DATA64;
    FlushOutQ(comPort);
    FlushInQ(comPort);
    std::memset(txBuf, 0, kFrameBytes);
    PutFrameWord(txBuf, 0, frameSync);
    PutFrameWord(txBuf, 1, CMD_DATA64);
    PutFrameWord(txBuf, 2, offset);
    PutFrameWord(txBuf, 3, type);
    ComWrt(comPort, reinterpret_cast<const char*>(txBuf), kFrameBytes);
    SetCtrlVal(panelMain, MAIN_STATUS, Data64WaitText(offset));

    const double t0 = Timer();
    bool ranOut = false;
    int n = 0;
    for (;;) {
        ProcessSystemEvents();
        n = GetInQLen(comPort);
        if (TimedOut(t0)) {
            ranOut = true;
            break;
        }
        if (n >= kData64Bytes)
            break;
    }
    const int r = ReadAllQueued(n);

    int result = 0;
    const char* text;
    // A block that would run past the curve's end is refused: the curves hold 256 points.
    if (r == kData64Bytes && offset <= kVideoPoints - kData64Points) {
        uint16_t* target = Data64Target(type);
        for (int i = 0; i < kData64Points; ++i)
            target[offset + i] = FrameWord(rxBuf, i);
        text = "Data[64] block received!";
        result = 1;
    } else if (ranOut || r < kData64Bytes) {
        text = "Timeout-RS-232 while reading 64 data-words!";
    } else {
        text = "More than 64 data-words !";
    }
    SetCtrlVal(panelMain, MAIN_STATUS, text);
    return result;
}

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
