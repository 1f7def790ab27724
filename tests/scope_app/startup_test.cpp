// Start-up of the scope program in-process: panels, start values, port, initial states.
#include "scope/app/startup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "scope/app/callbacks.h"
#include "scope/app/para_files.h"
#include "scope/link/com232.h"
#include "scope/link/queries.h"
#include "scope/paraset.h"
#include "scope/scope_uir.h"
#include "scope/state.h"
#include "tests/scope_support/scope_fixture.h"
#include "tests/support/resource_file.h"

namespace {

using scope_test::Attr;
using scope_test::CtrlString;

class StartUp : public scope_test::ScopeFixture {};

TEST_F(StartUp, WithASensorShowsMainPanelAndParameterPanelI) {
    StartWith({});
    // The connect sequence ran: the status line ends with the sensor's firmware text.
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), std::string(firmwareInfo));
    EXPECT_EQ(std::string(firmwareInfo).rfind("MIRX-", 0), 0u);
    struct Shown {
        const char* name;
        int panel;
        int visible;
    };
    for (const Shown row : {Shown{"main", panelMain, 1}, Shown{"para1", panelPara1, 1},
                            Shown{"para2", panelPara2, 0}, Shown{"diag", panelDiag, 0},
                            Shown{"calib", panelCalib, 0}, Shown{"connect", panelConnect, 0}}) {
        EXPECT_EQ(scope_test::PanelAttr(row.panel, ATTR_VISIBLE), row.visible) << row.name;
    }
    struct Place {
        const char* name;
        int panel;
        int top;
        int left;
    };
    for (const Place row : {Place{"para1", panelPara1, 105, 8}, Place{"para2", panelPara2, 105, 8},
                            Place{"diag", panelDiag, 105, 8}, Place{"calib", panelCalib, 105, 8},
                            Place{"connect", panelConnect, 290, 336}}) {
        EXPECT_EQ(scope_test::PanelAttr(row.panel, ATTR_TOP), row.top) << row.name;
        EXPECT_EQ(scope_test::PanelAttr(row.panel, ATTR_LEFT), row.left) << row.name;
    }
}

TEST_F(StartUp, StartValues) {
    StartWithoutSensor();
    EXPECT_EQ(comPort, 1);
    EXPECT_EQ(baudIndex, 1);
    EXPECT_EQ(transferState, 1);
    EXPECT_EQ(memTarget, MEM_RAM);
    EXPECT_EQ(pixelCount, 4096);
    EXPECT_EQ(videoFullScale, 255);
    EXPECT_EQ(sensorModel, 80);
    EXPECT_STREQ(titleText, "MIRX-Scope");
    EXPECT_STREQ(versionText, "Version 3.24");
    for (int i = 0; i < kVideoPoints; ++i) {
        ASSERT_EQ(thresholdLine[i], 102) << i;
        ASSERT_EQ(eeThreshold[i], 102) << i;
        ASSERT_EQ(pixelAxis[i], 4.0 * i) << i;
    }
    EXPECT_EQ(pixelAxis[255], 1020.0);
    for (uint16_t w : linTable)
        ASSERT_EQ(w, 0);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Cannot open port");
}

TEST_F(StartUp, MeasurementGraphShowsTheDefaultBandAndCursors) {
    StartWithoutSensor();
    const auto plots = ui_inspect::Plots(panelMain, MAIN_MEAS_GRAPH);
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_EQ(plots[0].kind, ui_inspect::PlotRecord::RECTANGLE);
    EXPECT_EQ(plots[0].x[0], 412);
    EXPECT_EQ(plots[0].x[1], 612);
    EXPECT_EQ(plots[0].y[0], 0.0);
    EXPECT_EQ(plots[0].y[1], 0.25);
    EXPECT_EQ(plots[0].color, 0x00FF00);
    struct Cursor {
        int n;
        double x;
    };
    for (const Cursor c : {Cursor{1, 512}, Cursor{2, 1}, Cursor{3, 1024}}) {
        double x = 0, y = 0;
        ASSERT_TRUE(ui_inspect::Cursor(panelMain, MAIN_MEAS_GRAPH, c.n, &x, &y));
        EXPECT_EQ(x, c.x) << c.n;
        EXPECT_EQ(y, 1.0) << c.n;
    }
}

TEST_F(StartUp, TitleLabelsAndInitialStates) {
    StartWithoutSensor();
    EXPECT_GT(versionLabel, 0);
    EXPECT_EQ(CtrlString(panelMain, versionLabel), "Version 3.24");
    EXPECT_EQ(Attr(panelMain, versionLabel, ATTR_TEXT_POINT_SIZE), 11);
    EXPECT_EQ(Attr(panelMain, versionLabel, ATTR_TEXT_COLOR), 0x808080);
    EXPECT_EQ(Attr(panelMain, MAIN_LOGO, ATTR_VISIBLE), 0);
    // Analog-Out-Mode 0: the analog displays and RESET are hidden.
    for (int c : {MAIN_ANALOG, MAIN_ANALOG_MAX, MAIN_ANALOG_MIN, MAIN_RESET, MAIN_ANALOG_GROUP}) {
        EXPECT_EQ(Attr(panelMain, c, ATTR_VISIBLE), 0) << c;
    }
    EXPECT_EQ(Attr(panelPara2, PARA2_SAVE_VTHD, ATTR_DIMMED), 1);
    // Paper trigger OFF: its controls and the OUT1 lamp dimmed.
    for (int c : {DIAG_PAPER_AUTO, DIAG_PAPER_FIX, DIAG_PAPER_ANALOG}) {
        EXPECT_EQ(Attr(panelDiag, c, ATTR_DIMMED), 1) << c;
    }
    EXPECT_EQ(Attr(panelMain, MAIN_LED_OUT1, ATTR_DIMMED), 1);
    EXPECT_DOUBLE_EQ(scope_test::CtrlDouble(panelMain, MAIN_TOL_UP_MM), 0.1);
    EXPECT_DOUBLE_EQ(scope_test::CtrlDouble(panelMain, MAIN_TOL_LO_MM), 0.1);
}

TEST_F(StartUp, AnalogOutModeShowsTheAnalogDisplays) {
    StartWithoutSensor();
    SetCtrlVal(panelPara1, PARA1_ANAMODE, 3);
    InitPanelAttributes();
    for (int c : {MAIN_ANALOG, MAIN_ANALOG_MAX, MAIN_ANALOG_MIN, MAIN_RESET, MAIN_ANALOG_GROUP}) {
        EXPECT_EQ(Attr(panelMain, c, ATTR_VISIBLE), 1) << c;
    }
}

TEST_F(StartUp, RightDoubleClickRestoresTheSize) {
    StartWithoutSensor();
    SetPanelSize(panelMain, 300, 400);
    mirx_test::RightDoubleClickPanel(panelMain);
    int h = 0, w = 0;
    GetPanelAttribute(panelMain, ATTR_HEIGHT, &h);
    GetPanelAttribute(panelMain, ATTR_WIDTH, &w);
    EXPECT_EQ(h, 548);
    EXPECT_EQ(w, 780);
}

// Settings files from another desktop or edited by hand: the main panel starts where it can be
// seen and grabbed, and a place that already is one is kept exactly.
TEST_F(StartUp, MainPanelStartsOnAScreen) {
    int top = 0, left = 0, height = 0, width = 0;
    ASSERT_EQ(GetScreenArea(0, &top, &left, &height, &width), 0);
    ASSERT_LT(left + width, 5000);
    ASSERT_LT(top + height, 4000);
    const long long h = height / 2, w = width / 2;
    constexpr long long kMax = INT_MAX, kMin = INT_MIN;
    struct Case {
        const char* name;
        long long x, y, w, h;
        bool kept;
    };
    const Case cases[] = {
        {"inside", left + 10, top + 20, w, h, true},
        {"half off the right", left + width - w / 2, top + 20, w, h, true},
        {"half off the left", left - w / 2, top + height - h, w, h, true},
        {"near the integer limit", kMax, kMax, w, h, false},
        {"near the negative limit", kMin, kMin, w, h, false},
        {"far right and below", 5000, 4000, w, h, false},
        {"top edge above the screen", left + 10, top - 100, w, h, false},
        {"top edge below the screen", left + 10, top + height, w, h, false},
        {"size near the integer limit", left, top, kMax, kMax, false},
        {"everything near the integer limit", kMax, kMax, kMax, kMax, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(programDir->File("MIRX-Scope.ini"), std::ios::binary)
            << "[APPLICATION]\r\nPanel max = 0\r\nPanel pos. x = " << c.x
            << "\r\nPanel pos. y = " << c.y << "\r\nPanel width  = " << c.w
            << "\r\nPanel height = " << c.h << "\r\n";
        StartWithoutSensor();
        int x = 0, y = 0, pw = 0, ph = 0;
        GetPanelAttribute(panelMain, ATTR_LEFT, &x);
        GetPanelAttribute(panelMain, ATTR_TOP, &y);
        GetPanelAttribute(panelMain, ATTR_WIDTH, &pw);
        GetPanelAttribute(panelMain, ATTR_HEIGHT, &ph);
        EXPECT_EQ(pw, std::min<long long>(c.w, width));
        EXPECT_EQ(ph, std::min<long long>(c.h, height));
        if (c.kept) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        } else {
            // Wholly on the screen; one cut to the screen's size may be nudged by its frame.
            EXPECT_GE(x, left);
            EXPECT_GE(y, top);
            if (pw < width) {
                EXPECT_LE(x + pw, left + width);
            }
            if (ph < height) {
                EXPECT_LE(y + ph, top + height);
            }
        }
        EndScope();
        started = false;
    }
}

// The settings file's baud index at the next start: every index the connect popup's ring can
// hold, as the program writes it, opens the port at its rate, and the connect sequence then talks
// to a sensor that runs at that rate.
struct BaudRow {
    int index;
    int rate;
};

void PrintTo(const BaudRow& r, std::ostream* os) {
    *os << "index " << r.index << ", " << r.rate << " baud";
}

class SettingsBaud : public scope_test::ScopeFixture {
  protected:
    // A sensor that runs at the rate of a baud index from power-on.
    void StartSensorAt(int index, int rate) {
        std::string error;
        sensor = mirx::sensor::Sensor::Start({}, &error);
        ASSERT_NE(sensor, nullptr) << error;
        auto profile = sensor->GetProfile();
        profile.baud_index = index;
        sensor->SetProfile(profile);
        sensor->PowerCycle();
        ASSERT_EQ(sensor->Baud(), rate);
    }
    // The start-up's frames all came at rate, and the sensor took them.
    void ExpectConnectedAt(int rate) {
        EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), std::string(firmwareInfo));
        const auto frames = sensor->Frames();
        ASSERT_FALSE(frames.empty());
        for (const auto& f : frames) {
            EXPECT_EQ(f.baud, rate) << "command " << f.Command();
            EXPECT_TRUE(f.rate_matched) << "command " << f.Command();
        }
    }
};

class SettingsBaudIndex : public SettingsBaud, public ::testing::WithParamInterface<BaudRow> {};

TEST_P(SettingsBaudIndex, WrittenIndexOpensThePortAtItsRateAtTheNextStart) {
    const BaudRow& row = GetParam();
    StartWithoutSensor();
    SetCtrlVal(panelConnect, CONNECT_BAUD, static_cast<uint16_t>(row.index));
    WriteAppVarToIniFile(iniPath);
    EndScope();
    started = false;
    ASSERT_NE(programDir->Read("MIRX-Scope.ini")
                  .find("\r\nBAUDRATE = " + std::to_string(row.index) + "\r\n"),
              std::string::npos);

    ASSERT_NO_FATAL_FAILURE(StartSensorAt(row.index, row.rate));
    ASSERT_NO_FATAL_FAILURE(StartProgram(sensor->SlavePath()));
    EXPECT_EQ(baudIndex, row.index);
    ExpectConnectedAt(row.rate);
}

INSTANTIATE_TEST_SUITE_P(Ring, SettingsBaudIndex,
                         ::testing::Values(BaudRow{0, 9600}, BaudRow{1, 19200}, BaudRow{2, 38400},
                                           BaudRow{3, 57600}, BaudRow{4, 115200}),
                         [](const auto& info) { return std::to_string(info.param.rate); });

// One past either end of the ring's indices the item is ignored: the start value, index 1 at
// 19200 baud, opens the port, and the file's other items are still taken.
TEST_F(SettingsBaud, AnIndexPastEitherEndIsIgnored) {
    for (const char* outside : {"-1", "5"}) {
        SCOPED_TRACE(outside);
        programDir->Write("MIRX-Scope.ini", std::string("[CONNECTION]\r\nCOM Port = 1\r\n") +
                                                "BAUDRATE = " + outside +
                                                "\r\n\r\n[APPLICATION]\r\nPanel max = 0\r\n"
                                                "Panel pos. x = 30\r\nPanel pos. y = 40\r\n");
        ASSERT_NO_FATAL_FAILURE(StartSensorAt(1, 19200));
        ASSERT_NO_FATAL_FAILURE(StartProgram(sensor->SlavePath()));
        EXPECT_EQ(baudIndex, 1);
        EXPECT_EQ(scope_test::PanelAttr(panelMain, ATTR_LEFT), 30);
        ExpectConnectedAt(19200);
        EndScope();
        started = false;
        sensor->Stop();
        sensor.reset();
    }
}

}  // namespace

namespace {

// The whole program in-process: closing the main panel's window ends it with 0, also while RUN
// runs, and leaves the port closed.
class WholeProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        sensor = mirx::sensor::Sensor::Start({});
        ASSERT_NE(sensor, nullptr);
        setenv("MIRX_COM1", sensor->SlavePath().c_str(), 1);
    }
    void TearDown() override { sensor->Stop(); }
    scope_test::ProgramDir dir;
    int Run() {
        char arg0[] = "MIRX-ScopeV324";
        char* argv[] = {arg0, nullptr};
        return WinMain(1, argv);
    }
    // Start-up is over: the connect sequence has run and the main panel is up.
    static bool MainPanelShown() {
        QWidget* w = ui_inspect::PanelWidget(panelMain);
        return w && w->isVisible();
    }
    static void CloseMainWindow() {
        QWidget* w = ui_inspect::PanelWidget(panelMain);
        ASSERT_NE(w, nullptr);
        w->close();
    }
    std::unique_ptr<mirx::sensor::Sensor> sensor;
};

TEST_F(WholeProgram, ClosingTheMainPanelEndsWithZero) {
    scope_test::When(MainPanelShown, [] { CloseMainWindow(); });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(GetInQLen(1), kComErrPortNotOpen);
}

TEST_F(WholeProgram, ClosingDuringRunStopsTheLoopAndEnds) {
    int stateAfterClose = 0;
    std::size_t framesAtRun = 0;
    // Once start-up is over: RUN, and the close once RUN has sent a few requests.
    scope_test::When(MainPanelShown, [&] {
        framesAtRun = sensor->FrameCount();
        scope_test::When([&] { return sensor->FrameCount() >= framesAtRun + 3; },
                         [&] {
                             CloseMainWindow();
                             stateAfterClose = transferState;
                         });
        scope_test::LeftClick(panelMain, MAIN_RUN);
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(stateAfterClose, 1);
    EXPECT_GE(sensor->FrameCount(), framesAtRun + 3);
}

// The connect popup comes last: the five before it are loaded and kept, none is shown.
TEST(WholeProgramWithoutItsLastPanel, EndsWithMinusOneAndKeepsWhatItLoaded) {
    scope_test::ProgramDir dir;
    dir.Write(kScopeUirFile,
              mirx_test::WithoutPanel(mirx_test::LoadResourceFile(kScopeUirFile), RES_CONNECT));
    setenv("MIRX_COM1", "/nonexistent/mirx-scope-test-port", 1);
    char arg0[] = "MIRX-ScopeV324";
    char* argv[] = {arg0, nullptr};
    EXPECT_EQ(WinMain(1, argv), -1);
    EXPECT_EQ(panelConnect, UIE_RESOURCE_NOT_FOUND);
    for (int panel : {panelMain, panelPara1, panelPara2, panelDiag, panelCalib}) {
        EXPECT_EQ(scope_test::PanelAttr(panel, ATTR_VISIBLE), 0) << panel;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible());
    DiscardPanel(panelMain);
}

}  // namespace
