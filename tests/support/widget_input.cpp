/*
 * Drives a program's panels from inside the test process with real Qt input and event-loop waits.
 * Timers made by After and When are all created by TestTimer and tracked in PendingTimers.
 * EndOfTest, registered with gtest as the process starts, deletes any that are still alive when a
 * test ends. It also clears the popup answers the test queued and drains a pending quit. Widget
 * lookups report a missing widget as a non-fatal failure, so each input helper then does nothing.
 */
#include "tests/support/widget_input.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "platform/utility/utility.h"

namespace mirx_test {

namespace {

constexpr int kLookMs = 5;

// The timers of After and When that have not fired yet. Their functions capture the test that
// started them, so none may fire once that test has ended.
std::vector<QPointer<QTimer>>& PendingTimers() {
    // QPointer entries become null once a timer has deleted itself through deleteLater.
    static std::vector<QPointer<QTimer>> timers;
    return timers;
}

QTimer* TestTimer() {
    // Parented to the application so a timer that is never fired is still owned. Nulled entries
    // are pruned here to keep the list short.
    auto* timer = new QTimer(QCoreApplication::instance());
    std::erase_if(PendingTimers(), [](const QPointer<QTimer>& t) { return t.isNull(); });
    PendingTimers().emplace_back(timer);
    return timer;
}

// What a test started in the run time ends with it: its timers, popup answers it queued and no
// popup took, and a quit it requested outside the event loop (closing a program's main panel by
// hand), which would end the next test's loop at once.
class EndOfTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        // Deleting the data of a null QPointer is a no-op, so timers that already fired are
        // skipped without harm.
        for (const QPointer<QTimer>& t : PendingTimers())
            delete t.data();
        PendingTimers().clear();
        ui_inspect::ClearPopupAnswers();
        if (QCoreApplication::instance()) {
            // With no callback running, a loop started on a pending quit returns at once and
            // clears it.
            QuitUserInterface(0);
            RunUserInterface();
        }
    }
};

// Runs during static initialisation, before any test. gtest takes ownership of the listener.
const bool endOfTestListened = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EndOfTest);
    return true;
}();

QWidget* Widget(int panel, int control) {
    QWidget* w = ui_inspect::ControlWidget(panel, control);
    // EXPECT rather than ASSERT, so the test keeps running and the caller gets null.
    EXPECT_NE(w, nullptr) << "no widget for panel " << panel << " control " << control;
    return w;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& pred, double timeout) {
    const double t0 = Timer();
    while (!pred()) {
        // pred() is checked once more after the timeout, so a state reached at the last moment
        // still counts.
        if (Timer() - t0 > timeout)
            return pred();
        ProcessSystemEvents();
    }
    return true;
}

void RunEventsFor(double seconds) {
    const double t0 = Timer();
    while (Timer() - t0 < seconds)
        ProcessSystemEvents();
}

void After(double delay, std::function<void()> f) {
    QTimer* once = TestTimer();
    once->setSingleShot(true);
    QObject::connect(once, &QTimer::timeout, [once, f = std::move(f)] {
        // deleteLater is deferred, so the timer outlives the call to f and is destroyed only
        // afterwards.
        once->deleteLater();
        f();
    });
    // Milliseconds are truncated, so a delay of 0.0015 s becomes 1 ms.
    once->start(static_cast<int>(delay * 1000));
}

void WhenLooking(std::function<bool()> pred, std::function<void()> f, double limit, int lookMs) {
    QTimer* look = TestTimer();
    const double end = Timer() + limit;
    QObject::connect(look, &QTimer::timeout, [look, end, pred = std::move(pred), f = std::move(f)] {
        // The timer keeps firing until pred() holds or limit has passed; f then runs exactly once.
        if (!pred() && Timer() < end)
            return;
        // Stopped first because deletion is deferred; without this, an f that runs events could
        // let the timer fire again and run f twice.
        look->stop();
        look->deleteLater();
        f();
    });
    look->start(lookMs);
}

void When(std::function<bool()> pred, std::function<void()> f, double limit) {
    WhenLooking(std::move(pred), std::move(f), limit, kLookMs);
}

void LeftClick(int panel, int control) {
    if (QWidget* w = Widget(panel, control))
        QTest::mouseClick(w, Qt::LeftButton);
}

void LeftPress(int panel, int control) {
    if (QWidget* w = Widget(panel, control))
        QTest::mousePress(w, Qt::LeftButton);
}

void LeftRelease(int panel, int control) {
    if (QWidget* w = Widget(panel, control))
        QTest::mouseRelease(w, Qt::LeftButton);
}

void ClickCheckBox(int panel, int control) {
    auto* box = qobject_cast<QCheckBox*>(Widget(panel, control));
    // ASSERT inside a void function returns here, so no click is made on a non-check box.
    ASSERT_NE(box, nullptr) << "panel " << panel << " control " << control << " is no check box";
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

void RightClick(int panel, int control) {
    if (QWidget* w = Widget(panel, control))
        QTest::mouseClick(w, Qt::RightButton);
}

void KeyPress(int panel, int control, int qtKey) {
    if (QWidget* w = Widget(panel, control))
        QTest::keyClick(w, static_cast<Qt::Key>(qtKey));
}

void TypeText(int panel, int control, const std::string& text) {
    if (QWidget* w = Widget(panel, control)) {
        // The focus is set first so that the key clicks go to this widget.
        w->setFocus();
        QTest::keyClicks(w, QString::fromStdString(text));
    }
}

void RaiseEvent(int panel, int control, int event, int data1, int data2) {
    EXPECT_TRUE(ui_inspect::RaiseControlEvent(panel, control, event, data1, data2))
        << "no callback bound to panel " << panel << " control " << control;
}

void RaisePanelEvent(int panel, int event, int data1, int data2) {
    EXPECT_TRUE(ui_inspect::RaisePanelEvent(panel, event, data1, data2))
        << "no callback bound to panel " << panel;
}

void RightDoubleClickPanel(int panel) {
    QWidget* w = ui_inspect::PanelWidget(panel);
    ASSERT_NE(w, nullptr);
    // A spot of the background: the panel's own widget is what lies there.
    for (int y = 2; y < w->height(); y += 4) {
        // Scans a 4-pixel grid starting at (2,2). If a child covers (2,2), (6,2) is tried next,
        // and so on row by row.
        for (int x = 2; x < w->width(); x += 4) {
            if (w->childAt(x, y) == nullptr) {
                QTest::mouseDClick(w, Qt::RightButton, {}, QPoint(x, y));
                return;
            }
        }
    }
    ADD_FAILURE() << "panel " << panel << " has no free background";
}

void ClosePanelWindow(int panel) {
    QWidget* w = ui_inspect::PanelWidget(panel);
    ASSERT_NE(w, nullptr);
    w->close();
}

std::string CtrlString(int panel, int control) {
    std::string s;
    GetCtrlVal(panel, control, &s);
    return s;
}

int CtrlInt(int panel, int control) {
    long long v = 0;
    GetCtrlValInteger(panel, control, &v);
    // The long long value is narrowed to int.
    return static_cast<int>(v);
}

double CtrlDouble(int panel, int control) {
    double v = 0;
    GetCtrlValNumber(panel, control, &v);
    return v;
}

int Attr(int panel, int control, int attribute) {
    // -12345 is what comes back if GetCtrlAttribute leaves v unwritten.
    int v = -12345;
    GetCtrlAttribute(panel, control, attribute, &v);
    return v;
}

int PanelAttr(int panel, int attribute) {
    int v = -12345;
    GetPanelAttribute(panel, attribute, &v);
    return v;
}

bool PanelVisible(int panel) {
    // Anything other than 1 counts as hidden, including the unwritten value from PanelAttr.
    return PanelAttr(panel, ATTR_VISIBLE) == 1;
}

}  // namespace mirx_test
