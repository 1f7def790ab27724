// GET and SEND against the stand-in sensor and parameter files, driven by real clicks.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "scope/app/paraset.h"
#include "scope/app/scope_uir.h"
#include "scope/app/state.h"
#include "scope/link/com232.h"
#include "scope/link/frame.h"
#include "scope/link/hwinfo.h"
#include "scope/link/payload.h"
#include "scope/link/queries.h"
#include "tests/scope_support/scope_fixture.h"

namespace {

using mirx::sensor::ReceivedFrame;
using scope_test::After;
using scope_test::Attr;
using scope_test::Commands;
using scope_test::CtrlInt;
using scope_test::CtrlString;
using scope_test::LeftClick;

class GetSend : public scope_test::ScopeFixture {
  protected:
    // Set 0 and set 1 words that every range rule keeps.
    static mirx::sensor::ParaSet Set0() {
        return {800, 1, 0, 2, 10, 3000, 1600, 50, 60, 16, 2, 3, 400, 1, 0};
    }
    static mirx::sensor::ParaSet Set1() {
        return {55, 66, 1, 2, 8, 1, 77, 3, 1, 9, 10, 0x2345, 0x0001, 0x7FFF, 0};
    }
    void Target(int radio) { LeftClick(panelMain, radio); }
};

TEST_F(GetSend, GetFromEepromUnpacksBothSetsIntoThePanels) {
    StartWith({});
    sensor->SetEeprom(0, Set0());
    sensor->SetEeprom(1, Set1());
    Target(MAIN_EEPROM);
    ASSERT_EQ(memTarget, MEM_EEPROM);
    para0.power = 123;  // the request carries the set's present values
    LeftClick(panelMain, MAIN_GET);

    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Parameter-frame received! - Line Ok!");
    const auto frames = NewFrames();
    ASSERT_EQ(Commands(frames), (std::vector<uint16_t>{4, 4}));  // FIXED mode: no block reads
    EXPECT_EQ(frames[0].Word(2), 0);
    EXPECT_EQ(frames[0].Word(3), 123);
    EXPECT_EQ(frames[1].Word(2), 1);
    EXPECT_EQ(para0.power, 800);
    EXPECT_EQ(para0.evalEnd, 3000);
    EXPECT_EQ(para1.videoThdFix, 55);
    EXPECT_EQ(para1.umSlope, 0x12345u);
    EXPECT_EQ(CtrlInt(panelPara2, PARA2_POWER), 800);
    EXPECT_EQ(CtrlInt(panelMain, MAIN_EEND), 3000);
    EXPECT_EQ(CtrlInt(panelPara1, PARA1_EVALMODE), 2);
}

TEST_F(GetSend, GetInAutoModeReadsTheStoredCurveAgain) {
    StartWith({});
    auto s0 = Set0();
    s0[14] = 1;  // Video-Thd-Mode AUTO
    sensor->SetRam(0, s0);
    sensor->SetRam(1, Set1());
    SetCtrlVal(panelPara2, PARA2_DATA64TYPE, 1);
    LeftClick(panelMain, MAIN_GET);
    EXPECT_EQ(Commands(NewFrames()), (std::vector<uint16_t>{2, 2, 9, 9, 9, 9}));
    const auto stored = sensor->GetCurve(1);
    for (int i = 0; i < kVideoPoints; ++i)
        ASSERT_EQ(thresholdCurve[i], stored[i]) << i;
    EXPECT_EQ(Attr(panelMain, MAIN_VIDEO_GRAPH, ATTR_VISIBLE), 1);
    EXPECT_EQ(Attr(panelMain, MAIN_ROLL_GRAPH, ATTR_VISIBLE), 0);

    // With the diagnostics toggle on, the video-limit curve is read instead.
    SetCtrlVal(panelMain, MAIN_TOGG_DIAG, 1);
    const size_t before = NewFrameCount();
    LeftClick(panelMain, MAIN_GET);
    const auto frames = NewFrames();
    ASSERT_EQ(frames.size(), before + 6);
    EXPECT_EQ(frames[before + 2].Word(3), 3);
    const auto limit = sensor->GetCurve(3);
    for (int i = 0; i < kVideoPoints; ++i)
        ASSERT_EQ(thresholdCurve[i], limit[i]) << i;
}

TEST_F(GetSend, SetZeroAloneDoesNotReachThePanels) {
    std::atomic<mirx::sensor::Sensor*> self{nullptr};
    mirx::sensor::Options options;
    options.on_frame = [&](const ReceivedFrame& f) {
        if (auto* s = self.load(); s && f.Command() == CMD_GET_RAM && f.Word(2) == 1) {
            auto faults = s->GetFaults();
            faults.mute = CMD_GET_RAM;  // set 1, just in, gets no answer
            s->SetFaults(faults);
        }
    };
    StartWith(options);
    self = sensor.get();
    sensor->SetRam(0, Set0());
    LeftClick(panelMain, MAIN_GET);
    self = nullptr;
    EXPECT_EQ(para0.power, 800);                       // set 0 taken
    EXPECT_EQ(CtrlInt(panelPara2, PARA2_POWER), 500);  // the panels keep the old values
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Timeout-RS-232...");
}

TEST_F(GetSend, SendToRamTakesThePanels) {
    StartWith({});
    SetCtrlVal(panelPara2, PARA2_POWER, 750);
    SetCtrlVal(panelPara1, PARA1_TOL_UP, 222);
    SetCtrlVal(panelCalib, CALIB_UMSLOPE, 1.5f);
    LeftClick(panelMain, MAIN_SEND);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Transmission successful - Line Ok!");
    const auto frames = NewFrames();
    ASSERT_EQ(Commands(frames), (std::vector<uint16_t>{1, 1}));
    EXPECT_EQ(frames[0].Word(2), 0);
    EXPECT_EQ(frames[1].Word(2), 1);
    EXPECT_EQ(sensor->Ram(0)[0], 750);
    EXPECT_EQ(sensor->Ram(0)[7], 222);
    EXPECT_EQ(sensor->Ram(1)[11], 1536);
    EXPECT_EQ(sensor->Eeprom(0)[0], 500);  // RAM target: the EEPROM keeps its set
}

TEST_F(GetSend, SendToASilentSensorSendsBothSetsAndTimesOut) {
    mirx::sensor::Options options;
    options.faults.silent = true;
    StartWith(options);
    Target(MAIN_EEPROM);
    LeftClick(panelMain, MAIN_SEND);
    EXPECT_EQ(Commands(NewFrames()), (std::vector<uint16_t>{3, 3}));
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Timeout-RS-232...");
}

TEST_F(GetSend, SendDuringRunKicksTheLoopOn) {
    StartWith({});
    size_t framesAfterSend = 0;
    After(0.4, [&] {
        LeftClick(panelMain, MAIN_SEND);
        framesAfterSend = NewFrameCount();
        After(0.4, [] { LeftClick(panelMain, MAIN_STOP); });
    });
    LeftClick(panelMain, MAIN_RUN);
    const auto commands = Commands(NewFrames());
    int sends = 0;
    for (uint16_t c : commands)
        sends += c == CMD_SEND_RAM;
    EXPECT_EQ(sends, 2);
    EXPECT_GT(NewFrameCount(), framesAfterSend + 2) << "RUN went on after SEND";
    EXPECT_EQ(commands.back(), CMD_MEASUREMENT);
}

TEST_F(GetSend, RadioButtonsKeepExactlyOneTarget) {
    StartWithoutSensor();
    struct Step {
        int click;
        MemTarget target;
        int ram, eeprom, file;
    };
    for (const Step s :
         {Step{MAIN_RAM, MEM_RAM, 1, 0, 0}, Step{MAIN_EEPROM, MEM_EEPROM, 0, 1, 0},
          Step{MAIN_EEPROM, MEM_RAM, 1, 0, 0}, Step{MAIN_DATAFILE, MEM_FILE, 0, 0, 1},
          Step{MAIN_EEPROM, MEM_EEPROM, 0, 1, 0}}) {
        Target(s.click);
        EXPECT_EQ(memTarget, s.target) << s.click;
        EXPECT_EQ(CtrlInt(panelMain, MAIN_RAM), s.ram) << s.click;
        EXPECT_EQ(CtrlInt(panelMain, MAIN_EEPROM), s.eeprom) << s.click;
        EXPECT_EQ(CtrlInt(panelMain, MAIN_DATAFILE), s.file) << s.click;
    }
}

class GetSendFiles : public GetSend {
  protected:
    void SetUp() override {
        StartWithoutSensor();
        Target(MAIN_DATAFILE);
        ui_inspect::ClearPopupAnswers();
        ui_inspect::ClearPopupsShown();
    }
    std::string Path() const { return programDir->File("MIRX-PARA.ini"); }
};

TEST_F(GetSendFiles, SendToANewFileWritesItQuietly) {
    SetCtrlVal(panelPara2, PARA2_POWER, 640);
    ui_inspect::QueuePopupAnswer({VAL_NEW_FILE_SELECTED, Path()});
    LeftClick(panelMain, MAIN_SEND);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Transmit...");
    std::ifstream f(Path());
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("Power = 640\r\n"), std::string::npos);
    ASSERT_FALSE(ui_inspect::PopupsShown().empty());
    EXPECT_EQ(ui_inspect::PopupsShown()[0].title, "MIRX-Series Parameter File");
}

TEST_F(GetSendFiles, OverwriteNeedsAYes) {
    std::ofstream(Path()) << "[PARA0]\r\nPower = 1\r\n";
    ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, Path()});
    ui_inspect::QueuePopupAnswer({0, ""});
    LeftClick(panelMain, MAIN_SEND);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Parameter not saved to file!");
    {
        std::ifstream f(Path());
        std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_EQ(all, "[PARA0]\r\nPower = 1\r\n");
    }
    ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, Path()});
    ui_inspect::QueuePopupAnswer({1, ""});
    LeftClick(panelMain, MAIN_SEND);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Parameter saved to file!");
    const auto& shown = ui_inspect::PopupsShown();
    bool asked = false;
    for (const auto& p : shown) {
        asked |= p.title == "ATTENTION!" && p.text == "Parameter-File already exists - overwrite ?";
    }
    EXPECT_TRUE(asked);
}

TEST_F(GetSendFiles, CancelledPopups) {
    ui_inspect::QueuePopupAnswer({VAL_NO_FILE_SELECTED, ""});
    LeftClick(panelMain, MAIN_SEND);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Parameter saving to file failed!");
    ui_inspect::QueuePopupAnswer({VAL_NO_FILE_SELECTED, ""});
    LeftClick(panelMain, MAIN_GET);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Parameter not read from file!");
}

TEST_F(GetSendFiles, GetFromAFileAppliesItToThePanels) {
    std::ofstream(Path())
        << "[PARA0]\r\nPower = 870\r\nEval-End = 0\r\n[PARA1]\r\nFilter-Type = 9\r\n";
    iniHwType = 1;
    ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, Path()});
    LeftClick(panelMain, MAIN_GET);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Parameter read from file!");
    EXPECT_EQ(para0.power, 870);
    EXPECT_EQ(CtrlInt(panelPara2, PARA2_POWER), 870);
    EXPECT_EQ(CtrlInt(panelMain, MAIN_EEND), 256);  // the range rule on the way to the panels
    EXPECT_EQ(CtrlInt(panelPara2, PARA2_FILTER), 9);
    EXPECT_EQ(ui_inspect::PopupsShown()[0].title, "MIRX-Series-Parameter-File");
}

}  // namespace
