/*
 * Runs inside the program under test and takes commands from a test over a Unix stream socket:
 * each line holds tab-separated escaped fields and gets one "ok" or "error" line back. Commands
 * run strictly in arrival order. A command that must wait for a control, panel or dialog installs
 * an attempt, which a 10 ms timer retries until it answers or the kDialogWait deadline passes, and
 * later commands stay queued meanwhile. Controls are found by the panel and control properties on
 * widgets together with the panel's window title. Clicks, Return and right double-clicks are
 * delivered from a zero-delay timer after the answer is sent. Watches and the dialog record append
 * lines to files that the test reads.
 */
#include "driver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTest>
#include <QTextEdit>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "line_protocol.h"
#include "platform/ui/wrap_breaks.h"

namespace mirx_driver {

namespace {

constexpr int kLookMs = 10;
// Often enough to see every step of a progress text that grows once per frame on the line.
constexpr int kWatchLookMs = 2;

// Dynamic property names read from widgets to tell which panel and which control number a widget
// belongs to.
constexpr const char* kPanelKey = "mirxPanel";
constexpr const char* kControlKey = "mirxControl";

double Now() {
    using namespace std::chrono;
    // Seconds on the monotonic clock; it is used for deadlines and for the timestamps in watch
    // files.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

QByteArray Escape(const QString& field) {
    return QByteArray::fromStdString(mirx_ui_driver::Escape(field.toStdString()));
}

QString Unescape(const QByteArray& field) {
    return QString::fromStdString(mirx_ui_driver::Unescape(field.toStdString()));
}

int ControlNumber(const QWidget* w, bool* ok) {
    return w->property(kControlKey).toInt(ok);
}

// The widget a control is made of; its inner widgets carry the same properties.
bool IsOuterControlWidget(const QWidget* w) {
    bool ok = false;
    ControlNumber(w, &ok);
    if (!ok)
        return false;
    // An inner part carries the same panel and control values as its parent; the outer widget has
    // no parent or differs from it in at least one of them.
    const QWidget* parent = w->parentWidget();
    return !parent || parent->property(kPanelKey) != w->property(kPanelKey) ||
           parent->property(kControlKey) != w->property(kControlKey);
}

// The panel a control lies on: the nearest enclosing widget with a title.
QString PanelTitle(const QWidget* control) {
    // Starts at the parent, so a title on the control itself is not considered.
    for (const QWidget* p = control->parentWidget(); p; p = p->parentWidget()) {
        if (!p->windowTitle().isEmpty())
            return p->windowTitle();
    }
    return {};
}

// A visible one wins over a hidden one of the same panel and number.
QWidget* FindControl(const QString& title, int number) {
    QWidget* found = nullptr;
    // Scans every widget of the application on each call. A visible match replaces a hidden one
    // found earlier, but between two visible ones the first found is kept.
    for (QWidget* w : QApplication::allWidgets()) {
        bool ok = false;
        if (!IsOuterControlWidget(w) || ControlNumber(w, &ok) != number || PanelTitle(w) != title)
            continue;
        if (!found || (w->isVisible() && !found->isVisible()))
            found = w;
    }
    return found;
}

bool WidgetText(QWidget* w, QString* text) {
    if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
        *text = mirx::ui::HeldText(t->document());
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
        *text = t->toPlainText();
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        *text = e->text();
    } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
        *text = s->text();
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        *text = c->currentText();
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        *text = l->text();
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        *text = b->text();
    } else {
        return false;
    }
    return true;
}

QString ButtonLabel(const QAbstractButton* b) {
    // Removes the '&' mnemonic markers, so a label "&Save" matches "Save".
    return QString(b->text()).remove(QLatin1Char('&'));
}

// The dialog a user would now answer: the modal one on top, else any dialog window shown.
QDialog* OpenDialog() {
    // The active modal widget counts only when it is a QDialog; otherwise the first visible
    // top-level dialog is taken.
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        return d;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

// The dialog as "dialog" and the record of shown dialogs give it: kind, title, text.
QStringList Describe(QDialog* d) {
    // The third field depends on the kind: a message box's text, a file dialog's current folder,
    // or empty for any other dialog.
    if (auto* box = qobject_cast<QMessageBox*>(d))
        return {"message", box->windowTitle(), box->text()};
    if (auto* f = qobject_cast<QFileDialog*>(d))
        return {"file", f->windowTitle(), f->directory().absolutePath()};
    return {"dialog", d->windowTitle(), QString()};
}

// The widget of the panel so titled that holds controls; a visible one wins.
QWidget* FindPanel(const QString& title) {
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::allWidgets()) {
        if (!IsOuterControlWidget(w) || PanelTitle(w) != title)
            continue;
        // Climbs to the ancestor with exactly that title, the same one PanelTitle matched.
        QWidget* panel = w->parentWidget();
        while (panel && panel->windowTitle() != title)
            panel = panel->parentWidget();
        if (panel && (!found || (panel->isVisible() && !found->isVisible())))
            found = panel;
    }
    return found;
}

// A control that the user could reach: shown, not dimmed, and not under a dialog or popup panel
// that holds the input. Null, with the reason in *error, otherwise.
QWidget* ReachableControl(const QStringList& fields, QString* error) {
    // fields[1] is the panel title and fields[2] the control number; a number that does not parse
    // finds no control.
    bool ok = false;
    const int number = fields[2].toInt(&ok);
    QWidget* w = ok ? FindControl(fields[1], number) : nullptr;
    if (!w) {
        *error = QStringLiteral("no control %1 on panel \"%2\"").arg(fields[2], fields[1]);
        return nullptr;
    }
    if (!w->isVisible()) {
        *error =
            QStringLiteral("control %1 on panel \"%2\" is not shown").arg(fields[2], fields[1]);
        return nullptr;
    }
    if (!w->isEnabled()) {
        *error = QStringLiteral("control %1 on panel \"%2\" is dimmed").arg(fields[2], fields[1]);
        return nullptr;
    }
    // A modal window blocks all others, so the control is reachable only when it lies inside the
    // modal window itself.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != w->window()) {
        *error = QStringLiteral("a dialog is open: \"%1\"").arg(modal->windowTitle());
        return nullptr;
    }
    return w;
}

// OpenDialog may return a modal dialog that is not a file dialog; then any visible top-level file
// dialog is taken instead.
QFileDialog* OpenFileDialog() {
    if (auto* d = qobject_cast<QFileDialog*>(OpenDialog()))
        return d;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

}  // namespace

Driver::Driver(const QString& socketPath, QObject* parent) : QObject(parent) {
    const QByteArray path = socketPath.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must keep room for the terminating zero that the zeroed address supplies, so a path
    // as long as sun_path itself is refused.
    if (path.size() >= static_cast<int>(sizeof address.sun_path)) {
        qWarning("mirxdriver: socket path too long: %s", path.constData());
        // On any failure fd_ stays -1 and no notifier is made: no command ever arrives and Answer
        // sends nothing.
        return;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        qWarning("mirxdriver: cannot connect to %s: %s", path.constData(), std::strerror(errno));
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        return;
    }
    // Non-blocking, so OnReadable can drain the socket until EAGAIN without stalling the event
    // loop.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &Driver::OnReadable);
    // The timers are connected only after the socket connected, so a driver without a test never
    // looks.
    connect(&look_, &QTimer::timeout, this, &Driver::Look);
    connect(&watchLook_, &QTimer::timeout, this, &Driver::LookAtWatches);
}

Driver::~Driver() {
    for (Watch& w : watches_) {
        if (w.file)
            std::fclose(w.file);
    }
    if (dialogRecord_)
        std::fclose(dialogRecord_);
    if (fd_ >= 0)
        ::close(fd_);
}

void Driver::OnReadable() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            input_.append(buffer, static_cast<int>(n));
            continue;
        }
        // At end of file the notifier is disabled so it stops firing on the closed peer; EAGAIN or
        // an error just ends the drain.
        if (n == 0)  // the test is gone; the program goes on by itself
            notifier_->setEnabled(false);
        break;
    }
    // Only complete lines are parsed; a trailing partial line stays in input_ for the next read.
    // E.g. "ping\ntext\tMain" runs ping and keeps "text\tMain".
    for (int end = input_.indexOf('\n'); end >= 0; end = input_.indexOf('\n')) {
        QStringList fields;
        for (const QByteArray& f : input_.left(end).split('\t'))
            fields << Unescape(f);
        input_.remove(0, end + 1);
        queue_.push_back(fields);
    }
    RunQueue();
}

void Driver::RunQueue() {
    while (!waiting_ && !queue_.empty()) {
        const QStringList fields = queue_.front();
        // The front is removed before it runs, so when Execute installs an attempt the loop stops
        // with the next command still queued; Look resumes the queue later.
        queue_.pop_front();
        Execute(fields);
    }
}

void Driver::Execute(const QStringList& fields) {
    const QString command = fields.value(0);
    if (command == QLatin1String("ping")) {
        Answer({"ok"});
    } else if (command == QLatin1String("click") && fields.size() == 3) {
        StartWaiting([this, fields](bool lastTry) { return Click(fields, lastTry); });
    } else if (command == QLatin1String("text") && fields.size() == 3) {
        Text(fields);
    } else if (command == QLatin1String("watch") && fields.size() == 4) {
        StartWaiting([this, fields](bool lastTry) { return StartWatch(fields, lastTry); });
    } else if (command == QLatin1String("dialog") && fields.size() == 1) {
        StartWaiting([this](bool lastTry) { return DescribeDialog(lastTry); });
    } else if (command == QLatin1String("file") && fields.size() == 2) {
        const QString path = fields[1];
        StartWaiting([this, path](bool lastTry) { return ChooseFile(path, lastTry); });
    } else if (command == QLatin1String("rdclick") && fields.size() == 2) {
        StartWaiting([this, fields](bool lastTry) { return RightDoubleClick(fields, lastTry); });
    } else if (command == QLatin1String("type") && fields.size() == 4) {
        StartWaiting([this, fields](bool lastTry) { return Type(fields, lastTry); });
    } else if (command == QLatin1String("enter") && fields.size() == 3) {
        StartWaiting([this, fields](bool lastTry) { return Enter(fields, lastTry); });
    } else if (command == QLatin1String("dialogs") && fields.size() == 2) {
        RecordDialogs(fields);
    } else if (command == QLatin1String("press") && fields.size() == 2) {
        const QString label = fields[1];
        StartWaiting([this, label](bool lastTry) { return PressButton(label, lastTry); });
    } else {
        // Field counts are checked here, so the handlers index fields without checking them.
        Error(QStringLiteral("unknown command or wrong field count: ") + fields.join(' '));
    }
}

void Driver::StartWaiting(Attempt attempt) {
    waiting_ = std::move(attempt);
    // Each command gets kDialogWait seconds from the moment it starts, not from its arrival.
    waitEnd_ = Now() + kDialogWait;
    look_.start(kLookMs);
}

void Driver::Look() {
    if (!waiting_) {
        look_.stop();
        return;
    }
    // An attempt returns true once it has answered. lastTry is true after the deadline, and then
    // every attempt answers, with an error if need be, and returns true.
    if (!waiting_(Now() > waitEnd_))
        return;
    waiting_ = nullptr;
    look_.stop();
    RunQueue();
}

void Driver::Answer(const QStringList& fields) {
    if (fd_ < 0)
        return;
    QByteArray line;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += '\t';
        line += Escape(fields[i]);
    }
    line += '\n';
    const char* p = line.constData();
    std::size_t left = static_cast<std::size_t>(line.size());
    while (left > 0) {
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. On EAGAIN or EINTR the loop waits
        // up to one second for room and tries again, with no overall limit.
        const ssize_t n = ::send(fd_, p, left, MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            left -= static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd out{fd_, POLLOUT, 0};
            ::poll(&out, 1, 1000);
        } else {
            return;  // the test is gone
        }
    }
}

void Driver::Error(const QString& reason) {
    Answer({"error", reason});
}

// Returns false, asking to be tried again, while the control is not reachable and the deadline has
// not passed.
bool Driver::ActLater(const QStringList& fields, bool lastTry, void (*act)(QWidget*)) {
    QString error;
    QWidget* w = ReachableControl(fields, &error);
    if (!w) {
        if (lastTry)
            Error(error);
        return lastTry;
    }
    // The answer goes out before the input is delivered, so "ok" means the input is scheduled, not
    // that its handler has finished.
    Answer({"ok"});
    // What the input starts may run for long and open dialogs: it runs from the event loop, so
    // this driver keeps taking commands meanwhile.
    QTimer::singleShot(0, this, [target = QPointer<QWidget>(w), act] {
        if (target)
            act(target);
    });
    return true;
}

bool Driver::Click(const QStringList& fields, bool lastTry) {
    return ActLater(fields, lastTry, [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); });
}

void Driver::Text(const QStringList& fields) {
    bool ok = false;
    const int number = fields[2].toInt(&ok);
    // Text neither waits nor requires the control to be shown or enabled; a hidden control's text
    // is read as well.
    QWidget* w = ok ? FindControl(fields[1], number) : nullptr;
    QString text;
    if (!w) {
        Error(QStringLiteral("no control %1 on panel \"%2\"").arg(fields[2], fields[1]));
    } else if (!WidgetText(w, &text)) {
        Error(QStringLiteral("control %1 shows no text").arg(fields[2]));
    } else {
        Answer({"ok", text});
    }
}

bool Driver::StartWatch(const QStringList& fields, bool lastTry) {
    bool ok = false;
    const int number = fields[2].toInt(&ok);
    // The panel may not be loaded yet.
    QWidget* w = ok ? FindControl(fields[1], number) : nullptr;
    if (!w) {
        if (lastTry)
            Error(QStringLiteral("no control %1 on panel \"%2\"").arg(fields[2], fields[1]));
        return lastTry;
    }
    QString text;
    if (!WidgetText(w, &text)) {
        // A control that shows no text is a final error and is not retried.
        Error(QStringLiteral("control %1 shows no text").arg(fields[2]));
        return true;
    }
    // Opened for appending, so several watches or runs may write to one file.
    std::FILE* file = std::fopen(fields[3].toLocal8Bit().constData(), "a");
    if (!file) {
        Error(QStringLiteral("cannot open ") + fields[3]);
        return true;
    }
    // The text as it is now, so that every later line is a change.
    std::fprintf(file, "%.6f\t%s\n", Now(), Escape(text).constData());
    std::fflush(file);
    watches_.push_back({w, file, text});
    // One timer polls every watch together; the files stay open until the driver is destroyed.
    watchLook_.start(kWatchLookMs);
    Answer({"ok"});
    return true;
}

void Driver::LookAtWatches() {
    for (Watch& w : watches_) {
        QString text;
        // Only changes are written. A text that changes and changes back between two looks 2 ms
        // apart leaves no line.
        if (!w.widget || !WidgetText(w.widget, &text) || text == w.last)
            continue;
        w.last = text;
        std::fprintf(w.file, "%.6f\t%s\n", Now(), Escape(text).constData());
        std::fflush(w.file);
    }
}

bool Driver::DescribeDialog(bool lastTry) {
    QDialog* d = OpenDialog();
    if (!d) {
        if (lastTry)
            Error(QStringLiteral("no dialog appeared"));
        return lastTry;
    }
    Answer(QStringList{"ok"} + Describe(d));
    return true;
}

bool Driver::ChooseFile(const QString& path, bool lastTry) {
    QFileDialog* d = OpenFileDialog();
    if (!d) {
        if (lastTry)
            Error(QStringLiteral("no file dialog appeared"));
        return lastTry;
    }
    // A dialog shown may make its widgets only as it comes up.
    auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!edit || !buttons) {
        if (lastTry)
            Error(QStringLiteral("the file dialog has no file-name field or buttons"));
        return lastTry;
    }
    // As under a user's hand the dialog is the active window and the field has the focus: the
    // dialog's file list follows what is typed only then, and would otherwise keep each folder
    // the path passed through selected. A dialog still coming up may not take it yet.
    if (!d->isActiveWindow()) {
        // Qt 6.5 made activateWindow() the way (setActiveWindow is deprecated there), but before
        // it the offscreen platform does not activate a dialog asked so.
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
        d->activateWindow();
#else
        QApplication::setActiveWindow(d);
#endif
    }
    edit->setFocus(Qt::MouseFocusReason);
    if (!edit->hasFocus()) {
        if (lastTry)
            Error(QStringLiteral("the file-name field cannot take the focus"));
        return lastTry;
    }
    // Ctrl+A selects whatever the field holds, so the typed path replaces it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, path);
    // The field's completion list would lie over the buttons; a user closes it with Escape.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    // While it still fills its file list the dialog may put its default name into the field
    // or turn down an accept; a user then types and presses again.
    if (edit->text() != path) {
        if (lastTry)
            Error(QStringLiteral("the file-name field shows \"%1\"").arg(edit->text()));
        return lastTry;
    }
    // The dialog dims its accept button until it has looked at what the field names, which its
    // file list does as it fills.
    QAbstractButton* accept = nullptr;
    // If several buttons have the accept role, the last one is taken.
    for (QAbstractButton* b : buttons->buttons()) {
        if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole)
            accept = b;
    }
    if (!accept || !accept->isEnabled()) {
        if (lastTry)
            Error(QStringLiteral("the file dialog's accept button cannot be pressed with \"%1\" "
                                 "in %2")
                      .arg(edit->text(), d->directory().absolutePath()));
        return lastTry;
    }
    // A dialog still visible after the click has refused the accept; the next try types the path
    // again.
    QTest::mouseClick(accept, Qt::LeftButton);
    if (d->isVisible()) {
        if (lastTry)
            Error(
                QStringLiteral("the file dialog stayed open in %1 with %2 chosen")
                    .arg(d->directory().absolutePath(), d->selectedFiles().join(QLatin1Char(','))));
        return lastTry;
    }
    Answer({"ok"});
    return true;
}

bool Driver::PressButton(const QString& label, bool lastTry) {
    if (QDialog* d = OpenDialog()) {
        // Only buttons of the open dialog are searched, and the first visible, enabled one with
        // the label is pressed at once, not from a timer.
        for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || !b->isEnabled() || ButtonLabel(b) != label)
                continue;
            QTest::mouseClick(b, Qt::LeftButton);
            Answer({"ok"});
            return true;
        }
    }
    if (lastTry)
        Error(QStringLiteral("no dialog with a button \"%1\" that can be pressed appeared")
                  .arg(label));
    return lastTry;
}

bool Driver::RightDoubleClick(const QStringList& fields, bool lastTry) {
    QWidget* panel = FindPanel(fields[1]);
    if (!panel || !panel->isVisible()) {
        if (lastTry)
            Error(QStringLiteral("no panel \"%1\" is shown").arg(fields[1]));
        return lastTry;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != panel->window()) {
        if (lastTry)
            Error(QStringLiteral("a dialog is open: \"%1\"").arg(modal->windowTitle()));
        return lastTry;
    }
    // Probes a grid every 4 pixels from (2,2), row by row, for the first point with no child
    // widget; e.g. if the first row is covered up to x=300, then (302,2) is picked.
    for (int y = 2; y < panel->height(); y += 4) {
        for (int x = 2; x < panel->width(); x += 4) {
            if (panel->childAt(x, y))
                continue;
            Answer({"ok"});
            QTimer::singleShot(0, this, [target = QPointer<QWidget>(panel), x, y] {
                if (target)
                    QTest::mouseDClick(target, Qt::RightButton, {}, QPoint(x, y));
            });
            return true;
        }
    }
    // A panel with no free point fails at once rather than waiting, since its layout is not
    // expected to change.
    Error(QStringLiteral("panel \"%1\" has no free background").arg(fields[1]));
    return true;
}

bool Driver::Type(const QStringList& fields, bool lastTry) {
    QString error;
    QWidget* w = ReachableControl(fields, &error);
    if (!w) {
        if (lastTry)
            Error(error);
        return lastTry;
    }
    // Unlike Click and Enter, the keys are sent at once and the answer follows them.
    w->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(w, fields[3]);
    Answer({"ok"});
    return true;
}

bool Driver::Enter(const QStringList& fields, bool lastTry) {
    return ActLater(fields, lastTry, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
}

void Driver::RecordDialogs(const QStringList& fields) {
    if (dialogRecord_)
        std::fclose(dialogRecord_);
    // A new record closes the previous file and replaces it; a failed open leaves no record, so
    // the filter writes nothing.
    dialogRecord_ = std::fopen(fields[1].toLocal8Bit().constData(), "a");
    if (!dialogRecord_) {
        Error(QStringLiteral("cannot open ") + fields[1]);
        return;
    }
    qApp->installEventFilter(this);
    Answer({"ok"});
}

bool Driver::eventFilter(QObject* watched, QEvent* event) {
    // Sees every Show event in the application, but writes only dialogs that are windows, as
    // Describe's fields escaped and joined by tabs.
    if (event->type() == QEvent::Show && dialogRecord_) {
        if (auto* d = qobject_cast<QDialog*>(watched); d && d->isWindow()) {
            const QStringList fields = Describe(d);
            QByteArray line;
            for (int i = 0; i < fields.size(); ++i)
                line += (i > 0 ? "\t" : "") + Escape(fields[i]);
            std::fprintf(dialogRecord_, "%s\n", line.constData());
            std::fflush(dialogRecord_);
        }
    }
    // The base result is returned, so no event is ever consumed.
    return QObject::eventFilter(watched, event);
}

}  // namespace mirx_driver
