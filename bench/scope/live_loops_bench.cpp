// Rates of the RUN and VIDEO loops against the stand-in sensor with line pacing, beside a bare
// request-answer loop on the same kind of pseudo-terminal, and the CPU they cost.
//
//   bench_live_loops [seconds-per-measurement]
#include <fcntl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"
#include "scope/app/scope_uir.h"
#include "scope/app/startup.h"
#include "scope/app/state.h"
#include "scope/app/transfer.h"
#include "scope/link/com232.h"
#include "sensor/sensor.h"

namespace {

double ThreadCpu() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

speed_t Speed(long baud) {
    return baud == 115200 ? B115200 : B19200;
}

// Bytes a second the line carries at 10 bits a byte.
double LineBytesPerSecond(long baud) {
    return baud / 10.0;
}

std::unique_ptr<mirx::sensor::Sensor> StartSensor(int baudIndex) {
    auto profile = mirx::sensor::FindProfile("mirx75-324");
    mirx::sensor::Options options;
    auto sensor = mirx::sensor::Sensor::Start(options);
    if (!sensor) {
        std::fprintf(stderr, "cannot start the stand-in sensor\n");
        std::exit(1);
    }
    profile->baud_index = baudIndex;
    sensor->SetProfile(*profile);
    sensor->PowerCycle();
    return sensor;
}

// The limit: plain termios writes of a measurement request and blocking reads of its answer.
double BareLoop(long baud, int baudIndex, double seconds) {
    auto sensor = StartSensor(baudIndex);
    const int fd = open(sensor->SlavePath().c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    cfsetispeed(&t, Speed(baud));
    cfsetospeed(&t, Speed(baud));
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &t);
    unsigned char request[36] = {0x00, 0x55, 0x00, 0x08};
    unsigned char answer[36];
    int exchanges = 0;
    const double t0 = Timer();
    while (Timer() - t0 < seconds) {
        if (write(fd, request, sizeof request) != 36)
            break;
        size_t got = 0;
        while (got < sizeof answer) {
            const ssize_t n = read(fd, answer + got, sizeof answer - got);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        if (got != sizeof answer)
            break;
        ++exchanges;
    }
    const double rate = exchanges / (Timer() - t0);
    close(fd);
    sensor->Stop();
    return rate;
}

struct LoopResult {
    double cyclesPerSecond;
    double cpuShare;
    double cpuPerCycle;
};

// RUN (video = false) or VIDEO for the given time, in-process, with the scope's own panels.
LoopResult ScopeLoop(long baud, int baudIndex, bool video, double seconds) {
    auto sensor = StartSensor(baudIndex);
    setenv("MIRX_COM1", sensor->SlavePath().c_str(), 1);
    char arg0[] = "bench";
    char* argv[] = {arg0, nullptr};
    if (StartScope(1, argv) != 0) {
        std::fprintf(stderr, "the scope program did not start\n");
        std::exit(1);
    }
    CloseCom(comPort);
    InitRS232(comPort, baudIndex);

    QTimer::singleShot(static_cast<int>(seconds * 1000), [] { transferState = 1; });
    const size_t before = sensor->FrameCount();
    const double cpu0 = ThreadCpu();
    const double t0 = Timer();
    if (video) {
        data64Type = 0;
        PushVIDEO();
    } else {
        PushRUN();
    }
    const double wall = Timer() - t0;
    const double cpu = ThreadCpu() - cpu0;
    const size_t frames = sensor->FrameCount() - before;
    const double cycles = video ? frames / 5.0 : static_cast<double>(frames);
    EndScope();
    sensor->Stop();
    (void)baud;
    return {cycles / wall, cpu / wall, cycles > 0 ? cpu / cycles : 0};
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;

    constexpr double kRunBytes = 36 + 36;                     // request and answer per sample
    constexpr double kVideoBytes = 36 + 36 + 4 * (36 + 128);  // one measurement, four blocks

    std::printf("%-8s %-6s %12s %12s %10s %10s %14s\n", "baud", "loop", "per second", "line limit",
                "of line", "CPU share", "CPU per cycle");
    for (const auto& [baud, index] : {std::pair<long, int>{19200, 1}, {115200, 4}}) {
        const double runLimit = LineBytesPerSecond(baud) / kRunBytes;
        const double videoLimit = LineBytesPerSecond(baud) / kVideoBytes;
        const double bare = BareLoop(baud, index, seconds);
        std::printf("%-8ld %-6s %12.2f %12.2f %9.1f%% %10s %14s\n", baud, "bare", bare, runLimit,
                    100 * bare / runLimit, "-", "-");
        const LoopResult run = ScopeLoop(baud, index, false, seconds);
        std::printf("%-8ld %-6s %12.2f %12.2f %9.1f%% %9.1f%% %11.3f ms\n", baud, "RUN",
                    run.cyclesPerSecond, runLimit, 100 * run.cyclesPerSecond / runLimit,
                    100 * run.cpuShare, 1000 * run.cpuPerCycle);
        const LoopResult vid = ScopeLoop(baud, index, true, seconds);
        std::printf("%-8ld %-6s %12.2f %12.2f %9.1f%% %9.1f%% %11.3f ms\n", baud, "VIDEO",
                    vid.cyclesPerSecond, videoLimit, 100 * vid.cyclesPerSecond / videoLimit,
                    100 * vid.cpuShare, 1000 * vid.cpuPerCycle);
    }
    return 0;
}
