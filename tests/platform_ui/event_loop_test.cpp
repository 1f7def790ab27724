// RunUserInterface, QuitUserInterface and ProcessSystemEvents with callbacks nested inside
// callbacks, as the programs' waiting loops make them; what the toolkit is told before it starts.
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/ui/toolkit_setup.h"
#include "tests/support/widget_input.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

using ::testing::ElementsAre;
using Clock = std::chrono::steady_clock;

// Control ids; Button places each one at left 10 + 70 * id, so kA is at 150, kB at 220 and kC at
// 290, and they never overlap at width 60.
constexpr int kA = 2;
constexpr int kB = 3;
constexpr int kC = 4;
// Far longer than any of these waits needs; only a broken loop reaches it.
constexpr auto kGiveUp = std::chrono::seconds(10);

// The callbacks are plain functions, so they record into and signal through these file-scope
// values; SetUp clears all three so that each test starts empty.
std::vector<std::string> happened;
bool bDone = false;
bool cDone = false;

// Spins ProcessSystemEvents until the flag turns true or kGiveUp passes. The flag is taken by
// reference so that writes made by callbacks run inside ProcessSystemEvents are seen on the next
// check. On a timeout it returns quietly, and the test's later expectations fail instead.
void WaitFor(const bool& flag) {
    const auto t0 = Clock::now();
    while (!flag && Clock::now() - t0 < kGiveUp)
        ProcessSystemEvents();
}

// A: on commit, has B clicked and waits with ProcessSystemEvents until B has run.
int WaitForB(int panel, int, int event, void*, int, int) {
    // Only the commit does the work; every other event returns 0 at once, so a left click before
    // the commit records nothing.
    if (event != EVENT_COMMIT)
        return 0;
    happened.push_back("A waits");
    // The click on B is posted, and the test expects "B commit" between "A waits" and "A returns",
    // so B runs inside A's WaitFor.
    PostClick(ui_inspect::ControlWidget(panel, kB));
    WaitFor(bDone);
    happened.push_back("A returns");
    return 0;
}

int BRecords(int, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) {
        happened.push_back("B commit");
        bDone = true;
    }
    return 0;
}

int BQuits(int, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) {
        // B keeps running after asking to quit, and "B returns" is still recorded; the other test
        // expects the loop to end only after A has also returned.
        QuitUserInterface(42);
        happened.push_back("B returns");
        bDone = true;
    }
    return 0;
}

// A, when B quits: waits for B, then shows that events still run (C) before returning.
int WaitForBThenC(int panel, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT)
        return 0;
    happened.push_back("A waits");
    PostClick(ui_inspect::ControlWidget(panel, kB));
    WaitFor(bDone);
    // C is clicked after B has already asked to quit, and "C commit" is expected before "A
    // returns", so a pending quit still lets ProcessSystemEvents dispatch events.
    PostClick(ui_inspect::ControlWidget(panel, kC));
    WaitFor(cDone);
    happened.push_back("A returns");
    return 0;
}

int CRecords(int, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) {
        happened.push_back("C commit");
        cDone = true;
    }
    return 0;
}

// Builds the JSON for one command button; for example, Button(3, "BRecords") gives id 3 at left
// 220, bound by name to the BRecords callback.
std::string Button(int id, const char* callback) {
    return R"({"id": )" + std::to_string(id) +
           R"(, "kind": "command_button", "top": 10, "left": )" + std::to_string(10 + 70 * id) +
           R"(, "width": 60, "height": 24, "callback": ")" + callback + R"("})";
}

class EventLoopTest : public UiTest {
  protected:
    // Each callback is registered under the name that the buttons' "callback" field uses, before
    // any test shows its panel.
    void SetUp() override {
        UiTest::SetUp();
        happened.clear();
        bDone = false;
        cDone = false;
        RegisterCtrlCallback("WaitForB", WaitForB);
        RegisterCtrlCallback("WaitForBThenC", WaitForBThenC);
        RegisterCtrlCallback("BRecords", BRecords);
        RegisterCtrlCallback("BQuits", BQuits);
        RegisterCtrlCallback("CRecords", CRecords);
    }
};

TEST_F(EventLoopTest, ACallbackWaitingWithProcessSystemEventsReceivesANestedClick) {
    const int p = Show({Button(kA, "WaitForB"), Button(kB, "BRecords")});
    // The click is delivered directly, with no RunUserInterface running, yet A's nested wait still
    // receives B's posted click.
    QTest::mouseClick(ui_inspect::ControlWidget(p, kA), Qt::LeftButton);
    EXPECT_THAT(happened, ElementsAre("A waits", "B commit", "A returns"));
}

TEST_F(EventLoopTest, QuitFromANestedCallbackEndsTheLoopOnceEveryCallbackHasReturned) {
    const int p = Show({Button(kA, "WaitForBThenC"), Button(kB, "BQuits"), Button(kC, "CRecords")});
    // The click is posted before the loop starts, so RunUserInterface is what dispatches it to A.
    PostClick(ui_inspect::ControlWidget(p, kA));
    const int code = RunUserInterface();
    // This is recorded after RunUserInterface returns, so "loop ends" must come last; it comes
    // after "A returns", so the quit waits for A's nested wait to finish.
    happened.push_back("loop ends");
    EXPECT_EQ(code, 42);
    EXPECT_THAT(happened,
                ElementsAre("A waits", "B returns", "C commit", "A returns", "loop ends"));
}

TEST_F(EventLoopTest, QuitFromACallbackOfTheLoopEndsItWithTheCode) {
    const int p = Show({Button(kB, "BQuits")});
    PostClick(ui_inspect::ControlWidget(p, kB));
    EXPECT_EQ(RunUserInterface(), 42);
    EXPECT_THAT(happened, ElementsAre("B returns"));
}

TEST_F(EventLoopTest, QuitBeforeTheLoopStartsEndsItAtOnce) {
    // A quit requested before the loop runs makes the next RunUserInterface return that code at
    // once.
    QuitUserInterface(5);
    EXPECT_EQ(RunUserInterface(), 5);
}

TEST_F(EventLoopTest, TheLoopRunsAgainAfterItEnded) {
    QuitUserInterface(1);
    EXPECT_EQ(RunUserInterface(), 1);
    // The second run returns 2, not the 1 of the first run, so the earlier quit does not carry
    // over; the zero-delay timer quits from inside the loop.
    mirx_test::After(0, [] { QuitUserInterface(2); });
    EXPECT_EQ(RunUserInterface(), 2);
}

TEST_F(EventLoopTest, ProcessSystemEventsRunsPostedEventsAndDueTimers) {
    // "Record" is not registered in this file's SetUp, so it comes from the UiTest fixture, which
    // is also where Codes reads from.
    const int p = Show({Button(kA, "Record")});
    bool timerRan = false;
    mirx_test::After(0, [&] { timerRan = true; });
    PostClick(ui_inspect::ControlWidget(p, kA));
    // One call is enough for both the posted click and the timer that is already due.
    ProcessSystemEvents();
    EXPECT_TRUE(timerRan);
    EXPECT_THAT(Codes(p, kA), ElementsAre(EVENT_LEFT_CLICK, EVENT_COMMIT));
}

TEST_F(EventLoopTest, ProcessSystemEventsReturnsWhenNothingIsPending) {
    // With nothing pending, each of the 50 calls returns 0 rather than blocking.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(ProcessSystemEvents(), 0);
    bool later = false;
    mirx_test::After(0.02, [&] { later = true; });
    WaitFor(later);  // the short waits add up to the timer's time and it fires
    EXPECT_TRUE(later);
}

// Qt's xcb platform variable that turns off shared-memory image transfer.
constexpr const char* kNoSharedMemory = "QT_XCB_NO_MITSHM";

// The name labels the test case, userValue is what the user had set before PrepareToolkit runs,
// and prepared is the value expected after it.
struct SharedMemoryCase {
    const char* name;
    const char* userValue;  // null: not set
    const char* prepared;
};

// The test changes the process's environment only inside itself.
class ToolkitSetup : public ::testing::TestWithParam<SharedMemoryCase> {
  protected:
    // Saves any value the process started with so that TearDown can restore it.
    void SetUp() override {
        if (const char* v = std::getenv(kNoSharedMemory))
            saved_ = v;
    }
    // Restores the saved value, or removes the variable if there was none, whatever the case set.
    void TearDown() override {
        if (saved_) {
            setenv(kNoSharedMemory, saved_->c_str(), 1);
        } else {
            unsetenv(kNoSharedMemory);
        }
    }
    std::optional<std::string> saved_;
};

TEST_P(ToolkitSetup, DrawsWithoutSharedMemoryUnlessTheUserSaidOtherwise) {
    const SharedMemoryCase& c = GetParam();
    // Puts the case's starting state in place: set to userValue, or absent when userValue is null.
    if (c.userValue) {
        ASSERT_EQ(setenv(kNoSharedMemory, c.userValue, 1), 0);
    } else {
        ASSERT_EQ(unsetenv(kNoSharedMemory), 0);
    }
    // In the cases shown, the variable is set to "1" only when it was absent; any value already
    // present, including "0" or empty, is kept as it was.
    mirx::ui::PrepareToolkit();
    const char* after = std::getenv(kNoSharedMemory);
    // In every case the variable must exist after preparation.
    ASSERT_NE(after, nullptr);
    EXPECT_STREQ(after, c.prepared);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Setting, ToolkitSetup, ::testing::Values(
    SharedMemoryCase{"NotSet",      nullptr, "1"},
    SharedMemoryCase{"Zero",        "0",     "0"},
    SharedMemoryCase{"One",         "1",     "1"},
    SharedMemoryCase{"SetButEmpty", "",      ""},
    SharedMemoryCase{"OtherText",   "no",    "no"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace ui_test
