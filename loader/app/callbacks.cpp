// The callback table, the four panels' callbacks and the simple controls of the firmware-update
// panel.
#include "loader/app/callbacks.h"

#include "loader/app/connect.h"
#include "loader/app/help.h"
#include "loader/app/password.h"
#include "loader/app/settings.h"
#include "loader/app/startup.h"
#include "loader/link/com232.h"
#include "loader/loader_uir.h"
#include "loader/state.h"

// Each entry pairs the name the panel resources use with exactly one callback: a control callback
// in the second field or a panel callback in the third, the other left null; the four panel
// callbacks come first.
const CallbackEntry kLoaderCallbacks[] = {
    {"CBF_MAINP", nullptr, CBF_MAINP},
    {"CBF_FWUDP", nullptr, CBF_FWUDP},
    {"CBF_INIFILEP", nullptr, CBF_INIFILEP},
    {"CBF_PASSWORDP", nullptr, CBF_PASSWORDP},
    {"CBF_ButtonTryToConnect", CBF_ButtonTryToConnect, nullptr},
    {"CBF_EditSelectComPort", CBF_EditSelectComPort, nullptr},
    {"CBF_EditSelectBaudrate", CBF_EditSelectBaudrate, nullptr},
    {"CBF_ButtonClearWindow", CBF_ButtonClearWindow, nullptr},
    {"CBF_DispStatus", CBF_DispStatus, nullptr},
    {"CBF_ButtonReadFW", CBF_ButtonReadFW, nullptr},
    {"CBF_DispEEPROMTransferFile", CBF_DispEEPROMTransferFile, nullptr},
    {"CBF_ButtonReadEEPROM", CBF_ButtonReadEEPROM, nullptr},
    {"CBF_ButtonSaveEEPROM", CBF_ButtonSaveEEPROM, nullptr},
    {"CBF_ButtonArmJX", CBF_ButtonArmJX, nullptr},
    {"CBF_ButtonDisarmJX", CBF_ButtonDisarmJX, nullptr},
    {"CBF_ButtonSaveInifile", CBF_ButtonSaveInifile, nullptr},
    {"CBF_ButtonLoadInifile", CBF_ButtonLoadInifile, nullptr},
    {"CBF_ButtonReturnToFWUDP", CBF_ButtonReturnToFWUDP, nullptr},
    {"CBF_TextboxComment", CBF_TextboxComment, nullptr},
    {"CBF_GridPage", CBF_GridPage, nullptr},
    {"CBF_EditCreateEEBackup", CBF_EditCreateEEBackup, nullptr},
    {"CBF_EditProgMemFirst", CBF_EditProgMemFirst, nullptr},
    {"CBF_EditSrecFileNameP", CBF_EditSrecFileNameP, nullptr},
    {"CBF_EditSrecFileNameC", CBF_EditSrecFileNameC, nullptr},
    {"CBF_StringEnterPW", CBF_StringEnterPW, nullptr},
};
// std::size counts the entries at compile time, so adding a row to the table needs no change here.
const std::size_t kLoaderCallbackCount = std::size(kLoaderCallbacks);

// Hands the whole table and its count to RegisterCallbacks in one call.
void RegisterLoaderCallbacks() {
    RegisterCallbacks(kLoaderCallbacks, kLoaderCallbackCount);
}

namespace {

// Both the main and the firmware-update panel call this on a left double-click, and it always
// centres panelMain, not the panel that was clicked.
void CentreMainPanel() {
    SetPanelPos(panelMain, VAL_AUTO_CENTER, VAL_AUTO_CENTER);
}

}  // namespace

// Closing stores the panel settings first and only then quits the user interface with 0; every
// event returns 0.
LOADER_PANEL_CALLBACK(CBF_MAINP) {
    switch (event) {
        case EVENT_LEFT_DOUBLE_CLICK:
            CentreMainPanel();
            break;
        case EVENT_RIGHT_DOUBLE_CLICK:
            OpenPasswordPopup();
            break;
        case EVENT_CLOSE:
            WritePanelSettings();
            QuitUserInterface(0);
            break;
        default:
            break;
    }
    return 0;
}

// Same double-click handling as the main panel, but there is no close case, so closing this panel
// is ignored here.
LOADER_PANEL_CALLBACK(CBF_FWUDP) {
    switch (event) {
        case EVENT_LEFT_DOUBLE_CLICK:
            CentreMainPanel();
            break;
        case EVENT_RIGHT_DOUBLE_CLICK:
            OpenPasswordPopup();
            break;
        default:
            break;
    }
    return 0;
}

// The editor is reached only through the password popup.
LOADER_PANEL_CALLBACK(CBF_INIFILEP) {
    return 0;
}

// Only a close is handled, by removing the popup with RemovePopup(0); every other event is
// ignored.
LOADER_PANEL_CALLBACK(CBF_PASSWORDP) {
    if (event == EVENT_CLOSE)
        RemovePopup(0);
    return 0;
}

// The busy buttons stay dimmed for exactly the length of ConnectSensor and are undimmed after it
// returns; a right-click shows this control's help instead.
LOADER_CTRL_CALLBACK(CBF_ButtonTryToConnect) {
    if (event == EVENT_COMMIT) {
        DimmBusyButtons(1);
        ConnectSensor();
        DimmBusyButtons(0);
    } else if (event == EVENT_RIGHT_CLICK) {
        ShowHelpPopup(control);
    }
    return 0;
}

// Clears the status box and then appends kUpdateAdvice, so the box is left holding just the advice
// text.
LOADER_CTRL_CALLBACK(CBF_ButtonClearWindow) {
    if (event == EVENT_COMMIT) {
        ResetTextBox(panelFwud, FWUD_STATUS, "");
        AppendStatus(kUpdateAdvice);
    } else if (event == EVENT_RIGHT_CLICK) {
        ShowHelpPopup(control);
    }
    return 0;
}

// Port and baud index take effect at the next connect and are stored on exit.
LOADER_CTRL_CALLBACK(CBF_EditSelectComPort) {
    return CommitOrHelp(control, event, nullptr);
}

// Like the port control, passes the event to CommitOrHelp with no commit action.
LOADER_CTRL_CALLBACK(CBF_EditSelectBaudrate) {
    return CommitOrHelp(control, event, nullptr);
}

// The status display likewise hands every event to CommitOrHelp with no action of its own.
LOADER_CTRL_CALLBACK(CBF_DispStatus) {
    return CommitOrHelp(control, event, nullptr);
}
