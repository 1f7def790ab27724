// SIGINT and SIGTERM close the program's windows through their panels' close event.
#include <signal.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <string>

#include "platform/utility/utility.h"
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

// The first visible dialog of type D, or null.
template <typename D>
D* ShownDialog() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<D*>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

void RejectEveryDialog() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
    }
}

// What the popups of a button's callback answered, asked one after the other as the programs
// ask them: a file popup, and on its answer a message, a confirm, another file popup and a
// popup panel.
struct Asked {
    int file = -1;
    std::string path;
    int confirm = -1;
    int fileAgain = -1;
    std::string pathAgain;
    int install = -1;
};
Asked asked;
int panelToInstall = 0;

int AskOneAfterTheOther(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT)
        return 0;
    char path[MAX_PATHNAME_LEN] = "stale";
    asked.file = FileSelectPopup("/tmp", "IniFile.ini", "*.ini", "Load package file", VAL_OK_BUTTON,
                                 0, 0, 1, 1, path);
    asked.path = path;
    // From here on a popup that was shown would answer from the script, not cancel.
    ui_inspect::OpenDialogsOffscreen(false);
    ui_inspect::QueuePopupAnswer({1, ""});
    ui_inspect::QueuePopupAnswer({1, ""});
    ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, "/tmp/IniFile.ini"});
    MessagePopup("ATTENTION!", "No IniFile was choosen!");
    asked.confirm = ConfirmPopup("ATTENTION!", "File already exist!");
    char again[MAX_PATHNAME_LEN] = "stale";
    asked.fileAgain = FileSelectPopup("/tmp", "IniFile.ini", "*.ini", "Save package file",
                                      VAL_OK_BUTTON, 0, 0, 1, 1, again);
    asked.pathAgain = again;
    asked.install = InstallPopup(panelToInstall);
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
        RegisterCtrlCallback("AskOneAfterTheOther", AskOneAfterTheOther);
    }
    void TearDown() override {
        ui_inspect::OpenDialogsOffscreen(false);
        ui_inspect::ClearPopupAnswers();
        UiTest::TearDown();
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
    // Both timers go with the box when the test ends.
    QTimer::singleShot(0, &box, [signalNumber] { raise(signalNumber); });
    QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(kGiveUp), &box,
                       [&box] { box.done(QMessageBox::Yes); });
    EXPECT_NE(box.exec(), QMessageBox::Yes);
    EXPECT_THAT(Codes(program, 0), ElementsAre(EVENT_CLOSE));
    EXPECT_EQ(RunUserInterface(), 0);
}

TEST_P(StopSignal, EveryPopupOpenOrAskedForUntilTheLoopEndedAnswersCancelledUnshown) {
    const int program = Top("QuitOnClose");
    // A popup panel of its own, holding the button whose callback asks; it hears no close.
    const int popup = Load(PanelFile({R"({"id": 1, "kind": "command_button", "label": "Ask",
        "top": 10, "left": 10, "width": 60, "height": 24, "callback": "AskOneAfterTheOther"})"}));
    panelToInstall = Top("");
    asked = {};
    DisplayPanel(program);
    ASSERT_EQ(InstallPopup(popup), 0);
    ui_inspect::OpenDialogsOffscreen(true);

    // The stop comes while a message is open on top of the file popup.
    const int signalNumber = GetParam().signal;
    mirx_test::When([] { return ShownDialog<QFileDialog>() != nullptr; },
                    [] { MessagePopup("Nested", "On top of the file popup"); });
    mirx_test::When([] { return ShownDialog<QMessageBox>() != nullptr; },
                    [signalNumber] { raise(signalNumber); });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        RejectEveryDialog();
        QuitUserInterface(-1);
    });
    giveUp.start(std::chrono::duration_cast<std::chrono::milliseconds>(kGiveUp));
    PostClick(ui_inspect::ControlWidget(popup, 1));
    EXPECT_EQ(RunUserInterface(), 0);
    giveUp.stop();

    EXPECT_THAT(Codes(program, 0), ElementsAre(EVENT_CLOSE));
    EXPECT_EQ(asked.file, VAL_NO_FILE_SELECTED);
    EXPECT_EQ(asked.path, "");
    EXPECT_EQ(asked.confirm, 0);
    EXPECT_EQ(asked.fileAgain, VAL_NO_FILE_SELECTED);
    EXPECT_EQ(asked.pathAgain, "");
    EXPECT_EQ(asked.install, 0);
    EXPECT_THAT(ui_inspect::InstalledPopups(), IsEmpty());
    EXPECT_FALSE(ui_inspect::PanelWidget(panelToInstall)->isVisible());
    EXPECT_EQ(ShownDialog<QDialog>(), nullptr);
    // Only the two that were open when the stop came were shown.
    std::vector<std::string> shown;
    for (const ui_inspect::PopupShown& p : ui_inspect::PopupsShown())
        shown.push_back(p.kind + " " + p.title);
    EXPECT_THAT(shown, ElementsAre("file Load package file", "message Nested"));

    // Once the loop has ended, popups are asked again.
    ui_inspect::ClearPopupAnswers();
    ui_inspect::QueuePopupAnswer({1, ""});
    EXPECT_EQ(ConfirmPopup("ATTENTION!", "File already exist!"), 1);
}

TEST_P(StopSignal, WithoutAPanelToCloseTheSignalEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Top("");
    EXPECT_EXIT(
        {
            // The signal ends this process without its destructors.
            dir_.remove();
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
            dir_.remove();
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
