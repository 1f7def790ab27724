// The run-time start, the event loop and ProcessSystemEvents.
#include "platform/ui/event_loop.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/panel_widget.h"
#include "platform/ui/registry.h"
#include "platform/ui/toolkit_setup.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"

namespace mirx::ui {

namespace {

// How long ProcessSystemEvents may sleep when nothing happens. A polling loop checks its time
// limit only when the call returns, so this is how far a limit may be overrun; what the loop
// waits for (an open port's bytes, a due timer, a user event) wakes the call itself, so the
// value only bounds an idle wait, and an idle wait costs about two passes per this long.
constexpr int kIdleWaitMs = 20;
// Rounds of event processing per call while each round still finds something: catches events
// of lower priority without letting a stream of new ones hold the caller.
constexpr int kMaxRounds = 8;
// Calls closer together than this are taken as a polling loop's.
constexpr qint64 kPollingGapNs = 1'000'000;

struct LoopFrame {
    QEventLoop* loop;
    int depthAtStart;
};

struct LoopState {
    std::vector<LoopFrame> loops;
    int callbackDepth = 0;
    bool quitRequested = false;
    int quitCode = 0;
};

LoopState& S() {
    static LoopState state;
    return state;
}

int idleWaitMs = kIdleWaitMs;

void EndLoopIfDue() {
    LoopState& s = S();
    if (!s.quitRequested || s.loops.empty())
        return;
    if (s.callbackDepth <= s.loops.back().depthAtStart)
        s.loops.back().loop->exit(s.quitCode);
}

// The application this layer made itself, with what its argc and argv point to. It is never
// deleted: at exit the toolkit's own globals may already be gone, and the process ends anyway.
struct OwnedApplication {
    int argc = 0;
    std::vector<std::string> args;
    std::vector<char*> argv;
    QApplication* app = nullptr;
};

OwnedApplication& Owned() {
    static auto* owned = new OwnedApplication;
    return *owned;
}

bool DisplayAvailable() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace

void PrepareToolkit() {
    setenv("QT_XCB_NO_MITSHM", "1", 0);
}

CallbackScope::CallbackScope() {
    ++S().callbackDepth;
}

CallbackScope::~CallbackScope() {
    --S().callbackDepth;
    EndLoopIfDue();
}

int CallbackDepth() {
    return S().callbackDepth;
}

bool EnsureToolkit() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return false;
    // Panels close when the program says so, never because the last window went away.
    app->setQuitOnLastWindowClosed(false);
    return true;
}

}  // namespace mirx::ui

using namespace mirx::ui;

int InitRuntime(int argc, char* argv[]) {
    if (QCoreApplication::instance()) {
        if (!EnsureToolkit())
            return 0;
        WatchStopSignals();
        return 1;
    }
    // Without a display the toolkit would abort the process; report it instead, and say why on
    // standard error, as the program ends before it has a window to say it in.
    if (!DisplayAvailable()) {
        std::string name = argv && argc > 0 && argv[0] ? argv[0] : "mirx";
        name = name.substr(name.rfind('/') + 1);
        std::fprintf(stderr,
                     "%s: no display found (DISPLAY and WAYLAND_DISPLAY are not set): start it "
                     "on a desktop, or with QT_QPA_PLATFORM=offscreen to run without a window\n",
                     name.c_str());
        return 0;
    }
    OwnedApplication& owned = Owned();
    owned.args.clear();
    for (int i = 0; argv && i < argc && argv[i]; ++i)
        owned.args.emplace_back(argv[i]);
    if (owned.args.empty())
        owned.args.emplace_back("mirx");
    owned.argv.clear();
    for (std::string& a : owned.args)
        owned.argv.push_back(a.data());
    owned.argv.push_back(nullptr);
    owned.argc = static_cast<int>(owned.args.size());
    PrepareToolkit();
    owned.app = new QApplication(owned.argc, owned.argv.data());
    if (!EnsureToolkit())
        return 0;
    WatchStopSignals();
    return 1;
}

int RunUserInterface() {
    if (!EnsureToolkit())
        return UIE_NOT_ENOUGH_MEMORY;
    LoopState& s = S();
    // A quit that came before the loop (from a callback during start-up) ends it at once.
    if (s.quitRequested && s.callbackDepth == 0) {
        s.quitRequested = false;
        StopSignalsLoopEnded();
        return s.quitCode;
    }
    QEventLoop loop;
    s.loops.push_back({&loop, s.callbackDepth});
    const int code = loop.exec();
    s.loops.pop_back();
    s.quitRequested = false;
    StopSignalsLoopEnded();
    return code;
}

int QuitUserInterface(int returnCode) {
    LoopState& s = S();
    s.quitRequested = true;
    s.quitCode = returnCode;
    EndLoopIfDue();
    return 0;
}

int ProcessSystemEvents() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!QCoreApplication::instance() || !dispatcher)
        return 0;
    // Posted events are one of the dispatcher's sources: a round that ran them counts as one
    // that found something, so no wait follows it.
    bool any = false;
    for (int round = 0; round < kMaxRounds; ++round) {
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            break;
        any = true;
    }
    // Only a call that follows the last one at once, after that one found nothing, is a polling
    // loop's, which must not keep a core busy. A call right after one that slept is the
    // program's own between two exchanges (a status dot) whenever the wake brought an answer,
    // and sleeping there would hold the next request for the idle bound. A wake at the bound
    // does not tell: the line's bytes and the bound fall due in one pass when they come
    // together. So a sleep is always followed by one call that only runs what is pending; a
    // polling loop with nothing to do makes two passes per idle bound. A loop that does real
    // work between its calls (a download sending a line) only has what is pending run.
    static QElapsedTimer lastReturn;
    static bool lastFoundNothing = false;
    const bool polling =
        lastReturn.isValid() && lastReturn.nsecsElapsed() < kPollingGapNs && lastFoundNothing;
    lastFoundNothing = !any;
    if (!any && polling) {
        // Nothing was pending: sleep until the next event, or the idle bound at most.
        static QPointer<QTimer> wake;
        if (!wake) {
            wake = new QTimer(QCoreApplication::instance());
            wake->setSingleShot(true);
            wake->setTimerType(Qt::PreciseTimer);
        }
        wake->start(idleWaitMs);
        dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        wake->stop();
        lastFoundNothing = false;
    }
    lastReturn.start();
    return 0;
}

double ui_inspect::SetIdleWait(double seconds) {
    const double before = idleWaitMs / 1000.0;
    idleWaitMs =
        seconds > 0 ? static_cast<int>(std::min(seconds, 86400.0) * 1000.0 + 0.5) : kIdleWaitMs;
    return before;
}
