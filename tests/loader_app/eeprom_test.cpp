// EEPROM backup and restore from the firmware-update panel's buttons, against the stand-in
// sensor on a pseudo-terminal, checked on the sensor's own memory and on the frames it received.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "loader/app/eeprom_backup.h"
#include "loader/link/exchanges.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/formatio/formatio.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "platform/utility/utility.h"
#include "tests/loader_support/loader_fixture.h"

namespace {

namespace fs = std::filesystem;
using loader_test::LeftClick;
using loader_test::StatusText;
using mirx::sensor::DataMemory;
using mirx::sensor::ReceivedFrame;

// The panel's status texts, kept character for character as the loader writes them, because each
// case compares the whole status box after a click with its text from before plus these pieces in
// order.
const std::string kReading = "\nEEPROM data will be read from sensor.\n";
const std::string kBackupDone = " \nSuccess! \nBackup File has been created! \n";
const std::string kBackupFailed = " \nFailure! \nNo Backup File has been created! \n";
const std::string kNoBackupChosen =
    "\nATTENTION! \nNo EEPROM Backup file was choosen! \nEEPROM Backup will not be done! \n";
const std::string kSending = "\nEEPROM data will be send to sensor.\n";
const std::string kRestoreDone = " \nSuccess! \nBackup File has been saved to EEPROM!\n";
const std::string kRestoreFailed = " \nFailure! \nBackup File has not been saved to EEPROM!\n";
const std::string kTransferFailure =
    " \nFailure! \nError occured while creating EEPROM backup! \nPlease verify sensor power "
    "supply, connection cables and comport settings! \nTry to establish connection again! \nSEE "
    "MANUAL!!!\n";
const std::string kNoPackage = " \nATTENTION! \nNo Firmware file was specified. \n";

// The refusal names the chosen path in quotes, so each case builds it from the path it passed to
// the file popup.
std::string NotABackup(const std::string& path) {
    return "\nFile \"" + path + "\" is not a complete EEPROM backup! \n";
}

// Words that differ between pages, blocks and seeds, 0 and 0xFFFF among them.
DataMemory Pattern(unsigned seed) {
    // Value-initialised, so any word the loop does not reach stays zero.
    DataMemory m{};
    for (int i = 0; i < mirx::sensor::kMemoryWords; ++i)
        m[i] = static_cast<uint16_t>((i * 2654435761u + seed * 40503u) >> 7);
    // The two extremes are set by hand, so the text writer and reader must handle the shortest
    // number and the widest one.
    m[0] = 0;
    m[1] = 0xFFFF;
    return m;
}

// The backup file as this system writes it, built here independently of the writer.
std::string BackupText(const DataMemory& words) {
    std::string text;
    for (int g = 0; g < 16; ++g) {
        for (int k = 0; k < 256; ++k) {
            text += std::to_string(words[256 * g + k]);
            text += k == 255 ? "\r\n" : "\t";
        }
    }
    return text;
}

std::string Slurp(const std::string& path) {
    // Binary, so the CR LF pairs come back as they are on disk and compare with BackupText byte
    // for byte.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    // The search restarts one past each hit, so overlapping matches count too; for "." this is
    // simply the number of dots.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The size check comes first so the subtraction below cannot wrap when text is shorter than
    // end.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A frame the loader must send, byte by byte: sync 0x0055, the command, then the words.
std::array<uint8_t, 36> Frame(uint16_t command, std::vector<uint16_t> words) {
    // Sync and command go in front of the payload, then resize pads with zero words (or cuts
    // anything past 18) to a fixed 36 bytes.
    words.insert(words.begin(), {0x0055, command});
    words.resize(18, 0);
    std::array<uint8_t, 36> bytes{};
    for (int i = 0; i < 18; ++i) {
        // Each word goes high byte first: Frame(0xB4, {0x1500}) starts 00 55 00 B4 15 00 and ends
        // in 30 zero bytes.
        bytes[2 * i] = static_cast<uint8_t>(words[i] >> 8);
        bytes[2 * i + 1] = static_cast<uint8_t>(words[i] & 0xFF);
    }
    return bytes;
}

class EEPROMBackup : public loader_test::LoaderFixture {
  protected:
    // The sensor's options beyond those of every case.
    virtual void Configure(mirx::sensor::Options&) {}

    void SetUp() override {
        mirx::sensor::Options options;
        // Without pacing the sensor answers at once, so 512-block transfers stay quick.
        options.pacing = false;
        // Subclasses add their faults here, before the sensor starts, so the hook is in place from
        // its first frame.
        Configure(options);
        StartWith(std::move(options));
        ASSERT_TRUE(sensor->WaitForFrames(1, 10.0));  // the start-up's firmware text
        // Every later frame count and NewFrames slice is taken against this baseline.
        startFrames = sensor->FrameCount();
        backupPath = programDir->File("EEPROM_Backup.dat");
        // Answers left queued or popups recorded during start-up would otherwise be taken by this
        // case's first click.
        ui_inspect::ClearPopupAnswers();
        ui_inspect::ClearPopupsShown();
    }

    std::vector<ReceivedFrame> NewFrames() const {
        const auto all = sensor->Frames();
        // min keeps the slice valid should the log hold fewer frames than the baseline.
        return {all.begin() + static_cast<long>(std::min(startFrames, all.size())), all.end()};
    }

    // Frames that went out before a read exchange are in the sensor's log once its frame is.
    std::vector<ReceivedFrame> FramesBeforeAFence() {
        // A read of one block at 0x1000 waits for its answer, and the sensor logs frames in order
        // of arrival, so once this read returns every earlier frame is logged; the fence itself is
        // then dropped, and an empty result means the click sent nothing.
        uint16_t words[8];
        EXPECT_EQ(ReadEEPROMBlock(0x1000, words), 1);
        auto frames = NewFrames();
        EXPECT_FALSE(frames.empty());
        if (!frames.empty()) {
            EXPECT_EQ(frames.back().Command(), CMD_READ_BLOCK);
            frames.pop_back();
        }
        return frames;
    }

    void ClickBackup(int popupResult, const std::string& path, int confirm = -1) {
        // Answers are taken in order: the file popup's first, then the overwrite confirmation when
        // confirm is 0 or 1; -1 queues none.
        ui_inspect::QueuePopupAnswer({popupResult, path});
        if (confirm >= 0)
            ui_inspect::QueuePopupAnswer({confirm, ""});
        LeftClick(panelFwud, FWUD_READEEPROM);
    }

    void ClickRestore(const std::string& path) {
        // Restore without a loaded package only prints kNoPackage (see
        // RestoreWithoutAPackageOnlySaysSo), so the flag is set to reach the file popup.
        filesLoaded = 1;
        ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, path});
        LeftClick(panelFwud, FWUD_SAVEEEPROM);
    }

    void SetPageTable(const std::array<int, 16>& table) {
        // Entry g names the page that backup group g is written to; -1 and, as SixteenSkipsItsSlot
        // shows, 16 write nothing for that group.
        for (int i = 0; i < 16; ++i)
            pageTable[i] = table[i];
    }

    std::size_t startFrames = 0;
    std::string backupPath;
};

// ---- Backup -----------------------------------------------------------------------------------

TEST_F(EEPROMBackup, BackupFileHoldsTheSixteenPagesAsReadAndReadsBack) {
    const DataMemory memory = Pattern(1);
    sensor->SetMemory(memory);
    const std::string before = StatusText();

    // Progress: the dots grow while the blocks come in, not all at the end.
    // The operation buttons stay dimmed while the blocks come in.
    std::vector<int> dotsSeen;
    std::vector<int> dimmedSeen;
    // An interval of 0 fires on each pass of event processing, so it samples the panel while the
    // click's handler is still reading blocks.
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        dotsSeen.push_back(Count(StatusText().substr(before.size()), "."));
        dimmedSeen.push_back(loader_test::Attr(panelFwud, FWUD_SAVEEEPROM, ATTR_DIMMED));
    });
    sampler.start(0);
    ClickBackup(VAL_NEW_FILE_SELECTED, backupPath);
    sampler.stop();

    // One dot per block read: 16 pages of 32 blocks of 8 words each give 512 dots for the 4096
    // words.
    EXPECT_EQ(StatusText(), before + kReading + std::string(512, '.') + kBackupDone);
    // A sample strictly between 0 and 512 shows the dots appear during the transfer rather than
    // all at once at its end.
    EXPECT_TRUE(
        std::any_of(dotsSeen.begin(), dotsSeen.end(), [](int n) { return n > 0 && n < 512; }));
    EXPECT_TRUE(std::is_sorted(dotsSeen.begin(), dotsSeen.end()));
    // Only samples taken mid-transfer must see the restore button dimmed; those before the first
    // dot or after the last are not checked.
    for (std::size_t i = 0; i < dotsSeen.size(); ++i) {
        if (dotsSeen[i] > 0 && dotsSeen[i] < 512) {
            EXPECT_EQ(dimmedSeen[i], 1) << "after " << dotsSeen[i] << " blocks";
        }
    }
    // Once the backup ends the buttons are enabled again.
    EXPECT_EQ(loader_test::Attr(panelFwud, FWUD_SAVEEEPROM, ATTR_DIMMED), 0);
    EXPECT_EQ(std::string(eepromFilePath), backupPath);
    EXPECT_EQ(loader_test::CtrlString(panelFwud, FWUD_EEPROMFILE), backupPath);

    // The popup as the user saw it.
    ASSERT_FALSE(ui_inspect::PopupsShown().empty());
    // The file popup proposes EEPROM_Backup.dat in the parent of the program directory.
    const auto& popup = ui_inspect::PopupsShown()[0];
    EXPECT_EQ(popup.kind, "file");
    EXPECT_EQ(popup.title, "Select EEPROM Backup File ");
    EXPECT_EQ(popup.button, "OK");
    EXPECT_EQ(popup.text,
              (fs::path(programDir->path()).parent_path() / "EEPROM_Backup.dat").string());

    // 512 reads, page by page and block by block.
    const auto frames = NewFrames();
    ASSERT_EQ(frames.size(), 512u);
    for (int i = 0; i < 512; ++i) {
        EXPECT_EQ(frames[i].Command(), CMD_READ_BLOCK) << i;
        // Block i asks for 8 words at 0x1000 + 8·i, so block 511 reads 0x1FF8 to 0x1FFF, the last
        // eight words.
        EXPECT_EQ(frames[i].Word(2), 0x1000 + 8 * i) << i;
        EXPECT_EQ(frames[i].Word(3), 8) << i;
    }

    // 16 lines of 256 tab-separated words, line g = page g.
    EXPECT_EQ(Slurp(backupPath), BackupText(memory));
    std::array<uint16_t, 4096> back{};
    // Reading the file back with the toolkit's reader as 16 rows of grouped values proves the
    // written layout is one it accepts.
    ASSERT_EQ(FileToArray(backupPath.c_str(), back.data(), VAL_UNSIGNED_SHORT_INTEGER, 4096, 16,
                          VAL_GROUPS_TOGETHER, VAL_GROUPS_AS_ROWS, VAL_ASCII),
              0);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), memory.begin()));
    // The loader's own image also holds the words as read.
    EXPECT_TRUE(std::equal(memory.begin(), memory.end(), eepromImage));
}

// A sensor whose answers to the first and the last block read come 2 s late, well inside the
// loader's wait for them.
class LateBlockAnswers : public EEPROMBackup {
  protected:
    // Well inside the loader's wait, so the backup must still finish rather than fail.
    static constexpr double kLate = 2.0;

    void Configure(mirx::sensor::Options& options) override {
        options.on_frame = [this](const ReceivedFrame& f) {
            // The callback runs for every frame from the start, before SetUp has stored the
            // sensor, so the start-up frame finds nullptr and is ignored; the atomic keeps the
            // store and these loads apart across threads.
            mirx::sensor::Sensor* s = self.load();
            if (!s)
                return;
            const bool late = f.Command() == CMD_READ_BLOCK &&
                              (f.Word(2) == 0x1000 || f.Word(2) == 0x1000 + 4096 - 8);
            mirx::sensor::Faults faults = s->GetFaults();
            // The delay is switched on for the two slow blocks and off again for every other
            // block; faults are rewritten only when the value changes.
            if (faults.delay != (late ? kLate : 0.0)) {
                faults.delay = late ? kLate : 0.0;
                s->SetFaults(faults);  // takes effect with this frame's answer
            }
        };
    }
    void SetUp() override {
        EEPROMBackup::SetUp();
        // Stored only after the base has started the sensor and waited for its start-up frame.
        self = sensor.get();
    }
    void TearDown() override {
        // Cleared before the base's TearDown, so a frame arriving during it returns without using
        // the pointer.
        self = nullptr;
        EEPROMBackup::TearDown();
    }

    std::atomic<mirx::sensor::Sensor*> self{nullptr};
};

TEST_F(LateBlockAnswers, StillGiveTheBackupFile) {
    const DataMemory memory = Pattern(4);
    sensor->SetMemory(memory);
    const std::string before = StatusText();

    ClickBackup(VAL_NEW_FILE_SELECTED, backupPath);
    EXPECT_EQ(StatusText(), before + kReading + std::string(512, '.') + kBackupDone);
    // Still exactly 512 frames: the slow answers were waited for, not asked for again.
    EXPECT_EQ(NewFrames().size(), 512u);
    EXPECT_EQ(Slurp(backupPath), BackupText(memory));
}

TEST_F(EEPROMBackup, ReplacesAnExistingFileOnlyAfterTheConfirmation) {
    sensor->SetMemory(Pattern(2));
    programDir->Write("EEPROM_Backup.dat", "old content\n");
    const std::string before = StatusText();

    // Confirmation 0 declines overwriting the existing file.
    ClickBackup(VAL_EXISTING_FILE_SELECTED, backupPath, 0);
    // Declining gives its own failure text, not kNoBackupChosen, and no reading text or dots,
    // since nothing was read.
    EXPECT_EQ(
        StatusText(),
        before +
            " \nFailure! \nNo Backup File has been created! \nEEPROM Backup will not be done! \n");
    EXPECT_EQ(Slurp(backupPath), "old content\n");
    ASSERT_EQ(ui_inspect::PopupsShown().size(), 2u);
    EXPECT_EQ(ui_inspect::PopupsShown()[1].kind, "confirm");
    EXPECT_EQ(ui_inspect::PopupsShown()[1].title, "ATTENTION!");
    EXPECT_EQ(ui_inspect::PopupsShown()[1].text,
              "File already exist! \nDo you want to select existing file?");
    // Declined, the loader sent no frame at all.
    EXPECT_TRUE(FramesBeforeAFence().empty());

    // The same choice confirmed with 1 now overwrites the old content with the sensor's words.
    ClickBackup(VAL_EXISTING_FILE_SELECTED, backupPath, 1);
    EXPECT_TRUE(EndsWith(StatusText(), kBackupDone));
    EXPECT_EQ(Slurp(backupPath), BackupText(Pattern(2)));
}

TEST_F(EEPROMBackup, NoFileChosenReadsNothing) {
    const std::string before = StatusText();
    // A cancelled popup must neither read nor leave any operation button dimmed.
    ClickBackup(VAL_NO_FILE_SELECTED, "");
    EXPECT_EQ(StatusText(), before + kNoBackupChosen);
    EXPECT_TRUE(FramesBeforeAFence().empty());
    for (int c : {FWUD_READFW, FWUD_ARM, FWUD_CONNECT, FWUD_READEEPROM, FWUD_SAVEEEPROM})
        EXPECT_EQ(loader_test::Attr(panelFwud, c, ATTR_DIMMED), 0) << c;
}

// A backup file of a path exactly length characters long in dir, in folders made for it; the
// file itself does not exist yet.
std::string PathOfLength(const std::string& dir, std::size_t length) {
    // 100-character folder names stay within the 255-character limit for one name.
    constexpr std::size_t kFolderName = 100;  // well inside a name's limit of 255
    // The shortest path the function can build adds "/", one "b" and ".dat", six characters in
    // all, to dir.
    if (dir.size() + 6 > length)
        return {};
    std::string path = dir;
    // Folders are added while a folder and a name of about 100 characters still fit. With a
    // 30-character dir and length 260: one folder makes 131, 332 is not below 260, so the name
    // gets 260 - 131 - 5 = 124 b's plus ".dat".
    while (path.size() + 1 + 2 * kFolderName < length) {
        path += "/" + std::string(kFolderName, 'd');
        fs::create_directory(path);
    }
    // The 5 taken off are the "/" and ".dat" around the run of b's, so the result is exactly
    // length characters long.
    return path + "/" + std::string(length - path.size() - 5, 'b') + ".dat";
}

struct PathLengthCase {
    const char* name;
    // The path's length in characters, kLoaderPathLen itself or one more.
    int length;
    // Whether the loader accepts the path and writes the file.
    bool taken;
};

void PrintTo(const PathLengthCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const PathLengthCase kPathLengthCases[] = {
    {"ExactlyTheLimit", kLoaderPathLen,     true},
    {"OneOverTheLimit", kLoaderPathLen + 1, false},
};
// clang-format on

class BackupPathLength : public EEPROMBackup,
                         public ::testing::WithParamInterface<PathLengthCase> {};

// A longer path is refused whole, as no file chosen, never cut into the name of another file.
TEST_P(BackupPathLength, IsTakenUpToTheLimit) {
    const PathLengthCase& c = GetParam();
    const std::string path = PathOfLength(programDir->path(), static_cast<std::size_t>(c.length));
    // Also catches PathOfLength's empty answer when the program directory is already too long.
    ASSERT_EQ(path.size(), static_cast<std::size_t>(c.length));
    const DataMemory memory = Pattern(6);
    sensor->SetMemory(memory);
    const std::string shownBefore = loader_test::CtrlString(panelFwud, FWUD_EEPROMFILE);
    const std::string pathBefore = eepromFilePath;
    const std::string before = StatusText();

    ClickBackup(VAL_NEW_FILE_SELECTED, path);
    if (c.taken) {
        EXPECT_EQ(StatusText(), before + kReading + std::string(512, '.') + kBackupDone);
        EXPECT_EQ(std::string(eepromFilePath), path);
        EXPECT_EQ(loader_test::CtrlString(panelFwud, FWUD_EEPROMFILE), path);
        EXPECT_EQ(Slurp(path), BackupText(memory));
    } else {
        // A refused path looks like a cancelled popup, and the previous path stays both stored and
        // shown.
        EXPECT_EQ(StatusText(), before + kNoBackupChosen);
        EXPECT_EQ(std::string(eepromFilePath), pathBefore);
        EXPECT_EQ(loader_test::CtrlString(panelFwud, FWUD_EEPROMFILE), shownBefore);
        EXPECT_FALSE(fs::exists(path));
        EXPECT_TRUE(FramesBeforeAFence().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, BackupPathLength, ::testing::ValuesIn(kPathLengthCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EEPROMBackup, ReadRefusedAtBlockZeroStopsAtOnceAndKeepsTheOldFile) {
    programDir->Write("EEPROM_Backup.dat", BackupText(Pattern(3)));
    mirx::sensor::Faults faults;
    // The first block read is answered with a bad status, so the backup stops at once.
    faults.bad_read_status = 1;
    sensor->SetFaults(faults);
    const std::string before = StatusText();

    ClickBackup(VAL_EXISTING_FILE_SELECTED, backupPath, 1);
    // No dots: the refusal comes on block zero, before any block counts.
    EXPECT_EQ(StatusText(), before + kReading + kTransferFailure + kBackupFailed);
    EXPECT_EQ(transferOk, 0);
    EXPECT_EQ(Slurp(backupPath), BackupText(Pattern(3)));
    // Only the refused read went out before the fence.
    EXPECT_EQ(FramesBeforeAFence().size(), 1u);
}

// Root writes through permissions, so the failures are ones that stop root as well.
TEST_F(EEPROMBackup, FileThatCannotBeWrittenReportsFailureAndKeepsTheOldFile) {
    sensor->SetMemory(Pattern(4));
    const std::string old = BackupText(Pattern(5));
    programDir->Write("EEPROM_Backup.dat", old);

    // A directory that is a regular file.
    programDir->Write("plain", "x");
    std::string before = StatusText();
    ClickBackup(VAL_NEW_FILE_SELECTED, programDir->File("plain/EEPROM_Backup.dat"));
    // All 512 blocks are still read; the failure comes only when the file is written.
    EXPECT_EQ(StatusText(), before + kReading + std::string(512, '.') + kBackupFailed);
    EXPECT_EQ(transferOk, 0);

    // A full disk: the file may not grow past 1000 bytes.
    struct sigaction ignore{}, previous{};
    // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending the
    // test process.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit limit{}, saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    limit = saved;
    // 1000 bytes is far below the backup's size, so writing the file must fail part way.
    limit.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &limit);
    before = StatusText();
    ClickBackup(VAL_EXISTING_FILE_SELECTED, backupPath, 1);
    // Limit and handler go back before any check, so later file writes in this process are not cut
    // short.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_EQ(StatusText(), before + kReading + std::string(512, '.') + kBackupFailed);
    // The old backup survives the failed write whole.
    EXPECT_EQ(Slurp(backupPath), old);
    // No temporary file is left beside it.
    for (const auto& entry : fs::directory_iterator(programDir->path())) {
        const std::string name = entry.path().filename().string();
        // Any leftover in the directory with EEPROM_Backup in its name other than the file itself
        // fails the case.
        EXPECT_TRUE(name == "EEPROM_Backup.dat" || name.find("EEPROM_Backup") == std::string::npos)
            << name;
    }
}

TEST_F(EEPROMBackup, WriteProtectedDirectoryReportsFailure) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into a directory without write permission";
    const std::string dir = programDir->File("locked");
    fs::create_directory(dir);
    std::ofstream(dir + "/EEPROM_Backup.dat") << "old\n";
    // The old file itself keeps its owner's write permission; only adding new entries to the
    // directory is refused.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string before = StatusText();
    ClickBackup(VAL_EXISTING_FILE_SELECTED, dir + "/EEPROM_Backup.dat", 1);
    // Permissions are restored before the checks, so a failing expectation does not leave a
    // directory the cleanup cannot remove.
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(StatusText(), before + kReading + std::string(512, '.') + kBackupFailed);
    EXPECT_EQ(Slurp(dir + "/EEPROM_Backup.dat"), "old\n");
}

// ---- Restore ----------------------------------------------------------------------------------

struct RestoreCase {
    const char* name;
    // Index g is backup group g, value its target page, as SetPageTable writes it.
    std::array<int, 16> table;
    // Per page: the backup group it must hold afterwards, or -1 for its old content.
    std::array<int, 16> pageHolds;
    // Pages prepared, in order, with the group written to each.
    std::vector<std::pair<int, int>> writes;
};

// TwoSlotsOnePageHigherLast sends groups 2 and 9 to page 9; group 9 is written second, so page 9
// ends up holding it.
const RestoreCase kRestoreCases[] = {
    {"Identity",
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
     {{0, 0},
      {1, 1},
      {2, 2},
      {3, 3},
      {4, 4},
      {5, 5},
      {6, 6},
      {7, 7},
      {8, 8},
      {9, 9},
      {10, 10},
      {11, 11},
      {12, 12},
      {13, 13},
      {14, 14},
      {15, 15}}},
    {"GroupThreeToPageFive",
     {-1, -1, -1, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
     {-1, -1, -1, -1, -1, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
     {{5, 3}}},
    {"AllUnused",
     {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
     {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
     {}},
    {"SixteenSkipsItsSlot",
     {0, 16, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1},
     {0, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
     {{0, 0}, {1, 15}}},
    {"TwoSlotsOnePageHigherLast",
     {-1, -1, 9, -1, -1, -1, -1, -1, -1, 9, -1, -1, -1, -1, -1, -1},
     {-1, -1, -1, -1, -1, -1, -1, -1, -1, 9, -1, -1, -1, -1, -1, -1},
     {{9, 2}, {9, 9}}},
};

void PrintTo(const RestoreCase& c, std::ostream* os) {
    *os << c.name;
}

class Restore : public EEPROMBackup, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(Restore, WritesTheGroupsThroughThePageTable) {
    const RestoreCase& c = GetParam();
    const DataMemory file = Pattern(10);
    const DataMemory old = Pattern(11);
    programDir->Write("EEPROM_Backup.dat", BackupText(file));
    sensor->SetMemory(old);
    SetPageTable(c.table);
    const std::string before = StatusText();

    ClickRestore(backupPath);

    // 32 blocks of 8 words per page written, one dot each: two writes give 64 dots, none give no
    // dots.
    const int blocks = 32 * static_cast<int>(c.writes.size());
    EXPECT_EQ(StatusText(), before + kSending + std::string(blocks, '.') + kRestoreDone);
    const DataMemory now = sensor->Memory();
    for (int p = 0; p < 16; ++p) {
        const int g = c.pageHolds[p];
        // Page p is compared with its old words or with group g of the file, 256 words each.
        const auto* expected = g < 0 ? &old[256 * p] : &file[256 * g];
        EXPECT_TRUE(std::equal(expected, expected + 256, &now[256 * p]))
            << "page " << p << " should hold " << (g < 0 ? "its old words" : "group ") << g;
    }

    // On the wire: per page a prepare, 0.2 s, 32 writes; then the restart.
    ASSERT_TRUE(sensor->WaitForFrames(startFrames + c.writes.size() * 33 + 1, 10.0));
    const auto frames = NewFrames();
    ASSERT_EQ(frames.size(), c.writes.size() * 33 + 1);
    std::size_t f = 0;
    for (const auto& [page, group] : c.writes) {
        // Pages are 256 words apart from 0x1000, so page 5 is prepared at 0x1500.
        const uint16_t a = static_cast<uint16_t>(0x1000 + 256 * page);
        EXPECT_EQ(frames[f].bytes, Frame(0xB4, {a})) << "prepare of page " << page;
        const double prepared = frames[f].time;
        ++f;
        // The first write of a page follows its prepare by at least 0.2 s.
        EXPECT_GE(frames[f].time - prepared, 0.2) << "page " << page;
        for (int b = 0; b < 32; ++b, ++f) {
            // Each write frame carries the block's address, the count 8 and the eight words from
            // group's block b.
            std::vector<uint16_t> words = {static_cast<uint16_t>(a + 8 * b), 8};
            for (int k = 0; k < 8; ++k)
                words.push_back(file[256 * group + 8 * b + k]);
            EXPECT_EQ(frames[f].bytes, Frame(0xB6, words)) << "page " << page << " block " << b;
        }
    }
    // After all pages the restart comes last, also when no page was written.
    EXPECT_EQ(frames[f].Command(), CMD_RESTART);
}

INSTANTIATE_TEST_SUITE_P(PageTables, Restore, ::testing::ValuesIn(kRestoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EEPROMBackup, BackupThenRestoreGivesTheEEPROMBackAsItWas) {
    const DataMemory memory = Pattern(20);
    sensor->SetMemory(memory);
    ClickBackup(VAL_NEW_FILE_SELECTED, backupPath);
    ASSERT_TRUE(EndsWith(StatusText(), kBackupDone));
    sensor->SetMemory(Pattern(21));
    SetPageTable({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    ClickRestore(backupPath);
    EXPECT_TRUE(EndsWith(StatusText(), kRestoreDone));
    // Identity table, so the restore must give back every word exactly as it was backed up.
    EXPECT_EQ(sensor->Memory(), memory);
}

TEST_F(EEPROMBackup, WriteNotEchoedStopsTheRestore) {
    programDir->Write("EEPROM_Backup.dat", BackupText(Pattern(30)));
    SetPageTable({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    mirx::sensor::Faults faults;
    // With this fault at 3, the status holds two dots and the log the prepare plus three writes:
    // the exchange stops on the third write and the restart is never sent.
    faults.bad_write_ack = 3;
    sensor->SetFaults(faults);
    const std::string before = StatusText();

    ClickRestore(backupPath);
    EXPECT_EQ(StatusText(), before + kSending + ".." + kTransferFailure + kRestoreFailed);
    EXPECT_EQ(transferOk, 0);
    // The prepare and three writes; no restart.
    const auto frames = FramesBeforeAFence();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].Command(), CMD_PAGE_PREPARE);
    EXPECT_EQ(frames[3].Command(), CMD_WRITE_BLOCK);
}

TEST_F(EEPROMBackup, RefusedRestartGivesItsTextsAndTheFailure) {
    programDir->Write("EEPROM_Backup.dat", BackupText(Pattern(31)));
    // Only group 15 goes to page 2, so 32 writes succeed before the refused restart.
    SetPageTable({-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2});
    mirx::sensor::Faults faults;
    faults.refuse_restart = true;
    sensor->SetFaults(faults);
    const std::string before = StatusText();

    ClickRestore(backupPath);
    EXPECT_EQ(StatusText(), before + kSending + std::string(32, '.') +
                                "\nCONNECTION FAILURE \nWaiting for HARDWARE RESET \n" +
                                kRestoreFailed);
    EXPECT_EQ(transferOk, 0);
}

TEST_F(EEPROMBackup, UnansweredRestartWaitsAndEndsWithTheSuccessText) {
    programDir->Write("EEPROM_Backup.dat", BackupText(Pattern(32)));
    // No page is written, so the only exchange is the unanswered restart.
    SetPageTable({-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1});
    mirx::sensor::Faults faults;
    faults.mute = CMD_RESTART;
    sensor->SetFaults(faults);
    const std::string before = StatusText();

    // The restart's own wait of 2.0 s runs out, then the pause of 2.0 s before the success text.
    const double start = Timer();
    ClickRestore(backupPath);
    // At least 4 s: the restart's 2 s wait plus the 2 s pause before the success text.
    EXPECT_GE(Timer() - start, 4.0);

    EXPECT_EQ(
        StatusText(),
        before + kSending + "\nCONNECTION FAILURE \nWaiting for HARDWARE RESET!" + kRestoreDone);
    EXPECT_EQ(transferOk, 1);
}

// A file that is not exactly 4096 values of 0 to 65535 is refused before any frame.
struct BadFileCase {
    const char* name;
    std::string text;
    // Set for the Unreadable case, where a directory stands at the file's path.
    bool directory = false;  // the path names a directory
};

std::string Values(int count, const std::string& last = "") {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::to_string(i % 65536) + ((i + 1) % 256 == 0 ? "\r\n" : "\t");
    return text + last;
}

// Each case breaks one rule of a valid file: the count of 4096, decimal digits only, or the range
// 0 to 65535.
const BadFileCase kBadFiles[] = {
    {"Empty", ""},
    {"Short", Values(4095)},
    {"Long", Values(4097)},
    {"Garbage",
     "\x7f"
     "ELF\x01\x02\x03 binary\n"},
    {"WordNotANumber", Values(4095, "12a\r\n")},
    {"Hex", Values(4095, "0x10\r\n")},
    {"Above65535", Values(4095, "65536\r\n")},
    {"Negative", Values(4095, "-1\r\n")},
    {"Unreadable", "", true},
};

void PrintTo(const BadFileCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedBackupFile : public EEPROMBackup, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(RefusedBackupFile, IsRefusedBeforeAnyFrame) {
    const BadFileCase& c = GetParam();
    const std::string path = programDir->File("bad.dat");
    if (c.directory)
        fs::create_directory(path);
    else
        programDir->Write("bad.dat", c.text);
    const DataMemory memory = Pattern(40);
    sensor->SetMemory(memory);
    // A marker in the loader's image shows that a refused file leaves it untouched.
    std::fill(std::begin(eepromImage), std::end(eepromImage), 0x1234);
    SetPageTable({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    const std::string before = StatusText();

    ClickRestore(path);
    // The refusal names the path and is followed by the restore failure, with no sending text and
    // no dots.
    EXPECT_EQ(StatusText(), before + NotABackup(path) + kRestoreFailed);
    EXPECT_EQ(transferOk, 0);
    EXPECT_TRUE(FramesBeforeAFence().empty());
    EXPECT_EQ(sensor->Memory(), memory);
    EXPECT_TRUE(std::all_of(std::begin(eepromImage), std::end(eepromImage),
                            [](uint16_t w) { return w == 0x1234; }));
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedBackupFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EEPROMBackup, RestoreWithoutAPackageOnlySaysSo) {
    // Without a loaded package the restore button only reports that, before any popup.
    filesLoaded = 0;
    const std::string before = StatusText();
    LeftClick(panelFwud, FWUD_SAVEEEPROM);
    EXPECT_EQ(StatusText(), before + kNoPackage);
    EXPECT_TRUE(ui_inspect::PopupsShown().empty());
    EXPECT_TRUE(FramesBeforeAFence().empty());
}

TEST_F(EEPROMBackup, RestoreNeedsAnExistingFile) {
    filesLoaded = 1;
    const std::string before = StatusText();
    // A new, not yet existing file is refused for restore, which needs a backup to read.
    ui_inspect::QueuePopupAnswer({VAL_NEW_FILE_SELECTED, programDir->File("new.dat")});
    LeftClick(panelFwud, FWUD_SAVEEEPROM);
    EXPECT_EQ(StatusText(),
              before +
                  "\nATTENTION! \nNo existing EEPROM Backup file was choosen! \nEEPROM "
                  "Saving will not be done! \n");
    EXPECT_TRUE(FramesBeforeAFence().empty());
}

}  // namespace
