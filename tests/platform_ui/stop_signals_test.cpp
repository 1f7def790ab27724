// SIGINT and SIGTERM close the program's windows through their panels' close event.
#include <signal.h>

#include <QMessageBox>
#include <QTimer>
#include <chrono>

#include "tests/support/widget_input.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Far longer than a delivery needs; only a signal that went nowhere reaches it.
constexpr auto kGiveUp = std::chrono::seconds(20);
constexpr double kGiveUpSeconds = std::chrono::duration<double>(kGiveUp).count();

int QuitOnClose(int panel, int event, void* data, int data1, int data2) {
    RecordPanel(panel, event, data, data1, data2);
    if (event == EVENT_CLOSE)
        QuitUserInterface(0);
    return 0;
}

struct SignalCase {
    const char* name;
    int signal;
};

const SignalCase kSignals[] = {{"Terminate", SIGTERM}, {"Interrupt", SIGINT}};

class StopSignal : public UiTest, public ::testing::WithParamInterface<SignalCase> {
  protected:
    void SetUp() override {
        // Whatever the test runner left (a background job ignores SIGINT), the program's start
        // finds the signal at its default.
        signal(GetParam().signal, SIG_DFL);
        UiTest::SetUp();
        RegisterPanelCallback("QuitOnClose", QuitOnClose);
    }
    int Top(const std::string& callback) {
        const std::string extra = callback.empty() ? "" : R"(, "callback": ")" + callback + "\"";
        return Load(PanelFile({}, 1, extra));
    }
    int Child(int parent) {
        return Load(PanelFile({}, 1, R"(, "callback": "RecordPanel")"), 1, parent);
    }
};

TEST_P(StopSignal, ClosesEveryTopLevelPanelWithACallbackAndTheLoopEnds) {
    const int program = Top("QuitOnClose");
    const int other = Top("RecordPanel");
    const int silent = Top("");
    const int child = Child(program);
    DisplayPanel(program);
    // A popup holds the input; the signal is delivered all the same.
    ASSERT_EQ(InstallPopup(other), 0);

    ASSERT_EQ(raise(GetParam().signal), 0);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QuitUserInterface(-1); });
    giveUp.start(std::chrono::duration_cast<std::chrono::milliseconds>(kGiveUp));
    EXPECT_EQ(RunUserInterface(), 0);

    EXPECT_THAT(Codes(program, 0), ElementsAre(EVENT_CLOSE));
    EXPECT_THAT(Codes(other, 0), ElementsAre(EVENT_CLOSE));
    EXPECT_THAT(Codes(child, 0), IsEmpty());
    EXPECT_THAT(Codes(silent, 0), IsEmpty());
    // The program decides whether a window goes, as with the window's own close.
    EXPECT_TRUE(ui_inspect::PanelWidget(program)->isVisible());
}

TEST_P(StopSignal, CancelsAnOpenModalDialog) {
    const int program = Top("QuitOnClose");
    QMessageBox box(QMessageBox::Question, "Question", "Overwrite?",
                    QMessageBox::Yes | QMessageBox::No);
    const int signalNumber = GetParam().signal;
    QTimer::singleShot(0, [signalNumber] { raise(signalNumber); });
    QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(kGiveUp),
                       [&box] { box.done(QMessageBox::Yes); });
    EXPECT_NE(box.exec(), QMessageBox::Yes);
    EXPECT_THAT(Codes(program, 0), ElementsAre(EVENT_CLOSE));
    EXPECT_EQ(RunUserInterface(), 0);
}

TEST_P(StopSignal, WithoutAPanelToCloseTheSignalEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Top("");
    EXPECT_EXIT(
        {
            raise(GetParam().signal);
            mirx_test::RunEventsFor(kGiveUpSeconds);
        },
        ::testing::KilledBySignal(GetParam().signal), "");
}

TEST_P(StopSignal, ASecondSignalBeforeTheLoopEndedEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int program = Top("RecordPanel");
    EXPECT_EXIT(
        {
            raise(GetParam().signal);
            if (mirx_test::WaitUntil([program] { return !Codes(program, 0).empty(); },
                                     kGiveUpSeconds))
                raise(GetParam().signal);
            mirx_test::RunEventsFor(kGiveUpSeconds);
        },
        ::testing::KilledBySignal(GetParam().signal), "");
}

TEST_P(StopSignal, AfterTheLoopEndedTheNextSignalClosesAgain) {
    const int program = Top("QuitOnClose");
    for (int round = 1; round <= 2; ++round) {
        ASSERT_EQ(raise(GetParam().signal), 0);
        EXPECT_EQ(RunUserInterface(), 0) << round;
        EXPECT_EQ(Codes(program, 0).size(), static_cast<size_t>(round));
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, ::testing::ValuesIn(kSignals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ui_test
