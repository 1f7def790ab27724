// The connect popup: trying port and baud on the sensor, keeping or dropping them, and
// switching the sensor itself to another baud rate.
#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "scope/control_attributes.h"
#include "scope/ctrl_callback.h"
#include "scope/link/app_calls.h"
#include "scope/link/com232.h"
#include "scope/link/connect.h"
#include "scope/link/exchange.h"
#include "scope/link/frame.h"
#include "scope/link/payload.h"
#include "scope/scope_uir.h"
#include "scope/state.h"

namespace {

// Help texts for the popup's buttons. A right click shows or hides them through ToggleHelpBox.
constexpr const char* kHelpTry =
    "TRY TO CONNECT BUTTON:\nOutputs a serial data-frame to sensor and\nwaiting for an echo! "
    "The data-frame is sent\nwith the preset baudrate and rs232port port number.";
constexpr const char* kHelpAccept =
    "ACCEPT COM SETTINGS BUTTON:\nExit the CONNECT-popup-window !\nStore actual settings for "
    "baudrate and rs232port port number.";
constexpr const char* kHelpDiscard =
    "DISCARD BUTTON:\nExit the CONNECT-popup-window !\nUse old settings for baudrate and "
    "rs232port port number.";

// Accept is enabled only after a Try whose data exchange returned 1. Accept stays dimmed after a
// Discard or a failed port open.
void DimAccept(bool dimmed) {
    SetCtrlAttribute(panelConnect, CONNECT_ACCEPT, ATTR_DIMMED, dimmed ? 1 : 0);
}

// Hides the help text, clears the main panel's connect control and hides the popup.
void ClosePopup() {
    SetCtrlAttribute(panelConnect, CONNECT_HELPTEXT3, ATTR_VISIBLE, 0);
    SetCtrlVal(panelMain, MAIN_CONNECT, 0);
    HidePanel(panelConnect);
}

// Writes straight into the globals comPort and baudIndex, which every later send and open uses.
void ReadPopupSettings() {
    GetCtrlVal(panelConnect, CONNECT_COMPORT, &comPort);
    GetCtrlVal(panelConnect, CONNECT_BAUD, &baudIndex);
}

// Every button of the popup first stops a running loop.
bool Stopped(int event) {
    // A left click sets transferState to 1 and returns true, so the button's callback returns at
    // once. The commit that follows arrives as a separate event and is handled on its own.
    if (event == EVENT_LEFT_CLICK)
        transferState = 1;
    return event == EVENT_LEFT_CLICK;
}

}  // namespace

SCOPE_CTRL_CALLBACK(CC_CBTNTryToConnect) {
    if (Stopped(event))
        return 0;
    if (event == EVENT_RIGHT_CLICK)
        ToggleHelpBox(panel, control, kHelpTry);
    if (event != EVENT_COMMIT)
        return 0;
    // Stops a running loop first. Processing events gives that loop a chance to see the stop
    // before its port is closed below.
    transferState = 1;
    ProcessSystemEvents();
    // The old port and baud are saved before the popup values are read, so Discard can restore
    // them.
    savedComPort = comPort;
    savedBaudIndex = baudIndex;
    CloseCom(savedComPort);
    ReadPopupSettings();
    StatusOnMainAndConnect("Init RS-232-COM-Port ...");
    if (InitRS232(comPort, baudIndex) < 0) {
        DimAccept(true);
        return 0;
    }
    // Result 1 comes both from a good line that stopped before the hardware information and from a
    // taken hardware answer. -1 and 0 leave Accept as it was.
    if (InitRS232DataExchange(comPort) == 1) {
        DimAccept(false);
        InitPanelAttributes();
    }
    return 0;
}

SCOPE_CTRL_CALLBACK(CC_CBTNAcceptComSetting) {
    if (Stopped(event))
        return 0;
    if (event == EVENT_RIGHT_CLICK)
        ToggleHelpBox(panel, control, kHelpAccept);
    if (event != EVENT_COMMIT)
        return 0;
    // Only savedComPort is updated before the settings go to the ini file.
    ReadPopupSettings();
    savedComPort = comPort;
    WriteAppVarToIniFile(iniPath);
    ClosePopup();
    return 0;
}

SCOPE_CTRL_CALLBACK(CC_CBTNDiscardComSetting) {
    if (Stopped(event))
        return 0;
    if (event == EVENT_RIGHT_CLICK)
        ToggleHelpBox(panel, control, kHelpDiscard);
    if (event != EVENT_COMMIT)
        return 0;
    // Restores the globals and the popup's controls from the values saved at the last Try.
    comPort = savedComPort;
    baudIndex = savedBaudIndex;
    SetCtrlVal(panelConnect, CONNECT_COMPORT, comPort);
    SetCtrlVal(panelConnect, CONNECT_BAUD, baudIndex);
    DimAccept(true);
    ClosePopup();
    return 0;
}

// Has no right-click help. The request carries the new baud index as its parameter with an
// all-zero payload, and is sent over the port still open at the old rate.
SCOPE_CTRL_CALLBACK(CC_CBTNChangeBaudRate) {
    if (Stopped(event) || event != EVENT_COMMIT)
        return 0;
    ReadPopupSettings();
    for (auto& w : PP)
        w = 0;
    SendFrame(kBaudChange, baudIndex, PP);
    StatusOnMainAndConnect("Try to change baudrate...");

    if (!AwaitAnswer(kBaudChange).answered) {
        SetStatusText("Timeout: changing RS-232-baudrate...");
        StatusOnMainAndConnect(statusText);
        // On a time-out the port stays open as it was.
        return 0;
    }
    SetStatusText("Baudrate-change OK!");
    FlushInQ(comPort);
    FlushOutQ(comPort);
    CloseCom(comPort);
    // The port is reopened at the new index, and Try is enabled again only when that open
    // succeeds.
    if (OpenLinkPort(comPort, baudIndex) >= 0)
        SetCtrlAttribute(panelConnect, CONNECT_TRY, ATTR_DIMMED, 0);
    StatusOnMainAndConnect(statusText);
    return 0;
}

// The port and baud controls act when the popup's buttons read them; the address field has no
// function.
SCOPE_CTRL_CALLBACK(CC_NUMrs232comport) {
    return 0;
}
SCOPE_CTRL_CALLBACK(CC_DROPBaudRate) {
    return 0;
}
SCOPE_CTRL_CALLBACK(CC_EDITIpAdress) {
    return 0;
}
