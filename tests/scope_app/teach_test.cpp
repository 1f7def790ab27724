// Teach against the stand-in sensor.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "scope/app/callbacks.h"
#include "scope/link/com232.h"
#include "scope/link/frame.h"
#include "scope/link/hwinfo.h"
#include "scope/paraset.h"
#include "scope/scope_uir.h"
#include "scope/state.h"
#include "tests/scope_support/scope_fixture.h"

namespace {

using scope_test::CtrlInt;
using scope_test::CtrlString;
using scope_test::LeftClick;
using scope_test::RaiseEvent;

// Reads cursor 1 of the measurement graph. x and y start at -1, so a cursor that could not be read
// fails the check on y. The cursor is expected at height 0.75, and its x is returned for
// comparison with a pixel position.
double Cursor1() {
    double x = -1, y = -1;
    ui_inspect::Cursor(panelMain, MAIN_MEAS_GRAPH, 1, &x, &y);
    EXPECT_EQ(y, 0.75);
    return x;
}

// What the status line's widget shows while f runs, each text once in the order shown, looked
// at on every pass of event processing.
std::vector<std::string> StatusShownDuring(const std::function<void()>& f) {
    // If the status control is not a QLineEdit, the test fails here but f still runs, and each
    // look records an empty text.
    auto* line = qobject_cast<QLineEdit*>(ui_inspect::ControlWidget(panelMain, MAIN_STATUS));
    EXPECT_NE(line, nullptr);
    std::vector<std::string> shown;
    QTimer look;
    // Only a change from the last recorded text is appended. A text that stays up over many passes
    // is therefore listed once, and the same text shown again after another one is listed again.
    QObject::connect(&look, &QTimer::timeout, [&] {
        const std::string text = line ? line->text().toStdString() : std::string();
        if (shown.empty() || shown.back() != text)
            shown.push_back(text);
    });
    // A 0 ms timer fires only when events are processed. A text that is set and replaced within f
    // without a pass of event processing between them is never seen.
    look.start(0);
    f();
    look.stop();
    return shown;
}

// Each text is quoted so that empty texts and spaces stay visible in the failure message.
std::string Joined(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& t : texts)
        joined += "\"" + t + "\" ";
    return joined;
}

class Teach : public scope_test::ScopeFixture {};

// The TEACH frame carries the power from the para panel in word 3, and two RAM reads follow it.
// Word 6 of RAM block 0 holds the taught position, which must reach para0, the teach-value field
// and cursor 1.
TEST_F(Teach, TheSensorsPositionBecomesTheSetPoint) {
    StartWith({});
    sensor->PinEdges(1000.0, 1400.0);
    SetCtrlVal(panelPara2, PARA2_POWER, 640);
    LeftClick(panelPara2, PARA2_TEACH);

    const auto frames = NewFrames();
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[0].Command(), CMD_TEACH);
    EXPECT_EQ(frames[0].Word(2), 0);
    EXPECT_EQ(frames[0].Word(3), 640);  // para0 from the panels
    EXPECT_EQ(frames[1].Command(), CMD_GET_RAM);
    EXPECT_EQ(frames[2].Command(), CMD_GET_RAM);
    const uint16_t taught = sensor->Ram(0)[6];
    EXPECT_EQ(para0.teachValue, taught);
    EXPECT_EQ(CtrlInt(panelPara2, PARA2_TEACHVAL), taught);
    EXPECT_EQ(Cursor1(), taught);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Parameter-frame received! - Line Ok!");
}

// The sensor's 0.3 s delay keeps the teach text up across many event passes, so a text shown only
// while waiting is caught by at least one look.
TEST_F(Teach, TheStatusLineSaysSoWhileTheSensorAnswers) {
    mirx::sensor::Options options;
    // Late answers: the text stays up far longer than a pass of event processing takes.
    options.faults.delay = 0.3;
    StartWith(options);
    const std::vector<std::string> shown =
        StatusShownDuring([] { LeftClick(panelPara2, PARA2_TEACH); });
    EXPECT_GE(std::count(shown.begin(), shown.end(), "New setpoint value teached!"), 1)
        << Joined(shown);
    EXPECT_EQ(scope_test::Commands(NewFrames()),
              (std::vector<uint16_t>{CMD_TEACH, CMD_GET_RAM, CMD_GET_RAM}));
}

// The sensor stays mute to TEACH only, and the click falls between two of RUN's requests. The
// unanswered teach ends the run: transferState ends at 1, and neither the teach's read-back nor
// the loop sends any GET_RAM.
TEST_F(Teach, UnansweredTeachEndsRun) {
    StartWith({});
    BetweenRunRequests([this] {
        auto faults = sensor->GetFaults();
        faults.mute = CMD_TEACH;
        sensor->SetFaults(faults);
        LeftClick(panelPara2, PARA2_TEACH);
    });
    LeftClick(panelMain, MAIN_RUN);
    EXPECT_EQ(transferState, 1);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Data-Transfer Stopped!");
    int gets = 0;
    for (const auto& f : NewFrames())
        gets += f.Command() == CMD_GET_RAM;
    EXPECT_EQ(gets, 0);
}

// The frame count is taken after the teach click has returned. STOP is pressed only once at least
// three more frames have gone out, and the last frame must be a measurement, so the run loop
// carried on after the teach.
TEST_F(Teach, AnsweredTeachDuringRunKicksTheLoopOn) {
    StartWith({});
    size_t framesAfterTeach = 0;
    BetweenRunRequests([&] {
        LeftClick(panelPara2, PARA2_TEACH);
        framesAfterTeach = NewFrameCount();
        scope_test::When([&] { return NewFrameCount() > framesAfterTeach + 2; },
                         [] { LeftClick(panelMain, MAIN_STOP); });
    });
    LeftClick(panelMain, MAIN_RUN);
    EXPECT_GT(NewFrameCount(), framesAfterTeach + 2);
    EXPECT_EQ(NewFrames().back().Command(), CMD_MEASUREMENT);
}

// Each typed value is committed and then checked. With 4096 pixels, 5000 becomes 4095, 4096 stays,
// 0 becomes 1 and 2048 stays.
TEST_F(Teach, TeachValueKeptInThePixelRange) {
    StartWithoutSensor();
    pixelCount = 4096;
    struct Case {
        int typed, kept;
    };
    for (const Case c : {Case{5000, 4095}, Case{4096, 4096}, Case{0, 1}, Case{2048, 2048}}) {
        SetCtrlVal(panelPara2, PARA2_TEACHVAL, c.typed);
        RaiseEvent(panelPara2, PARA2_TEACHVAL, EVENT_COMMIT);
        EXPECT_EQ(CtrlInt(panelPara2, PARA2_TEACHVAL), c.kept) << c.typed;
    }
    EXPECT_EQ(para0.teachValue, 512);  // the preset waits for TEACH or SEND
}

}  // namespace
