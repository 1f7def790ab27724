#include "loader/link/com232.h"

#include <cstdio>
#include <iterator>

#include "loader/link/frames.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"

int16_t comStatus;
char comErrorText[kComErrorTextLen];

namespace {

constexpr long kBaudRates[] = {9600, 19200, 38400, 57600, 115200};
constexpr int kOtherBaudIndex = 1;
static_assert(kBaudRates[kOtherBaudIndex] == 19200);

// The platform's time limit of the library's own reads and writes. The boot loader may hold the
// line with XOFF while it programs, hence the long one.
constexpr double kNormalComTime = 2.0;
constexpr double kBootLoaderComTime = 60.0;

// No entry for -13: the loader shows it as any other unknown code.
struct ComErrorText {
    int code;
    const char* text;
};
// clang-format off
constexpr ComErrorText kComErrorTexts[] = {
    {-1, "Unknown system error"},
    {-2, "Invalid port number"},
    {-3, "Port is not open"},
    {-4, "Unknown I/0 error"},
    {-6, "No serial port found"},
    {-7, "Cannot open port"},
    {-99, "Timeout"},
};
// clang-format on
constexpr const char* kOtherComError = "RS-232 error!";

// Opens comPort at the rate; on success sets the time limit, flushes and sets the handshakes.
void OpenPort(long baud, double comTime, int xMode) {
    CloseCom(comPort);
    comStatus =
        static_cast<int16_t>(OpenComConfig(comPort, "", baud, 0, 8, 1, kComBufBytes, kComBufBytes));
    if (comStatus < 0) {
        std::snprintf(comErrorText, sizeof comErrorText, "%s\n", ComErrorTexts(comStatus));
        AppendStatus(comErrorText);
        return;
    }
    SetComTime(comPort, comTime);
    FlushInQ(comPort);
    FlushOutQ(comPort);
    SetCTSMode(comPort, 0);
    SetXMode(comPort, xMode);
}

}  // namespace

int BaudIndexUsed(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kBaudRates)))
        return kOtherBaudIndex;
    return index;
}

long BaudIndexTable(int index) {
    return kBaudRates[BaudIndexUsed(index)];
}

const char* ComErrorTexts(int code) {
    for (const auto& e : kComErrorTexts) {
        if (e.code == code)
            return e.text;
    }
    return kOtherComError;
}

void AppendStatus(const char* text) {
    SetCtrlVal(panelFwud, FWUD_STATUS, text);
}

void OpenComPort() {
    OpenPort(BaudIndexTable(baudIndex), kNormalComTime, 0);
}

void OpenBootLoaderPort() {
    OpenPort(kBootLoaderBaudRate, kBootLoaderComTime, 1);
}

void CloseComPort() {
    CloseCom(comPort);
}
