// The driver inside the program: it connects to the Unix socket named by MIRX_UI_DRIVER and
// takes commands, one line each, answered by one line each. Fields are separated by tabs;
// a backslash, tab, line feed or carriage return inside a field is written \\, \t, \n, \r.
//
//   ping                          ok
//   click  <panel title> <ctrl>   ok, then a left click at the control's centre (from the event
//                                 loop, so the answer comes before whatever the click starts)
//   text   <panel title> <ctrl>   ok <the control's text as shown>
//   watch  <panel title> <ctrl> <file>
//                                 ok; from now on every change of the control's text seen by
//                                 the event loop is appended to file as a line
//                                 "<steady-clock seconds>\t<escaped text>"
//   dialog                        waits for a dialog; ok <file|message|dialog> <title> <text>
//   file   <path>                 waits for a file dialog, types path into its file-name field
//                                 and presses its accept button; ok once it closed
//   press  <button text>          waits for a dialog holding that button, shown and not dimmed,
//                                 and clicks it; ok
//   rdclick <panel title>         ok, then a right double click on a spot of the panel's own
//                                 background (from the event loop)
//   type   <panel title> <ctrl> <text>
//                                 gives the control the focus and types text as key presses; ok
//   enter  <panel title> <ctrl>   ok, then Return pressed on the control (from the event loop)
//   dialogs <file>                ok; from now on every dialog that is shown is appended to
//                                 file as a line "<file|message|dialog>\t<title>\t<text>",
//                                 each field escaped
//
// A panel is the widget whose title is <panel title> and that holds controls (widgets carrying
// the properties "mirxPanel" and "mirxControl"). Failures answer "error <reason>". Input goes
// only where a user could put it: click, type and enter wait until the control is shown, not
// dimmed and under no open dialog; rdclick until the panel is shown under no open dialog; watch
// until the control is there. A state that a loaded machine reaches late is waited for so, and
// every wait gives up after kDialogWait seconds with the reason it saw last; text answers what
// is shown at once.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <deque>
#include <functional>
#include <vector>

class QSocketNotifier;

namespace mirx_driver {

inline constexpr double kDialogWait = 120.0;

class Driver : public QObject {
    Q_OBJECT

  public:
    // Connects at once: the test listens before it starts the program.
    explicit Driver(const QString& socketPath, QObject* parent = nullptr);
    ~Driver() override;

  private:
    struct Watch {
        QPointer<QWidget> widget;
        std::FILE* file = nullptr;
        QString last;
    };
    // A command that waits: tried on every look until it returns true (it answered).
    using Attempt = std::function<bool(bool lastTry)>;

    void OnReadable();
    void RunQueue();
    void Execute(const QStringList& fields);
    void StartWaiting(Attempt attempt);
    void Look();
    void LookAtWatches();
    void Answer(const QStringList& fields);
    void Error(const QString& reason);
    // Once the control is reachable, answers at once, then gives it the input from the event
    // loop.
    bool ActLater(const QStringList& fields, bool lastTry, void (*act)(QWidget*));

    bool Click(const QStringList& fields, bool lastTry);
    void Text(const QStringList& fields);
    bool StartWatch(const QStringList& fields, bool lastTry);
    bool DescribeDialog(bool lastTry);
    bool ChooseFile(const QString& path, bool lastTry);
    bool PressButton(const QString& label, bool lastTry);
    bool RightDoubleClick(const QStringList& fields, bool lastTry);
    bool Type(const QStringList& fields, bool lastTry);
    bool Enter(const QStringList& fields, bool lastTry);
    void RecordDialogs(const QStringList& fields);
    bool eventFilter(QObject* watched, QEvent* event) override;

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QByteArray input_;
    std::deque<QStringList> queue_;
    Attempt waiting_;
    double waitEnd_ = 0;
    QTimer look_;
    QTimer watchLook_;
    std::vector<Watch> watches_;
    std::FILE* dialogRecord_ = nullptr;
};

}  // namespace mirx_driver
