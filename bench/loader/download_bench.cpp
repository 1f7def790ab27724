// An S-record download through the stand-in sensor's boot loader with line pacing on, at the boot
// loader's 115200 baud, of an image as GNU objcopy writes one: S2 records of 16 data bytes (44
// characters a line; 65,536 of them are a 1 MiB image), and the same count of one-byte records.
// Each line waits for a reply, so the line phase can go no faster than
//   limit per line = (line bytes + reply bytes + flow-control bytes) x 10 bits / baud
//                    + the time the boot loader holds the line while it programs a data record
// Right after each download a bare loop sends the same lines to the same boot loader on the same
// line with plain termios calls (restart, banner, then each line once the one before is
// answered; no user interface): what the line and the peer allow this program.
// Every figure is timed on the sensor's side, from the first record taken to the last, one row
// for the download and one for its bare loop:
//   lines/s     records per second over the whole line phase
//   first/s     records per second over the first tenth of the records
//   last/s      the same over the last tenth
//   last/first  the last tenth's rate as a share of the first's (goal: 95% or better; a cost per
//               record that grows with the records before it shows here)
//   of limit    the share of the limit above reached
//   of bare     the download's share of its bare loop's rate (goal: 95% or better)
//   cpu         the process's CPU time less the sensor thread's, as a share of one core, over the
//               line phase: the loader's (goal: at most 10%), or the bare loop's own
//   cpu last    the same over the last tenth
//   wall s      the whole run, restart, banner and closing pause included
// With --window the loader's own panels are shown on $DISPLAY (a real window, Xvfb for instance)
// instead of offscreen.
//
//   bench_loader_download [--window] [data records] [rounds] [data bytes per record]
// 400 records, one round, and both record sizes (16 and 1) unless given.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "bench/loader/bench_panel.h"
#include "bench/loader/loader_window.h"
#include "bench/window_mode.h"
#include "loader/app/update.h"
#include "loader/link/com232.h"
#include "loader/link/frames.h"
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
constexpr int kDefaultRecords = 400;
constexpr int kRecordSizes[] = {16, 1};

// The bare loop's waits, as long as the loader's.
constexpr int kAnswerWaitMs = 2000;
constexpr int kBannerWaitMs = 30000;
constexpr int kReplyWaitMs = 3000;
constexpr int kRestartAnswerBytes = 36;
constexpr std::string_view kBannerEnd = "Waiting for application S-Record.\r\n";
constexpr std::string_view kStarted = "Application started from address";

// A record as the sensor took it: when, the clocks then, and its bytes on the line.
struct Taken {
    double time = 0;
    double processCpu = 0;
    double sensorCpu = 0;  // the sensor thread's alone
    std::size_t lineBytes = 0;
    std::size_t replyBytes = 0;
    bool data = false;
};

struct Log {
    std::mutex mutex;
    std::vector<Taken> taken;
};

// One run's line phase, from the sensor's log.
struct Phase {
    std::vector<Taken> taken;
    double wall = 0;
    bool ok = false;

    std::size_t Lines() const { return taken.size(); }
    // Records per second from record a to record b (b > a).
    double Rate(std::size_t a, std::size_t b) const {
        return static_cast<double>(b - a) / (taken[b].time - taken[a].time);
    }
    // The process less the sensor's thread, as a share of one core, from record a to record b.
    double Cpu(std::size_t a, std::size_t b) const {
        const double cpu =
            (taken[b].processCpu - taken[a].processCpu) - (taken[b].sensorCpu - taken[a].sensorCpu);
        return cpu / (taken[b].time - taken[a].time);
    }
    std::size_t Tenth() const { return std::max<std::size_t>(1, (taken.size() - 1) / 10); }
    std::size_t Last() const { return taken.size() - 1; }
    // Records per second that the line and the boot loader allow.
    double LimitRate(double programmingTime) const {
        double limit = 0;
        for (std::size_t i = 1; i < taken.size(); ++i) {
            const Taken& t = taken[i];
            const double bytes = static_cast<double>(t.lineBytes + t.replyBytes) +
                                 (t.data ? kFlowBytesPerDataRecord : 0);
            limit += bytes * kBitsPerByte / kBaud + (t.data ? programmingTime : 0.0);
        }
        return static_cast<double>(taken.size() - 1) / limit;
    }
};

void ClearLog(Log& log, std::size_t expected) {
    std::lock_guard lock(log.mutex);
    log.taken.clear();
    log.taken.reserve(expected);
}

Phase TakeLog(Log& log) {
    std::lock_guard lock(log.mutex);
    Phase phase;
    phase.taken = std::move(log.taken);
    log.taken.clear();
    return phase;
}

// ---- The bare loop ----------------------------------------------------------------------------

bool SetLine(int fd, speed_t speed, bool xonXoff) {
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return false;
    cfmakeraw(&t);
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    if (xonXoff)
        t.c_iflag |= IXON | IXOFF;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

bool WriteAll(int fd, const char* bytes, std::size_t n) {
    while (n > 0) {
        const ssize_t put = write(fd, bytes, n);
        if (put <= 0)
            return false;
        bytes += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

// Reads into have until done(have); false when nothing comes for limitMs.
template <typename Done>
bool ReadUntil(int fd, std::string& have, Done done, int limitMs) {
    while (!done(have)) {
        pollfd p{fd, POLLIN, 0};
        char buf[512];
        const ssize_t got = poll(&p, 1, limitMs) > 0 ? read(fd, buf, sizeof buf) : -1;
        if (got <= 0)
            return false;
        have.append(buf, static_cast<std::size_t>(got));
    }
    return true;
}

// The restart at the sensor's own rate, the banner at 115200 with XON/XOFF as the loader sets
// them, then each line once the one before has its reply, the end record until its start text.
bool BareDownload(const mirx::sensor::Sensor& sensor, const std::vector<std::string>& lines) {
    const int fd = open(sensor.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return false;
    FillTestPattern();
    BuildTxFrame(CMD_RESTART, 0, 0, 0, 0);
    std::string got;
    bool ok = SetLine(fd, B19200, false) && tcflush(fd, TCIOFLUSH) == 0 &&
              WriteAll(fd, reinterpret_cast<const char*>(txBuf), FrameBytes()) &&
              ReadUntil(
                  fd, got, [](const std::string& s) { return s.size() >= kRestartAnswerBytes; },
                  kAnswerWaitMs) &&
              SetLine(fd, B115200, true);
    got.clear();
    ok = ok &&
         ReadUntil(
             fd, got, [](const std::string& s) { return s.find(kBannerEnd) != std::string::npos; },
             kBannerWaitMs);
    for (std::size_t i = 0; ok && i < lines.size(); ++i) {
        got.clear();
        const bool end = i + 1 == lines.size();
        ok = WriteAll(fd, lines[i].data(), lines[i].size()) &&
             ReadUntil(
                 fd, got,
                 [end](const std::string& s) {
                     const std::size_t at = s.find(kStarted);
                     return end ? at != std::string::npos && s.find("\r\n", at) != std::string::npos
                                : !s.empty();
                 },
                 kReplyWaitMs);
    }
    close(fd);
    return ok;
}

// ---- The runs ---------------------------------------------------------------------------------

Phase RunDownload(mirx::sensor::Sensor& sensor, Log& log, std::size_t lines) {
    ClearLog(log, lines);
    sensor.PowerCycle();
    OpenComPort();
    ResetTextBox(panelFwud, FWUD_STATUS, "");
    const double t0 = Timer();
    DownloadSRecordFile(1);
    const double wall = Timer() - t0;
    Phase phase = TakeLog(log);
    phase.wall = wall;
    phase.ok = loader_bench::StatusHolds(kSuccess) && phase.Lines() == lines;
    return phase;
}

// Right after the download, so that a change of load on the machine falls on both alike.
Phase RunBare(mirx::sensor::Sensor& sensor, Log& log, const std::vector<std::string>& lines) {
    CloseCom(comPort);
    sensor.PowerCycle();
    ClearLog(log, lines.size());
    const double t0 = Timer();
    const bool ok = BareDownload(sensor, lines);
    const double wall = Timer() - t0;
    Phase phase = TakeLog(log);
    phase.wall = wall;
    phase.ok = ok && phase.Lines() == lines.size();
    return phase;
}

void Report(const char* run, int recordBytes, const Phase& phase, const Phase* bare,
            double programmingTime) {
    char record[16];
    std::snprintf(record, sizeof record, "S2x%d", recordBytes);
    if (phase.Lines() < 2) {
        std::printf("%-8s %-6s %6zu records taken FAILED\n", run, record, phase.Lines());
        std::fflush(stdout);
        return;
    }
    const std::size_t tenth = phase.Tenth();
    const std::size_t last = phase.Last();
    const double rate = phase.Rate(0, last);
    const double first = phase.Rate(0, tenth);
    const double lastRate = phase.Rate(last - tenth, last);
    char ofBare[16] = "-";
    if (bare && bare->Lines() == phase.Lines())
        std::snprintf(ofBare, sizeof ofBare, "%.1f%%", 100.0 * rate / bare->Rate(0, last));
    std::printf("%-8s %-6s %6zu %8.1f %8.1f %8.1f %9.1f%% %7.1f%% %8s %6.1f%% %7.1f%% %8.1f %s\n",
                run, record, phase.Lines(), rate, first, lastRate, 100.0 * lastRate / first,
                100.0 * rate / phase.LimitRate(programmingTime), ofBare, 100.0 * phase.Cpu(0, last),
                100.0 * phase.Cpu(last - tenth, last), phase.wall, phase.ok ? "ok" : "FAILED");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    bool window = false;
    if (!bench::TakeWindowOption(argc, argv, &window))
        return 1;
    const int dataRecords = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRecords;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    std::vector<int> recordSizes(std::begin(kRecordSizes), std::end(kRecordSizes));
    if (argc > 3)
        recordSizes = {std::clamp(std::atoi(argv[3]), 1, 250)};
    std::string dir;
    if (!loader_bench::StartWithStatusPanel(argc, argv, &dir,
                                            window ? loader_bench::ShowLoaderPanels : nullptr))
        return 1;
    std::printf("status box %s\n", window ? "in a window on the display" : "offscreen");

    Log log;
    mirx::sensor::Options options;
    options.on_boot_record = [&log](const mirx::sensor::BootRecord& record) {
        Taken t;
        t.time = loader_bench::Now();
        t.processCpu = loader_bench::Cpu(CLOCK_PROCESS_CPUTIME_ID);
        t.sensorCpu = loader_bench::Cpu(CLOCK_THREAD_CPUTIME_ID);  // called on the sensor's thread
        t.lineBytes = record.text.size();
        t.replyBytes = record.reply.size();
        t.data = record.text.size() > 1 && record.text[1] >= '1' && record.text[1] <= '3';
        std::lock_guard lock(log.mutex);
        log.taken.push_back(t);
    };
    const double programmingTime = options.programming_time;
    auto sensor = loader_bench::StartSensorOnComOne(options);
    if (!sensor)
        return 1;

    std::printf("%-8s %-6s %6s %8s %8s %8s %10s %8s %8s %7s %8s %8s\n", "run", "record", "lines",
                "lines/s", "first/s", "last/s", "last/first", "of limit", "of bare", "cpu",
                "cpu last", "wall s");
    std::fflush(stdout);
    const std::string path = dir + "/firmware.s19";
    for (const int bytes : recordSizes) {
        const auto lines = mirx_sample::WideImageRecords("MIRX-FW-BENCH", 0, dataRecords, bytes);
        if (mirx_sample::WriteSRecordFile(path, lines) != 0)
            return 1;
        std::snprintf(sRecordPath, sizeof sRecordPath, "%s", path.c_str());
        for (int r = 0; r < rounds; ++r) {
            const Phase download = RunDownload(*sensor, log, lines.size());
            const Phase bare = RunBare(*sensor, log, lines);
            Report("download", bytes, download, &bare, programmingTime);
            Report("bare", bytes, bare, nullptr, programmingTime);
        }
    }

    loader_bench::Finish(*sensor, dir);
    return 0;
}
