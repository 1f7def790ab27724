// The arm and disarm buttons of the firmware update, and the S-record download they run.
#include "loader/app/update.h"

#include <cstdio>
#include <cstring>

#include "loader/app/connect.h"
#include "loader/app/eeprom_backup.h"
#include "loader/app/help.h"
#include "loader/ctrl_callback.h"
#include "loader/link/bootloader.h"
#include "loader/link/com232.h"
#include "loader/link/exchanges.h"
#include "loader/link/waits.h"
#include "loader/state.h"
#include "platform/formatio/formatio.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"

namespace {

constexpr double kBannerWait = 30.0;
constexpr double kSilenceLimit = 30.0;
constexpr double kClosingPause = 3.0;
constexpr double kStepPause = 2.0;
// A port error ends the answer wait at once; the line phase then looks again after this long.
constexpr double kLookSeconds = 0.002;
constexpr int kRestoreBaudIndex = 1;  // 19200 baud

constexpr const char* kNoPackage = " \nATTENTION! \nNo Firmware file was specified. \n";
constexpr const char* kProgramMemory = "\nDownload of program memory.";
constexpr const char* kFirmware = "\nDownload of new firmware.";
constexpr const char* kNoBackupChosen =
    "\nATTENTION! \nNo EEPROM Backup file was choosen! \nFirmeware Update aborted!";
constexpr const char* kExistingTitle = "ATTENTION!";
constexpr const char* kExistingQuestion =
    "File already exist! \nDo you want to select existing file?";
constexpr const char* kBackupDeclined =
    " \nFailure! \nNo Backup File has been created! \nFirmeware Update aborted!";
constexpr const char* kBeforeReconnect = "\n";
constexpr const char* kBannerAborted = "\nFirmeware Update aborted!\n";
constexpr const char* kFailed = " \n\nFirmeware Update failed! \n";
constexpr const char* kNoAnswer = " \nFIRMWARE UPDATE FAILED!\nNO ANSWER RECEIVED\n";
constexpr const char* kSuccess = " \n\nFirmeware Update successful! \n";
constexpr const char* kLineAborted = " \nFirmeware Update aborted! \n";
constexpr const char* kLineTooLong =
    " \nATTENTION! \nLine %d of S-Record file \"%s\" is longer than %d characters! \nFirmeware "
    "Update aborted! \n";
constexpr const char* kLineHoldsCR =
    " \nATTENTION! \nLine %d of S-Record file \"%s\" holds a CR character! \nFirmeware Update "
    "aborted! \n";
constexpr const char* kCannotOpen =
    " \nATTENTION! \nCould not open S-Record file \"%s\"! \nFirmeware Update aborted! \n";

const char* SRecordPath(int which) {
    return which == 0 ? psRecordPath : sRecordPath;
}

// Returns false when the download must return at once (disarm), the port left as it is.
bool RunBannerPhase(BootTextWatch& watch) {
    const double t0 = Timer();
    runEnable = 1;
    updateGo = 1;
    for (;;) {
        bool done = false;
        if (BootLoaderRepliesQueued() > 0) {
            ReadBootLoaderReplies(watch);
            done = watch.Banner();
        }
        // A banner that never comes delays the lines; they are sent anyway.
        if (Timer() - t0 > kBannerWait)
            done = true;
        if (runEnable == 0) {
            AppendStatus(kBannerAborted);
            updateGo = 0;
            return false;
        }
        ProcessSystemEvents();
        if (done)
            return true;
    }
}

// Takes what has come into the status box and the watch; true when it ends the line phase.
bool TakeReplies(BootTextWatch& watch) {
    ReadBootLoaderReplies(watch);
    bool done = false;
    if (watch.Started()) {
        AppendStatus(kSuccess);
        done = true;
    }
    if (watch.Error()) {
        AppendStatus(kFailed);
        updateGo = 0;
        done = true;
    }
    return done;
}

// Returns false when the download must return at once, the file closed, the port left as it is.
bool RunLinePhase(int file, BootTextWatch& watch) {
    char line[kSRecordLineMax + 1];
    double lastAnswer = Timer();
    // Each line waits for its own answer before the next goes out, so a record left unanswered or
    // refused is noticed at that record. Only the first may go unanswered: some boot loaders say
    // nothing until the second.
    bool firstPass = true;
    for (;;) {
        bool done = false;
        // What came since the last pass took its answer (or the banner's rest) is the end of that
        // answer, never the next line's: it is taken, and acted on, before the next line goes out.
        if (BootLoaderRepliesQueued() > 0) {
            lastAnswer = Timer();
            done = TakeReplies(watch);
        }
        if (!done) {
            const int n = ReadLine(file, line, kSRecordLineMax);
            if (n > 0 && !SendBootLoaderLine(line, n)) {
                AppendStatus(kFailed);
                updateGo = 0;
                CVI_CloseFile(file);
                return false;
            }
            const int queued = WaitForBootLoaderReply();
            if (queued == 0 && !firstPass) {
                AppendStatus(kNoAnswer);
                updateGo = 0;
                CVI_CloseFile(file);
                return false;
            }
            firstPass = false;
            if (queued > 0) {
                lastAnswer = Timer();
                done = TakeReplies(watch);
            } else if (queued < 0) {
                Delay(kLookSeconds);  // a port error answers at once: no reason to spin on it
            }
        }
        if (runEnable == 0 || Timer() - lastAnswer > kSilenceLimit) {
            AppendStatus(kLineAborted);
            updateGo = 0;
            done = true;
        }
        ProcessSystemEvents();
        if (done)
            return true;
    }
}

void ChooseBackupAndRead() {
    const int chosen = SelectEEPROMBackupFile();
    if (chosen <= 0) {
        AppendStatus(kNoBackupChosen);
        updateGo = 0;
    } else if (chosen == VAL_EXISTING_FILE_SELECTED) {
        if (ConfirmPopup(kExistingTitle, kExistingQuestion)) {
            ReadEEPROMBackup();
        } else {
            AppendStatus(kBackupDeclined);
            updateGo = 0;
        }
    } else {
        ReadEEPROMBackup();  // its failures clear updateGo
    }
}

void CommitArmUpdate() {
    DimmBusyButtons(1);
    if (filesLoaded != 1) {
        AppendStatus(kNoPackage);
        DimmBusyButtons(0);
        return;
    }
    updateGo = 1;
    const bool programMemory = progMemFirst == 1 && createEEPROMBackup == 1;
    // A file that cannot be opened, or a line that cannot be sent whole, stops the update before
    // the sensor is touched.
    if ((programMemory && CheckSRecordFile(psRecordPath) != 1) ||
        CheckSRecordFile(sRecordPath) != 1) {
        DimmBusyButtons(0);
        return;
    }
    if (programMemory) {
        AppendStatus(kProgramMemory);
        DownloadSRecordFile(0);
    }
    if (updateGo == 1 && createEEPROMBackup == 1)
        ChooseBackupAndRead();
    if (updateGo == 1) {
        AppendStatus(kFirmware);
        DownloadSRecordFile(1);
    }
    if (updateGo == 1 && createEEPROMBackup == 1) {
        // The sensor's application comes up at 19200 after the boot loader; the panel keeps its
        // own choice for the reconnect.
        baudIndex = kRestoreBaudIndex;
        OpenComPort();
        PauseFixed(kStepPause);
        WriteEEPROMBackup();
    }
    if (updateGo == 1) {
        AppendStatus(kBeforeReconnect);
        PauseFixed(kStepPause);
        ConnectSensor();
    }
    DimmBusyButtons(0);
}

void CommitDisarmUpdate() {
    runEnable = 0;
}

}  // namespace

int OpenSRecordFile(const char* path) {
    char text[MAX_PATHNAME_LEN + 160];
    std::snprintf(text, sizeof text, kCannotOpen, path);
    const int file = CVI_OpenFile(path, VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII);
    if (file >= 0) {
        char line[kSRecordLineMax + 2];
        int number = 0;
        int n = 0;
        bool holdsCR = false;
        while (!holdsCR && (n = ReadLine(file, line, kSRecordLineMax + 1)) >= 0 &&
               n <= kSRecordLineMax) {
            ++number;
            // A CR left in a line (from a CR CR LF or a CR-only line end) would end a record early
            // at the boot loader: such a file is refused before the restart, as a too long line is.
            holdsCR = std::memchr(line, '\r', static_cast<std::size_t>(n)) != nullptr;
        }
        if (holdsCR) {
            std::snprintf(text, sizeof text, kLineHoldsCR, number, path);
        } else if (n > kSRecordLineMax) {
            std::snprintf(text, sizeof text, kLineTooLong, number + 1, path, kSRecordLineMax);
        } else if (n == READLINE_END_OF_FILE && SetFilePtr(file, 0, 0) == 0) {
            return file;  // read whole, and back at its start for the download
        }
        // A file that fails to read part way is not sent at all.
        CVI_CloseFile(file);
    }
    AppendStatus(text);
    updateGo = 0;
    return -1;
}

int CheckSRecordFile(const char* path) {
    const int file = OpenSRecordFile(path);
    if (file < 0)
        return 0;
    CVI_CloseFile(file);
    return 1;
}

void DownloadSRecordFile(int which) {
    // The file is opened, checked and kept open before the sensor is touched: what was checked is
    // what is sent, whatever happens to the path meanwhile.
    const int file = OpenSRecordFile(SRecordPath(which));
    if (file < 0)
        return;
    BootTextWatch watch;
    watch.Clear();
    RestartSensor();
    if (transferOk != 1) {
        CVI_CloseFile(file);
        return;  // refused: the port stays in normal mode
    }
    OpenBootLoaderPort();
    if (!RunBannerPhase(watch)) {
        CVI_CloseFile(file);
        return;
    }
    if (!RunLinePhase(file, watch))
        return;
    CVI_CloseFile(file);
    PauseProcessingEvents(kClosingPause);
    OpenComPort();
}

LOADER_CTRL_CALLBACK(CBF_ButtonArmJX) {
    return CommitOrHelp(control, event, CommitArmUpdate);
}

LOADER_CTRL_CALLBACK(CBF_ButtonDisarmJX) {
    return CommitOrHelp(control, event, CommitDisarmUpdate);
}
