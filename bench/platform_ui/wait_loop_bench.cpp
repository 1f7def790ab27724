// CPU time of the wait every request of the programs makes:
//   t0 = Timer(); while (Timer() - t0 < 1.5) ProcessSystemEvents();
// on an idle line, with a panel loaded and (when the serial layer is built) a receive
// callback installed on an idle pseudo-terminal. Reports the CPU seconds of the process and
// their share of one core; the goal is a small share, not a whole core.
#include <pty.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ui/ui.h"
#include "platform/utility/utility.h"

#ifdef MIRX_HAVE_BENCHMARK
#include <benchmark/benchmark.h>
#endif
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

struct WaitResult {
    double wall;
    double cpu;
    long passes;
};

WaitResult WaitOnce() {
    const double cpu0 = CpuSeconds();
    const double t0 = Timer();
    long passes = 0;
    while (Timer() - t0 < kWaitSeconds) {
        ProcessSystemEvents();
        ++passes;
    }
    return {Timer() - t0, CpuSeconds() - cpu0, passes};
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

}  // namespace

#ifdef MIRX_HAVE_BENCHMARK

static void BM_WaitLoopIdleLine(benchmark::State& state) {
    QTemporaryDir dir;
    const int panel = LoadPanelForTheWait(dir);
    IdleLine line;
    if (panel <= 0)
        state.SkipWithError("the panel did not load");
    WaitResult total{0, 0, 0};
    for (auto _ : state) {
        const WaitResult r = WaitOnce();
        total.wall += r.wall;
        total.cpu += r.cpu;
        total.passes += r.passes;
        state.SetIterationTime(r.wall);
    }
    state.counters["cpu_seconds"] =
        benchmark::Counter(total.cpu, benchmark::Counter::kAvgIterations);
    state.counters["core_share"] = total.wall > 0 ? total.cpu / total.wall : 0;
    state.counters["passes"] =
        benchmark::Counter(static_cast<double>(total.passes), benchmark::Counter::kAvgIterations);
    state.counters["receive_callback"] = line.open ? 1 : 0;
    if (panel > 0)
        DiscardPanel(panel);
}
BENCHMARK(BM_WaitLoopIdleLine)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (InitRuntime(argc, argv) != 1)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#else

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (InitRuntime(argc, argv) != 1)
        return 1;
    QTemporaryDir dir;
    const int panel = LoadPanelForTheWait(dir);
    IdleLine line;
    const WaitResult r = WaitOnce();
    std::printf("wait %.3f s, cpu %.4f s, share of one core %.2f %%, %ld passes, callback %s\n",
                r.wall, r.cpu, 100.0 * r.cpu / r.wall, r.passes, line.open ? "yes" : "no");
    if (panel > 0)
        DiscardPanel(panel);
    return 0;
}

#endif
