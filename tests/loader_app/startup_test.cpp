// Start-up of the loader in-process: panels, start values, the connect and its status lines,
// the dimming of the operation buttons, and the end of the program.
#include "loader/app/startup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <string>

#include "loader/app/connect.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/pwctrl/pwctrl.h"
#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "tests/loader_support/loader_fixture.h"
#include "tests/support/resource_file.h"

namespace {

using loader_test::Attr;
using loader_test::CtrlInt;
using loader_test::PanelAttr;
using loader_test::PanelVisible;
using loader_test::StatusText;

const std::string kAdvice =
    "It is STRONGLY recommended to UPDATE the FIRMWARE according to the MANUAL!\n";

// The stand-in sensor's firmware text as it comes: 72 bytes, padded with blanks.
std::string FirmwareLine(const mirx::sensor::Sensor& sensor) {
    // resize pads a shorter text with blanks and cuts a longer one to 72 characters.
    std::string text = sensor.GetProfile().firmware_text;
    text.resize(72, ' ');
    return text + "\n";
}

class StartUp : public loader_test::LoaderFixture {};

TEST_F(StartUp, ShowsTheAdviceLineThenTheSensorsFirmwareText) {
    StartWith();
    // The exact match means the connect adds nothing but the firmware line after the advice line.
    EXPECT_EQ(StatusText(), kAdvice + FirmwareLine(*sensor));
    // One frame, the firmware-text request, at the panel's 19200 baud.
    const auto frames = sensor->Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].Command(), 7);
    EXPECT_EQ(frames[0].baud, 19200);
    EXPECT_TRUE(frames[0].rate_matched);
}

// With no settings file, all three paths are the program directory, and the port globals equal the
// controls' start values.
TEST_F(StartUp, StartValuesAndPaths) {
    StartWithoutSensor();
    EXPECT_EQ(frameWords, 18);
    EXPECT_EQ(frameSync, 0x0055);
    EXPECT_EQ(filesLoaded, 0);
    EXPECT_EQ(comPort, CtrlInt(panelFwud, FWUD_COMPORT));
    EXPECT_EQ(baudIndex, CtrlInt(panelFwud, FWUD_BAUDINDEX));
    EXPECT_EQ(std::string(projectDir), programDir->path());
    EXPECT_EQ(std::string(settingsPath), programDir->File("PanelSettings.cfg"));
    EXPECT_EQ(std::string(iniFilePath), programDir->path());
    EXPECT_EQ(std::string(eepromFilePath), programDir->path());
}

TEST_F(StartUp, PanelsShownAndPlaced) {
    StartWithoutSensor();
    EXPECT_TRUE(PanelVisible(panelMain));
    EXPECT_TRUE(PanelVisible(panelFwud));
    EXPECT_FALSE(PanelVisible(panelIniFile));
    EXPECT_FALSE(PanelVisible(panelPassword));
    std::string title;
    GetPanelAttribute(panelMain, ATTR_TITLE, &title);
    EXPECT_EQ(title, "Quillet V4.1");
    // Both child panels start at top 5 and left 7 inside the main panel.
    for (int child : {panelFwud, panelIniFile}) {
        EXPECT_EQ(PanelAttr(child, ATTR_TOP), 5) << child;
        EXPECT_EQ(PanelAttr(child, ATTR_LEFT), 7) << child;
    }
}

TEST_F(StartUp, PageTableAndPasswordField) {
    StartWithoutSensor();
    // MakePoint takes column then row. Each of columns 1 to 16 holds column minus one in both
    // rows, so column 16 holds 15.
    for (int c = 1; c <= 16; ++c) {
        for (int row = 1; row <= 2; ++row) {
            double v = -1;
            ASSERT_GE(GetTableCellVal(panelIniFile, INI_PAGETABLE, MakePoint(c, row), &v), 0);
            EXPECT_EQ(v, c - 1) << "column " << c << " row " << row;
        }
    }
    int v = 0;
    // Returns 0 on success, so a failed attribute read stops the test before v is compared.
    ASSERT_EQ(PasswordCtrl_GetAttribute(panelPassword, PW_FIELD, PASSWORD_ATTR_MAX_LENGTH, &v), 0);
    EXPECT_EQ(v, 20);
    ASSERT_EQ(PasswordCtrl_GetAttribute(panelPassword, PW_FIELD, PASSWORD_ATTR_MASK_CHARACTER, &v),
              0);
    EXPECT_EQ(v, '*');
}

TEST_F(StartUp, WithoutASensorTheOpenFailureComesBeforeTheConnectionFailure) {
    StartWithoutSensor();
    // Without a sensor the port cannot open. Both lines follow the advice line in this order, and
    // no firmware line appears.
    EXPECT_EQ(StatusText(), kAdvice + "Cannot open port\n" + "CONNECTION FAILURE \n");
}

class Connect : public loader_test::LoaderFixture {};

TEST_F(Connect, TryToConnectOnAPortWithNoSensorReportsAndTheProgramStaysUsable) {
    StartWith();
    const std::string before = StatusText();
    SetCtrlVal(panelFwud, FWUD_COMPORT, 9);  // mapped to a node that does not exist
    loader_test::LeftClick(panelFwud, FWUD_CONNECT);
    EXPECT_EQ(comPort, 9);
    EXPECT_EQ(StatusText(), before + "Cannot open port\n" + "CONNECTION FAILURE \n");
    // After a failed connect the five operation buttons are undimmed, so the user can try again at
    // once.
    for (int c : {FWUD_READFW, FWUD_ARM, FWUD_CONNECT, FWUD_READEEPROM, FWUD_SAVEEEPROM})
        EXPECT_EQ(Attr(panelFwud, c, ATTR_DIMMED), 0) << c;

    // Back on the sensor's port, the next try connects again.
    SetCtrlVal(panelFwud, FWUD_COMPORT, 1);
    const std::string failed = StatusText();
    loader_test::LeftClick(panelFwud, FWUD_CONNECT);
    // Only the firmware line is added; the advice line is not repeated on a later connect.
    EXPECT_EQ(StatusText(), failed + FirmwareLine(*sensor));
}

TEST_F(Connect, TryToConnectTakesTheBaudIndexOfThePanel) {
    StartWith();
    SetCtrlVal(panelFwud, FWUD_BAUDINDEX, 3);
    const std::string before = StatusText();
    loader_test::LeftClick(panelFwud, FWUD_CONNECT);
    EXPECT_EQ(baudIndex, 3);
    // The sensor runs at 19200 and takes no frame at 57600.
    EXPECT_EQ(StatusText(), before + "CONNECTION FAILURE \n");
    // Waits up to 5 seconds for a second frame, the one this connect sent at index 3, or 57600.
    ASSERT_TRUE(sensor->WaitForFrames(2, 5.0));
    EXPECT_EQ(sensor->Frames().back().baud, 57600);
}

TEST_F(Connect, ClearWindowLeavesOnlyTheAdviceLine) {
    StartWith();
    loader_test::LeftClick(panelFwud, FWUD_CLEAR);
    EXPECT_EQ(StatusText(), kAdvice);
}

TEST_F(Connect, DimmBusyButtonsDimsExactlyTheFiveOperationButtons) {
    StartWithoutSensor();
    const int operation[] = {FWUD_READFW, FWUD_ARM, FWUD_CONNECT, FWUD_READEEPROM, FWUD_SAVEEEPROM};
    const int others[] = {FWUD_COMPORT, FWUD_BAUDINDEX, FWUD_DISARM,
                          FWUD_CLEAR,   FWUD_STATUS,    FWUD_EEPROMFILE};
    // Dims and then undims, checking each time. The six other controls must stay undimmed in both
    // passes.
    for (int dim : {1, 0}) {
        DimmBusyButtons(dim);
        for (int c : operation)
            EXPECT_EQ(Attr(panelFwud, c, ATTR_DIMMED), dim) << "dim " << dim << " control " << c;
        for (int c : others)
            EXPECT_EQ(Attr(panelFwud, c, ATTR_DIMMED), 0) << "dim " << dim << " control " << c;
    }
}

// The whole program with its event loop.
class WholeProgram : public ::testing::Test {
  protected:
    // Starts a sensor for each test and maps COM1 to its end of the link, so WinMain's connect
    // reaches it.
    void SetUp() override {
        std::string error;
        sensor = mirx::sensor::Sensor::Start({}, &error);
        ASSERT_NE(sensor, nullptr) << error;
        setenv("MIRX_COM1", sensor->SlavePath().c_str(), 1);
    }
    void TearDown() override { sensor->Stop(); }
    // Starts the program as if launched with only its own name as argument.
    int Run() {
        char arg0[] = "QuilletV41";
        char* argv[] = {arg0, nullptr};
        return WinMain(1, argv);
    }
    loader_test::ProgramDir dir;
    std::unique_ptr<mirx::sensor::Sensor> sensor;
};

TEST_F(WholeProgram, ClosingTheMainPanelEndsWithZeroAndClosesThePort) {
    loader_test::After(0.2, [] { loader_test::ClosePanelWindow(panelMain); });
    EXPECT_EQ(Run(), 0);
    // After the program ends, GetInQLen on port 1 reports that the port is not open, which shows
    // the close released it.
    EXPECT_EQ(GetInQLen(1), kComErrPortNotOpen);
}

TEST(WholeProgramWithoutResourceFile, EndsWithMinusOneBeforeAnyPanelShows) {
    loader_test::ProgramDir dir;
    // Deleting the delivered resource file makes the panel load fail. WinMain must then return -1
    // without showing any window.
    ASSERT_EQ(std::remove(dir.File("QuilletV41.uir").c_str()), 0);
    setenv("MIRX_COM1", "/nonexistent/mirx-loader-test-port", 1);
    char arg0[] = "QuilletV41";
    char* argv[] = {arg0, nullptr};
    EXPECT_EQ(WinMain(1, argv), -1);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible());
}

// The password panel comes last: the three before it are loaded and kept, none is shown.
TEST(WholeProgramWithoutItsLastPanel, EndsWithMinusOneAndKeepsWhatItLoaded) {
    loader_test::ProgramDir dir;
    // Writes a resource file without the password panel. The first three panels load, and the
    // fourth load fails.
    dir.Write(kLoaderUirFile,
              mirx_test::WithoutPanel(mirx_test::LoadResourceFile(kLoaderUirFile), RES_PASSWORD));
    setenv("MIRX_COM1", "/nonexistent/mirx-loader-test-port", 1);
    char arg0[] = "QuilletV41";
    char* argv[] = {arg0, nullptr};
    EXPECT_EQ(WinMain(1, argv), -1);
    // panelPassword keeps the error code that the failed load returned.
    EXPECT_EQ(panelPassword, UIE_RESOURCE_NOT_FOUND);
    for (int panel : {panelMain, panelFwud, panelIniFile}) {
        EXPECT_EQ(PanelAttr(panel, ATTR_VISIBLE), 0) << panel;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible());
    // The loaded panels are kept after WinMain returns, so the test discards the main panel
    // itself.
    DiscardPanel(panelMain);
}

}  // namespace
