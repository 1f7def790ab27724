// RUN, VIDEO, STOP and RESET against the stand-in sensor, driven by real clicks on the panels.
#include <gtest/gtest.h>

#include <Qt>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "platform/utility/utility.h"
#include "scope/link/com232.h"
#include "scope/link/frame.h"
#include "scope/link/payload.h"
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
using scope_test::KeyPress;
using scope_test::LeftClick;
using scope_test::RightClick;
using scope_test::When;

// Counts the frames carrying the given command by adding each comparison's result, 0 or 1, so an
// empty list gives 0.
int CountCommand(const std::vector<ReceivedFrame>& frames, uint16_t command) {
    int n = 0;
    for (const auto& f : frames)
        n += f.Command() == command;
    return n;
}

// Adds two checks on the fixture's shared state that the RUN and VIDEO tests reuse after a loop
// has ended.
class LiveLoops : public scope_test::ScopeFixture {
  protected:
    // Each transfer button must be undimmed again once a loop is over, whether it ended by STOP,
    // key press or timeout; an attribute of 0 means not dimmed.
    void ExpectTransferButtonsFree() {
        EXPECT_EQ(Attr(panelMain, MAIN_RUN, ATTR_DIMMED), 0);
        EXPECT_EQ(Attr(panelMain, MAIN_VIDEO, ATTR_DIMMED), 0);
        EXPECT_EQ(Attr(panelMain, MAIN_GET, ATTR_DIMMED), 0);
        EXPECT_EQ(Attr(panelPara2, PARA2_TEACH, ATTR_DIMMED), 0);
    }
    // Plotted sample sets: the set-point trace is never 0 for a real answer.
    int PlottedSets() const {
        // rollBuffer holds six doubles per set, and offset 2 of each set is the set-point, so set
        // k is read at 6 * k + 2 (set 3 at index 20); a set with 0 there counts as never plotted.
        int n = 0;
        for (int k = 0; k < kRollSets; ++k)
            n += rollBuffer[6 * k + 2] != 0.0;
        return n;
    }
};

// RUN blocks inside its loop, so the STOP click has to come from a hook registered before RUN is
// clicked.
TEST_F(LiveLoops, RunPlotsOneSamplePerAnswerUntilStop) {
    // The roll buffer lives as long as the process: a run of an earlier test left its sets there.
    std::fill(std::begin(rollBuffer), std::end(rollBuffer), 0.0);
    StartWith({});
    std::string statusDuringRun;
    // Starts at -1 so that the sum check below fails if the hook never ran.
    int dimmedDuringRun = -1;
    // Once at least five new frames have reached the sensor, the hook reads the status and the
    // dimmed state mid-run and then clicks STOP.
    When([this] { return NewFrameCount() >= 5; },
         [&] {
             statusDuringRun = CtrlString(panelMain, MAIN_STATUS);
             // A sum of 3 means RUN, VIDEO and GET were all dimmed while the loop ran.
             dimmedDuringRun = Attr(panelMain, MAIN_RUN, ATTR_DIMMED) +
                               Attr(panelMain, MAIN_VIDEO, ATTR_DIMMED) +
                               Attr(panelMain, MAIN_GET, ATTR_DIMMED);
             LeftClick(panelMain, MAIN_STOP);
         });
    LeftClick(panelMain, MAIN_RUN);  // returns when the loop has ended

    EXPECT_EQ(statusDuringRun, "Line Ok!");
    EXPECT_EQ(dimmedDuringRun, 3);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Data-Transfer Stopped!");
    // A loop ended by STOP leaves transferState at 1, while a timeout leaves -1, as
    // SilentSensorEndsRunAfterTheTimeOut checks.
    EXPECT_EQ(transferState, 1);
    ExpectTransferButtonsFree();
    EXPECT_EQ(Attr(panelMain, MAIN_ROLL_GRAPH, ATTR_VISIBLE), 1);
    EXPECT_EQ(Attr(panelMain, MAIN_VIDEO_GRAPH, ATTR_VISIBLE), 0);
    EXPECT_EQ(Attr(panelMain, MAIN_ZOOM, ATTR_VISIBLE), 1);
    EXPECT_EQ(Attr(panelMain, MAIN_RAW, ATTR_VISIBLE), 0);
    EXPECT_EQ(memTarget, MEM_RAM);

    const auto frames = NewFrames();
    // RUN sends nothing but measurement requests, so their count must equal the number of frames.
    const int requests = CountCommand(frames, CMD_MEASUREMENT);
    ASSERT_GE(requests, 5);
    ASSERT_EQ(requests, static_cast<int>(frames.size()));
    const int plotted = PlottedSets();
    // One plotted set fewer than requests is also accepted, covering a last request whose answer
    // had not been plotted when the loop stopped.
    EXPECT_TRUE(plotted == requests || plotted == requests - 1)
        << plotted << " sets for " << requests << " requests";
    // The newest set is the last answer's evaluated value.
    EXPECT_EQ(rollBuffer[kRollSets * kRollTraces - 3], evalValue);
}

// para0 is changed after the sensor starts but before RUN, so the requests must carry these values
// and not the start-up ones.
TEST_F(LiveLoops, RunRequestsAreByteExact) {
    StartWith({});
    para0.power = 777;
    para0.teachValue = 600;
    When([this] { return NewFrameCount() >= 3; }, [] { LeftClick(panelMain, MAIN_STOP); });
    LeftClick(panelMain, MAIN_RUN);

    const auto frames = NewFrames();
    ASSERT_GE(frames.size(), 3u);
    for (size_t i = 0; i < frames.size(); ++i) {
        const auto& f = frames[i];
        // The first three words must be the same in every request, and every frame must have
        // arrived at the sensor's rate (rate_matched).
        EXPECT_EQ(f.Word(0), 0x0055) << i;
        EXPECT_EQ(f.Word(1), 8) << i;
        EXPECT_EQ(f.Word(2), 0) << i;
        EXPECT_TRUE(f.rate_matched) << i;
    }
    // Every request after the first carries para0 as it stood: the set-point follows the
    // sensor's answers, the rest is ours.
    for (size_t i = 1; i < frames.size(); ++i) {
        // Offsets are counted from word 3, where para0 begins: power sits at +0, powerMode at +1
        // and videoThdMode at +14, so 777 must appear in word 3.
        EXPECT_EQ(frames[i].Word(3), 777) << i;
        EXPECT_EQ(frames[i].Word(3 + 1), para0.powerMode) << i;
        EXPECT_EQ(frames[i].Word(3 + 14), para0.videoThdMode) << i;
    }
}

// The sensor never answers, so the RUN click returns only after the line timeout has passed, and
// the status shows the timeout text.
TEST_F(LiveLoops, SilentSensorEndsRunAfterTheTimeOut) {
    mirx::sensor::Options options;
    options.faults.silent = true;
    StartWith(options);
    // Timer is read before the click, so the difference covers the whole blocking loop and can be
    // compared with comTimeout.
    const double t0 = Timer();
    LeftClick(panelMain, MAIN_RUN);
    EXPECT_GE(Timer() - t0, comTimeout);
    EXPECT_EQ(transferState, -1);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Timeout RS232 Line!");
    ExpectTransferButtonsFree();
}

TEST_F(LiveLoops, KeyPressOnStopEndsRun) {
    StartWith({});
    // Any key on STOP ends the loop like a click; After makes it fire 0.5 later while the RUN
    // click below is still inside its loop.
    After(0.5, [] { KeyPress(panelMain, MAIN_STOP, Qt::Key_A); });
    LeftClick(panelMain, MAIN_RUN);
    EXPECT_EQ(transferState, 1);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Data-Transfer Stopped!");
}

TEST_F(LiveLoops, StopWithoutALoopFreesTheButtons) {
    // Without a sensor no loop is running, so STOP has only its button and status work to do.
    StartWithoutSensor();
    // These buttons are dimmed by hand to look like a running loop; STOP must undim them even
    // though no loop is there.
    SetCtrlAttribute(panelMain, MAIN_RUN, ATTR_DIMMED, 1);
    SetCtrlAttribute(panelMain, MAIN_GET, ATTR_DIMMED, 1);
    SetCtrlAttribute(panelPara2, PARA2_TEACH, ATTR_DIMMED, 1);
    LeftClick(panelMain, MAIN_STOP);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Data-Transfer Stopped!");
    ExpectTransferButtonsFree();
    EXPECT_EQ(Attr(panelPara2, PARA2_SAVE_VTHD, ATTR_DIMMED), 1);  // FIXED threshold
}

TEST_F(LiveLoops, ResetDuringRunWithASilentSensorEndsTheLoop) {
    StartWith({});
    // RESET is made visible first, as it is when an analog output mode is on (see
    // AnalogOutModeShowsTheAnalogDisplays).
    SetCtrlAttribute(panelMain, MAIN_RESET, ATTR_VISIBLE, 1);
    std::string statusAfterReset;
    // The hook runs between two requests of the RUN loop: it silences the sensor, then clicks
    // RESET, which must wait for its own answer.
    BetweenRunRequests([&] {
        auto faults = sensor->GetFaults();
        faults.silent = true;
        sensor->SetFaults(faults);
        LeftClick(panelMain, MAIN_RESET);  // waits out its 1.5 s inside the loop
        // statusText is read rather than the status control, because the control is rewritten once
        // the loop goes on.
        statusAfterReset = statusText;
    });
    // The 30 limit only guards against a loop that never ends.
    const double t0 = Timer();
    LeftClick(panelMain, MAIN_RUN);
    EXPECT_LT(Timer() - t0, 30.0);  // the loop did end
    EXPECT_EQ(statusAfterReset, "Timeout-RS-232...");
    // Although the reset timed out, the loop still ends as a stop, with transferState 1 and the
    // stopped text rather than -1.
    EXPECT_EQ(transferState, 1);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Data-Transfer Stopped!");
}

// An answered RESET must not end RUN: after it, the loop has to send more than two further
// requests before the inner hook clicks STOP.
TEST_F(LiveLoops, ResetAnsweredKicksRunOn) {
    StartWith({});
    SetCtrlAttribute(panelMain, MAIN_RESET, ATTR_VISIBLE, 1);
    size_t framesAtReset = 0;
    std::string resetText;
    BetweenRunRequests([&] {
        LeftClick(panelMain, MAIN_RESET);
        resetText = statusText;
        // Taken right after the reset, so it already counts the reset frame; the STOP hook waits
        // for two more frames beyond that.
        framesAtReset = NewFrameCount();
        When([&] { return NewFrameCount() > framesAtReset + 2; },
             [] { LeftClick(panelMain, MAIN_STOP); });
    });
    LeftClick(panelMain, MAIN_RUN);
    EXPECT_EQ(resetText, "Reset of analog-output Max/Min OK!");
    const auto frames = NewFrames();
    ASSERT_GT(frames.size(), framesAtReset + 2) << "RUN went on after the reset";
    // Exactly one reset frame may appear, and it must carry the same fixed words 0 and 2 as the
    // loop's requests.
    ASSERT_EQ(CountCommand(frames, CMD_RESET_ANALOG), 1);
    for (const auto& f : frames) {
        if (f.Command() != CMD_RESET_ANALOG)
            continue;
        EXPECT_EQ(f.Word(0), 0x0055);
        EXPECT_EQ(f.Word(2), 0);
    }
}

// VIDEO repeats a five-frame cycle; STOP is clicked once ten frames have arrived, which gives at
// least two full cycles.
TEST_F(LiveLoops, VideoReadsFourBlocksACycleAndDrawsTheSignal) {
    StartWith({});
    When([this] { return NewFrameCount() >= 10; }, [] { LeftClick(panelMain, MAIN_STOP); });
    LeftClick(panelMain, MAIN_VIDEO);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Data-Transfer Stopped!");
    ExpectTransferButtonsFree();
    EXPECT_EQ(Attr(panelMain, MAIN_VIDEO_GRAPH, ATTR_VISIBLE), 1);
    EXPECT_EQ(Attr(panelMain, MAIN_ROLL_GRAPH, ATTR_VISIBLE), 0);
    EXPECT_EQ(Attr(panelMain, MAIN_RAW, ATTR_VISIBLE), 1);

    const auto frames = NewFrames();
    const auto commands = Commands(frames);
    ASSERT_GE(commands.size(), 10u);
    // Cycles of one measurement request and four block requests at offsets 0, 64, 128, 192.
    size_t i = 0;
    int cycles = 0;
    // Only full cycles are checked. With 12 frames, cycles start at 0 and 5, and the last two
    // frames, a cut-off cycle, are left out.
    while (i + 5 <= frames.size()) {
        ASSERT_EQ(commands[i], CMD_MEASUREMENT) << i;
        for (int b = 0; b < 4; ++b) {
            const auto& f = frames[i + 1 + b];
            ASSERT_EQ(f.Command(), CMD_DATA64) << i + 1 + b;
            EXPECT_EQ(f.Word(0), 0x0055);
            EXPECT_EQ(f.Word(2), 64 * b);
            EXPECT_EQ(f.Word(3), 0);  // the video signal
            // Every word after the block selector must be zero.
            for (int w = 4; w < kFrameWords; ++w)
                EXPECT_EQ(f.Word(w), 0);
        }
        i += 5;
        ++cycles;
    }
    EXPECT_GE(cycles, 2);

    // The video graph carries three plots: plot 0 must match videoData point for point, and plot 1
    // is the threshold line.
    const auto plots = ui_inspect::Plots(panelMain, MAIN_VIDEO_GRAPH);
    ASSERT_EQ(plots.size(), 3u);
    ASSERT_EQ(plots[0].y.size(), static_cast<size_t>(kVideoPoints));
    for (int p = 0; p < kVideoPoints; ++p)
        EXPECT_EQ(plots[0].y[p], videoData[p]);
    EXPECT_EQ(plots[1].y[0], thresholdLine[0]);  // FIXED mode draws the threshold line

    // The receive callback is attached again: an echo check is answered.
    EXPECT_EQ(CheckComLine(comPort), 1);
}

TEST_F(LiveLoops, VideoSkipsTheFourthBlockWhenTheThirdFailsAndGoesOn) {
    // Seen from the sensor's side as each frame comes in, before it acts on it: the third block
    // request of the first cycle is ignored, and from the next measurement request on the
    // blocks are answered again.
    std::atomic<mirx::sensor::Sensor*> self{nullptr};
    // phase is read by the When condition below while on_frame sets it, hence the atomics.
    std::atomic<int> blocks{0}, measurements{0}, phase{0};
    mirx::sensor::Options options;
    // The sensor does not exist yet when the options are built, so on_frame does nothing until
    // self is set after StartWith.
    options.on_frame = [&](const ReceivedFrame& f) {
        mirx::sensor::Sensor* s = self.load();
        if (!s)
            return;
        // Only the third block request ever reaches 3, so the mute is set once. Being set before
        // the sensor acts, it leaves that very block unanswered.
        if (f.Command() == CMD_DATA64 && ++blocks == 3) {
            auto faults = s->GetFaults();
            faults.mute = CMD_DATA64;
            s->SetFaults(faults);
            phase = 1;
        }
        // The second measurement request starts the next cycle; unmuting here lets that cycle's
        // blocks be answered again.
        if (f.Command() == CMD_MEASUREMENT && ++measurements == 2) {
            auto faults = s->GetFaults();
            faults.mute = mirx::sensor::kNoCommand;
            s->SetFaults(faults);
            phase = 2;
        }
    };
    StartWith(options);
    self = sensor.get();
    // STOP waits until the blocks are answered again and at least seven block requests have been
    // seen: three from the first cycle plus one full later cycle of four.
    When([&] { return phase == 2 && CountCommand(NewFrames(), CMD_DATA64) >= 3 + 4; },
         [] { LeftClick(panelMain, MAIN_STOP); });
    LeftClick(panelMain, MAIN_VIDEO);
    // Cleared so that on_frame no longer reaches the sensor after the loop has ended.
    self = nullptr;

    const auto commands = Commands(NewFrames());
    ASSERT_GE(commands.size(), 6u);
    // The first five commands must show the cycle cut short after its third block, with the next
    // cycle's measurement request following straight after.
    const std::vector<uint16_t> firstCycle(commands.begin(), commands.begin() + 5);
    EXPECT_EQ(firstCycle, (std::vector<uint16_t>{8, 9, 9, 9, 8}))
        << "no fourth block after the third failed";
    EXPECT_EQ(phase, 2);
    // The loop went on: later cycles read all four blocks again.
    EXPECT_GE(CountCommand(NewFrames(), CMD_DATA64), 3 + 4);
    EXPECT_EQ(transferState, 1);
}

TEST_F(LiveLoops, RawToggleBinarisesTheSignal) {
    StartWith({});
    // With the raw toggle on, every drawn point becomes either 0 or videoFullScale - 1.
    SetCtrlVal(panelMain, MAIN_RAW, 1);
    // The next cycle's request comes once the first cycle's signal is drawn.
    When([this] { return NewFrameCount() >= 6; }, [] { LeftClick(panelMain, MAIN_STOP); });
    LeftClick(panelMain, MAIN_VIDEO);
    const auto plots = ui_inspect::Plots(panelMain, MAIN_VIDEO_GRAPH);
    ASSERT_EQ(plots.size(), 3u);
    int high = 0;
    for (double y : plots[0].y) {
        EXPECT_TRUE(y == 0.0 || y == videoFullScale - 1) << y;
        high += y != 0.0;
    }
    EXPECT_GT(high, 0);
    // A count strictly between 0 and kVideoPoints shows that both levels were drawn.
    EXPECT_LT(high, kVideoPoints);  // the object's shadow stays below the threshold
}

// A right click on RUN shows a help box 10 to the right of the button and 10 above its top; for
// left 100 and width 50, the box's left is 160.
TEST_F(LiveLoops, RightClickOnRunTogglesItsHelpBox) {
    StartWithoutSensor();
    int top, left, height, width;
    ASSERT_GE(GetCtrlBoundingRect(panelMain, MAIN_RUN, &top, &left, &height, &width), 0);
    RightClick(panelMain, MAIN_RUN);
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT1, ATTR_VISIBLE), 1);
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT1, ATTR_LEFT), left + width + 10);
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT1, ATTR_TOP), top - 10);
    // rfind with position 0 is a starts-with test: it returns 0 only if the text begins with the
    // heading.
    EXPECT_EQ(CtrlString(panelMain, MAIN_HELPTEXT1).rfind("RUN-BUTTON:\n", 0), 0u);
    EXPECT_EQ(transferState, 1);  // a right click starts nothing
    // The second right click hides the same box again.
    RightClick(panelMain, MAIN_RUN);
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT1, ATTR_VISIBLE), 0);
}

}  // namespace
