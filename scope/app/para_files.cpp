/*
 * Saves and restores the program's settings file and the parameter sets as files. The settings
 * file keeps the serial port, the baud index, the main window's geometry and the hardware type.
 * Reading it back also refreshes every panel through SetPanelValues. The INI parameter files go
 * through the field tables of each set, one named integer per field. The plain-number files route
 * both sets through the PP payload buffer, 15 words per set.
 */
#include "scope/app/para_files.h"

#include <cstddef>

#include "platform/formatio/formatio.h"
#include "platform/inifile/inifile.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"
#include "scope/app/panel_values.h"
#include "scope/link/com232.h"
#include "scope/link/hwinfo.h"
#include "scope/link/payload.h"
#include "scope/paraset.h"
#include "scope/scope_uir.h"
#include "scope/state.h"

namespace {

// Section and key names as they appear in the settings file; the width key keeps its trailing
// space, so it must stay as written to match existing files.
constexpr const char* kConnection = "CONNECTION";
constexpr const char* kApplication = "APPLICATION";
constexpr const char* kHardwareInfo = "HARDWAREINFO";
constexpr const char* kComPortTag = "COM Port";
constexpr const char* kBaudTag = "BAUDRATE";
constexpr const char* kPanelMaxTag = "Panel max";
constexpr const char* kPosXTag = "Panel pos. x";
constexpr const char* kPosYTag = "Panel pos. y";
constexpr const char* kWidthTag = "Panel width ";
constexpr const char* kHeightTag = "Panel height";
constexpr const char* kHwTypeTag = "Hardware-Type";
constexpr const char* kPara0Section = "PARA0";
constexpr const char* kPara1Section = "PARA1";

// Leaves the file's other attributes as they are.
constexpr int kKeepAttribute = -1;

// One integer attribute of the main panel, 0 if the call fills nothing.
int PanelInt(int attribute) {
    int v = 0;
    GetPanelAttribute(panelMain, attribute, &v);
    return v;
}

// N is the length of the field table, so every field in the table is written with no separate
// count.
template <int Set, std::size_t N>
void PutSet(IniText ini, const char* section, const ParaSet<Set>& set,
            const ParaField<Set> (&fields)[N]) {
    for (const auto& f : fields) {
        // 32-bit fields go out as the signed decimal of their bit pattern.
        Ini_PutInt(ini, section, f.iniKey,
                   static_cast<long>(static_cast<int32_t>(FieldValue(set, f))));
    }
}

template <int Set, std::size_t N>
void TakeSet(IniText ini, const char* section, ParaSet<Set>& set,
             const ParaField<Set> (&fields)[N]) {
    for (const auto& f : fields) {
        int value = 0;
        // A missing or unreadable key leaves that field unchanged, so a file with fewer keys
        // updates only what it contains.
        if (Ini_GetInt(ini, section, f.iniKey, &value) > 0) {
            SetFieldValue(set, f, static_cast<uint32_t>(value));
        }
    }
}

}  // namespace

void WriteAppVarToIniFile(const char* path) {
    IniText ini = Ini_New(0);
    if (!ini)
        return;
    uint16_t port = 0;
    uint16_t baud = 0;
    // Port and baud are taken from the connect panel's controls as currently shown, not from
    // comPort and baudIndex.
    GetCtrlVal(panelConnect, CONNECT_COMPORT, &port);
    GetCtrlVal(panelConnect, CONNECT_BAUD, &baud);
    Ini_PutInt(ini, kConnection, kComPortTag, port);
    Ini_PutInt(ini, kConnection, kBaudTag, baud);

    // Only a maximized window is recorded as 1; position and size are saved in either case.
    Ini_PutInt(ini, kApplication, kPanelMaxTag, PanelInt(ATTR_WINDOW_ZOOM) == VAL_MAXIMIZE ? 1 : 0);
    Ini_PutInt(ini, kApplication, kPosXTag, PanelInt(ATTR_LEFT));
    Ini_PutInt(ini, kApplication, kPosYTag, PanelInt(ATTR_TOP));
    Ini_PutInt(ini, kApplication, kWidthTag, PanelInt(ATTR_WIDTH));
    Ini_PutInt(ini, kApplication, kHeightTag, PanelInt(ATTR_HEIGHT));

    // A hardware type outside 1..3 is stored as 0.
    const bool known = iniHwType >= 1 && iniHwType <= 3;
    Ini_PutInt(ini, kHardwareInfo, kHwTypeTag, known ? iniHwType : 0);

    Ini_WriteToFile(ini, path);
    // Changes only the third attribute flag of the file and keeps the other three as they are.
    SetFileAttrs(path, kKeepAttribute, kKeepAttribute, 1, kKeepAttribute);
    Ini_Dispose(ini);
}

void ReadAppVarFromIniFile(const char* path) {
    IniText ini = Ini_New(0);
    // Without a readable file, the COM port control falls back to 1 and the panels are not
    // refreshed from the sets.
    if (!ini || Ini_ReadFromFile(ini, path) < 0) {
        SetCtrlVal(panelConnect, CONNECT_COMPORT, 1);
        Ini_Dispose(ini);
        return;
    }
    int v = 0;
    // A value is taken only when it is present and in range, ports 1..255 and baud indices 0..4;
    // otherwise the control and variable keep their values.
    if (Ini_GetInt(ini, kConnection, kComPortTag, &v) > 0 && v >= 1 && v <= 255) {
        SetCtrlVal(panelConnect, CONNECT_COMPORT, v);
        comPort = static_cast<uint16_t>(v);
    }
    if (Ini_GetInt(ini, kConnection, kBaudTag, &v) > 0 && v >= 0 && v <= 4) {
        SetCtrlVal(panelConnect, CONNECT_BAUD, v);
        baudIndex = static_cast<uint16_t>(v);
    }
    int panelMax = 0;
    if (Ini_GetInt(ini, kApplication, kPanelMaxTag, &panelMax) > 0) {
        // A saved maximized state wins over any stored geometry. Otherwise the position and the
        // size are each applied only when both of their keys are present.
        if (panelMax == 1) {
            SetPanelAttribute(panelMain, ATTR_WINDOW_ZOOM, VAL_MAXIMIZE);
        } else {
            int x = 0, y = 0, w = 0, h = 0;
            if (Ini_GetInt(ini, kApplication, kPosXTag, &x) > 0 &&
                Ini_GetInt(ini, kApplication, kPosYTag, &y) > 0) {
                SetPanelPos(panelMain, y, x);
            }
            if (Ini_GetInt(ini, kApplication, kWidthTag, &w) > 0 &&
                Ini_GetInt(ini, kApplication, kHeightTag, &h) > 0) {
                SetPanelSize(panelMain, h, w);
            }
            // A file from another desktop, or edited by hand, must not lose the window.
            KeepPanelOnScreen(panelMain);
        }
    }
    Ini_Dispose(ini);
    SetPanelValues();
}

int SendParaToFileI(const char* path) {
    IniText ini = Ini_New(0);
    if (!ini)
        return INI_ERR_OUT_OF_MEMORY;
    PutSet(ini, kPara0Section, para0, kPara0Fields);
    PutSet(ini, kPara1Section, para1, kPara1Fields);
    const int written = Ini_WriteToFile(ini, path);
    Ini_Dispose(ini);
    // The write result is returned only when negative; any success is reported as 0.
    return written < 0 ? written : 0;
}

int ReadParaFromFileI(const char* path) {
    IniText ini = Ini_New(0);
    if (!ini)
        return INI_ERR_OUT_OF_MEMORY;
    const int read = Ini_ReadFromFile(ini, path);
    // Only a connected sensor tells which sets fit it.
    if (read >= 0 && (iniHwType == 1 || iniHwType == 3)) {
        TakeSet(ini, kPara0Section, para0, kPara0Fields);
        TakeSet(ini, kPara1Section, para1, kPara1Fields);
    }
    Ini_Dispose(ini);
    return read < 0 ? read : 0;
}

char dataFilePath[MAX_PATHNAME_LEN];

namespace {
constexpr int kPlainValues = 30;
constexpr int kPlainWidth = 6;
}  // namespace

void SendParaToFile() {
    // The panels are read first, so the file holds what the controls show rather than older set
    // values.
    GetPanelValues();
    uint16_t values[kPlainValues];
    // PP holds one set at a time: the 15 payload words of set 0 are copied out before set 1
    // overwrites PP.
    CopyVarsToPP(0);
    for (int i = 0; i < 15; ++i)
        values[i] = PP[i];
    CopyVarsToPP(1);
    for (int i = 0; i < 15; ++i)
        values[15 + i] = PP[i];
    // Writes all 30 words; the last two arguments give the file's layout.
    ArrayToFileU16(dataFilePath, values, kPlainValues, 15, kPlainWidth);
}

void ReadParaFromFile() {
    // A result of 0 or less from the popup means nothing was chosen, and nothing changes.
    if (FileSelectPopup(popupDir, "TVOXpara.cfg", "*.cfg", "T-VOX-KN-Series-Parameter-File",
                        VAL_LOAD_BUTTON, 0, 1, 1, 1, dataFilePath) <= 0) {
        return;
    }
    uint16_t values[kPlainValues];
    // A failed read returns before PP is touched, so both sets keep their values.
    if (FileToArrayU16(dataFilePath, values, kPlainValues) != 0)
        return;
    for (int i = 0; i < 15; ++i)
        PP[i] = values[i];
    // The first 15 words become set 0 and the next 15 set 1, mirroring SendParaToFile.
    CopyPPtoVars(0);
    for (int i = 0; i < 15; ++i)
        PP[i] = values[15 + i];
    CopyPPtoVars(1);
}
