// The EEPROM backup and restore: the sensor's 16 pages into a backup file, a backup file back
// into the pages the package's page table names, and the two buttons of the firmware-update
// panel that run them.
#include "loader/app/eeprom_backup.h"

#include <cstdio>
#include <string>

#include "loader/app/connect.h"
#include "loader/app/help.h"
#include "loader/ctrl_callback.h"
#include "loader/link/com232.h"
#include "loader/link/exchanges.h"
#include "loader/link/waits.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/formatio/formatio.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"

namespace {

constexpr int kBlocksPerPage = kEEPROMPageWords / kEEPROMBlockWords;
// The sensor needs this time after preparing a page before it takes the page's first write.
constexpr double kAfterPrepare = 0.2;
// Time for the sensor to come up again after the restart.
constexpr double kAfterRestart = 2.0;

// The backup file: 16 lines of 256 tab-separated decimal words.
constexpr int kFileSeparation = VAL_SEP_BY_TAB;
constexpr int kFileFieldWidth = 10;  // no effect with tab separators

constexpr const char* kBackupFileName = "EEPROM_Backup.dat";
constexpr const char* kBackupFileFilter = "*.dat";
constexpr const char* kBackupPopupTitle = "Select EEPROM Backup File ";

constexpr const char* kReading = "\nEEPROM data will be read from sensor.\n";
constexpr const char* kBackupDone = " \nSuccess! \nBackup File has been created! \n";
constexpr const char* kBackupFailed = " \nFailure! \nNo Backup File has been created! \n";
constexpr const char* kSending = "\nEEPROM data will be send to sensor.\n";
constexpr const char* kRestoreDone = " \nSuccess! \nBackup File has been saved to EEPROM!\n";
constexpr const char* kRestoreFailed = " \nFailure! \nBackup File has not been saved to EEPROM!\n";
constexpr const char* kNotABackup = "\nFile \"%s\" is not a complete EEPROM backup! \n";
constexpr const char* kProgress = ".";

constexpr const char* kExistingTitle = "ATTENTION!";
constexpr const char* kExistingQuestion =
    "File already exist! \nDo you want to select existing file?";
constexpr const char* kNoBackupChosen =
    "\nATTENTION! \nNo EEPROM Backup file was choosen! \nEEPROM Backup will not be done! \n";
constexpr const char* kBackupDeclined =
    " \nFailure! \nNo Backup File has been created! \nEEPROM Backup will not be done! \n";
constexpr const char* kNoPackage = " \nATTENTION! \nNo Firmware file was specified. \n";
constexpr const char* kNoExistingChosen =
    "\nATTENTION! \nNo existing EEPROM Backup file was choosen! \nEEPROM Saving will not be "
    "done! \n";

int WriteBackupFile() {
    return ArrayToFile(eepromFilePath, eepromImage, VAL_UNSIGNED_SHORT_INTEGER, kEEPROMWords,
                       kEEPROMPages, VAL_GROUPS_TOGETHER, VAL_GROUPS_AS_ROWS, kFileSeparation,
                       kFileFieldWidth, VAL_ASCII, VAL_TRUNCATE);
}

// eepromImage is changed only when the file holds exactly 4096 values of 0 to 65535.
int ReadBackupFile() {
    return FileToArray(eepromFilePath, eepromImage, VAL_UNSIGNED_SHORT_INTEGER, kEEPROMWords,
                       kEEPROMPages, VAL_GROUPS_TOGETHER, VAL_GROUPS_AS_ROWS, VAL_ASCII);
}

void ShowBackupFile() {
    SetCtrlVal(panelFwud, FWUD_EEPROMFILE, eepromFilePath);
}

// One page prepared and its 32 blocks written from backup group; false at the first failure,
// already reported.
bool WriteGroupToPage(int group, int page) {
    const uint16_t address = EEPROMBlockAddress(page, 0);
    SendFrame(kPagePrepare, 0, 0, address, 0);
    WaitWriteAck(kPagePrepare);
    if (transferOk != 1)
        return false;
    PauseFixed(kAfterPrepare);
    for (int b = 0; b < kBlocksPerPage; ++b) {
        const int offset = kEEPROMBlockWords * b;
        if (SendFrame(kWriteBlock, static_cast<uint16_t>(group), static_cast<uint16_t>(offset),
                      EEPROMBlockAddress(page, b), kEEPROMBlockWords) < 2 * frameWords) {
            ReportTransferFailure();
        }
        // The acknowledgement decides, also after a frame that went out only in part.
        WaitWriteAck(kWriteBlock);
        if (transferOk != 1)
            return false;
        AppendStatus(kProgress);
    }
    return true;
}

void CommitReadEEPROMBackup() {
    DimmBusyButtons(1);
    const int chosen = SelectEEPROMBackupFile();
    if (chosen <= 0) {
        AppendStatus(kNoBackupChosen);
    } else if (chosen == VAL_EXISTING_FILE_SELECTED) {
        if (ConfirmPopup(kExistingTitle, kExistingQuestion))
            ReadEEPROMBackup();
        else
            AppendStatus(kBackupDeclined);
    } else {
        ReadEEPROMBackup();
    }
    DimmBusyButtons(0);
}

void CommitRestoreEEPROMBackup() {
    if (filesLoaded != 1) {
        AppendStatus(kNoPackage);
        return;
    }
    DimmBusyButtons(1);
    if (SelectEEPROMBackupFile() == VAL_EXISTING_FILE_SELECTED)
        WriteEEPROMBackup();
    else
        AppendStatus(kNoExistingChosen);
    DimmBusyButtons(0);
}

}  // namespace

int SelectEEPROMBackupFile() {
    char drive[MAX_DRIVENAME_LEN] = "";
    char directory[MAX_DIRNAME_LEN] = "";
    SplitPath(eepromFilePath, drive, directory, nullptr);
    const std::string defaultDir = std::string(drive) + directory;
    char chosen[MAX_PATHNAME_LEN] = "";
    const int result = FileSelectPopup(defaultDir.c_str(), kBackupFileName, kBackupFileFilter,
                                       kBackupPopupTitle, VAL_OK_BUTTON, 0, 0, 1, 1, chosen);
    if (result <= 0)
        return result;
    // A path longer than the loader keeps is refused, never cut.
    if (std::string(chosen).size() > static_cast<std::size_t>(kLoaderPathLen))
        return VAL_NO_FILE_SELECTED;
    std::snprintf(eepromFilePath, sizeof eepromFilePath, "%s", chosen);
    ShowBackupFile();
    return result;
}

void ReadEEPROMBackup() {
    ShowBackupFile();
    AppendStatus(kReading);
    BeginEEPROMSequence();
    txCommand = CMD_READ_BLOCK;
    bool complete = true;
    for (int p = 0; p < kEEPROMPages && complete; ++p) {
        for (int b = 0; b < kBlocksPerPage; ++b) {
            uint16_t words[kEEPROMBlockWords];
            if (ReadEEPROMBlock(EEPROMBlockAddress(p, b), words) != 1) {
                complete = false;  // reported by the link
                break;
            }
            const int first = kEEPROMPageWords * p + kEEPROMBlockWords * b;
            for (int k = 0; k < kEEPROMBlockWords; ++k)
                eepromImage[first + k] = words[k];
            AppendStatus(kProgress);
            ProcessSystemEvents();
        }
    }
    // A file that could not be written whole is no backup: the update must not go on without one.
    if (complete && transferOk == 1 && WriteBackupFile() == 0) {
        AppendStatus(kBackupDone);
        return;
    }
    transferOk = 0;
    updateGo = 0;
    AppendStatus(kBackupFailed);
}

void WriteEEPROMBackup() {
    ShowBackupFile();
    // Pages written from an image that was not read whole would overwrite the sensor's data.
    if (ReadBackupFile() != 0) {
        char text[MAX_PATHNAME_LEN + 64];
        std::snprintf(text, sizeof text, kNotABackup, eepromFilePath);
        transferOk = 0;
        updateGo = 0;
        AppendStatus(text);
        AppendStatus(kRestoreFailed);
        return;
    }
    AppendStatus(kSending);
    BeginEEPROMSequence();
    for (int slot = 0; slot < kEEPROMPages; ++slot) {
        // -1 becomes 65535: entries of 16 or more name no page.
        const uint16_t page = static_cast<uint16_t>(pageTable[slot]);
        if (page >= kEEPROMPages)
            continue;
        if (!WriteGroupToPage(slot, page)) {
            AppendStatus(kRestoreFailed);
            return;
        }
    }
    RestartSensor();
    if (transferOk != 1) {
        AppendStatus(kRestoreFailed);
        return;
    }
    PauseProcessingEvents(kAfterRestart);
    AppendStatus(kRestoreDone);
}

LOADER_CTRL_CALLBACK(CBF_ButtonReadEEPROM) {
    return CommitOrHelp(control, event, CommitReadEEPROMBackup);
}

LOADER_CTRL_CALLBACK(CBF_ButtonSaveEEPROM) {
    return CommitOrHelp(control, event, CommitRestoreEEPROMBackup);
}
