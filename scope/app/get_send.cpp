/*
 * Handles the GET and SEND buttons and the three radio buttons that choose where parameters come
 * from or go to: sensor RAM, sensor EEPROM or a parameter file. memTarget is kept by the radio
 * callbacks and picks the path. SEND reads the panels into the two parameter sets, then either
 * writes a file or sends set 0 and then set 1 as frames, waiting for an answer to each. GET either
 * reads a file into the sets or requests set 0 and then set 1 from the sensor, and it refreshes
 * the panels only once set 1 has arrived. transferState, rxResult, frameSync and paraFilePath are
 * shared with the rest of the program.
 */
#include "scope/app/get_send.h"

#include <cstring>

#include "platform/ui/ui.h"
#include "platform/utility/utility.h"
#include "scope/app/callbacks.h"
#include "scope/app/help.h"
#include "scope/app/panel_values.h"
#include "scope/app/para_files.h"
#include "scope/app/threshold.h"
#include "scope/control_attributes.h"
#include "scope/link/com232.h"
#include "scope/link/exchange.h"
#include "scope/link/frame.h"
#include "scope/link/payload.h"
#include "scope/paraset.h"
#include "scope/scope_uir.h"
#include "scope/state.h"

namespace {

// Right-click help texts, shown in a help box by ToggleHelpBox.
constexpr const char* kHelpSend =
    "SEND-BUTTON:\nSend parameter-frame to EEPROM- or\nRAM-memory of the MIRX-sensor!";
constexpr const char* kHelpGet =
    "GET-BUTTON:\nGet parameter-frame of MIRX-sensor\nfrom EEPROM- or RAM-memory ...";
// Default file name and filter offered by the file popup.
constexpr const char* kParaFileName = "MIRX-PARA.ini";
constexpr const char* kParaFileFilter = "*.ini";
// Pause passed to Delay between the exchange for set 0 and the one for set 1.
constexpr double kBetweenSets = 0.1;

// The stored curve of the threshold mode is read again so the video graph matches the sets.
void ReloadThresholdCurve() {
    // The curve is drawn on the video graph, so that graph is shown and the other two are hidden.
    SetCtrlAttribute(panelMain, MAIN_VIDEO_GRAPH, ATTR_VISIBLE, 1);
    SetCtrlAttribute(panelMain, MAIN_DATA_GRAPH, ATTR_VISIBLE, 0);
    SetCtrlAttribute(panelMain, MAIN_ROLL_GRAPH, ATTR_VISIBLE, 0);
    int diagnostics = 0;
    // With the diagnostics toggle on, the curve comes from the sensor's video limit; otherwise it
    // comes from its threshold.
    GetCtrlVal(panelMain, MAIN_TOGG_DIAG, &diagnostics);
    if (diagnostics == 1) {
        GetEEVideoLimit();
        // Copies exactly as many bytes as thresholdCurve holds.
        std::memcpy(thresholdCurve, eeVideoLimit, sizeof thresholdCurve);
    } else {
        GetEEThreshold();
        std::memcpy(thresholdCurve, eeThreshold, sizeof thresholdCurve);
    }
}

// Returns FileSelectPopup's result and leaves the chosen path in paraFilePath; callers treat a
// result of 0 or less as no file chosen.
int SelectParaFile(const char* title, int button) {
    return FileSelectPopup(popupDir, kParaFileName, kParaFileFilter, title, button, 0, 1, 1, 1,
                           paraFilePath);
}

void SendToFile() {
    // The panels are read first so that the file holds what is shown, not older values of the
    // sets.
    GetPanelValues();
    if (SelectParaFile("MIRX-Series Parameter File", VAL_OK_BUTTON) <= 0) {
        Status("Parameter saving to file failed!");
        return;
    }
    // A result of 1 means the file exists, so it is overwritten only after the user confirms.
    if (GetFileInfo(paraFilePath, nullptr) == 1) {
        if (!ConfirmPopup("ATTENTION!", "Parameter-File already exists - overwrite ?")) {
            Status("Parameter not saved to file!");
            return;
        }
        Status(SendParaToFileI(paraFilePath) == 0 ? "Parameter saved to file!"
                                                  : "Parameter saving to file failed!");
        return;
    }
    // A new file written as asked keeps "Transmit..." standing.
    if (SendParaToFileI(paraFilePath) != 0)
        Status("Parameter saving to file failed!");
}

// Exactly one target ticked; taking the tick away from any button falls back to RAM.
void RadioRule(int control, MemTarget target) {
    int on = 0;
    GetCtrlVal(panelMain, control, &on);
    // Unticking any button, RAM included, ticks RAM again, so unticking RAM leaves it ticked.
    if (!on) {
        memTarget = MEM_RAM;
        SetCtrlVal(panelMain, MAIN_RAM, 1);
        return;
    }
    memTarget = target;
    // Clears the other two buttons so that only the one just ticked stays on.
    for (int c : {MAIN_RAM, MAIN_EEPROM, MAIN_DATAFILE}) {
        if (c != control)
            SetCtrlVal(panelMain, c, 0);
    }
}

}  // namespace

// Gets one parameter set. For RAM or EEPROM it sends a request frame and copies the answer into
// the set. For a file it only refreshes the panels from sets that ReadParaFromFileI has already
// filled.
void PushGET(uint16_t target, uint16_t set) {
    bool answered = false;
    if (target != MEM_FILE) {
        const Exchange& x = target == MEM_EEPROM ? kGetEEPROM : kGetRAM;
        // The request frame is built from the set's current values.
        CopyVarsToPP(set);
        // "Waiting..." is shown only when the whole frame was written, but the answer is awaited
        // either way.
        if (SendFrame(x, set, PP) == kFrameBytes)
            Status("Waiting for parameter-frame ...");
        // Only the answer for this set: a late one for the other set must not be taken for it.
        answered = AwaitAnswer(x, set).answered;
        if (answered) {
            CopyPPtoVars(set);
            SetStatusText("Parameter-frame received! - Line Ok!");
        } else {
            SetStatusText("Timeout-RS-232...");
        }
    }
    // The panels are refreshed only after set 1 has been answered, so a GET whose set 1 times out
    // leaves the panels unchanged. A file refreshes them on both calls.
    if ((set == 1 && answered) || target == MEM_FILE) {
        // In threshold mode 1, the stored curve is read again after a sensor GET, but not after a
        // file.
        if (para0.videoThdMode == 1 && target != MEM_FILE)
            ReloadThresholdCurve();
        SetPanelValues();
    }
    // The status text is shown only for sensor exchanges; after a file GET the callback's own
    // Status stays.
    if (target != MEM_FILE)
        ShowStatusText();
}

void PushSEND(uint16_t target, uint16_t set) {
    // Frames sent by SEND are marked as coming from the PC.
    frameSync = kSyncFromPC;
    const Exchange& x = target == MEM_EEPROM ? kSendEEPROM : kSendRAM;
    CopyVarsToPP(set);
    if (SendFrame(x, set, PP) == kFrameBytes)
        Status(set == 0 ? "Transmit para0 - Line Ok!" : "Transmit para1 - Line Ok!");
    // Unlike PushGET, the answer is awaited without naming the set.
    SetStatusText(AwaitAnswer(x).answered ? "Transmission successful - Line Ok!"
                                          : "Timeout-RS-232...");
    ShowStatusText();
}

SCOPE_CTRL_CALLBACK(CC_BTNSend) {
    if (event == EVENT_RIGHT_CLICK) {
        ToggleHelpBox(panel, control, kHelpSend);
        return 0;
    }
    if (event != EVENT_COMMIT)
        return 0;
    Status("Transmit...");
    if (memTarget == MEM_FILE) {
        SendToFile();
        return 0;
    }
    // The panels are read into the sets before each set is copied into a frame.
    GetPanelValues();
    const auto target = static_cast<uint16_t>(memTarget);
    PushSEND(target, 0);
    Delay(kBetweenSets);
    PushSEND(target, 1);
    // rxResult goes back to ANSWER_MEASUREMENT only while transferState is 0; a left click on GET
    // sets transferState to 1.
    if (transferState == 0)
        rxResult = ANSWER_MEASUREMENT;
    return 0;
}

SCOPE_CTRL_CALLBACK(CC_BTNGet) {
    switch (event) {
        case EVENT_LEFT_CLICK:
            // The left click arrives before the commit, so transferState is 1 for the whole GET
            // that follows.
            transferState = 1;
            return 0;
        case EVENT_RIGHT_CLICK:
            ToggleHelpBox(panel, control, kHelpGet);
            return 0;
        case EVENT_COMMIT:
            break;
        default:
            return 0;
    }
    if (memTarget == MEM_FILE) {
        if (SelectParaFile("MIRX-Series-Parameter-File", VAL_LOAD_BUTTON) <= 0) {
            Status("Parameter not read from file!");
            return 0;
        }
        // A file the reader refuses changes nothing, neither the sets nor the panels.
        if (ReadParaFromFileI(paraFilePath) != 0) {
            Status("Parameter not read from file!");
            return 0;
        }
        Status("Parameter read from file!");
    }
    // For a file, these two calls only refresh the panels from the sets just read.
    const auto target = static_cast<uint16_t>(memTarget);
    PushGET(target, 0);
    Delay(kBetweenSets);
    PushGET(target, 1);
    Delay(kBetweenSets);
    return 0;
}

// The three radio callbacks act only on value changes; RadioRule keeps memTarget and the ticks in
// step.
SCOPE_CTRL_CALLBACK(CC_RBTRam) {
    if (event == EVENT_VAL_CHANGED)
        RadioRule(MAIN_RAM, MEM_RAM);
    return 0;
}

SCOPE_CTRL_CALLBACK(CC_RBTEeprom) {
    if (event == EVENT_VAL_CHANGED)
        RadioRule(MAIN_EEPROM, MEM_EEPROM);
    return 0;
}

SCOPE_CTRL_CALLBACK(CC_RBTFile) {
    if (event == EVENT_VAL_CHANGED)
        RadioRule(MAIN_DATAFILE, MEM_FILE);
    return 0;
}
