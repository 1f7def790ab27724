// CPU time of the loader's link waits against the stand-in sensor on a pseudo-terminal:
//   the firmware-text pause (1.0 s, no events), the restart wait with no answer (2.0 s, no
//   events) and an EEPROM acknowledgement that never comes (3.0 s, events processed).
// Reports, per wait, the wall time and the CPU time of the waiting thread and of the whole
// process (the sensor's thread included), as a share of one core. The goal: a small share.
//
//   bench_loader_waits [rounds]
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/loader/bench_panel.h"
#include "loader/link/com232.h"
#include "loader/link/exchanges.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"
#include "sensor/sensor.h"

namespace {

struct Wait {
    const char* name;
    void (*run)();
};

void UnansweredAck() {
    WaitWriteAck(kPagePrepare);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::string dir;
    if (!loader_bench::StartWithStatusPanel(argc, argv, &dir))
        return 1;

    mirx::sensor::Options options;
    options.faults.mute = CMD_RESTART;
    auto sensor = loader_bench::StartSensorOnComOne(options);
    if (!sensor)
        return 1;
    OpenComPort();
    if (comStatus != 0) {
        std::fprintf(stderr, "cannot open the port: %d\n", comStatus);
        return 1;
    }

    const Wait waits[] = {
        {"firmware-text pause (1.0 s, no events)", ReadFirmwareInfo},
        {"unanswered restart (2.0 s, no events)", RestartSensor},
        {"unanswered EEPROM ack (3.0 s, events)", UnansweredAck},
    };
    std::printf("%-40s %8s %10s %8s %11s %8s\n", "wait", "wall s", "thread s", "share", "process s",
                "share");
    for (const Wait& w : waits) {
        double wall = 0, thread = 0, process = 0;
        for (int r = 0; r < rounds; ++r) {
            const double t0 = Timer();
            const double c0 = loader_bench::Cpu(CLOCK_THREAD_CPUTIME_ID);
            const double p0 = loader_bench::Cpu(CLOCK_PROCESS_CPUTIME_ID);
            w.run();
            wall += Timer() - t0;
            thread += loader_bench::Cpu(CLOCK_THREAD_CPUTIME_ID) - c0;
            process += loader_bench::Cpu(CLOCK_PROCESS_CPUTIME_ID) - p0;
        }
        std::printf("%-40s %8.3f %10.5f %7.2f%% %11.5f %7.2f%%\n", w.name, wall / rounds,
                    thread / rounds, 100.0 * thread / wall, process / rounds,
                    100.0 * process / wall);
    }

    loader_bench::Finish(*sensor, dir);
    return 0;
}
