/*
 * Saves and restores the main panel's place, the package and backup paths and the port settings as
 * one INI text file at settingsPath. Reading first sets both paths to projectDir, then takes the
 * keys only from a file whose type string matches exactly, and shows the backup path in every
 * case. Writing builds every key anew and first copies the port controls into the globals comPort
 * and baudIndex. The paths and those two globals are the state shared with the rest of the
 * program.
 */
#include "loader/app/settings.h"

#include <cstdio>
#include <cstring>

#include "loader/link/com232.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/inifile/inifile.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"

namespace {

// clang-format off
constexpr const char* kGeneral       = "GENERAL INFO";
constexpr const char* kPosition      = "PANEL POSITION";
constexpr const char* kDirectories   = "DIRECTORIES";
constexpr const char* kCommunication = "COMMUNICATION SETTINGS";

constexpr const char* kFileTypeKey = "FILE TYPE:";
constexpr const char* kVersionKey  = "SCOPE VERSION:";
constexpr const char* kLeftKey     = "MAINPANEL LEFT";
constexpr const char* kTopKey      = "MAINPANEL TOP";
constexpr const char* kIniFileKey  = "INI FILE";
constexpr const char* kEEPROMKey   = "EEPROM FILE";
constexpr const char* kComPortKey  = "COMPORT";
constexpr const char* kBaudKey     = "BAUDRATE";

constexpr const char* kFileType = "Panel Settings";
constexpr const char* kVersion  = "Quillet V4.1";

constexpr int kDefaultLeft    = 10;
constexpr int kDefaultTop     = 40;
constexpr int kDefaultComPort = 1;
constexpr int kDefaultBaud    = 4;  // 115200 baud
// clang-format on

constexpr int kFileTypeLen = 1023;

// snprintf cuts at the array's size and always terminates, so a source of any length gives a valid
// string.
void CopyPath(char (&dst)[MAX_PATHNAME_LEN], const char* src) {
    std::snprintf(dst, sizeof dst, "%s", src);
}

// A path over kLoaderPathLen characters counts as missing: a cut path names another file.
void ReadPath(IniText ini, const char* key, char (&path)[MAX_PATHNAME_LEN]) {
    // The buffer has room for one character more than kLoaderPathLen, so a longer stored path
    // reads as kLoaderPathLen + 1 characters and is refused instead of being cut silently.
    char value[kLoaderPathLen + 2];
    if (Ini_GetStringIntoBuffer(ini, kDirectories, key, value, sizeof value) > 0 &&
        std::strlen(value) <= static_cast<std::size_t>(kLoaderPathLen)) {
        CopyPath(path, value);
    } else {
        CopyPath(path, projectDir);
    }
}

int ReadInt(IniText ini, const char* section, const char* key, int fallback) {
    // The value starts as fallback and the result of Ini_GetInt is not checked, so whatever the
    // call leaves in value is returned.
    int value = fallback;
    Ini_GetInt(ini, section, key, &value);
    return value;
}

void TakeSettings(IniText ini) {
    char fileType[kFileTypeLen + 1];
    Ini_GetStringIntoBuffer(ini, kGeneral, kFileTypeKey, fileType, sizeof fileType);
    // The file type alone is compared with its case; any other file is none of ours.
    if (std::strcmp(fileType, kFileType) != 0)
        return;
    const int left = ReadInt(ini, kPosition, kLeftKey, kDefaultLeft);
    const int top = ReadInt(ini, kPosition, kTopKey, kDefaultTop);
    // SetPanelPos takes top before left, the reverse of the order the keys are read in; missing
    // keys put the panel at top 40, left 10.
    SetPanelPos(panelMain, top, left);
    ReadPath(ini, kIniFileKey, iniFilePath);
    ReadPath(ini, kEEPROMKey, eepromFilePath);
    SetCtrlVal(panelFwud, FWUD_COMPORT, ReadInt(ini, kCommunication, kComPortKey, kDefaultComPort));
    // The panel shows the rate the port will open at, and that is what is stored again.
    SetCtrlVal(panelFwud, FWUD_BAUDINDEX,
               BaudIndexUsed(ReadInt(ini, kCommunication, kBaudKey, kDefaultBaud)));
}

}  // namespace

void ReadPanelSettings() {
    // Both paths are set before the file is looked at, so a missing file, an unreadable one or one
    // of another type still leaves them defined.
    CopyPath(iniFilePath, projectDir);
    CopyPath(eepromFilePath, projectDir);
    // The file is read only when GetFileInfo reports it there; otherwise the panels keep the
    // values they were loaded with.
    if (GetFileInfo(settingsPath, nullptr) > 0) {
        if (IniText ini = Ini_New(0)) {
            // A file that cannot be read is one without keys.
            Ini_ReadFromFile(ini, settingsPath);
            TakeSettings(ini);
            Ini_Dispose(ini);
        }
    }
    // The backup path is shown whether it came from the file or stayed at projectDir.
    SetCtrlVal(panelFwud, FWUD_EEPROMFILE, eepromFilePath);
}

void WritePanelSettings() {
    IniText ini = Ini_New(0);
    if (!ini)
        return;
    Ini_PutString(ini, kGeneral, kFileTypeKey, kFileType);
    Ini_PutString(ini, kGeneral, kVersionKey, kVersion);
    // Both start at 0, so a position that cannot be read is stored as 0.
    int left = 0;
    int top = 0;
    GetPanelAttribute(panelMain, ATTR_LEFT, &left);
    GetPanelAttribute(panelMain, ATTR_TOP, &top);
    Ini_PutInt(ini, kPosition, kLeftKey, left);
    Ini_PutInt(ini, kPosition, kTopKey, top);
    Ini_PutString(ini, kDirectories, kIniFileKey, iniFilePath);
    Ini_PutString(ini, kDirectories, kEEPROMKey, eepromFilePath);
    // The controls are copied into comPort and baudIndex first, so the file stores what the panel
    // shows, and the globals match the panel afterwards too.
    GetCtrlVal(panelFwud, FWUD_COMPORT, &comPort);
    GetCtrlVal(panelFwud, FWUD_BAUDINDEX, &baudIndex);
    Ini_PutInt(ini, kCommunication, kComPortKey, comPort);
    Ini_PutInt(ini, kCommunication, kBaudKey, baudIndex);
    Ini_WriteToFile(ini, settingsPath);
    Ini_Dispose(ini);
}
