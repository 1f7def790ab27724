// The displays' shared frame tick: a change after an idle spell is drawn a frame after the change,
// one soon after a tick a frame after that tick, and a gate taken away while the tick shows the
// others is not shown. Beside a live line: a tick that falls due while a loop waits for an answer
// (its request went out within the frame and has been carried) is held for the loop's next
// request and drawn a millisecond after it, when no answer can come, also inside a wait that
// processes no events (a download's waits for its line and its answer), where the window is
// painted too; if no request follows within a frame, it is drawn all the same; a tick that falls
// due while a request is still on its way is drawn at once. A real pseudo-terminal.
//
// Times are taken on the clock that stamps each write (Timer()). Load only makes a pass late, so
// every check rests on an order that lateness cannot turn round: nothing is drawn before its
// timer can fall due, and a pass that begins after a timer fell due runs it. A try that a stall
// leaves without an answer is made again.
#include <QDeadlineTimer>
#include <QDoubleSpinBox>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/rs232/rs232.h"
#include "platform/ui/frame_gate.h"
#include "platform/ui/ui_inspect.h"
#include "platform/utility/line_activity.h"
#include "platform/utility/utility.h"
#include "tests/support/pty_peer.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

using mirx::ui::FrameGate;

constexpr int kPort = 9;
constexpr int kDisplay = 1;
// Tries a stall spoiled do not count; a loaded machine spoils several in a row.
constexpr int kAttempts = 50;
constexpr int kGiveUpMs = 10000;
// How long after the next request a held tick is drawn.
constexpr double kAfterRequest = 0.001;
// Beyond the moment a timer falls due, for the clock readings around the call that started it.
constexpr double kSlack = 0.001;
// A rate and a request the line carries for longer than a frame.
constexpr long kSlowBaud = 9600;
constexpr int kLongRequestBytes = 48;

// What a pass of event processing found, timed on the line's clock.
struct Pass {
    bool drawn;
    double start;
    double end;
};

class TickTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(peer_.ok());
        setenv(("MIRX_COM" + std::to_string(kPort)).c_str(), peer_.SlavePath().c_str(), 1);
        ASSERT_EQ(OpenComConfig(kPort, "", 115200, 0, 8, 1, 4096, 4096), 0);
        panel_ = Show({R"({"id": 1, "kind": "numeric", "top": 10, "left": 10, "width": 80,
                           "height": 20, "dataType": "double", "indicator": true})"});
        ASSERT_GT(panel_, 0);
        // Looked at once: a later look through the inspector would put a waiting value in place.
        display_ = static_cast<QDoubleSpinBox*>(ui_inspect::ControlWidget(panel_, kDisplay));
        const qreal rate = display_->screen()->refreshRate();
        frameMs_ = static_cast<int>(1000.0 / (rate > 0 ? rate : 60.0) + 0.999);
        frame_ = frameMs_ / 1000.0;
    }
    void TearDown() override {
        CloseCom(kPort);
        unsetenv(("MIRX_COM" + std::to_string(kPort)).c_str());
        UiTest::TearDown();
    }
    // Sets the display and processes events, looking after every pass, until it shows value;
    // then lets the line and the tick rest for two frames and a half, so that the next change is
    // the first after an idle spell, off the phase of the last tick, and no request counts any
    // more.
    bool ShowAndRest(double value) {
        // The peer takes what the last try wrote, so that the line never fills.
        EXPECT_EQ(peer_.Read(unread_, 5.0).size(), unread_);
        unread_ = 0;
        if (SetCtrlVal(panel_, kDisplay, value) != 0)
            return false;
        const QDeadlineTimer limit(kGiveUpMs);
        while (display_->value() != value && !limit.hasExpired())
            ProcessSystemEvents();
        ProcessFor(2 * frameMs_ + frameMs_ / 2);
        return display_->value() == value;
    }
    // Passes until one shows value, or until a pass that began at latest or after has ended
    // without it. A timer of its own wakes every millisecond, so that passes begin that often
    // whatever the tick waits for.
    Pass PassesUntilShown(double value, double latest) {
        QTimer pulse;
        pulse.setTimerType(Qt::PreciseTimer);
        pulse.start(1);
        const QDeadlineTimer limit(kGiveUpMs);
        for (;;) {
            const double start = Timer();
            ProcessSystemEvents();
            const Pass p{display_->value() == value, start, Timer()};
            if (p.drawn || p.start >= latest || limit.hasExpired())
                return p;
        }
    }
    // How a try at holding a tick for the next request went.
    enum class Hold { kHeld, kStalled, kFailed };
    struct HeldTick {
        Hold hold = Hold::kFailed;
        double changedAt = 0;
        Pass seen{};  // the pass that found the tick held (not drawn) after it fell due
    };
    // Shows before, rests, and changes the display to changed; a request goes out half a frame
    // later and is carried long before the tick falls due, so the tick, once due, is held for the
    // next request. kStalled: a stall spoiled the try, which is made again.
    HeldTick HoldTick(double before, double changed) {
        HeldTick t;
        if (!ShowAndRest(before)) {
            ADD_FAILURE() << "the display never showed " << before;
            return t;
        }
        t.changedAt = Timer();
        if (SetCtrlVal(panel_, kDisplay, changed) != 0) {
            ADD_FAILURE() << "SetCtrlVal failed";
            return t;
        }
        const double due = Timer() + frame_;
        // A request half a frame before the tick, long carried when it falls due.
        ProcessFor(frameMs_ / 2);
        t.hold = Hold::kStalled;
        if (display_->value() == changed)
            return t;  // stalled: the tick was drawn before the request went out
        const line_activity::Write first = Request();
        if (first.at + first.carried >= t.changedAt + frame_)
            return t;  // stalled: the tick may fall due while the request is on its way
        t.seen = PassesUntilShown(changed, due + kSlack);
        if (t.seen.drawn) {
            // Drawn at once only where the request lies a frame back by then.
            if (t.seen.end < first.at + frame_) {
                ADD_FAILURE() << "drawn while the loop waited for its answer";
                t.hold = Hold::kFailed;
            }
            return t;
        }
        t.hold = Hold::kHeld;
        return t;
    }
    // Writes a request; returns the note the serial layer made of it.
    line_activity::Write Request(int bytes = 1) {
        const std::string request(static_cast<std::size_t>(bytes), 'R');
        EXPECT_EQ(ComWrt(kPort, request.data(), bytes), bytes);
        unread_ += request.size();
        return line_activity::LastWrite();
    }

    mirx_test::PtyPeer peer_;
    int panel_ = 0;
    QDoubleSpinBox* display_ = nullptr;
    int frameMs_ = 17;
    double frame_ = 0.017;
    std::size_t unread_ = 0;  // written to the peer and not yet read there
};

TEST_F(TickTest, AChangeAfterAnIdleSpellIsDrawnAFrameAfterTheChange) {
    constexpr int kChanges = 5;
    for (int change = 1; change <= kChanges; ++change) {
        SCOPED_TRACE("change " + std::to_string(change));
        const double value = change * 10.0;
        ASSERT_TRUE(ShowAndRest(value - 1));
        const double changedAt = Timer();
        ASSERT_EQ(SetCtrlVal(panel_, kDisplay, value), 0);
        const double due = Timer() + frame_;
        const Pass p = PassesUntilShown(value, due + kSlack);
        ASSERT_TRUE(p.drawn) << "not drawn in a pass that began after the tick fell due";
        EXPECT_GE(p.end, changedAt + frame_)
            << "drawn " << (p.end - changedAt) * 1000 << " ms after the change";
    }
}

// The other branch: a change made a few milliseconds after a tick was drawn is drawn on the
// next tick, one frame after the last, and does not wait a whole frame of its own.
TEST_F(TickTest, AChangeSoonAfterATickIsDrawnAFrameAfterThatTick) {
    constexpr int kChanges = 5;
    // Well inside the tick's frame, and well beyond the readings' slack.
    const int gapMs = frameMs_ / 2;
    int tried = 0;
    for (int attempt = 1; attempt <= kAttempts && tried < kChanges; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        const double first = attempt * 10.0;
        const double second = first + 1;
        ASSERT_TRUE(ShowAndRest(first - 1));
        ASSERT_EQ(SetCtrlVal(panel_, kDisplay, first), 0);
        const Pass tick = PassesUntilShown(first, Timer() + frame_ + kSlack);
        ASSERT_TRUE(tick.drawn) << "not drawn in a pass that began after the tick fell due";
        // The tick ran inside that pass: the next one falls due a frame after it, by
        // tick.end + frame_, give or take the whole millisecond its timer is set in.
        ProcessFor(gapMs);
        ASSERT_EQ(SetCtrlVal(panel_, kDisplay, second), 0);
        const double changedBy = Timer();
        if (changedBy + 2 * kSlack >= tick.start + frame_)
            continue;  // stalled: the change came a frame after the tick, an idle spell's case
        const Pass p = PassesUntilShown(second, tick.end + frame_ + 2 * kSlack);
        ASSERT_TRUE(p.drawn) << "changed " << (changedBy - tick.end) * 1000
                             << " ms after a tick, and not drawn in a pass that began "
                             << (p.start - tick.end) * 1000 << " ms after it (a frame is "
                             << frameMs_ << " ms)";
        EXPECT_GE(p.end, tick.start + frame_)
            << "drawn " << (p.end - tick.start) * 1000 << " ms after the last tick";
        ++tried;
    }
    EXPECT_EQ(tried, kChanges) << "too many tries were stalled";
}

TEST_F(TickTest, ATickDueWhileARequestIsStillOnItsWayIsDrawnAtOnce) {
    ASSERT_EQ(OpenComConfig(kPort, "", kSlowBaud, 0, 8, 1, 4096, 4096), 0);
    // A held tick waits a frame at least; one drawn within a frame of the request was not held.
    bool tried = false;
    for (int attempt = 1; attempt <= kAttempts && !tried; ++attempt) {
        const double before = attempt * 10.0;
        const double changed = before + 1;
        ASSERT_TRUE(ShowAndRest(before));
        ASSERT_EQ(SetCtrlVal(panel_, kDisplay, changed), 0);
        const double due = Timer() + frame_;
        ProcessFor(frameMs_ / 2);
        if (display_->value() == changed)
            continue;  // stalled: the tick was drawn before the request went out
        const line_activity::Write request = Request(kLongRequestBytes);
        ASSERT_GT(request.carried, frame_) << "the request must be on its way all the frame";
        const Pass p = PassesUntilShown(changed, due + kSlack);
        ASSERT_TRUE(p.drawn) << "held while the request was still on its way: not drawn in a pass "
                             << "that began " << (p.start - request.at) * 1000
                             << " ms after it, of the " << request.carried * 1000
                             << " ms the line carries it";
        tried = p.end < request.at + frame_;
    }
    EXPECT_TRUE(tried) << "every try was stalled";
}

// What the loop does after the tick was held.
enum class Then {
    kRequestAndEvents,    // the next request, then passes of event processing
    kRequestAndPortWait,  // the next request, then a wait on the port without events
    kRequestAndDelay,     // the next request, then a sleep without events
    kNothing,             // no request: the line falls quiet
};

struct HoldCase {
    const char* name;
    Then then;
};

// A tick held, then what the loop does after it.
class HeldTickCase : public TickTest, public ::testing::WithParamInterface<HoldCase> {
  protected:
    // Half a frame in the wait the case names that processes no events: on the port or asleep.
    void WaitWithoutEvents() {
        const double wait = frame_ / 2;
        if (GetParam().then == Then::kRequestAndPortWait) {
            EXPECT_EQ(ComWaitInput(kPort, wait), 0);
        } else {
            Delay(wait);
        }
    }
};

class DisplayTick : public HeldTickCase {};

TEST_P(DisplayTick, ADueTickWaitsForTheNextRequest) {
    bool tried = false;
    for (int attempt = 1; attempt <= kAttempts && !tried; ++attempt) {
        const double before = attempt * 10.0;
        const double changed = before + 1;
        const HeldTick held = HoldTick(before, changed);
        ASSERT_NE(held.hold, Hold::kFailed);
        if (held.hold == Hold::kStalled)
            continue;
        const double changedAt = held.changedAt;
        const Pass& hold = held.seen;
        if (GetParam().then == Then::kRequestAndPortWait ||
            GetParam().then == Then::kRequestAndDelay) {
            // As a download waits for its line to go out and for the answer: no events are
            // processed, so only the wait itself can draw the tick.
            const line_activity::Write next = Request();
            ASSERT_EQ(display_->value(), before) << "drawn inside the request's write";
            WaitWithoutEvents();
            EXPECT_EQ(display_->value(), changed)
                << "not drawn in a wait without events that ended " << (Timer() - next.at) * 1000
                << " ms after the next request";
            tried = true;
        } else if (GetParam().then == Then::kRequestAndEvents) {
            const line_activity::Write next = Request();
            const double writtenBy = Timer();
            ASSERT_EQ(display_->value(), before) << "drawn inside the request's write";
            const Pass p = PassesUntilShown(changed, writtenBy + kAfterRequest + kSlack);
            ASSERT_TRUE(p.drawn) << "not drawn in a pass that began " << (p.start - next.at) * 1000
                                 << " ms after the next request";
            EXPECT_GE(p.end, next.at + kAfterRequest)
                << "drawn " << (p.end - next.at) * 1000 << " ms after the next request";
            // Sooner than a tick held to the frame's end, or held again for a frame, could be.
            tried = p.end < changedAt + 2 * frame_ && p.end < next.at + frame_;
        } else {
            // The hold began in the pass that ended last, and lasts one frame.
            const Pass p = PassesUntilShown(changed, hold.end + frame_ + kSlack);
            ASSERT_TRUE(p.drawn) << "no request came, and still not drawn in a pass that began "
                                 << (p.start - hold.end) * 1000 << " ms after the hold was seen";
            EXPECT_GE(p.end, changedAt + 2 * frame_)
                << "drawn " << (p.end - changedAt) * 1000 << " ms after the change";
            tried = true;
        }
    }
    EXPECT_TRUE(tried) << "every try was stalled";
}

INSTANTIATE_TEST_SUITE_P(Line, DisplayTick,
                         ::testing::Values(HoldCase{"ARequestFollows", Then::kRequestAndEvents},
                                           HoldCase{"ARequestFollowsAndAPortWaitWithoutEvents",
                                                    Then::kRequestAndPortWait},
                                           HoldCase{"ARequestFollowsAndASleepWithoutEvents",
                                                    Then::kRequestAndDelay},
                                           HoldCase{"TheLineFallsQuiet", Then::kNothing}),
                         [](const auto& info) { return std::string(info.param.name); });

// The waits of a download that process no events: a held tick drawn inside one also reaches the
// screen inside it (the window is painted then), not only when events run after the answer.
class HeldTickOnScreen : public HeldTickCase {};

TEST_P(HeldTickOnScreen, IsPaintedInsideTheWait) {
    PaintCounter paints;
    bool tried = false;
    for (int attempt = 1; attempt <= kAttempts && !tried; ++attempt) {
        const double before = attempt * 10.0;
        const double changed = before + 1;
        const HeldTick held = HoldTick(before, changed);
        ASSERT_NE(held.hold, Hold::kFailed);
        if (held.hold == Hold::kStalled)
            continue;
        // From here until the wait has ended no events are processed: only the wait can paint.
        paints.Reset();
        const line_activity::Write next = Request();
        ASSERT_EQ(display_->value(), before) << "drawn inside the request's write";
        ASSERT_EQ(paints.Of(display_), 0) << "painted inside the request's write";
        WaitWithoutEvents();
        ASSERT_EQ(display_->value(), changed)
            << "not drawn in a wait without events that ended " << (Timer() - next.at) * 1000
            << " ms after the next request";
        EXPECT_GT(paints.Of(display_), 0)
            << "the display took the value inside the wait, but the window was not painted";
        tried = true;
    }
    EXPECT_TRUE(tried) << "every try was stalled";
}

INSTANTIATE_TEST_SUITE_P(Wait, HeldTickOnScreen,
                         ::testing::Values(HoldCase{"OnThePort", Then::kRequestAndPortWait},
                                           HoldCase{"InADelay", Then::kRequestAndDelay}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the tick showed, in order. The shows capture nothing: one still called on a gate that is
// gone then records itself, instead of reading what the gate held.
std::string& Shown() {
    static std::string shown;
    return shown;
}

std::unique_ptr<FrameGate>& Doomed() {
    static std::unique_ptr<FrameGate> gate;
    return gate;
}

using TickGates = UiTest;

TEST_F(TickGates, AGateDeletedByAnEarlierShowOfTheSameTickIsNotShown) {
    QWidget first;
    QWidget second;
    QWidget third;
    Shown().clear();
    constexpr auto kTiming = FrameGate::Timing::kAfterTheCall;
    FrameGate deleting(
        &first,
        [] {
            Shown() += 'a';
            Doomed().reset();
        },
        kTiming);
    Doomed() = std::make_unique<FrameGate>(&second, [] { Shown() += 'b'; }, kTiming);
    FrameGate after(&third, [] { Shown() += 'c'; }, kTiming);
    deleting.Update();
    Doomed()->Update();
    after.Update();

    const QDeadlineTimer limit(kGiveUpMs);
    while (Shown().find('c') == std::string::npos && !limit.hasExpired())
        ProcessSystemEvents();
    EXPECT_EQ(Shown(), "ac");
    EXPECT_EQ(Doomed(), nullptr);
    Doomed().reset();  // before its widget, should the tick not have come
}

}  // namespace
}  // namespace ui_test
