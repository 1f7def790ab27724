// The video threshold: FIXED line, AUTO curve, the stored curves and storing the AUTO threshold.
#include "scope/app/threshold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "scope/app/colors.h"
#include "scope/link/com232.h"
#include "scope/link/frame.h"
#include "scope/link/queries.h"
#include "scope/paraset.h"
#include "scope/scope_uir.h"
#include "scope/state.h"
#include "tests/scope_support/scope_fixture.h"

namespace {

using mirx::sensor::ReceivedFrame;
using scope_test::After;
using scope_test::Attr;
using scope_test::Commands;
using scope_test::CtrlString;
using scope_test::LeftClick;
using scope_test::RaiseEvent;

// The tests write a value and raise the event the panel would; a real drag of the slider is a
// press (left click) and a release (commit).
class Threshold : public scope_test::ScopeFixture {};

// In fixed mode the line is the slider's percentage of videoFullScale, truncated and flat over all
// 256 points. For example, 40% of 1024 is 409.6, drawn at 409, and 40% of 256 is 102.4, drawn at
// 102. Plot 1 of the three plots on the video graph is this line.
TEST_F(Threshold, FixedSliderMovesTheLine) {
    StartWithoutSensor();
    SetCtrlVal(panelPara2, PARA2_VTHDMODE, 0);
    for (const auto& [scale, line] : {std::pair{1024, 409}, std::pair{256, 102}}) {
        videoFullScale = static_cast<uint16_t>(scale);
        SetCtrlVal(panelPara2, PARA2_VTHD, 40);
        RaiseEvent(panelPara2, PARA2_VTHD, EVENT_COMMIT);
        EXPECT_EQ(thresholdLine[0], line);
        EXPECT_EQ(thresholdLine[255], line);
        const auto plots = ui_inspect::Plots(panelMain, MAIN_VIDEO_GRAPH);
        ASSERT_EQ(plots.size(), 3u);
        EXPECT_EQ(plots[1].y[9], line);
    }
    EXPECT_EQ(Attr(panelMain, MAIN_VIDEO_GRAPH, ATTR_VISIBLE), 1);
    EXPECT_EQ(Attr(panelMain, MAIN_ROLL_GRAPH, ATTR_VISIBLE), 0);
}

// In auto mode each point of the curve is the video value times the slider's percentage. Point 1
// is 1000 × 70 / 100 = 700 and point 0 is 0. The video is plot 0 in red, the stored eeThreshold is
// plot 1 in style 5, and the relative curve is plot 2, dark green, in style 0.
TEST_F(Threshold, AutoSliderDrawsTheRelativeCurveBesideTheStoredOne) {
    StartWithoutSensor();
    SetCtrlVal(panelPara2, PARA2_VTHDMODE, 1);
    for (int i = 0; i < kVideoPoints; ++i) {
        videoData[i] = static_cast<uint16_t>(i % 2 ? 1000 : 0);
        eeThreshold[i] = 333;
    }
    SetCtrlVal(panelPara2, PARA2_VTHD, 70);
    RaiseEvent(panelPara2, PARA2_VTHD, EVENT_COMMIT);
    EXPECT_EQ(thresholdCurve[1], 700);
    EXPECT_EQ(thresholdCurve[0], 0);
    const auto plots = ui_inspect::Plots(panelMain, MAIN_VIDEO_GRAPH);
    ASSERT_EQ(plots.size(), 3u);  // no video-height mark
    EXPECT_EQ(plots[0].color, kColorRed);
    EXPECT_EQ(plots[1].y[5], 333);
    EXPECT_EQ(plots[1].plotStyle, 5);
    EXPECT_EQ(plots[2].y[1], 700);
    EXPECT_EQ(plots[2].plotStyle, 0);
    EXPECT_EQ(plots[2].color, kColorDarkGreen);

    // At 150% the curve reaches 1500, which is above the signal's 1000; values above 100% are not
    // cut back.
    SetCtrlVal(panelPara2, PARA2_VTHD, 150);
    RaiseEvent(panelPara2, PARA2_VTHD, EVENT_COMMIT);
    EXPECT_EQ(thresholdCurve[1], 1500);  // above the signal
}

// transferState is set to 0 before the press and must still be 0 after it, so a fixed-mode press
// leaves both the port and the transfer state alone. The value 1 is put back afterwards, the value
// the run tests see once a run has ended.
TEST_F(Threshold, SliderPressInFixedModeSendsNothing) {
    StartWith({});
    SetCtrlVal(panelPara2, PARA2_VTHDMODE, 0);
    transferState = 0;
    RaiseEvent(panelPara2, PARA2_VTHD, EVENT_LEFT_CLICK);
    scope_test::RunEventsFor(0.2);
    EXPECT_EQ(NewFrameCount(), 0u);
    EXPECT_EQ(transferState, 0);
    transferState = 1;
}

// The press comes between two of RUN's requests. After RUN returns, the DATA64 frames sent since
// the press must cover offsets 0, 64, 128 and 192, all of type 0. That is four 64-word blocks, the
// 256 video points.
TEST_F(Threshold, SliderPressInAutoModeReadsTheVideoAndEndsRun) {
    StartWith({});
    SetCtrlVal(panelPara2, PARA2_VTHDMODE, 1);
    size_t framesBefore = 0;
    BetweenRunRequests([&] {
        framesBefore = NewFrameCount();
        mirx_test::LeftPress(panelPara2, PARA2_VTHD);
    });
    LeftClick(panelMain, MAIN_RUN);
    mirx_test::LeftRelease(panelPara2, PARA2_VTHD);

    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Data-Transfer Stopped!");
    const auto frames = NewFrames();
    std::vector<uint16_t> blocks;
    for (size_t i = framesBefore; i < frames.size(); ++i) {
        if (frames[i].Command() == CMD_DATA64) {
            blocks.push_back(frames[i].Word(2));
            EXPECT_EQ(frames[i].Word(3), 0);  // the video signal
        }
    }
    // Pressed between two of RUN's requests, with nothing on the line: the whole chain is read.
    EXPECT_EQ(blocks, (std::vector<uint16_t>{0, 64, 128, 192}));
}

// A press with no run going: every frame sent is a DATA64 request for type 0, and the press turns
// transferState from 0 to 1.
TEST_F(Threshold, SliderPressInAutoModeReadsAllFourBlocks) {
    StartWith({});
    SetCtrlVal(panelPara2, PARA2_VTHDMODE, 1);
    transferState = 0;
    RaiseEvent(panelPara2, PARA2_VTHD, EVENT_LEFT_CLICK);
    EXPECT_EQ(transferState, 1);
    std::vector<uint16_t> offsets;
    for (const auto& f : NewFrames()) {
        EXPECT_EQ(f.Command(), CMD_DATA64);
        EXPECT_EQ(f.Word(3), 0);
        offsets.push_back(f.Word(2));
    }
    EXPECT_EQ(offsets, (std::vector<uint16_t>{0, 64, 128, 192}));
    EXPECT_EQ(data64Type, 0);
    EXPECT_EQ(CheckComLine(comPort), 1);  // the receive callback is back on the port
}

// Each case sets the mode and the RAW switch and then commits the mode. In auto mode the slider
// loads videoThdAuto (80), and the graph shows the stored curve (111) with RAW off or the relative
// curve (222) with RAW on. Fixed mode loads 30 and draws 1024 × 30 / 100 = 307, and it dims the
// save button.
TEST_F(Threshold, ModeSwitchLoadsTheSliderAndDrawsTheCurveOfTheMode) {
    StartWithoutSensor();
    videoFullScale = 1024;
    para1.videoThdFix = 30;
    para1.videoThdAuto = 80;
    for (int i = 0; i < kVideoPoints; ++i) {
        eeThreshold[i] = 111;
        thresholdCurve[i] = 222;
    }
    struct Case {
        int mode;
        int raw;
        int slider;
        double curve;
        int saveDimmed;
    };
    for (const Case c :
         {Case{1, 0, 80, 111, 0}, Case{1, 1, 80, 222, 0}, Case{0, 1, 30, 1024 * 30 / 100, 1}}) {
        SetCtrlVal(panelPara2, PARA2_VTHDMODE, c.mode);
        SetCtrlVal(panelMain, MAIN_RAW, c.raw);
        RaiseEvent(panelPara2, PARA2_VTHDMODE, EVENT_COMMIT);
        EXPECT_EQ(scope_test::CtrlInt(panelPara2, PARA2_VTHD), c.slider);
        EXPECT_EQ(Attr(panelPara2, PARA2_SAVE_VTHD, ATTR_DIMMED), c.saveDimmed);
        const auto plots = ui_inspect::Plots(panelMain, MAIN_VIDEO_GRAPH);
        ASSERT_EQ(plots.size(), 3u);
        EXPECT_EQ(plots[1].y[3], c.curve) << c.mode << " " << c.raw;
    }
    EXPECT_EQ(para0.videoThdMode, 0);  // the switch writes no parameter word
}

// A popup answer of 0 declines the save: the warning is shown once and no frame goes out.
TEST_F(Threshold, SaveDeclinedSendsNothing) {
    StartWith({});
    ui_inspect::ClearPopupsShown();
    ui_inspect::QueuePopupAnswer({0, ""});
    RaiseEvent(panelPara2, PARA2_SAVE_VTHD, EVENT_COMMIT);
    ASSERT_EQ(ui_inspect::PopupsShown().size(), 1u);
    EXPECT_EQ(ui_inspect::PopupsShown()[0].title, "ATTENTION!");
    EXPECT_EQ(ui_inspect::PopupsShown()[0].text,
              "Laser-Light measureing section must be uncovered!");
    scope_test::RunEventsFor(0.2);
    EXPECT_EQ(NewFrameCount(), 0u);
}

// The store frame has command 13 in word 1, the slider's 65 in word 2, the DATA64 type 2 in word 3
// and zeros after it. The four command-9 DATA64 reads of type 2 then bring back the curve the
// sensor now holds into eeThreshold.
TEST_F(Threshold, SaveStoresTheAutoThresholdAndReadsTheCurveBack) {
    StartWith({});
    SetCtrlVal(panelPara2, PARA2_VTHDMODE, 1);
    SetCtrlVal(panelPara2, PARA2_VTHD, 65);
    SetCtrlVal(panelPara2, PARA2_DATA64TYPE, 2);
    ui_inspect::QueuePopupAnswer({1, ""});
    RaiseEvent(panelPara2, PARA2_SAVE_VTHD, EVENT_COMMIT);

    EXPECT_EQ(para1.videoThdAuto, 65);
    const auto frames = NewFrames();
    ASSERT_GE(frames.size(), 5u);
    const auto& store = frames[0];
    EXPECT_EQ(store.Word(0), 0x0055);
    EXPECT_EQ(store.Word(1), 13);
    EXPECT_EQ(store.Word(2), 65);
    EXPECT_EQ(store.Word(3), 2);
    for (int w = 4; w < kFrameWords; ++w)
        EXPECT_EQ(store.Word(w), 0) << w;
    EXPECT_EQ(Commands(frames), (std::vector<uint16_t>{13, 9, 9, 9, 9}));
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(frames[1 + b].Word(3), 2);
    // What the sensor holds now is what the program shows as the stored curve.
    const auto stored = sensor->GetCurve(2);
    for (int i = 0; i < kVideoPoints; ++i)
        ASSERT_EQ(eeThreshold[i], stored[i]) << i;
    EXPECT_EQ(data64Type, 2);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Data[64] block received!");
}

// With a silent sensor the store times out, which leaves statusText set. The read-back still
// starts, and its first DATA64 request times out too, so only one command 9 follows the 13.
TEST_F(Threshold, SaveWithASilentSensorTimesOutAndStillReadsBack) {
    mirx::sensor::Options options;
    options.faults.silent = true;
    StartWith(options);
    SetCtrlVal(panelPara2, PARA2_VTHDMODE, 1);
    ui_inspect::QueuePopupAnswer({1, ""});
    RaiseEvent(panelPara2, PARA2_SAVE_VTHD, EVENT_COMMIT);
    EXPECT_STREQ(statusText, "Timeout-RS-232...");
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Timeout-RS-232 while reading 64 data-words!");
    EXPECT_EQ(Commands(NewFrames()), (std::vector<uint16_t>{13, 9}));
}

// When the sensor is mute to DATA64, the first block's timeout stops the chain after a single
// request. The three plots are still drawn, and the port's receive callback is restored.
TEST_F(Threshold, AFailedFirstBlockEndsTheChainAndTheGraphIsStillDrawn) {
    mirx::sensor::Options options;
    options.faults.mute = CMD_DATA64;
    StartWith(options);
    SetCtrlVal(panelPara2, PARA2_DATA64TYPE, 1);
    GetEEThreshold();
    EXPECT_EQ(Commands(NewFrames()), (std::vector<uint16_t>{9}));
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Timeout-RS-232 while reading 64 data-words!");
    EXPECT_EQ(ui_inspect::Plots(panelMain, MAIN_VIDEO_GRAPH).size(), 3u);
    EXPECT_EQ(CheckComLine(comPort), 1);  // the receive callback is back on the port
}

// The video limit is type 3, read as four blocks at offsets 64 × b. The graph then holds two
// plots: the video in red and the limit in orange.
TEST_F(Threshold, VideoLimitCurveInOrange) {
    StartWith({});
    GetEEVideoLimit();
    const auto frames = NewFrames();
    ASSERT_EQ(frames.size(), 4u);
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(frames[b].Word(2), 64 * b);
        EXPECT_EQ(frames[b].Word(3), 3);
    }
    const auto stored = sensor->GetCurve(3);
    for (int i = 0; i < kVideoPoints; ++i)
        ASSERT_EQ(eeVideoLimit[i], stored[i]) << i;
    const auto plots = ui_inspect::Plots(panelMain, MAIN_VIDEO_GRAPH);
    ASSERT_EQ(plots.size(), 2u);
    EXPECT_EQ(plots[0].color, kColorRed);
    EXPECT_EQ(plots[1].color, kColorOrange);
    EXPECT_EQ(plots[1].y[100], eeVideoLimit[100]);
}

}  // namespace
