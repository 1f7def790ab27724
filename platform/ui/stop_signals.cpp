// SIGINT and SIGTERM, as a terminal or a desktop session sends them to ask a program to end: each
// closes the program's windows through their panels' close event, so the program ends by its own
// close path and keeps its settings. The handler only writes to a pipe; the close is delivered
// from the event loop, where callbacks may run. Until the loop has ended, popups answer as
// cancelled: a popup left waiting for a person would hold the callback under it, and with it the
// end of the program.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>
#include <vector>

#include "platform/ui/event_loop.h"
#include "platform/ui/events.h"
#include "platform/ui/registry.h"
#include "platform/ui/ui.h"

namespace mirx::ui {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM};

int wakePipe[2] = {-1, -1};
// Set from the delivery of a close until the event loop has ended. A signal that comes meanwhile
// takes its default action: the way to end a program whose close path hangs.
volatile sig_atomic_t closePending = 0;

void EndByDefault(int signalNumber) {
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void OnStopSignal(int signalNumber) {
    if (closePending) {
        EndByDefault(signalNumber);
        return;
    }
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = write(wakePipe[1], &byte, 1);
    errno = savedErrno;
}

// The top-level panels that would hear their window's close, in load order.
std::vector<int> ClosablePanels() {
    std::vector<int> handles;
    for (int handle : PanelHandles()) {
        const Panel* p = FindPanel(handle);
        if (p && p->parent == 0 && p->callback)
            handles.push_back(handle);
    }
    return handles;
}

void DeliverStop(int signalNumber) {
    const std::vector<int> panels = ClosablePanels();
    // Nothing would hear a close (or one was heard already): the signal does what it always does.
    if (panels.empty() || closePending) {
        EndByDefault(signalNumber);
        return;
    }
    closePending = 1;
    // Delivered also while a popup holds the input: the session wants the program to end.
    for (int panel : panels)
        RaisePanelEvent(panel, EVENT_CLOSE, 0, 0);
    // An installed popup panel would keep the input from every other panel.
    RemovePopup(1);
    // A modal dialog still open would hold the callback that opened it, and with it the end of
    // the event loop; it is answered as if the user had cancelled it.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (dialog && dialog->isVisible())
            dialog->reject();
    }
}

void ReadWakePipe() {
    unsigned char bytes[16];
    int signalNumber = 0;
    ssize_t n = 0;
    while ((n = read(wakePipe[0], bytes, sizeof bytes)) > 0)
        signalNumber = bytes[n - 1];
    if (signalNumber != 0)
        DeliverStop(signalNumber);
}

}  // namespace

void WatchStopSignals() {
    if (!QCoreApplication::instance())
        return;
    if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
        return;
    }
    static QPointer<QSocketNotifier> notifier;
    if (!notifier) {
        notifier =
            new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, [] { ReadWakePipe(); });
    }
    for (int signalNumber : kStopSignals) {
        struct sigaction old{};
        sigaction(signalNumber, nullptr, &old);
        // Only a signal at its default is taken: one that whoever started the program ignores (a
        // script's background job) stays ignored, and a handler of someone else's stays.
        if (old.sa_handler != SIG_DFL)
            continue;
        struct sigaction action{};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(signalNumber, &action, nullptr);
    }
}

bool StopRequested() {
    return closePending != 0;
}

void StopSignalsLoopEnded() {
    closePending = 0;
}

}  // namespace mirx::ui
