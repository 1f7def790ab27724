/*
 * Proves the sensor link once the port is open and fetches the sensor's state.
 * InitRS232DataExchange checks the line and reads the firmware text, refusing other families, with
 * a popup for the known sibling prefixes. It then reads the hardware information and checks the
 * firmware version. Only after that does it get both RAM parameter sets and the stored threshold
 * curve. Each failure writes its text to both status lines.
 */
#include "scope/link/connect.h"

#include <cstring>

#include "platform/ui/ui.h"
#include "platform/utility/utility.h"
#include "scope/link/app_calls.h"
#include "scope/link/com232.h"
#include "scope/link/hwinfo.h"
#include "scope/link/queries.h"
#include "scope/scope_uir.h"
#include "scope/state.h"

namespace {

constexpr double kStepPause = 0.05;
constexpr int kMinimumFirmware = 310;
constexpr const char* kPopupTitle = "Attention !!!";
constexpr const char* kOwnFamily = "MIRX-";

struct SiblingLine {
    const char* prefix;
    const char* message;
};
constexpr SiblingLine kSiblingLines[] = {
    {"T-VOX-KN", "Incompatible hardware detected!\nPlease use T-VOX-KN-Scope software version!"},
    {"T-VOX-KS", "Incompatible hardware detected!\nPlease use T-VOX-KS-Scope software version!"},
    {"T-VOX-KR", "Incompatible hardware detected!\nPlease use T-VOX-KR-Scope software version!"},
};

// True when text begins with the whole prefix; an empty prefix matches any text.
bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

void ShowResult() {
    ShowStatusText();
    SetCtrlVal(panelConnect, CONNECT_STATUS, statusText);
}

// The sensor did not prove the line: the connect popup comes up for another port or rate.
void OpenConnectPopup() {
    SetCtrlVal(panelMain, MAIN_CONNECT, 1);
    SetCtrlAttribute(panelConnect, CONNECT_ACCEPT, ATTR_DIMMED, 1);
    GetCtrlVal(panelConnect, CONNECT_COMPORT, &savedComPort);
    DisplayPanel(panelConnect);
    DimmButtons(1);
}

}  // namespace

int InitRS232DataExchange(int port) {
    int r = CheckComLine(port);
    // Any result other than 1 opens the connect popup, with Accept and the transfer buttons
    // dimmed, and is returned unchanged.
    if (r != 1) {
        OpenConnectPopup();
        ShowResult();
        return r;
    }
    Delay(kStepPause);
    if (GetVERSIONInfo() < kFirmwareTextLen) {
        SetStatusText("Error reading firmware-info!");
        ShowResult();
        return 1;
    }

    // Only the own family prefix frees the transfer buttons; a sibling prefix also gets its popup.
    const bool own = StartsWith(firmwareInfo, kOwnFamily);
    DimmButtons(own ? 0 : 1);
    for (const auto& line : kSiblingLines) {
        if (StartsWith(firmwareInfo, line.prefix))
            MessagePopup(kPopupTitle, line.message);
    }
    if (!own) {
        ShowResult();
        return 1;
    }

    Delay(kStepPause);
    r = GetHARDWAREInfo();
    // A hardware read of 0 returns 0, while the other refusals after the line check return 1.
    if (r == 0) {
        SetStatusText("Error reading HARDWARE-info!");
        ShowResult();
        return 0;
    }
    // For example, firmware version 305 is refused and 310 is accepted.
    if (firmwareVersion < kMinimumFirmware) {
        MessagePopup(kPopupTitle,
                     "Incompatible hardware detected!\nPlease use T-VOX-KN-Scope software "
                     "version 3.0x !");
        SetStatusText("Please use T-VOX-KN-Scope Version 3.0x !");
        DimmButtons(1);
        ShowResult();
        return 1;
    }

    Delay(kStepPause);
    PushGET(MEM_RAM, 0);
    Delay(kStepPause);
    PushGET(MEM_RAM, 1);
    SetStatusText(firmwareInfo);
    GetEEThreshold();
    // The relative AUTO curve starts as a copy of the stored one, so a save before the slider
    // moves stores the same curve.
    std::memcpy(thresholdCurve, eeThreshold, sizeof thresholdCurve);
    ShowResult();
    return r;
}
