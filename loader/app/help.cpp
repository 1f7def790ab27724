/*
 * Maps firmware-update controls to their help texts and gives each control's callback one shape. A
 * commit runs the given action, a right click shows the control's text in a popup, and every other
 * event is ignored.
 */
#include "loader/app/help.h"

#include "loader/loader_uir.h"
#include "platform/ui/ui.h"

namespace {

constexpr const char* kHelpTitle = "INFO!";

// One control and its help text. The table is searched in order, so if a control appears twice the
// first row wins.
struct HelpRow {
    int control;
    const char* text;
};

// clang-format off
constexpr HelpRow kHelpTexts[] = {
    {FWUD_CONNECT,    "Try to connect sensor."},                                  // CBF_ButtonTryToConnect
    {FWUD_COMPORT,    "Select a serial COM-PORT."},                               // CBF_EditSelectComPort
    {FWUD_BAUDINDEX,  "Select the Baudrate for data transfer. \n\nAttention! Sensor and user surface \nmust work with the same Baudrate. "},  // CBF_EditSelectBaudrate
    {FWUD_READEEPROM, "Read EEPROM data and store backup on hard disk!"},         // CBF_ButtonReadEEPROM
    {FWUD_SAVEEEPROM, "Save a selectable backup of EEPROM data to sensor."},      // CBF_ButtonSaveEEPROM
    {FWUD_EEPROMFILE, "Dislays EEPROM backup File."},                             // CBF_DispEEPROMTransferFile
    {FWUD_READFW,     "Load firmware from hard disk."},                           // CBF_ButtonReadFW
    {FWUD_CLEAR,      "Clear status window."},                                    // CBF_ButtonClearWindow
    {FWUD_ARM,        "Update sensor with new firmware."},                        // CBF_ButtonArmJX
    {FWUD_DISARM,     "Cancle backup.\nWait at least 30 seconds before you use this button!"},  // CBF_ButtonDisarmJX
    {FWUD_STATUS,     "Displays status of firmware update."},                     // CBF_DispStatus
};
// clang-format on

const char* HelpText(int control) {
    for (const HelpRow& row : kHelpTexts) {
        if (row.control == control)
            return row.text;
    }
    // A control without a row yields null, which ShowHelpPopup takes as no popup.
    return nullptr;
}

}  // namespace

void ShowHelpPopup(int control) {
    if (const char* text = HelpText(control))
        MessagePopup(kHelpTitle, text);
}

int CommitOrHelp(int control, int event, void (*commit)()) {
    // With a null commit, the control only shows its help on a right click.
    if (event == EVENT_COMMIT && commit != nullptr) {
        commit();
    } else if (event == EVENT_RIGHT_CLICK) {
        ShowHelpPopup(control);
    }
    // The result is 0 for every event and whatever commit did.
    return 0;
}
