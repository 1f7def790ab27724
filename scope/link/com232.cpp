/*
 * Holds the serial link's settings and receive state and opens the port to the sensor.
 * OpenLinkPort configures the port and installs RX_Receive_Function. That callback reads each full
 * frame of kFrameBytes, decodes it through GetRxBuf36 into rxResult and sets rxReady, and the
 * request loops poll those two flags. Status messages pass through statusText, a fixed buffer
 * shown on the main panel.
 */
#include "scope/link/com232.h"

#include <cstdio>
#include <cstring>

#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"
#include "scope/control_attributes.h"
#include "scope/link/exchange.h"
#include "scope/link/frame.h"
#include "scope/scope_uir.h"
#include "scope/state.h"

uint16_t comPort = 1;
uint16_t baudIndex = 1;
uint16_t savedComPort = 1;
uint16_t savedBaudIndex = 1;
int rxResult = 0;
int rxReady = 0;
char statusText[kStatusTextLen + 1];

namespace {

// Indexes 0 to 4 map to these rates; BaudIndexTable returns 19200 for any other index, e.g. -1 or
// 7.
constexpr long kBaudRates[] = {9600, 19200, 38400, 57600, 115200};
constexpr long kDefaultBaudRate = 19200;

struct ComErrorText {
    int code;
    const char* text;
};
// Negative port result codes with their text; any code not listed gives kOtherComError.
constexpr ComErrorText kComErrorTexts[] = {
    {-1, "Unknown system error"}, {-2, "Invalid port number"},
    {-3, "Port is not open"},     {-4, "Unknown I/0 error"},
    {-6, "No serial port found"}, {-7, "Cannot open port"},
    {-13, "Invalid parameter"},   {-99, "Timeout"},
};
constexpr const char* kOtherComError = "RS-232 error!";

}  // namespace

long BaudIndexTable(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kBaudRates)))
        return kDefaultBaudRate;
    return kBaudRates[index];
}

const char* ComErrorTexts(int code) {
    for (const auto& e : kComErrorTexts) {
        if (e.code == code)
            return e.text;
    }
    return kOtherComError;
}

void SetStatusText(const char* text) {
    // snprintf cuts the text at kStatusTextLen characters and always terminates the buffer.
    std::snprintf(statusText, sizeof statusText, "%s", text);
}

void ShowStatusText() {
    Status(statusText);
}

static void AttachRxCallbackTo(int port) {
    // DetachRxCallback installs the same count and character with mask 0 and no function.
    InstallComCallback(port, rxEventMask, kRxNotifyCount, kRxEventChar, RX_Receive_Function,
                       nullptr);
}

void AttachRxCallback() {
    AttachRxCallbackTo(comPort);
}

void DetachRxCallback() {
    InstallComCallback(comPort, 0, kRxNotifyCount, kRxEventChar, nullptr, nullptr);
}

int OpenLinkPort(int port, int baudIdx) {
    // Opens with no device name, no parity, 8 data bits, 1 stop bit and equal queues. On failure
    // only the code's text goes to statusText, and nothing else is configured.
    const int r =
        OpenComConfig(port, "", BaudIndexTable(baudIdx), 0, 8, 1, kComQueueBytes, kComQueueBytes);
    if (r < 0) {
        SetStatusText(ComErrorTexts(r));
        return r;
    }
    // The time-out is set, both queues are emptied and CTS handshaking is turned off, all before
    // the callback is attached.
    SetComTime(port, comTimeout);
    FlushInQ(port);
    FlushOutQ(port);
    SetCTSMode(port, 0);
    AttachRxCallbackTo(port);
    return r;
}

int InitRS232(int port, int baudIdx) {
    // The port control is set even when the open fails. The failure text that OpenLinkPort stored
    // then reaches both status lines.
    SetCtrlVal(panelMain, MAIN_COMPORT, port);
    const int r = OpenLinkPort(port, baudIdx);
    if (r >= 0) {
        FlushInQ(port);
        FlushOutQ(port);
        SetStatusText("RS232-Init successful!");
    }
    ShowStatusText();
    SetCtrlVal(panelConnect, CONNECT_STATUS, statusText);
    return r;
}

void RX_Receive_Function(int port, int eventMask, void* /*callbackData*/) {
    if ((eventMask & rxEventMask) == 0)
        return;
    const int n = ComRd(port, reinterpret_cast<char*>(rxBuf), kFrameBytes);
    // A frame cut short by a failing port is not an answer: decoding it would hand the waiting
    // request whatever the buffer held before. Its wait runs into the time-out instead.
    if (n == kFrameBytes) {
        rxResult = GetRxBuf36();
        rxReady = 1;
    }
    // The input queue is flushed after every notification, so bytes beyond one frame are dropped.
    FlushInQ(port);
}

void RX_Receive_18bytes(int /*port*/, int eventMask, void* /*callbackData*/) {
    if ((eventMask & rxEventMask) == 0)
        return;
    // Waits for at least kFrameBytes bytes and reads at most kLinkBufferBytes. The result is
    // marked ANSWER_SHORT without being decoded.
    int n = GetInQLen(comPort);
    if (n < kFrameBytes)
        return;
    if (n > kLinkBufferBytes)
        n = kLinkBufferBytes;
    n = ComRd(comPort, reinterpret_cast<char*>(rxBuf), n);
    if (n < kFrameBytes)
        return;
    char text[kStatusTextLen + 1];
    std::snprintf(text, sizeof text, "RX-buf-len: %d", n);
    SetStatusText(text);
    ShowStatusText();
    rxResult = ANSWER_SHORT;
    rxReady = 1;
}

int WaitRxFull() {
    // rxResult is cleared first so a result left from an earlier answer does not count. On a
    // time-out it is cleared again and ANSWER_NONE is returned.
    rxResult = ANSWER_NONE;
    // Any answer, as the echo check awaits it.
    if (AwaitAnswer(kEchoCheck).ranOut) {
        SetStatusText("Timeout-RS-232...");
        ShowStatusText();
        rxResult = ANSWER_NONE;
    }
    return rxResult;
}
