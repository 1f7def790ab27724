/*
 * Test fixture and helpers for the UI tests. SetUp starts the runtime, registers the recording
 * callbacks as "Record" and "RecordPanel" and clears what earlier tests left; TearDown discards
 * every top-level panel that Load recorded. A panel travels as JSON text: PanelFile builds it,
 * Write puts it into the test's temporary directory and Load opens it from there. Both recording
 * callbacks append to one process-wide list that Codes filters. PaintCounter counts paint events
 * through an application-wide event filter, while PostClick and ProcessFor drive the event loop
 * the way a user and a program's waits do.
 */
#include "ui_fixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace ui_test {

std::vector<Seen>& Events() {
    // A function-local static, so the list outlives each test; SetUp clears it before every test.
    static std::vector<Seen> events;
    return events;
}

std::vector<int> Codes(int panel, int control) {
    std::vector<int> codes;
    for (const Seen& s : Events()) {
        if (s.panel == panel && s.control == control)
            codes.push_back(s.event);
    }
    return codes;
}

int RecordCtrl(int panel, int control, int event, void*, int data1, int data2) {
    long long value = 0;
    // When the value can't be read as a number, 0 is recorded and the event is still kept.
    if (GetCtrlVal(panel, control, &value) < 0)
        value = 0;
    Events().push_back({panel, control, event, data1, data2, value});
    return 0;
}

int RecordPanel(int panel, int event, void*, int data1, int data2) {
    Events().push_back({panel, 0, event, data1, data2, 0});
    return 0;
}

std::string PanelFile(const std::vector<std::string>& controls, int resource,
                      const std::string& panelExtra) {
    // panelExtra goes between the panel's height and its controls, so it must start with a comma,
    // for example , "x": 1.
    std::string text = R"({"format": "mirx-uir", "version": 1, "panels": [{"resource": )" +
                       std::to_string(resource) +
                       R"(, "name": "P", "title": "Test panel", "top": 30, "left": 40,
                        "width": 500, "height": 400)" +
                       panelExtra + R"(, "controls": [)";
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (i > 0)
            text += ",";
        text += controls[i];
    }
    return text + "]}]}";
}

void UiTest::SetUp() {
    ASSERT_EQ(InitRuntime(0, nullptr), 1);
    ASSERT_TRUE(dir_.isValid());
    RegisterCtrlCallback("Record", RecordCtrl);
    RegisterPanelCallback("RecordPanel", RecordPanel);
    // Cleared after registration so a test sees only its own events, not those of earlier tests in
    // the process.
    Events().clear();
    ui_inspect::ClearPopupAnswers();
    ui_inspect::ClearPopupsShown();
}

void UiTest::TearDown() {
    RemovePopup(1);
    // Only top-level panels are listed, because Load skips panels with a parent; Forget takes out
    // a panel the test discarded itself, so it is not discarded here again.
    for (int p : panels_)
        DiscardPanel(p);
    panels_.clear();
}

std::string UiTest::Write(const std::string& name, const std::string& text) {
    const QString path = dir_.filePath(QString::fromStdString(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.data(), static_cast<qint64>(text.size()));
    return path.toStdString();
}

int UiTest::Load(const std::string& text, int resource, int parent) {
    // The counter runs across tests, so every file written in the process gets its own name:
    // panel1.uir, panel2.uir and so on.
    static int serial = 0;
    const std::string path = Write("panel" + std::to_string(++serial) + ".uir", text);
    const int handle = LoadPanel(parent, path.c_str(), resource);
    EXPECT_GT(handle, 0) << LoadPanelErrorText();
    if (handle > 0 && parent == 0)
        panels_.push_back(handle);
    return handle;
}

int UiTest::Show(const std::vector<std::string>& controls, const std::string& panelExtra) {
    const int handle = Load(PanelFile(controls, 1, panelExtra));
    if (handle > 0) {
        DisplayPanel(handle);
        // Waits until the window is exposed, so tests of visibility and drawing start from a
        // window on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(ui_inspect::PanelWidget(handle)));
    }
    return handle;
}

void UiTest::Forget(int panel) {
    panels_.erase(std::remove(panels_.begin(), panels_.end(), panel), panels_.end());
}

PaintCounter::PaintCounter() {
    qApp->installEventFilter(this);
}

PaintCounter::~PaintCounter() {
    qApp->removeEventFilter(this);
}

int PaintCounter::Of(QWidget* w) const {
    int n = Count(w);
    for (QWidget* child : w->findChildren<QWidget*>())
        n += Count(child);
    return n;
}

bool PaintCounter::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::Paint)
        ++counts_[o];
    // Returning false lets every event reach its receiver; the filter only counts.
    return false;
}

int PaintCounter::Count(QObject* o) const {
    auto it = counts_.find(o);
    return it == counts_.end() ? 0 : it->second;
}

void PostClick(QWidget* w) {
    const QPointF local = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(local);
    // Posted rather than sent: nothing happens until the event loop runs, and Qt takes ownership
    // of the posted events.
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, local, global,
                                                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, local, global,
                                                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

void ProcessFor(int ms) {
    QTimer t;
    t.setSingleShot(true);
    t.setTimerType(Qt::PreciseTimer);
    t.start(ms);
    // The timer's timeout is itself delivered through event processing, so the loop both waits and
    // keeps the application running.
    while (t.isActive())
        ProcessSystemEvents();
}

}  // namespace ui_test
