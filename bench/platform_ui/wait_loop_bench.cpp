// CPU time of the wait every request of the programs makes:
//   t0 = Timer(); while (Timer() - t0 < 1.5) ProcessSystemEvents();
// on an idle line, with a panel shown and (when the serial layer is built) a receive callback
// installed on an idle pseudo-terminal, beside the same time spent idle by the same process
// (asleep), in alternating slices. Reports the CPU share of one core of each, the event passes
// and the thread's voluntary context switches; three repeats and their spread by default.
//
//   bench_wait_loop [repeats]
#include <pty.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/utility/utility.h"

#ifdef MIRX_HAVE_RS232
#include "platform/rs232/rs232.h"
#endif

namespace {

constexpr double kWaitSeconds = 1.5;
constexpr int kPort = 9;

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

long ContextSwitches() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_nvcsw;
}

struct Slice {
    double wall = 0;
    double cpu = 0;
    long passes = 0;
    long switches = 0;
    double Share() const { return wall > 0 ? cpu / wall : 0; }
};

// The programs' answer wait with no answer coming.
Slice WaitOnce() {
    const long switches0 = ContextSwitches();
    const double cpu0 = CpuSeconds();
    const double t0 = Timer();
    long passes = 0;
    while (Timer() - t0 < kWaitSeconds) {
        ProcessSystemEvents();
        ++passes;
    }
    return {Timer() - t0, CpuSeconds() - cpu0, passes, ContextSwitches() - switches0};
}

// The same process doing nothing for as long: what the wait is compared with.
Slice IdleOnce() {
    const long switches0 = ContextSwitches();
    const double cpu0 = CpuSeconds();
    const double t0 = Timer();
    const timespec pause{1, 500000000};
    nanosleep(&pause, nullptr);
    return {Timer() - t0, CpuSeconds() - cpu0, 0, ContextSwitches() - switches0};
}

// A panel as a program has one: some controls, a graph.
int LoadPanelForTheWait(QTemporaryDir& dir) {
    const QString path = dir.filePath("bench.uir");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return -1;
    f.write(R"({"format": "mirx-uir", "version": 1, "panels": [{"resource": 1, "title": "Wait",
        "top": 40, "left": 40, "width": 400, "height": 300, "controls": [
        {"id": 2, "kind": "command_button", "label": "STOP", "top": 10, "left": 10,
         "width": 60, "height": 24},
        {"id": 3, "kind": "string", "top": 40, "left": 10, "width": 300, "height": 20},
        {"id": 4, "kind": "graph", "top": 70, "left": 10, "width": 300, "height": 200}]}]})");
    f.close();
    const int panel = LoadPanel(0, path.toStdString().c_str(), 1);
    if (panel > 0)
        DisplayPanel(panel);
    return panel;
}

int received = 0;
void OnReceive(int, int, void*) {
    ++received;
}

// An idle line: the peer's end stays open and silent.
struct IdleLine {
    int master = -1;
    int slave = -1;
    bool open = false;

    IdleLine() {
#ifdef MIRX_HAVE_RS232
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return;
        setenv(("MIRX_COM" + std::to_string(kPort)).c_str(), name, 1);
        open = OpenComConfig(kPort, "", 19200, 0, 8, 1, 4096, 4096) == 0 &&
               InstallComCallback(kPort, kComEventReceive, 36, 0, OnReceive, nullptr) == 0;
#endif
    }
    ~IdleLine() {
#ifdef MIRX_HAVE_RS232
        CloseCom(kPort);
#endif
        if (master >= 0)
            close(master);
        if (slave >= 0)
            close(slave);
    }
};

void PrintSpread(const char* name, const std::vector<Slice>& slices) {
    double lo = 1e300;
    double hi = -1e300;
    for (const Slice& s : slices) {
        lo = std::min(lo, s.Share());
        hi = std::max(hi, s.Share());
    }
    std::printf("%-5s CPU %.2f-%.2f %% of a core\n", name, 100 * lo, 100 * hi);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (InitRuntime(argc, argv) != 1)
        return 1;
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir dir;
    const int panel = LoadPanelForTheWait(dir);
    IdleLine line;
    // Whatever showing the panel costs is done before the first slice.
    for (int i = 0; i < 100; ++i)
        ProcessSystemEvents();

    std::printf("1.5 s answer wait on an idle line (receive callback %s) beside an idle process\n",
                line.open ? "installed" : "not installed");
    std::printf("%-4s %-5s %8s %10s %9s %9s\n", "run", "slice", "CPU ms", "of a core", "passes",
                "switches");
    std::vector<Slice> waits;
    std::vector<Slice> idles;
    for (int r = 1; r <= repeats; ++r) {
        // Which goes first alternates, so a drift of the load favours neither.
        for (int half = 0; half < 2; ++half) {
            const bool waitNow = (r + half) % 2 == 0;
            const Slice s = waitNow ? WaitOnce() : IdleOnce();
            (waitNow ? waits : idles).push_back(s);
            std::printf("%-4d %-5s %8.2f %9.2f%% %9ld %9ld\n", r, waitNow ? "wait" : "idle",
                        1000 * s.cpu, 100 * s.Share(), s.passes, s.switches);
        }
    }
    std::printf("\nspread of %d runs:\n", repeats);
    PrintSpread("wait", waits);
    PrintSpread("idle", idles);
    if (panel > 0)
        DiscardPanel(panel);
    return 0;
}
