// The check before the update touches the sensor: every S-record file the update will send must
// open as a regular file at Arm, whatever happened to it since the package was loaded. One that
// does not stops the update before the restart, with a text naming it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "tests/loader_update/update_fixture.h"
#include "tests/support/fifo.h"
#include "tools/sample_package.h"

namespace update_test {
namespace {

namespace fs = std::filesystem;
using loader_test::StatusText;

std::string CannotOpen(const std::string& path) {
    return " \nATTENTION! \nCould not open S-Record file \"" + path +
           "\"! \nFirmeware Update aborted! \n";
}

struct ArmCase {
    const char* name;
    int progMemFirst;
    int createBackup;
    const char* file;  // the S-record file that is taken away after the load
    // What is left at its path: nothing, a FIFO without a writer, a directory.
    enum class Left { kNothing, kFifo, kDirectory } left;
};

// clang-format off
const ArmCase kArmCases[] = {
    {"FirmwareRemoved",              0, 0, mirx_sample::kFirmwareFile,      ArmCase::Left::kNothing},
    {"FirmwareReplacedByAFifo",      0, 0, mirx_sample::kFirmwareFile,      ArmCase::Left::kFifo},
    {"FirmwareReplacedByADirectory", 0, 0, mirx_sample::kFirmwareFile,      ArmCase::Left::kDirectory},
    {"ProgramMemoryRemoved",         1, 1, mirx_sample::kProgramMemoryFile, ArmCase::Left::kNothing},
    {"ProgramMemoryReplacedByAFifo", 1, 1, mirx_sample::kProgramMemoryFile, ArmCase::Left::kFifo},
    // The firmware goes out last, after a download and a backup: it is checked before both.
    {"FirmwareRemovedWithBothFlags", 1, 1, mirx_sample::kFirmwareFile,      ArmCase::Left::kNothing},
    {"FirmwareFifoWithBothFlags",    1, 1, mirx_sample::kFirmwareFile,      ArmCase::Left::kFifo},
};
// clang-format on

void PrintTo(const ArmCase& c, std::ostream* os) {
    *os << c.name;
}

class ArmCheck : public UpdateFixture, public ::testing::WithParamInterface<ArmCase> {};

TEST_P(ArmCheck, AFileThatCannotBeOpenedStopsTheUpdateBeforeTheSensorIsTouched) {
    const ArmCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(LoadPackage(c.progMemFirst, c.createBackup));
    const std::string path = PackageFile(c.file);
    ASSERT_TRUE(fs::remove(path));
    std::unique_ptr<mirx_test::WriterlessFifo> fifo;
    if (c.left == ArmCase::Left::kFifo) {
        fifo = std::make_unique<mirx_test::WriterlessFifo>(path);
        ASSERT_TRUE(fifo->Made());
    } else if (c.left == ArmCase::Left::kDirectory) {
        ASSERT_TRUE(fs::create_directory(path));
    }

    Arm();

    if (fifo) {
        EXPECT_FALSE(fifo->Rescued()) << "the open waited for a writer";
    }
    EXPECT_EQ(StatusText(), before + CannotOpen(path));
    EXPECT_EQ(updateGo, 0);
    EXPECT_TRUE(NewCommands().empty()) << "no restart frame";
    EXPECT_TRUE(sensor->BootRecords().empty());
    EXPECT_EQ(sensor->GetMode(), mirx::sensor::Mode::kNormal);
    EXPECT_TRUE(ui_inspect::PopupsShown().empty()) << "no backup popup";
    EXPECT_TRUE(ButtonsFree());
}

INSTANTIATE_TEST_SUITE_P(Cases, ArmCheck, ::testing::ValuesIn(kArmCases),
                         [](const auto& info) { return std::string(info.param.name); });

class ArmCheckFixture : public UpdateFixture {};

TEST_F(ArmCheckFixture, AnUnreadableFileStopsTheUpdateBeforeTheSensorIsTouched) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads an unreadable file all the same";
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(LoadPackage(0, 0));
    const std::string path = PackageFile(mirx_sample::kFirmwareFile);
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    Arm();
    EXPECT_EQ(StatusText(), before + CannotOpen(path));
    EXPECT_EQ(updateGo, 0);
    EXPECT_TRUE(NewCommands().empty()) << "no restart frame";
    EXPECT_TRUE(ButtonsFree());
}

// The file is opened once, before the restart, and sent from that open: taken away while the
// sensor waits in its boot loader, it is sent all the same, whole.
TEST_F(ArmCheckFixture, AFileTakenAwayAfterTheRestartIsSentAsItWasChecked) {
    mirx::sensor::Faults faults;
    faults.banner_pause = 1.0;  // the banner phase lasts: the file goes while it runs
    ASSERT_NO_FATAL_FAILURE(Start(faults));
    ASSERT_NO_FATAL_FAILURE(LoadPackage(0, 0));
    const std::string path = PackageFile(mirx_sample::kFirmwareFile);
    bool removed = false;
    mirx_test::When([&] { return sensor->GetMode() == mirx::sensor::Mode::kBootLoader; },
                    [&] { removed = fs::remove(path); });
    Arm();
    EXPECT_TRUE(removed);
    const auto lines = mirx_sample::FirmwareRecords();
    const auto records = sensor->BootRecords();
    ASSERT_EQ(records.size(), lines.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i].text, lines[i]) << "line " << i + 1;
    EXPECT_EQ(StatusText(),
              before + kFirmware + kBanner + Replies() + kSuccess + "\n" + firmwareLine);
    EXPECT_EQ(updateGo, 1);
}

}  // namespace
}  // namespace update_test
