// The connect sequence at start-up against stand-in sensors of every identity, and the
// hardware information it sets up.
#include "scope/link/connect.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "scope/app/diagnostics.h"
#include "scope/app/startup.h"
#include "scope/link/com232.h"
#include "scope/link/hwinfo.h"
#include "scope/link/queries.h"
#include "scope/paraset.h"
#include "scope/scope_uir.h"
#include "scope/state.h"
#include "tests/scope_support/scope_fixture.h"

namespace {

using scope_test::Attr;
using scope_test::CtrlString;

// Runs the program's start-up connect against sensors with several identity profiles. It checks
// the commands each answer leads to, the dimming of the transfer buttons, the status and popup
// texts, and the hardware globals set from the answers. StartProfile clears the recorded popups
// before StartWith, so each start's popups are counted alone. Later tests change the sensor's
// profile or faults after start-up and call GetHARDWAREInfo or InitRS232DataExchange directly to
// probe single table rows. DiagnosticsPanel starts with no sensor and drives the diagnostics
// callbacks through commit events and clicks.
std::vector<uint16_t> StartUpCommands(mirx::sensor::Sensor& sensor) {
    std::vector<uint16_t> out;
    for (const auto& f : sensor.Frames())
        out.push_back(f.Command());
    return out;
}

// Adds up ATTR_DIMMED over the six transfer controls, which must be all dimmed or all free. With 3
// of them dimmed, the expectation fails with "3 of 6 dimmed" and the function returns false.
bool TransferButtonsDimmed() {
    const int controls[][2] = {{panelMain, MAIN_SEND},  {panelMain, MAIN_GET},
                               {panelMain, MAIN_VIDEO}, {panelMain, MAIN_RUN},
                               {panelMain, MAIN_RESET}, {panelPara2, PARA2_TEACH}};
    int dimmed = 0;
    for (const auto& c : controls)
        dimmed += Attr(c[0], c[1], ATTR_DIMMED);
    EXPECT_TRUE(dimmed == 0 || dimmed == 6) << dimmed << " of 6 dimmed";
    return dimmed == 6;
}

// Fixture that starts the program against a sensor with the named identity profile.
class Connect : public scope_test::ScopeFixture {
  protected:
    void StartProfile(const char* profile) {
        mirx::sensor::Options options;
        options.profile = profile;
        // Popups from an earlier start would otherwise add to the counts that the refusal tests
        // check.
        ui_inspect::ClearPopupsShown();
        StartWith(options);
    }
};

// A family-103 sensor with firmware 324 passes every check. The full command list runs, including
// one command 2 and one command 9 for each set and curve fetched. The globals, the hardware text,
// the value precision and the video axis are all taken from its answer.
TEST_F(Connect, OwnFamilyIsSetUpAndItsSetsFetched) {
    StartProfile("mirx75-324");
    EXPECT_EQ(StartUpCommands(*sensor), (std::vector<uint16_t>{5, 7, 10, 2, 2, 9, 9, 9, 9}));
    EXPECT_FALSE(TransferButtonsDimmed());
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), std::string(firmwareInfo));
    EXPECT_EQ(hwFamily, 103);
    EXPECT_EQ(sensorModel, 20650);
    EXPECT_EQ(pixelCount, 4096);
    EXPECT_EQ(firmwareVersion, 324);
    // 4096 pixels uses factor 16 in the pixel-axis table, so entry 255 is 255 * 16 = 4080.
    EXPECT_EQ(pixelAxis[255], 4080.0);
    EXPECT_EQ(teachRangeLow, 1);
    EXPECT_EQ(teachRangeHigh, 4096);
    EXPECT_EQ(iniHwType, 1);
    EXPECT_EQ(videoFullScale, 1024);
    std::string line;
    GetTextBoxLine(panelCalib, CALIB_HWINFO, 0, &line);
    EXPECT_EQ(line, "--------  M I R X - 7 5   --------");
    GetTextBoxLine(panelCalib, CALIB_HWINFO, 3, &line);
    EXPECT_EQ(line, "resolution    = +/- 16\xB5m");
    EXPECT_EQ(Attr(panelPara2, PARA2_DATA64TYPE, ATTR_DIMMED), 1);
    // Firmware 324 frees the diagnostics controls. The next test shows that 321 leaves them
    // dimmed.
    EXPECT_EQ(Attr(panelDiag, DIAG_PAPERMODE, ATTR_DIMMED), 0);  // diagnostics freed
    EXPECT_EQ(Attr(panelMain, MAIN_VALUE_MM, ATTR_PRECISION), 2);
    const auto axis = ui_inspect::Axis(panelMain, MAIN_VIDEO_GRAPH, VAL_XAXIS);
    EXPECT_EQ(axis.max, 4096.0);
    // The sensor's RAM sets are now the program's.
    const auto ram0 = sensor->Ram(0);
    EXPECT_EQ(para0.power, ram0[0]);
    EXPECT_EQ(para0.evalEnd, ram0[5]);
    const auto stored = sensor->GetCurve(1);
    for (int i = 0; i < kVideoPoints; ++i)
        ASSERT_EQ(thresholdCurve[i], stored[i]) << i;
}

// Firmware 321 still connects with the transfer buttons free, but all five diagnostics controls
// stay dimmed.
TEST_F(Connect, OldDiagnosticsFirmwareDimsThePanel) {
    StartProfile("mirx75-321");
    EXPECT_EQ(firmwareVersion, 321);
    EXPECT_FALSE(TransferButtonsDimmed());
    for (int c : {DIAG_PAPERMODE, DIAG_CHK_VLOW, DIAG_CHK_EDGE, DIAG_RES_VLOW, DIAG_RES_EDGE}) {
        EXPECT_EQ(Attr(panelDiag, c, ATTR_DIMMED), 1) << c;
    }
}

// Firmware 309 stops the sequence right after command 10. The buttons stay dimmed, and one popup
// and the status name the 3.0x program.
TEST_F(Connect, FirmwareBelowThreeTenIsRefused) {
    StartProfile("mirx75-309");
    EXPECT_EQ(StartUpCommands(*sensor), (std::vector<uint16_t>{5, 7, 10}));
    EXPECT_TRUE(TransferButtonsDimmed());
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Please use T-VOX-KN-Scope Version 3.0x !");
    ASSERT_EQ(ui_inspect::PopupsShown().size(), 1u);
    EXPECT_EQ(ui_inspect::PopupsShown()[0].title, "Attention !!!");
    EXPECT_EQ(ui_inspect::PopupsShown()[0].text,
              "Incompatible hardware detected!\nPlease use T-VOX-KN-Scope software version 3.0x !");
}

// Each sibling family stops after command 7. Its popup names the program variant by the letters in
// the case row.
TEST_F(Connect, SiblingFamiliesAreRefusedByName) {
    struct Case {
        const char* profile;
        const char* line;
    };
    for (const Case c : {Case{"tvox-kn", "KN"}, Case{"tvox-ks", "KS"}, Case{"tvox-kr", "KR"}}) {
        SCOPED_TRACE(c.profile);
        StartProfile(c.profile);
        EXPECT_EQ(StartUpCommands(*sensor), (std::vector<uint16_t>{5, 7}));
        EXPECT_TRUE(TransferButtonsDimmed());
        EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), std::string(firmwareInfo));
        ASSERT_EQ(ui_inspect::PopupsShown().size(), 1u);
        EXPECT_EQ(ui_inspect::PopupsShown()[0].text,
                  std::string("Incompatible hardware detected!\nPlease use T-VOX-") + c.line +
                      "-Scope software version!");
        // The fixture is reset by hand between passes, with a new sensor and a fresh program
        // directory, so the next StartProfile starts a clean program.
        TearDown();
        started = false;
        sensor.reset();
        programDir = std::make_unique<scope_test::ProgramDir>();
    }
}

// An unknown identity text also stops after command 7 with the buttons dimmed, but shows no popup.
TEST_F(Connect, UnknownTextIsRefusedWithoutAPopup) {
    StartProfile("unknown-text");
    EXPECT_TRUE(TransferButtonsDimmed());
    EXPECT_TRUE(ui_inspect::PopupsShown().empty());
    EXPECT_EQ(StartUpCommands(*sensor), (std::vector<uint16_t>{5, 7}));
}

// With no answer at all, start-up reports the RS-232 timeout and leaves the connect button
// pressed. The popup is shown with Accept dimmed, the transfer buttons are dimmed and panel para1
// is still shown.
TEST_F(Connect, NoSensorOnTheLineOpensTheConnectPopup) {
    mirx::sensor::Options options;
    options.faults.silent = true;
    // Silent from the first frame on: start the sensor by hand rather than through StartWith.
    sensor = mirx::sensor::Sensor::Start(options);
    ASSERT_NE(sensor, nullptr);
    ASSERT_NO_FATAL_FAILURE(StartProgram(sensor->SlavePath()));
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Timeout-RS-232...");
    EXPECT_EQ(scope_test::CtrlInt(panelMain, MAIN_CONNECT), 1);
    int visible = 0;
    GetPanelAttribute(panelConnect, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(Attr(panelConnect, CONNECT_ACCEPT, ATTR_DIMMED), 1);
    EXPECT_TRUE(TransferButtonsDimmed());
    GetPanelAttribute(panelPara1, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 1);
}

// Each row connects again on the same line, after the previous row's faults. Only the "silent" row
// gives -1. A missing firmware-text answer still returns 1 and only sets the status text.
TEST_F(Connect, ResultsOfTheSequence) {
    constexpr int kNone = mirx::sensor::kNoCommand;
    // One connect a row, in this order, against the fault of the row; a null status is not
    // looked at.
    struct Step {
        const char* name;
        // Command the sensor leaves unanswered, or kNone.
        int mute;
        // Command whose echo comes back with a wrong sync byte, or kNone.
        int wrongSync;
        bool silent;
        // Expected return of InitRS232DataExchange.
        int result;
        const char* status;
    };
    // clang-format off
    const Step steps[] = {
        {"answered",                 kNone, kNone, false,  1, nullptr},
        {"hardware info unanswered", 10,    kNone, false,  0, "Error reading HARDWARE-info!"},
        {"firmware text unanswered", 7,     kNone, false,  1, "Error reading firmware-info!"},
        {"echo out of sync",         kNone, 5,     false,  0, "read error - not sync byte 0xAA!"},
        {"silent",                   kNone, kNone, true,  -1, nullptr},
    };
    // clang-format on
    StartProfile("mirx75-324");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The current faults are read and all three fields are overwritten. Other fault settings
        // stay as they were, and each row undoes the faults of the row before it.
        auto faults = sensor->GetFaults();
        faults.mute = step.mute;
        faults.wrong_sync = step.wrongSync;
        faults.silent = step.silent;
        sensor->SetFaults(faults);
        EXPECT_EQ(InitRS232DataExchange(comPort), step.result);
        // A null status means the row does not check statusText.
        if (step.status) {
            EXPECT_STREQ(statusText, step.status);
        }
    }
}

// Pixel count the sensor reports and what GetHARDWAREInfo makes of it: the pixelCount kept,
// pixelAxis[255] and the video graph's x-axis maximum.
struct PixelCase {
    uint16_t family;
    uint16_t pixels;
    uint16_t countAfter;
    double lastAxis;
    double videoAxisMax;
};

// gtest prints this instead of raw bytes when a parameterised case fails.
void PrintTo(const PixelCase& c, std::ostream* os) {
    *os << "family " << c.family << ", " << c.pixels << " pixels";
}

class HardwarePixels : public Connect, public ::testing::WithParamInterface<PixelCase> {};

// Changes the family and pixel count after start-up and reads the hardware info again. Counts that
// share a factor, like 1180 and 1280 with 5, give the same last axis value. 5120 gives 4590, which
// is 255 * 18, and 16384 gives 8160, which is 255 * 32. The unknown count 3000 falls back to 1024
// pixels with 1020 as the last entry, while the video axis still ends at 3000.
TEST_P(HardwarePixels, PixelAxisByCount) {
    const PixelCase c = GetParam();
    StartProfile("mirx75-324");
    auto profile = sensor->GetProfile();
    profile.family = c.family;
    profile.pixel_count = c.pixels;
    sensor->SetProfile(profile);
    ASSERT_EQ(GetHARDWAREInfo(), 1);
    EXPECT_EQ(pixelCount, c.countAfter);
    EXPECT_EQ(pixelAxis[255], c.lastAxis);
    EXPECT_EQ(ui_inspect::Axis(panelMain, MAIN_VIDEO_GRAPH, VAL_XAXIS).max, c.videoAxisMax);
}

// Every count of the pixel-axis factor table, and one it does not know.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Counts, HardwarePixels, ::testing::Values(
    PixelCase{103, 256, 256, 255 * 1, 256},        PixelCase{103, 512, 512, 255 * 2, 512},
    PixelCase{103, 768, 768, 255 * 3, 768},        PixelCase{103, 1024, 1024, 255 * 4, 1024},
    PixelCase{103, 1180, 1180, 255 * 5, 1180},     PixelCase{103, 1280, 1280, 255 * 5, 1280},
    PixelCase{103, 1536, 1536, 255 * 6, 1536},     PixelCase{103, 2048, 2048, 255 * 8, 2048},
    PixelCase{103, 2360, 2360, 255 * 10, 2360},    PixelCase{103, 2560, 2560, 255 * 10, 2560},
    PixelCase{103, 3072, 3072, 255 * 12, 3072},    PixelCase{103, 4096, 4096, 255 * 16, 4096},
    PixelCase{103, 4608, 4608, 255 * 18, 4608},    PixelCase{103, 4720, 4720, 255 * 18, 4720},
    PixelCase{103, 5120, 5120, 4590, 5120},        PixelCase{103, 6144, 6144, 255 * 24, 6144},
    PixelCase{103, 8192, 8192, 255 * 32, 8192},    PixelCase{103, 16384, 16384, 8160, 16384},
    PixelCase{103, 3000, 1024, 1020, 3000}),
    [](const auto& info) { return std::to_string(info.param.pixels); });
// clang-format on

TEST_F(Connect, ModelRowsThatChangeLittleOrNothing) {
    // Four profile changes run in order, each on top of the one before, so an "unchanged" value
    // means unchanged from the step before it.
    StartProfile("mirx75-324");
    auto profile = sensor->GetProfile();
    std::string line;

    // Family 104 with an unknown model keeps the header line and iniHwType. Only the teach range
    // follows the new pixel count.
    profile.family = 104;
    profile.model = 999;
    profile.pixel_count = 6144;
    sensor->SetProfile(profile);
    ASSERT_EQ(GetHARDWAREInfo(), 1);
    GetTextBoxLine(panelCalib, CALIB_HWINFO, 0, &line);
    EXPECT_EQ(line, "--------  M I R X - 7 5   --------");  // unchanged
    EXPECT_EQ(teachRangeHigh, 6144);
    EXPECT_EQ(iniHwType, 1);

    // Family 101 with model 20160 sets iniHwType 3 and its own header line.
    profile.family = 101;
    profile.model = 20160;
    profile.pixel_count = 1024;
    sensor->SetProfile(profile);
    ASSERT_EQ(GetHARDWAREInfo(), 1);
    EXPECT_EQ(iniHwType, 3);
    GetTextBoxLine(panelCalib, CALIB_HWINFO, 0, &line);
    EXPECT_EQ(line, "-------- T-VOX-KN-16-CL --------");

    // Family 102 with an unknown model leaves iniHwType and the teach range as they were, but
    // still takes the sensor's video scale.
    profile.family = 102;
    profile.model = 999;
    profile.pixel_count = 3072;
    profile.video_scale = 256;
    sensor->SetProfile(profile);
    ASSERT_EQ(GetHARDWAREInfo(), 1);
    EXPECT_EQ(iniHwType, 3);          // unchanged
    EXPECT_EQ(teachRangeHigh, 1024);  // unchanged
    EXPECT_EQ(videoFullScale, 256);

    // Family 0 replaces the hardware text with the no-information message and a blank line of 25
    // spaces. It puts videoFullScale back to 1024 and gives the mm value three decimals.
    profile.family = 0;
    sensor->SetProfile(profile);
    ASSERT_EQ(GetHARDWAREInfo(), 1);
    GetTextBoxLine(panelCalib, CALIB_HWINFO, 0, &line);
    EXPECT_EQ(line, "No information avialable!");
    GetTextBoxLine(panelCalib, CALIB_HWINFO, 2, &line);
    EXPECT_EQ(line, std::string(25, ' '));
    EXPECT_EQ(videoFullScale, 1024);
    EXPECT_EQ(Attr(panelMain, MAIN_VALUE_MM, ATTR_PRECISION), 3);
}

// No sensor is started. Commit raises EVENT_COMMIT without changing the control, so each test sets
// the value first.
class DiagnosticsPanel : public scope_test::ScopeFixture {
  protected:
    void SetUp() override { StartWithoutSensor(); }
    static void Commit(int control) { scope_test::RaiseEvent(panelDiag, control, EVENT_COMMIT); }
};

// ShowDiagnostics(1) frees the check boxes and the lamp, but both result texts stay dimmed.
TEST_F(DiagnosticsPanel, ShowDiagnosticsFreesButLeavesTheResultTexts) {
    ShowDiagnostics(0);
    ShowDiagnostics(1);
    EXPECT_EQ(Attr(panelDiag, DIAG_RES_VLOW, ATTR_DIMMED), 1);
    EXPECT_EQ(Attr(panelDiag, DIAG_RES_EDGE, ATTR_DIMMED), 1);
    EXPECT_EQ(Attr(panelDiag, DIAG_CHK_EDGE, ATTR_DIMMED), 0);
    EXPECT_EQ(Attr(panelMain, MAIN_LED_DIAG, ATTR_DIMMED), 0);
}

// With only the edge check on, the video-low controls and result are dimmed and the status bits
// and lamp stay free. Turning the edge check off as well dims the lamp and the bits.
TEST_F(DiagnosticsPanel, ChecksDimWhatTheyAlonePutToUse) {
    SetCtrlVal(panelDiag, DIAG_CHK_VLOW, 1);
    SetCtrlVal(panelDiag, DIAG_CHK_EDGE, 1);
    Commit(DIAG_CHK_VLOW);
    Commit(DIAG_CHK_EDGE);
    SetCtrlVal(panelDiag, DIAG_CHK_VLOW, 0);
    Commit(DIAG_CHK_VLOW);
    EXPECT_EQ(Attr(panelDiag, DIAG_VLOWLIMIT, ATTR_DIMMED), 1);
    EXPECT_EQ(Attr(panelDiag, DIAG_VHEIGHT, ATTR_DIMMED), 1);
    EXPECT_EQ(Attr(panelDiag, DIAG_RES_VLOW, ATTR_DIMMED), 1);
    EXPECT_EQ(CtrlString(panelDiag, DIAG_RES_VLOW), "not activated");
    EXPECT_EQ(Attr(panelMain, MAIN_LED_DIAG, ATTR_DIMMED), 0);  // the edge check is still on
    EXPECT_EQ(Attr(panelDiag, DIAG_BITS_LO, ATTR_DIMMED), 0);
    SetCtrlVal(panelDiag, DIAG_CHK_EDGE, 0);
    Commit(DIAG_CHK_EDGE);
    EXPECT_EQ(Attr(panelMain, MAIN_LED_DIAG, ATTR_DIMMED), 1);
    EXPECT_EQ(Attr(panelDiag, DIAG_BITS_HI, ATTR_DIMMED), 1);
    EXPECT_EQ(CtrlString(panelDiag, DIAG_RES_EDGE), "not activated");
}

// One click on a check box, from a state both check boxes' callbacks have set up, while the lamp
// and the status displays show what the last measurement answer reported.
struct CheckClick {
    const char* name;
    int video;         // diag ctrl 18 before the click
    int edge;          // diag ctrl 19 before the click
    int clicked;       // the check box clicked
    int statusDimmed;  // main ctrl 46 and diag ctrls 9 to 15 after the click
    int videoDimmed;   // diag ctrls 5 and 8 after the click
};

// Names each parameterised case by its row name in failure output.
void PrintTo(const CheckClick& c, std::ostream* os) {
    *os << c.name;
}

class DiagnosticsCheckClick : public DiagnosticsPanel,
                              public ::testing::WithParamInterface<CheckClick> {};

// The status displays and the values a measurement answer left in them.
constexpr int kStatusValues[][2] = {{DIAG_BITS_LO, 9}, {DIAG_BIT4, 1}, {DIAG_BIT5, 0},
                                    {DIAG_BIT6, 1},    {DIAG_BIT7, 1}, {DIAG_BIT8, 0},
                                    {DIAG_BITS_HI, 12}};

// Both checks are set and committed so that both callbacks have run. The lamp and the status
// displays are then filled, and the other check's result is recorded before the one click that is
// tested.
TEST_P(DiagnosticsCheckClick, DimsOnlyWhatNoCheckUsesAndKeepsTheValues) {
    const CheckClick& c = GetParam();
    ShowDiagnostics(1);  // a sensor with the diagnostics functions
    scope_test::LeftClick(panelMain, MAIN_TOGG_DIAG);
    SetCtrlVal(panelDiag, DIAG_CHK_VLOW, c.video);
    SetCtrlVal(panelDiag, DIAG_CHK_EDGE, c.edge);
    Commit(DIAG_CHK_VLOW);
    Commit(DIAG_CHK_EDGE);
    SetCtrlVal(panelMain, MAIN_LED_DIAG, 1);
    for (const auto& [control, value] : kStatusValues)
        SetCtrlVal(panelDiag, control, static_cast<uint16_t>(value));
    // Clicking DIAG_CHK_VLOW makes DIAG_RES_VLOW its own result and DIAG_RES_EDGE the other one;
    // clicking the edge check does the reverse.
    const int other = c.clicked == DIAG_CHK_VLOW ? DIAG_RES_EDGE : DIAG_RES_VLOW;
    const int own = c.clicked == DIAG_CHK_VLOW ? DIAG_RES_VLOW : DIAG_RES_EDGE;
    const std::string otherText = CtrlString(panelDiag, other);
    const int otherDimmed = Attr(panelDiag, other, ATTR_DIMMED);

    scope_test::ClickCheckBox(panelDiag, c.clicked);
    const int on = scope_test::CtrlInt(panelDiag, c.clicked);
    // For example, in VideoOffLast video starts at 1, so the click must leave the box at 0.
    ASSERT_EQ(on, 1 - (c.clicked == DIAG_CHK_VLOW ? c.video : c.edge)) << "the click toggled it";

    // statusDimmed is 1 only in rows where the click leaves both checks off, as in VideoOffLast
    // and EdgeOffLast.
    EXPECT_EQ(Attr(panelMain, MAIN_LED_DIAG, ATTR_DIMMED), c.statusDimmed);
    EXPECT_EQ(scope_test::CtrlInt(panelMain, MAIN_LED_DIAG), 1) << "the lamp keeps its state";
    for (const auto& [control, value] : kStatusValues) {
        EXPECT_EQ(Attr(panelDiag, control, ATTR_DIMMED), c.statusDimmed) << "ctrl " << control;
        EXPECT_EQ(scope_test::CtrlInt(panelDiag, control), value) << "ctrl " << control;
    }
    // videoDimmed is 1 exactly when the video check is off after the click. EdgeOnAlone starts
    // with video at 0, so its video controls end dimmed.
    EXPECT_EQ(Attr(panelDiag, DIAG_VLOWLIMIT, ATTR_DIMMED), c.videoDimmed);
    EXPECT_EQ(Attr(panelDiag, DIAG_VHEIGHT, ATTR_DIMMED), c.videoDimmed);
    EXPECT_EQ(CtrlString(panelDiag, own), on ? "activated" : "not activated");
    EXPECT_EQ(Attr(panelDiag, own, ATTR_DIMMED), 1 - on);
    EXPECT_EQ(CtrlString(panelDiag, other), otherText) << "the other check's result";
    EXPECT_EQ(Attr(panelDiag, other, ATTR_DIMMED), otherDimmed);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Clicks, DiagnosticsCheckClick, ::testing::Values(
    CheckClick{"EdgeOffWhileVideoStaysOn",  1, 1, DIAG_CHK_EDGE, 0, 0},
    CheckClick{"VideoOffWhileEdgeStaysOn",  1, 1, DIAG_CHK_VLOW, 0, 1},
    CheckClick{"VideoOffLast",              1, 0, DIAG_CHK_VLOW, 1, 1},
    CheckClick{"EdgeOffLast",               0, 1, DIAG_CHK_EDGE, 1, 1},
    CheckClick{"VideoOnAlone",              0, 0, DIAG_CHK_VLOW, 0, 0},
    CheckClick{"EdgeOnAlone",               0, 0, DIAG_CHK_EDGE, 0, 1},
    CheckClick{"EdgeOnBesideVideo",         1, 0, DIAG_CHK_EDGE, 0, 0},
    CheckClick{"VideoOnBesideEdge",         0, 1, DIAG_CHK_VLOW, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(DiagnosticsPanel, PaperTriggerModeSwitchesItsThresholds) {
    // Mode 2 shows the auto threshold, hides the fixed one and frees output lamp 1. Mode 0 dims
    // the auto threshold without hiding it and dims the lamp.
    SetCtrlVal(panelDiag, DIAG_PAPERMODE, 2);
    Commit(DIAG_PAPERMODE);
    EXPECT_EQ(Attr(panelDiag, DIAG_PAPER_AUTO, ATTR_VISIBLE), 1);
    EXPECT_EQ(Attr(panelDiag, DIAG_PAPER_FIX, ATTR_VISIBLE), 0);
    EXPECT_EQ(Attr(panelMain, MAIN_LED_OUT1, ATTR_DIMMED), 0);
    SetCtrlVal(panelDiag, DIAG_PAPERMODE, 0);
    Commit(DIAG_PAPERMODE);
    EXPECT_EQ(Attr(panelDiag, DIAG_PAPER_AUTO, ATTR_DIMMED), 1);
    EXPECT_EQ(Attr(panelDiag, DIAG_PAPER_AUTO, ATTR_VISIBLE), 1);  // visibility kept
    EXPECT_EQ(Attr(panelMain, MAIN_LED_OUT1, ATTR_DIMMED), 1);
}

}  // namespace
