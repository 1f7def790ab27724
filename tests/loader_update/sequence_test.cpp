// The whole update sequence by its package flags: program memory, EEPROM backup, firmware,
// restore at 19200 and reconnect at the panel's rate, against the stand-in sensor with pacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "tests/loader_update/update_fixture.h"
#include "tools/sample_package.h"

namespace update_test {
namespace {

using loader_test::StatusText;
using mirx::sensor::DataMemory;

constexpr int kBackupFrames = 512;  // 16 pages of 32 blocks

DataMemory Pattern(unsigned seed) {
    DataMemory m{};
    for (int i = 0; i < mirx::sensor::kMemoryWords; ++i)
        m[i] = static_cast<uint16_t>((i * 2654435761u + seed * 40503u) >> 7);
    return m;
}

int CountOf(const std::vector<int>& commands, int command) {
    int n = 0;
    for (int c : commands)
        n += c == command;
    return n;
}

class Sequence : public UpdateFixture {};

TEST_F(Sequence, BothFlagsOffDownloadsTheFirmwareAndReconnects) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(LoadPackage(0, 0));
    Arm();
    EXPECT_EQ(StatusText(),
              before + kFirmware + kBanner + Replies() + kSuccess + "\n" + firmwareLine);
    EXPECT_EQ(sensor->BootRecords().size(), mirx_sample::FirmwareRecords().size());
    EXPECT_EQ(NewCommands(), (std::vector<int>{0xBB, 7}));
    EXPECT_TRUE(ui_inspect::PopupsShown().empty());
    EXPECT_EQ(updateGo, 1);
}

TEST_F(Sequence, ProgramMemoryFirstWithoutBackupSendsOnlyTheFirmware) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(LoadPackage(1, 0));
    Arm();
    const auto records = sensor->BootRecords();
    const auto firmware = mirx_sample::FirmwareRecords();
    ASSERT_EQ(records.size(), firmware.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i].text, firmware[i]);
    EXPECT_EQ(StatusText().find(kProgramMemory), std::string::npos);
    EXPECT_EQ(NewCommands(), (std::vector<int>{0xBB, 7}));
    EXPECT_TRUE(ui_inspect::PopupsShown().empty());
}

TEST_F(Sequence, BothFlagsSaveTheEEPROMAroundBothDownloadsAndRestoreItAt19200) {
    // The new firmware clobbers the EEPROM as the boot loader takes its last record: after the
    // backup and before the restore, however the two threads are scheduled.
    const std::size_t bothFiles =
        mirx_sample::ProgramMemoryRecords().size() + mirx_sample::FirmwareRecords().size();
    auto taken = std::make_shared<std::atomic<std::size_t>>(0);
    ASSERT_NO_FATAL_FAILURE(Start({}, [this, taken, bothFiles](const mirx::sensor::BootRecord&) {
        if (++*taken == bothFiles)
            sensor->SetMemory(Pattern(99));
    }));
    const DataMemory memory = Pattern(3);
    sensor->SetMemory(memory);
    ASSERT_NO_FATAL_FAILURE(LoadPackage(1, 1));
    // The panel asks for 57600; the restore must still run at the rate the application comes up
    // with after the boot loader, and the reconnect at the panel's.
    SetCtrlVal(panelFwud, FWUD_BAUDINDEX, static_cast<uint16_t>(3));
    const std::string backupPath = programDir->File("backup.dat");
    ui_inspect::QueuePopupAnswer({VAL_NEW_FILE_SELECTED, backupPath});
    Arm();

    EXPECT_EQ(taken->load(), bothFiles);
    EXPECT_EQ(sensor->Memory(), memory) << "the EEPROM ends as it began";
    const std::string status = StatusText();
    const std::size_t pm = status.find(kProgramMemory);
    const std::size_t backup = status.find(" \nSuccess! \nBackup File has been created! \n");
    const std::size_t fw = status.find(kFirmware);
    const std::size_t restored =
        status.find(" \nSuccess! \nBackup File has been saved to EEPROM!\n");
    ASSERT_NE(pm, std::string::npos) << status;
    ASSERT_NE(backup, std::string::npos) << status;
    ASSERT_NE(fw, std::string::npos) << status;
    ASSERT_NE(restored, std::string::npos) << status;
    EXPECT_LT(pm, backup);
    EXPECT_LT(backup, fw);
    EXPECT_LT(fw, restored);
    // Both downloads succeeded, the second between the firmware text and the restore.
    const std::size_t firstSuccess = status.find(kSuccess, pm);
    const std::size_t secondSuccess = status.find(kSuccess, fw);
    EXPECT_LT(firstSuccess, backup);
    EXPECT_LT(secondSuccess, restored);
    EXPECT_EQ(status.find("Firmeware Update failed"), std::string::npos);

    // Program memory, then firmware: each file whole, in order.
    const auto records = sensor->BootRecords();
    auto expected = mirx_sample::ProgramMemoryRecords();
    for (const auto& line : mirx_sample::FirmwareRecords())
        expected.push_back(line);
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].text, expected[i]) << "record " << i + 1;
        EXPECT_TRUE(records[i].good) << "the sample's checksums hold: record " << i + 1;
    }

    // Frames: restart, backup reads, restart, the restore's prepares and writes at 19200 and its
    // restart, and the reconnect's firmware text at the panel's 57600.
    const auto frames = NewFrames();
    std::vector<int> commands = NewCommands();
    EXPECT_EQ(CountOf(commands, 0xB8), kBackupFrames);
    EXPECT_EQ(CountOf(commands, 0xB6), kBackupFrames);
    EXPECT_EQ(CountOf(commands, 0xB4), 16);
    EXPECT_EQ(CountOf(commands, 0xBB), 3);
    for (const auto& frame : frames) {
        if (frame.Command() == 0xB4 || frame.Command() == 0xB6) {
            EXPECT_EQ(frame.baud, 19200);
        }
    }
    // The restore ends with a restart that no download follows: the sensor's application comes
    // back at 19200, so the reconnect at the panel's 57600 goes unanswered.
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[frames.size() - 2].Command(), 0xBB);
    EXPECT_EQ(frames[frames.size() - 2].baud, 19200);
    EXPECT_EQ(frames.back().Command(), 7);
    EXPECT_EQ(frames.back().baud, 57600);
    EXPECT_FALSE(frames.back().rate_matched);
    EXPECT_EQ(status.substr(restored), std::string(" \nSuccess! \nBackup File has been saved to "
                                                   "EEPROM!\n") +
                                           "\n" + "CONNECTION FAILURE \n");
    EXPECT_EQ(loader_test::CtrlInt(panelFwud, FWUD_BAUDINDEX), 3) << "the panel keeps its choice";
    EXPECT_EQ(baudIndex, 3) << "the reconnect took the panel's rate";
    EXPECT_TRUE(ButtonsFree());
}

TEST_F(Sequence, TheSamplePackagesWholeUpdateEndsWithTheSensorsFirmwareText) {
    // The sample package as the build writes it, at the panel's 19200 of a first start.
    ASSERT_NO_FATAL_FAILURE(Start());
    const DataMemory memory = Pattern(5);
    sensor->SetMemory(memory);
    ASSERT_NO_FATAL_FAILURE(LoadPackage(1, 1));
    ASSERT_EQ(loader_test::CtrlInt(panelFwud, FWUD_BAUDINDEX), 1);
    ui_inspect::QueuePopupAnswer({VAL_NEW_FILE_SELECTED, programDir->File("EEPROM_Backup.dat")});
    Arm();

    const std::string status = StatusText();
    const std::string restored = " \nSuccess! \nBackup File has been saved to EEPROM!\n";
    const std::size_t at = status.find(restored);
    ASSERT_NE(at, std::string::npos) << status;
    EXPECT_EQ(status.substr(at), restored + "\n" + firmwareLine);
    EXPECT_EQ(status.find("CONNECTION FAILURE"), std::string::npos) << status;
    EXPECT_EQ(updateGo, 1);
    EXPECT_EQ(sensor->Memory(), memory);
    EXPECT_EQ(sensor->GetMode(), mirx::sensor::Mode::kNormal);
    // The restore's restart, then the reconnect's firmware text, answered at 19200.
    const auto frames = NewFrames();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[frames.size() - 2].Command(), 0xBB);
    EXPECT_EQ(frames.back().Command(), 7);
    EXPECT_EQ(frames.back().baud, 19200);
    EXPECT_TRUE(frames.back().rate_matched);
    EXPECT_TRUE(ButtonsFree());
}

// The backup file popup refused in two ways: the firmware is not downloaded.
struct RefusalCase {
    const char* name;
    std::vector<ui_inspect::PopupAnswer> answers;
    std::string text;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class BackupRefused : public UpdateFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(BackupRefused, StopsTheUpdateBeforeTheFirmware) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(LoadPackage(0, 1));
    programDir->Write("old.dat", "0\n");
    for (auto answer : GetParam().answers) {
        if (answer.path == "old")
            answer.path = programDir->File("old.dat");
        ui_inspect::QueuePopupAnswer(answer);
    }
    Arm();
    EXPECT_EQ(StatusText(), before + GetParam().text);
    EXPECT_EQ(updateGo, 0);
    EXPECT_TRUE(NewCommands().empty()) << "no frame, no restart";
    EXPECT_TRUE(sensor->BootRecords().empty());
    EXPECT_EQ(programDir->Read("old.dat"), "0\n");
    EXPECT_TRUE(ButtonsFree());
}

// clang-format off
const RefusalCase kRefusalCases[] = {
    {"NotChosen",    {{VAL_NO_FILE_SELECTED, ""}},
     "\nATTENTION! \nNo EEPROM Backup file was choosen! \nFirmeware Update aborted!"},
    {"NotConfirmed", {{VAL_EXISTING_FILE_SELECTED, "old"}, {0, ""}},
     " \nFailure! \nNo Backup File has been created! \nFirmeware Update aborted!"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Popup, BackupRefused, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace update_test
