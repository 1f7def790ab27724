// An S-record download through the stand-in sensor's boot loader with line pacing on, at the boot
// loader's 115200 baud. Each line waits for a reply, so the line phase can go no faster than
//   limit per line = (line bytes + reply bytes + flow-control bytes) x 10 bits / baud
//                    + the time the boot loader holds the line while it programs a data record
// Nothing is sent ahead of a reply, so the limit is the bound; the line bytes alone on the wire to
// the sensor are shown beside it.
// The report: S-record lines per second and line bytes per second in the line phase (first record
// taken to the end record taken, timed on the sensor's side), the share of the limit reached
// (goal: 95% or better) and of the wire's bound, and the CPU time of the whole process (the
// sensor's thread included) and of the loader's thread alone, as shares of one core, over the whole
// download with its pauses.
//
//   bench_loader_download [data records] [rounds]
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "bench/loader/bench_panel.h"
#include "loader/app/update.h"
#include "loader/link/com232.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"
#include "sensor/sensor.h"
#include "tools/sample_package.h"

namespace {

constexpr double kBaud = 115200.0;
constexpr int kBitsPerByte = 10;
constexpr int kFlowBytesPerDataRecord = 2;  // XOFF while programming, then XON
constexpr const char* kSuccess = "Firmeware Update successful!";

// When the sensor took its records.
struct Taken {
    std::mutex mutex;
    std::vector<double> times;
    std::vector<mirx::sensor::BootRecord> records;
};

}  // namespace

int main(int argc, char** argv) {
    const int dataRecords = argc > 1 ? std::max(1, std::atoi(argv[1])) : 400;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    std::string dir;
    if (!loader_bench::StartWithStatusPanel(argc, argv, &dir))
        return 1;
    Taken taken;
    mirx::sensor::Options options;
    options.on_boot_record = [&taken](const mirx::sensor::BootRecord& record) {
        std::lock_guard lock(taken.mutex);
        taken.times.push_back(loader_bench::Now());
        taken.records.push_back(record);
    };
    const double programmingTime = options.programming_time;
    auto sensor = loader_bench::StartSensorOnComOne(options);
    if (!sensor)
        return 1;
    const auto lines = mirx_sample::ImageRecords("MIRX-FW-BENCH", 0x1000, dataRecords, 16);
    const std::string path = dir + "/firmware.s19";
    if (mirx_sample::WriteSRecordFile(path, lines) != 0)
        return 1;
    std::snprintf(sRecordPath, sizeof sRecordPath, "%s", path.c_str());

    std::printf("%6s %9s %9s %9s %8s %8s %9s %9s %9s %s\n", "lines", "lines/s", "limit/s",
                "bytes/s", "of limit", "of wire", "wall s", "process", "loader", "");
    for (int r = 0; r < rounds; ++r) {
        {
            std::lock_guard lock(taken.mutex);
            taken.times.clear();
            taken.records.clear();
        }
        sensor->PowerCycle();
        OpenComPort();
        ResetTextBox(panelFwud, FWUD_STATUS, "");
        const double t0 = Timer();
        const double p0 = loader_bench::Cpu(CLOCK_PROCESS_CPUTIME_ID);
        const double l0 = loader_bench::Cpu(CLOCK_THREAD_CPUTIME_ID);
        DownloadSRecordFile(1);
        const double wall = Timer() - t0;
        const double processCpu = loader_bench::Cpu(CLOCK_PROCESS_CPUTIME_ID) - p0;
        const double loaderCpu = loader_bench::Cpu(CLOCK_THREAD_CPUTIME_ID) - l0;

        std::lock_guard lock(taken.mutex);
        const std::size_t n = taken.records.size();
        const bool ok = loader_bench::StatusHolds(kSuccess) && n == lines.size();
        if (n < 2) {
            std::printf("download FAILED: %zu records taken\n", n);
            continue;
        }
        // From the first record taken to the last: n - 1 lines, each with its reply.
        double limit = 0.0;
        double lineBytes = 0.0;
        double wire = 0.0;
        for (std::size_t i = 1; i < n; ++i) {
            const auto& record = taken.records[i];
            const bool data =
                record.text.size() > 1 && record.text[1] >= '1' && record.text[1] <= '3';
            const double bytes = static_cast<double>(record.text.size() + record.reply.size()) +
                                 (data ? kFlowBytesPerDataRecord : 0);
            limit += bytes * kBitsPerByte / kBaud + (data ? programmingTime : 0.0);
            lineBytes += static_cast<double>(record.text.size());
            wire += static_cast<double>(record.text.size()) * kBitsPerByte / kBaud;
        }
        const double phase = taken.times[n - 1] - taken.times[0];
        const double linesPerSecond = (n - 1) / phase;
        std::printf("%6zu %9.1f %9.1f %9.0f %7.1f%% %7.1f%% %9.3f %8.1f%% %8.1f%% %s\n", n,
                    linesPerSecond, (n - 1) / limit, lineBytes / phase, 100.0 * limit / phase,
                    100.0 * wire / phase, wall, 100.0 * processCpu / wall, 100.0 * loaderCpu / wall,
                    ok ? "ok" : "FAILED");
    }

    loader_bench::Finish(*sensor, dir);
    return 0;
}
