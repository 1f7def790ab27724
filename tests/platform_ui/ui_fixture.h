// Shared by the user-interface tests: resource files in a temporary directory, callbacks that
// record what they receive, and clean-up of every panel a test loaded.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QObject>
#include <QTemporaryDir>
#include <QWidget>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"

namespace ui_test {

struct Seen {
    int panel;
    int control;  // 0 for a panel event
    int event;
    int data1;
    int data2;
    long long value;  // the control's value as the callback read it (0 when it has none)
};

// Everything the recording callbacks received, oldest first.
std::vector<Seen>& Events();
// The event codes received for one control (or, with control 0, for the panel).
std::vector<int> Codes(int panel, int control);

// Registered as "Record" and "RecordPanel".
int RecordCtrl(int panel, int control, int event, void* data, int data1, int data2);
int RecordPanel(int panel, int event, void* data, int data1, int data2);

// A resource file with one panel (resource 1 unless given) holding the controls, each a JSON
// object text.
std::string PanelFile(const std::vector<std::string>& controls, int resource = 1,
                      const std::string& panelExtra = "");

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes text to a file in the test's directory; returns its path.
    std::string Write(const std::string& name, const std::string& text);
    // Loads panel resource from a file holding text; fails the test on a negative handle.
    int Load(const std::string& text, int resource = 1, int parent = 0);
    // Loads a panel of the controls and shows it.
    int Show(const std::vector<std::string>& controls, const std::string& panelExtra = "");
    void Forget(int panel);

    QTemporaryDir dir_;
    std::vector<int> panels_;
};

// Paint events by receiver, for every widget of the application, while it lives.
class PaintCounter : public QObject {
  public:
    PaintCounter();
    ~PaintCounter() override;
    void Reset() { counts_.clear(); }
    // Paints of the widget and the widgets inside it (a spin box paints its line edit too).
    int Of(QWidget* w) const;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    int Count(QObject* o) const;
    std::map<QObject*, int> counts_;
};

// Posts a left click (press and release) to the middle of the widget; it is delivered when
// events are next processed.
void PostClick(QWidget* w);

// Processes events, as the programs' waits do, until a timer of its own has run ms milliseconds.
void ProcessFor(int ms);

namespace {
// Table cases print as their name in test listings.
template <typename Case>
    requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}
}  // namespace

}  // namespace ui_test
