// The QuilletV41 executable driven through its panels as a user would, against the mirx-sensor
// executable: EEPROM backup and restore from the firmware-update panel's buttons, the file
// popups answered by typing a path, the status box read and watched while blocks arrive; a stop
// signal while one of the package editor's popups is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>
#include <set>
#include <sstream>

#include "loader/app/password_file.h"
#include "loader/loader_uir.h"
#include "tests/loader_e2e/e2e_support.h"
#include "tests/support/ui_driver_client.h"

namespace {

using namespace loader_e2e;
using mirx_test::UiDriver;

constexpr const char* kFwud = "Firmware update";
constexpr const char* kEditor = "Package editor";
constexpr const char* kPasswordPopup = "Package editor password";
constexpr int kWords = 4096;
constexpr int kPages = 16;
constexpr int kPageWords = 256;
constexpr int kBlocks = 512;  // of 8 words: one "." each

// clang-format off
constexpr const char* kReading        = "\nEEPROM data will be read from sensor.\n";
constexpr const char* kBackupDone     = " \nSuccess! \nBackup File has been created! \n";
constexpr const char* kBackupDeclined = " \nFailure! \nNo Backup File has been created! \nEEPROM Backup will not be done! \n";
constexpr const char* kExisting       = "File already exist! \nDo you want to select existing file?";
constexpr const char* kSending        = "\nEEPROM data will be send to sensor.\n";
constexpr const char* kRestoreDone    = " \nSuccess! \nBackup File has been saved to EEPROM!\n";
constexpr const char* kReadOk         = "\nFILE READ OK! \n";
constexpr const char* kFirmware       = "\nDownload of new firmware.";
constexpr const char* kUpdateDone     = " \n\nFirmeware Update successful! \n";
constexpr const char* kFirmwareText   = "MIRX-75  Edge-Sensor  Firmware V3.24";
// clang-format on

using Image = std::array<uint16_t, kWords>;

// The stand-in sensor's memory at power-on: word i at address 0x1000 + i.
Image SensorStartImage() {
    Image image{};
    for (int i = 0; i < kWords; ++i)
        image[i] = static_cast<uint16_t>((0x1000 + i) ^ 0xA5A5);
    return image;
}

// Reads a backup file as its layout says: 16 lines of 256 tab-separated decimal words. Empty
// when the file does not hold exactly that.
std::vector<uint16_t> ReadBackup(const fs::path& path) {
    std::vector<uint16_t> words;
    std::istringstream in(ReadAll(path));
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        ++lines;
        std::istringstream fields(line);
        std::string field;
        int count = 0;
        while (std::getline(fields, field, '\t')) {
            if (field.empty())
                continue;
            const long v = std::stol(field);
            if (v < 0 || v > 65535)
                return {};
            words.push_back(static_cast<uint16_t>(v));
            ++count;
        }
        if (count != kPageWords)
            return {};
    }
    if (lines != kPages)
        return {};
    return words;
}

void WriteBackup(const fs::path& path, const Image& image) {
    std::ofstream out(path, std::ios::binary);
    for (int g = 0; g < kPages; ++g) {
        for (int k = 0; k < kPageWords; ++k)
            out << (k > 0 ? "\t" : "") << image[kPageWords * g + k];
        out << "\r\n";
    }
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The dots of progress a status text shows after the marker that started a transfer; -1 before
// the marker. A finished transfer's closing text holds dots of its own and ends the count.
int ProgressDots(const std::string& text, const std::string& marker, const std::string& done) {
    const std::size_t start = text.rfind(marker);
    if (start == std::string::npos)
        return -1;
    std::size_t end = text.find(done, start);
    if (end == std::string::npos)
        end = text.size();
    const auto from = text.begin() + static_cast<std::ptrdiff_t>(start + marker.size());
    return static_cast<int>(std::count(from, text.begin() + static_cast<std::ptrdiff_t>(end), '.'));
}

bool ProgressDone(const std::string& text, const std::string& marker, const std::string& done) {
    const std::size_t start = text.rfind(marker);
    return start != std::string::npos && text.find(done, start) != std::string::npos;
}

// What the watched status box showed while a transfer ran, up to its closing text.
struct Progress {
    std::set<int> counts;  // distinct dot counts seen before the closing text
    int largestStep = 0;   // most dots that came between two looks
    bool shrank = false;
    int final = -1;
};

Progress WatchedProgress(const std::vector<UiDriver::Change>& changes, const std::string& marker,
                         const std::string& done) {
    Progress p;
    int previous = -1;
    for (const UiDriver::Change& c : changes) {
        const int dots = ProgressDots(c.text, marker, done);
        if (dots < 0)
            continue;
        const bool finished = ProgressDone(c.text, marker, done);
        if (previous >= 0) {
            p.largestStep = std::max(p.largestStep, dots - previous);
            p.shrank = p.shrank || dots < previous;
        }
        previous = dots;
        if (finished) {
            p.final = dots;
            break;
        }
        p.counts.insert(dots);
    }
    return p;
}

class LoaderPanelButtons : public ::testing::Test {
  protected:
    void SetUp() override {
        link = dir.path() / "mirx-com1";
        sensorLog = dir.path() / "sensor.log";
        programLog = dir.path() / "program.log";
        watchFile = dir.path() / "status.watch";
        sensorPid =
            SpawnLogged({MIRX_SENSOR_EXE, "--verbose", "--link", link.string()}, {}, sensorLog);
        ASSERT_GT(sensorPid, 0);
        ASSERT_TRUE(PollUntil([&] { return fs::is_symlink(link); }, kProcessLimit));

        const fs::path exe = CopyProgram(dir.path(), {kLoaderUirFile, "EditorPassword.cfg"});
        std::vector<std::string> env = driver.Environment();
        env.push_back("MIRX_COM1=" + link.string());
        programPid = SpawnLogged({exe.string()}, env, programLog);
        ASSERT_GT(programPid, 0);
        ASSERT_TRUE(driver.WaitConnected(60.0)) << ReadAll(programLog);
        // The start-up connect has been answered and its text shown.
        ASSERT_TRUE(SensorLogged("firmware text", 1, 60.0)) << ReadAll(sensorLog);
        ASSERT_TRUE(driver.WaitForText(kFwud, FWUD_STATUS, "\n", 60.0));
        ASSERT_TRUE(driver.Watch(kFwud, FWUD_STATUS, watchFile.string()));
    }
    void TearDown() override {
        if (programPid > 0) {
            kill(programPid, SIGTERM);
            if (WaitExit(programPid, 20.0) == -1000) {
                kill(programPid, SIGKILL);
                WaitExit(programPid, 10.0);
            }
        }
        if (sensorPid > 0) {
            kill(sensorPid, SIGTERM);
            WaitExit(sensorPid, 10.0);
        }
        if (HasFailure())
            std::cerr << "program output:\n" << ReadAll(programLog);
    }

    static pid_t SpawnLogged(const std::vector<std::string>& args,
                             const std::vector<std::string>& env, const fs::path& log) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const pid_t pid = Spawn(args, env, &actions);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // Waits until the sensor's log holds text at least n times.
    bool SensorLogged(const std::string& text, std::size_t n, double timeout) {
        return PollUntil([&] { return Count(ReadAll(sensorLog), text) >= n; }, timeout);
    }

    // The watch's record up to the change that showed the transfer's closing text: the
    // watch looks on its own beat, so it may see that change after a read of the box did.
    std::vector<UiDriver::Change> Watched(const std::string& marker, const std::string& done) {
        std::vector<UiDriver::Change> changes;
        PollUntil(
            [&] {
                changes = UiDriver::ReadWatchFile(watchFile.string());
                return std::any_of(changes.begin(), changes.end(), [&](const auto& c) {
                    return ProgressDone(c.text, marker, done);
                });
            },
            kProcessLimit);
        return changes;
    }

    std::string Status() { return driver.Text(kFwud, FWUD_STATUS).Field(0); }

    // Waits until the status box holds text at least n times.
    bool StatusHolds(const std::string& text, std::size_t n, double timeout) {
        return PollUntil([&] { return Count(Status(), text) >= n; }, timeout);
    }

    // The backup button with a new file name typed into its popup.
    void BackupInto(const fs::path& file) {
        ASSERT_TRUE(driver.Click(kFwud, FWUD_READEEPROM));
        const UiDriver::Reply popup = driver.Dialog();
        ASSERT_TRUE(popup.ok) << popup.Field(0);
        EXPECT_EQ(popup.Field(0), "file");
        EXPECT_EQ(popup.Field(1).rfind("Select EEPROM Backup File", 0), 0u) << popup.Field(1);
        const UiDriver::Reply chosen = driver.ChooseFile(file.string());
        ASSERT_TRUE(chosen.ok) << chosen.Field(0);
    }

    // The package editor, reached as a user reaches it: a right double click on the panel, the
    // password typed into the popup once it is shown, Return; then a click on its button once
    // the editor is shown.
    void ClickInTheEditor(int button) {
        constexpr const char* kWord = "e2e-editor";
        ASSERT_EQ(WriteEditorPasswordFile((dir.path() / "EditorPassword.cfg").c_str(), kWord), 0);
        ASSERT_TRUE(driver.RightDoubleClick(kFwud));
        ASSERT_TRUE(driver.Type(kPasswordPopup, PW_FIELD, kWord));
        ASSERT_TRUE(driver.Enter(kPasswordPopup, PW_FIELD));
        ASSERT_TRUE(driver.Click(kEditor, button));
    }

    // Ends the program with a stop signal; its exit code, or kStillRunning when it did not end
    // within the rescue limit.
    int Stop(int signalNumber) {
        kill(programPid, signalNumber);
        const int code = WaitExit(programPid, kProcessLimit);
        if (code != mirx_test::kStillRunning)
            programPid = -1;
        return code;
    }

    TempDir dir;
    UiDriver driver;
    fs::path link, sensorLog, programLog, watchFile;
    pid_t sensorPid = -1;
    pid_t programPid = -1;
};

// Where the editor's popups stand when the stop signal comes.
enum class OpenPopup { LoadFile, SaveFile, SaveOverExisting };

struct StopCase {
    const char* name;
    OpenPopup popup;
    int signal;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const StopCase kStopCases[] = {
    {"TermWhileTheLoadPopupIsOpen",            OpenPopup::LoadFile,         SIGTERM},
    {"InterruptWhileTheSavePopupIsOpen",       OpenPopup::SaveFile,         SIGINT},
    {"TermWhileTheSaveAsksBeforeOverwriting",  OpenPopup::SaveOverExisting, SIGTERM},
};
// clang-format on

class StopFromTheEditorsPopups : public LoaderPanelButtons,
                                 public ::testing::WithParamInterface<StopCase> {};

// A stop signal ends the program from an open popup as from its panel: the popup answers as
// cancelled, no popup follows it, the settings are stored and the program ends with 0.
TEST_P(StopFromTheEditorsPopups, EndsWithZeroStoresTheSettingsAndShowsNoFurtherPopup) {
    const StopCase& c = GetParam();
    const fs::path settings = dir.path() / "PanelSettings.cfg";
    const fs::path dialogs = dir.path() / "dialogs.record";
    const fs::path existing = dir.path() / "existing.ini";
    const std::string existingText = "[Comment]\r\nComment = \"kept\"\r\n";
    std::ofstream(existing, std::ios::binary) << existingText;
    ASSERT_TRUE(driver.RecordDialogs(dialogs.string()));

    std::vector<std::string> expected = {"file IniFile"};
    ASSERT_NO_FATAL_FAILURE(ClickInTheEditor(c.popup == OpenPopup::LoadFile ? INI_LOAD : INI_SAVE));
    const UiDriver::Reply file = driver.Dialog();
    ASSERT_TRUE(file.ok) << file.Field(0);
    ASSERT_EQ(file.Field(0), "file");
    if (c.popup == OpenPopup::SaveOverExisting) {
        const UiDriver::Reply chosen = driver.ChooseFile(existing.string());
        ASSERT_TRUE(chosen.ok) << chosen.Field(0);
        ASSERT_TRUE(PollUntil(
            [&] {
                const UiDriver::Reply q = driver.Dialog();
                return q.ok && q.Field(0) == "message";
            },
            kProcessLimit));
        expected.push_back("message ATTENTION!");
    }
    ASSERT_FALSE(fs::exists(settings));

    EXPECT_EQ(Stop(c.signal), 0);
    const std::string text = ReadAll(settings);
    EXPECT_NE(text.find("FILE TYPE: = \"Panel Settings\"\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("COMPORT = 1\r\n"), std::string::npos) << text;
    std::vector<std::string> shown;
    for (const std::vector<std::string>& d : UiDriver::ReadDialogRecord(dialogs.string()))
        shown.push_back(d.at(0) + " " + d.at(1));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(ReadAll(existing), existingText);
}

INSTANTIATE_TEST_SUITE_P(Popups, StopFromTheEditorsPopups, ::testing::ValuesIn(kStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoaderPanelButtons, BackupButtonWritesTheSensorsPagesWithDotsAsBlocksArrive) {
    const fs::path backup = dir.path() / "backup.dat";
    ASSERT_NO_FATAL_FAILURE(BackupInto(backup));
    ASSERT_TRUE(StatusHolds(kBackupDone, 1, 240.0)) << Status() << ReadAll(sensorLog);

    EXPECT_EQ(Count(ReadAll(sensorLog), "read 8 words"), static_cast<std::size_t>(kBlocks));
    const std::vector<uint16_t> words = ReadBackup(backup);
    const Image start = SensorStartImage();
    ASSERT_EQ(words.size(), static_cast<std::size_t>(kWords)) << ReadAll(backup).substr(0, 400);
    EXPECT_TRUE(std::equal(words.begin(), words.end(), start.begin()));

    // The box grew a dot at a time while the frames went to and fro, as the user saw it.
    const Progress p = WatchedProgress(Watched(kReading, kBackupDone), kReading, kBackupDone);
    EXPECT_EQ(p.final, kBlocks);
    EXPECT_FALSE(p.shrank);
    EXPECT_GE(p.counts.size(), 32u);
    EXPECT_LE(p.largestStep, 32);

    // The same name again: the program asks before it overwrites; "No" keeps the file.
    const std::string before = ReadAll(backup);
    ASSERT_TRUE(driver.Click(kFwud, FWUD_READEEPROM));
    const UiDriver::Reply again = driver.ChooseFile(backup.string());
    ASSERT_TRUE(again.ok) << again.Field(0);
    const UiDriver::Reply question = driver.Dialog();
    ASSERT_TRUE(question.ok) << question.Field(0);
    EXPECT_EQ(question.Field(0), "message");
    EXPECT_EQ(question.Field(1), "ATTENTION!");
    EXPECT_EQ(question.Field(2), kExisting);
    ASSERT_TRUE(driver.Press("No").ok);
    ASSERT_TRUE(StatusHolds(kBackupDeclined, 1, 60.0)) << Status();
    EXPECT_EQ(ReadAll(backup), before);
    EXPECT_EQ(Count(ReadAll(sensorLog), "read 8 words"), static_cast<std::size_t>(kBlocks));
}

TEST_F(LoaderPanelButtons, RestoreButtonWritesABackupFileBackPageByPage) {
    // A package naming pages 0 to 15 in order, its firmware file beside it.
    const fs::path package = dir.path() / "package.ini";
    std::string ini = "[Comment]\r\nComment = \"restore from the panel\"\r\n\r\n[Page]\r\n";
    for (int slot = 0; slot < kPages; ++slot)
        ini += "Page " + std::to_string(slot) + " = " + std::to_string(slot) + "\r\n";
    ini +=
        "\r\n[Program Memory]\r\nProgram Memory First = 0\r\n\r\n[EEPROM]\r\n"
        "Create EEPROM Backup = 0\r\n\r\n[File Names]\r\nP.S Record File = \"prog.s19\"\r\n"
        "S Record File = \"fw.s19\"\r\n\r\n";
    std::ofstream(package, std::ios::binary) << ini;
    std::ofstream(dir.path() / "fw.s19") << "S00600004844521B\n";
    ASSERT_TRUE(driver.Click(kFwud, FWUD_READFW));
    const UiDriver::Reply chosenPackage = driver.ChooseFile(package.string());
    ASSERT_TRUE(chosenPackage.ok) << chosenPackage.Field(0);
    ASSERT_TRUE(StatusHolds(kReadOk, 1, 60.0)) << Status();

    // A backup unlike the sensor's memory, so that each word shows where it went.
    Image image{};
    for (int i = 0; i < kWords; ++i)
        image[i] = static_cast<uint16_t>(i * 37 + 11);
    const fs::path restore = dir.path() / "restore.dat";
    WriteBackup(restore, image);
    ASSERT_TRUE(driver.Click(kFwud, FWUD_SAVEEEPROM));
    const UiDriver::Reply chosenBackup = driver.ChooseFile(restore.string());
    ASSERT_TRUE(chosenBackup.ok) << chosenBackup.Field(0);
    ASSERT_TRUE(StatusHolds(kRestoreDone, 1, 300.0)) << Status() << ReadAll(sensorLog);

    const std::string log = ReadAll(sensorLog);
    EXPECT_EQ(Count(log, "page prepare/clear"), 16u);
    EXPECT_EQ(Count(log, "write 8 words"), static_cast<std::size_t>(kBlocks));
    EXPECT_EQ(Count(log, "  restart"), 1u);
    const Progress p = WatchedProgress(Watched(kSending, kRestoreDone), kSending, kRestoreDone);
    EXPECT_EQ(p.final, kBlocks);
    EXPECT_FALSE(p.shrank);
    EXPECT_GE(p.counts.size(), 32u);
    EXPECT_LE(p.largestStep, 32);

    // The restart left the sensor in its boot loader, which starts the application again when no
    // download follows: connect again from the panel until it answers, and read its memory back
    // through the backup button.
    bool answered = false;
    for (std::size_t attempt = 1; attempt <= 10 && !answered; ++attempt) {
        const std::size_t before = Count(ReadAll(sensorLog), "firmware text");
        ASSERT_TRUE(driver.Click(kFwud, FWUD_CONNECT));
        answered = SensorLogged("firmware text", before + 1, 10.0);
    }
    ASSERT_TRUE(answered) << ReadAll(sensorLog);
    const fs::path readBack = dir.path() / "read-back.dat";
    ASSERT_NO_FATAL_FAILURE(BackupInto(readBack));
    ASSERT_TRUE(StatusHolds(kBackupDone, 1, 240.0)) << Status();
    const std::vector<uint16_t> words = ReadBackup(readBack);
    ASSERT_EQ(words.size(), static_cast<std::size_t>(kWords));
    EXPECT_TRUE(std::equal(words.begin(), words.end(), image.begin()));
}

TEST_F(LoaderPanelButtons, ArmRunsTheSamplePackagesWholeUpdate) {
    // The sample package asks for everything: program memory, a backup, the firmware and the
    // restore.
    const fs::path sample = dir.path() / "sample";
    const pid_t tool = Spawn({MIRX_SAMPLE_PACKAGE_EXE, sample.string()}, {});
    ASSERT_GT(tool, 0);
    ASSERT_EQ(WaitExit(tool, 60.0), 0);
    std::size_t records = 0;
    for (const char* name : {"MIRX-ProgMem.s19", "MIRX-Firmware.s19"}) {
        std::istringstream lines(ReadAll(sample / name));
        std::string line;
        while (std::getline(lines, line))
            records += line.find('S') == 0 ? 1 : 0;
    }
    ASSERT_GT(records, 4u);

    ASSERT_TRUE(driver.Click(kFwud, FWUD_READFW));
    const UiDriver::Reply chosenPackage = driver.ChooseFile((sample / "IniFile.ini").string());
    ASSERT_TRUE(chosenPackage.ok) << chosenPackage.Field(0);
    ASSERT_TRUE(StatusHolds(kReadOk, 1, 60.0)) << Status();

    ASSERT_TRUE(driver.Click(kFwud, FWUD_ARM));
    const fs::path backup = dir.path() / "before-update.dat";
    const UiDriver::Reply chosenBackup = driver.ChooseFile(backup.string());
    ASSERT_TRUE(chosenBackup.ok) << chosenBackup.Field(0);
    // Both downloads end with the boot loader's success; the restore follows.
    ASSERT_TRUE(StatusHolds(kUpdateDone, 2, 400.0)) << Status() << ReadAll(sensorLog);
    ASSERT_TRUE(StatusHolds(kRestoreDone, 1, 300.0)) << Status() << ReadAll(sensorLog);
    // The reconnect after the restore finds the sensor's application again.
    ASSERT_TRUE(StatusHolds(std::string(kRestoreDone) + "\n" + kFirmwareText, 1, 60.0))
        << Status() << ReadAll(sensorLog);
    EXPECT_EQ(Count(Status(), "CONNECTION FAILURE"), 0u) << Status();

    const std::string log = ReadAll(sensorLog);
    EXPECT_EQ(Count(log, "  ok\n"), records);
    EXPECT_EQ(Count(log, "  refused\n"), 0u);
    EXPECT_EQ(Count(log, "write 8 words"), static_cast<std::size_t>(kBlocks));
    const std::vector<uint16_t> words = ReadBackup(backup);
    const Image start = SensorStartImage();
    ASSERT_EQ(words.size(), static_cast<std::size_t>(kWords));
    EXPECT_TRUE(std::equal(words.begin(), words.end(), start.begin()));

    // The boot loader's replies reached the box while the firmware went out, not all at the end.
    const Progress p = WatchedProgress(Watched(kFirmware, kUpdateDone), kFirmware, kUpdateDone);
    EXPECT_GT(p.final, 0);
    EXPECT_FALSE(p.shrank);
    EXPECT_GE(p.counts.size(), 8u);
}

}  // namespace
