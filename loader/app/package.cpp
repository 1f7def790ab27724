// The package file's controls: its load for the update on the firmware-update panel, and the
// package editor.
#include "loader/app/package.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "loader/app/connect.h"
#include "loader/app/help.h"
#include "loader/app/package_file.h"
#include "loader/ctrl_callback.h"
#include "loader/link/com232.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"

namespace {

constexpr const char* kPopupTitle = "IniFile";
constexpr int kPageRow = 2;

// clang-format off
constexpr const char* kNoIniChosen     = "\nATTENTION! \nNO INI-FILE WAS CHOOSEN!\n";
constexpr const char* kCouldNotLoad    = "\nATTENTION! \nCOULD NOT LOAD FILE:\n";
constexpr const char* kIncomplete      = "\nFILE IS NOT COMPLETE OR IS DAMAGED!\n"
                                         "FIRMWARE UPDATE CAN NOT BE DONE!\n";
constexpr const char* kFileLoaded      = "\nFILE LOADED: \n";
constexpr const char* kNoDirectory     = "COULD NOT LOAD FIRMWARE FILE (S-RECORD FILE).\n"
                                         "MAKE SURE THAT THE S-RECORD FILE IS IN THE SAME "
                                         "DIRECTORY LIKE THE INI-FILE.\n";
constexpr const char* kNoSRecordFile   = "\nFILE DOES NOT EXIST OR IS DAMAGED!\n"
                                         "FIRMWARE UPDATE CAN NOT BE DONE!\n"
                                         "MAKE SURE THAT THE S-RECORD FILE IS IN THE SAME "
                                         "DIRECTORY LIKE THE INI-FILE!\n";
constexpr const char* kReadOk          = "\nFILE READ OK! \n"
                                         "PRESS ARM FIRMWARE LOADER TO START FIRMWARE UPDATE.\n";
constexpr const char* kAttention       = "ATTENTION!";
constexpr const char* kNoneChosen      = "No IniFile was choosen!";
constexpr const char* kAlreadyExists   = "File already exist! \n"
                                         "Do you want to select existing file?";
constexpr const char* kInfo            = "Info!";
constexpr const char* kSaved           = "File has been saved!";
constexpr const char* kNotSaved        = "File has not been saved! \n"
                                         "It could not be written.";
// clang-format on

// Long enough for any status text of this file: two paths or a comment and its frame.
constexpr int kTextLen = 2 * MAX_PATHNAME_LEN + 512;

// The directory the popup opens in: that of the last package. Before the first one
// iniFilePath names a directory itself (the program's), which is then taken whole.
void PopupDirectory(char (&dir)[MAX_DRIVENAME_LEN + MAX_DIRNAME_LEN]) {
    dir[0] = '\0';
    if (IsDirectory(iniFilePath) == 1) {
        std::snprintf(dir, sizeof dir, "%s", iniFilePath);
        return;
    }
    char drive[MAX_DRIVENAME_LEN];
    char directory[MAX_DIRNAME_LEN];
    if (SplitPath(iniFilePath, drive, directory, nullptr) == 0)
        std::snprintf(dir, sizeof dir, "%s%s", drive, directory);
}

// Every package popup alike. The chosen path becomes iniFilePath; one over the path length
// the settings keep is taken as no choice, since it could not be kept.
int PackagePopup() {
    char dir[MAX_DRIVENAME_LEN + MAX_DIRNAME_LEN];
    PopupDirectory(dir);
    char chosen[MAX_PATHNAME_LEN];
    const int result = FileSelectPopup(dir, kPackageDefaultFile, kPackageFilter, kPopupTitle,
                                       VAL_OK_BUTTON, 0, 0, 1, 1, chosen);
    if (result <= 0)
        return result;
    if (std::strlen(chosen) > static_cast<std::size_t>(kLoaderPathLen))
        return VAL_NO_FILE_SELECTED;
    std::snprintf(iniFilePath, sizeof iniFilePath, "%s", chosen);
    return result;
}

// A page cell as the signed 32-bit entry: whole numbers only, clamped to the type.
int32_t CellPage(double cell) {
    if (std::isnan(cell))
        return -1;
    return static_cast<int32_t>(std::trunc(std::clamp(cell, -2147483648.0, 2147483647.0)));
}

void TakePackage(const PackageValues& v) {
    std::memcpy(iniComment, v.comment, sizeof iniComment);
    std::memcpy(pageTable, v.pageTable, sizeof pageTable);
    progMemFirst = v.progMemFirst;
    createEEPROMBackup = v.createEEPROMBackup;
    std::memcpy(psRecordName, v.psRecordName, sizeof psRecordName);
    std::memcpy(sRecordName, v.sRecordName, sizeof sRecordName);
}

PackageValues CurrentPackage() {
    PackageValues v{};
    std::memcpy(v.comment, iniComment, sizeof v.comment);
    std::memcpy(v.pageTable, pageTable, sizeof v.pageTable);
    v.progMemFirst = progMemFirst;
    v.createEEPROMBackup = createEEPROMBackup;
    std::memcpy(v.psRecordName, psRecordName, sizeof v.psRecordName);
    std::memcpy(v.sRecordName, sRecordName, sizeof v.sRecordName);
    return v;
}

// The chosen package's directory: the most recent of the file popups' directories.
bool PackageDirectory(char (&dir)[MAX_PATHNAME_LEN]) {
    std::string recent;
    if (GetFilePopupDirHistory(&recent, 1) < 1 || recent.size() >= sizeof dir)
        return false;
    std::snprintf(dir, sizeof dir, "%s", recent.c_str());
    return true;
}

// The S-record path of name in dir, or false when it would be longer than a path is kept.
bool JoinSRecordPath(const char* dir, const char* name, char (&path)[MAX_PATHNAME_LEN]) {
    return MakePathname(dir, name, path) == 0 &&
           std::strlen(path) <= static_cast<std::size_t>(kLoaderPathLen);
}

// An S-record file must lie in the package's directory and be a regular file there: a FIFO or a
// device in its place would hold the download's open or never end.
bool SRecordFileThere(const char* name, const char* path) {
    return IsPackageFileName(name) && IsRegularFile(path) == 1;
}

void ReportMissingSRecordFile(const char* name) {
    char text[kTextLen];
    std::snprintf(text, sizeof text, "%s%s%s", kCouldNotLoad, name, kNoSRecordFile);
    AppendStatus(text);
}

void CommitLoadPackageForUpdate() {
    DimmBusyButtons(1);
    LoadFirmwareIni();
    if (filesLoaded == 1) {
        char text[kTextLen];
        std::snprintf(text, sizeof text, "%s%s%s%s", "\n", iniComment, "\n", kReadOk);
        AppendStatus(text);
    }
    DimmBusyButtons(0);
}

void CommitLoadPackageFromBackupDisplay() {
    DimmBusyButtons(1);
    LoadFirmwareIni();
    DimmBusyButtons(0);
}

void CommitSavePackage() {
    const int result = PackagePopup();
    if (result <= 0) {
        MessagePopup(kAttention, kNoneChosen);
        return;
    }
    if (result == VAL_EXISTING_FILE_SELECTED && !ConfirmPopup(kAttention, kAlreadyExists))
        return;
    // The edits are not saved until the file holds them whole; saying otherwise loses them.
    if (WriteIniFile() < 0) {
        MessagePopup(kAttention, kNotSaved);
        return;
    }
    MessagePopup(kInfo, kSaved);
}

void CommitLoadPackage() {
    if (PackagePopup() == VAL_EXISTING_FILE_SELECTED) {
        ReadIniFile();
    } else {
        MessagePopup(kAttention, kNoneChosen);
    }
}

void CommitReturnToFirmwareUpdate() {
    DisplayPanel(panelFwud);
    HidePanel(panelIniFile);
}

}  // namespace

void ReadIniFile() {
    PackageValues v{};
    if (ReadPackageFile(iniFilePath, &v) > 0)
        filesLoaded = 0;
    TakePackage(v);
    ResetTextBox(panelIniFile, INI_COMMENT, "");
    SetCtrlVal(panelIniFile, INI_COMMENT, iniComment);
    for (int slot = 0; slot < kEEPROMPages; ++slot)
        SetTableCellVal(panelIniFile, INI_PAGETABLE, MakePoint(slot + 1, kPageRow),
                        pageTable[slot]);
    SetCtrlVal(panelIniFile, INI_PROGMEMFIRST, progMemFirst);
    SetCtrlVal(panelIniFile, INI_CREATEBACKUP, createEEPROMBackup);
    SetCtrlVal(panelIniFile, INI_PSRECNAME, psRecordName);
    SetCtrlVal(panelIniFile, INI_SRECNAME, sRecordName);
}

int WriteIniFile() {
    for (int c = 1; c <= INI_PAGETABLE_COLUMNS; ++c) {
        double cell = 0;
        GetTableCellVal(panelIniFile, INI_PAGETABLE, MakePoint(c, kPageRow), &cell);
        pageTable[c - 1] = CellPage(cell);
    }
    GetCtrlVal(panelIniFile, INI_COMMENT, iniComment);
    GetCtrlVal(panelIniFile, INI_PROGMEMFIRST, &progMemFirst);
    GetCtrlVal(panelIniFile, INI_CREATEBACKUP, &createEEPROMBackup);
    GetCtrlVal(panelIniFile, INI_PSRECNAME, psRecordName);
    GetCtrlVal(panelIniFile, INI_SRECNAME, sRecordName);
    return WritePackageFile(iniFilePath, CurrentPackage());
}

void LoadFirmwareIni() {
    filesLoaded = 0;
    if (PackagePopup() != VAL_EXISTING_FILE_SELECTED) {
        AppendStatus(kNoIniChosen);
        return;
    }
    filesLoaded = 1;
    ReadIniFile();

    // A joined path longer than a path is kept makes the package incomplete, like a name
    // longer than its field.
    char dir[MAX_PATHNAME_LEN];
    const bool haveDir = PackageDirectory(dir);
    char psPath[MAX_PATHNAME_LEN] = "";
    char sPath[MAX_PATHNAME_LEN] = "";
    if (haveDir && (!JoinSRecordPath(dir, psRecordName, psPath) ||
                    !JoinSRecordPath(dir, sRecordName, sPath))) {
        filesLoaded = 0;
    }
    if (filesLoaded == 0) {
        char text[kTextLen];
        std::snprintf(text, sizeof text, "%s%s%s", kCouldNotLoad, iniFilePath, kIncomplete);
        AppendStatus(text);
        return;
    }
    char text[kTextLen];
    std::snprintf(text, sizeof text, "%s%s%s", kFileLoaded, iniFilePath, "\n");
    AppendStatus(text);
    if (!haveDir) {
        filesLoaded = 0;
        AppendStatus(kNoDirectory);
        return;
    }
    // A name that leaves the package's directory gets no path: nothing may open it.
    std::snprintf(psRecordPath, sizeof psRecordPath, "%s",
                  IsPackageFileName(psRecordName) ? psPath : "");
    std::snprintf(sRecordPath, sizeof sRecordPath, "%s",
                  IsPackageFileName(sRecordName) ? sPath : "");
    if (progMemFirst == 1 && !SRecordFileThere(psRecordName, psRecordPath)) {
        filesLoaded = 0;
        ReportMissingSRecordFile(psRecordName);
    }
    if (!SRecordFileThere(sRecordName, sRecordPath)) {
        filesLoaded = 0;
        ReportMissingSRecordFile(sRecordName);
    }
}

LOADER_CTRL_CALLBACK(CBF_ButtonReadFW) {
    return CommitOrHelp(control, event, CommitLoadPackageForUpdate);
}

LOADER_CTRL_CALLBACK(CBF_DispEEPROMTransferFile) {
    return CommitOrHelp(control, event, CommitLoadPackageFromBackupDisplay);
}

LOADER_CTRL_CALLBACK(CBF_ButtonSaveInifile) {
    if (event == EVENT_COMMIT)
        CommitSavePackage();
    return 0;
}

LOADER_CTRL_CALLBACK(CBF_ButtonLoadInifile) {
    if (event == EVENT_COMMIT)
        CommitLoadPackage();
    return 0;
}

LOADER_CTRL_CALLBACK(CBF_ButtonReturnToFWUDP) {
    if (event == EVENT_COMMIT)
        CommitReturnToFirmwareUpdate();
    return 0;
}

// The editor's values are taken from its controls when the package is saved; the controls
// themselves do nothing on any event.
LOADER_CTRL_CALLBACK(CBF_TextboxComment) {
    return 0;
}

LOADER_CTRL_CALLBACK(CBF_GridPage) {
    return 0;
}

LOADER_CTRL_CALLBACK(CBF_EditCreateEEBackup) {
    return 0;
}

LOADER_CTRL_CALLBACK(CBF_EditProgMemFirst) {
    return 0;
}

LOADER_CTRL_CALLBACK(CBF_EditSrecFileNameP) {
    return 0;
}

LOADER_CTRL_CALLBACK(CBF_EditSrecFileNameC) {
    return 0;
}
