// The arm and disarm buttons of the firmware update, and the S-record download they run.
#include "loader/app/update.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "loader/app/callbacks.h"
#include "loader/app/connect.h"
#include "loader/app/eeprom_backup.h"
#include "loader/app/help.h"
#include "loader/link/com232.h"
#include "loader/state.h"
#include "platform/formatio/formatio.h"
#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"

namespace {

// The boot loader's texts, as exact substrings of its replies.
constexpr std::string_view kBannerText = "\r\n\r\n Waiting for application S-Record.";
constexpr std::string_view kStartedText = "Application started from address";
constexpr std::string_view kErrorText = "Error";
static_assert(BootTextWatch::kTailBytes + 1 ==
              std::max({kBannerText.size(), kStartedText.size(), kErrorText.size()}));

constexpr double kBannerWait = 30.0;
constexpr double kOutQWait = 3.0;
constexpr double kAnswerWait = 3.0;
constexpr double kSilenceLimit = 30.0;
constexpr double kClosingPause = 3.0;
constexpr double kStepPause = 2.0;
// Waits that process no events sleep at most this long between looks, and wait this much past
// their limit so that they end beyond it.
constexpr double kLookSeconds = 0.002;
constexpr double kMinOutQSleep = 0.0002;
constexpr double kBootLoaderBytesPerSecond = 115200.0 / 10.0;  // bytes per second at 10 bits each
constexpr int kRestoreBaudIndex = 1;                           // 19200 baud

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

// Everything queued, at most a chunk per read, to the status box and the watch. A zero byte ends
// a read early (it is taken, not kept); the bytes after it come with the next read.
void DrainReplies(BootTextWatch& watch) {
    for (int n = GetInQLen(comPort); n > 0;) {
        char chunk[kReplyChunkBytes + 1];
        const int got = ComRdTerm(comPort, chunk, std::min(n, kReplyChunkBytes), 0);
        if (got < 0)
            return;
        chunk[got] = '\0';
        if (got > 0) {
            AppendStatus(chunk);
            watch.Feed(chunk, static_cast<std::size_t>(got));
        }
        const int left = GetInQLen(comPort);
        if (got == 0 && left >= n)
            return;  // nothing was taken: the next pass tries again
        n = left;
    }
}

// Until the output queue is empty, sleeping about the line time of what is left; false when it
// is not empty after the limit.
bool WaitForOutQEmpty() {
    const double t0 = Timer();
    for (int n = GetOutQLen(comPort); n > 0; n = GetOutQLen(comPort)) {
        if (Timer() - t0 > kOutQWait)
            return false;
        Delay(std::clamp(n / kBootLoaderBytesPerSecond, kMinOutQSleep, kLookSeconds));
    }
    return true;
}

// Polls the input queue while it is empty, sleeping on the port; ends on queued bytes, a port
// error or after the limit. Returns the last queue length.
int WaitForAnswer() {
    const double t0 = Timer();
    int n = GetInQLen(comPort);
    while (n == 0) {
        const double elapsed = Timer() - t0;
        if (elapsed > kAnswerWait)
            break;
        if (ComWaitInput(comPort, kAnswerWait - elapsed + kLookSeconds) < 0)
            Delay(kLookSeconds);
        n = GetInQLen(comPort);
    }
    return n;
}

void PauseProcessingEvents(double seconds) {
    const double t0 = Timer();
    while (Timer() - t0 < seconds)
        ProcessSystemEvents();
}

// Returns false when the download must return at once (disarm), the port left as it is.
bool RunBannerPhase(BootTextWatch& watch) {
    const double t0 = Timer();
    runEnable = 1;
    updateGo = 1;
    for (;;) {
        bool done = false;
        if (GetInQLen(comPort) > 0) {
            DrainReplies(watch);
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
    DrainReplies(watch);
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
        if (GetInQLen(comPort) > 0) {
            lastAnswer = Timer();
            done = TakeReplies(watch);
        }
        if (!done) {
            const int n = ReadLine(file, line, kSRecordLineMax);
            if (n > 0) {
                // Line ends would be records of their own to the boot loader.
                ComWrt(comPort, line, n);
                if (!WaitForOutQEmpty()) {
                    AppendStatus(kFailed);
                    updateGo = 0;
                    CVI_CloseFile(file);
                    return false;
                }
            }
            const int queued = WaitForAnswer();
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

void BootTextWatch::Clear() {
    tailLen_ = 0;
    banner_ = started_ = error_ = false;
}

void BootTextWatch::Feed(const char* bytes, std::size_t n) {
    // The kept tail and a chunk at a time, so a text cut by a chunk boundary is whole here.
    char window[kTailBytes + kReplyChunkBytes];
    while (n > 0) {
        const std::size_t take = std::min<std::size_t>(n, kReplyChunkBytes);
        std::memcpy(window, tail_, tailLen_);
        std::memcpy(window + tailLen_, bytes, take);
        const std::string_view seen(window, tailLen_ + take);
        banner_ = banner_ || seen.find(kBannerText) != std::string_view::npos;
        started_ = started_ || seen.find(kStartedText) != std::string_view::npos;
        error_ = error_ || seen.find(kErrorText) != std::string_view::npos;
        tailLen_ = std::min(seen.size(), kTailBytes);
        std::memmove(tail_, seen.data() + seen.size() - tailLen_, tailLen_);
        bytes += take;
        n -= take;
    }
}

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
