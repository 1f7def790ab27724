// The RUN and VIDEO loops against the stand-in sensor with line pacing, each beside a bare loop
// that makes the same requests on the same pseudo-terminal and peer with plain termios calls.
// The two run in short alternating slices, so that a change of load on the machine falls on
// both alike; rates are taken from the times at which the sensor received the requests.
//
//   bench_live_loops [--window] [pairs-per-measurement] [repeats]
//
// With --window the scope's panels are shown on $DISPLAY (a real window, Xvfb for instance)
// instead of offscreen.
//
// Prints, for each repeat, every loop as a share of the line and the program's loop as a share
// of its bare loop (medians over the slices and pairs), with the CPU share of one core of the
// program's thread; then the spread of the repeats.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/window_mode.h"
#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"
#include "scope/app/startup.h"
#include "scope/app/transfer.h"
#include "scope/link/com232.h"
#include "scope/link/frame.h"
#include "scope/link/payload.h"
#include "scope/link/queries.h"
#include "scope/state.h"
#include "sensor/sensor.h"

namespace {

constexpr double kShortestSlice = 0.5;
// A slice holds at least this many cycles at the line's rate, so that a slow VIDEO cycle is
// measured over several.
constexpr double kCyclesPerSlice = 4;
constexpr int kAnswerWaitMs = 1500;
constexpr int kVideoBlocks = 4;
constexpr double kRunBytes = kFrameBytes + kFrameBytes;
constexpr double kVideoBytes = kRunBytes + kVideoBlocks * (kFrameBytes + kData64Bytes);

struct Line {
    long baud;
    int baudIndex;
    speed_t speed;
};
constexpr Line kLines[] = {{19200, 1, B19200}, {115200, 4, B115200}};

enum class Loop { kRun, kVideo };

double ThreadCpu() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

double LineLimit(const Line& line, Loop loop) {
    return line.baud / 10.0 / (loop == Loop::kRun ? kRunBytes : kVideoBytes);
}

double SliceSeconds(const Line& line, Loop loop) {
    return std::max(kShortestSlice, kCyclesPerSlice / LineLimit(line, loop));
}

// Cycles between the first and the last cycle start the sensor saw from frame first on, and the
// time they took. A cycle starts with its measurement request (command 8).
struct Span {
    double cycles = 0;
    double seconds = 0;
};

Span CyclesSince(const mirx::sensor::Sensor& sensor, std::size_t first) {
    const std::vector<mirx::sensor::ReceivedFrame> frames = sensor.Frames();
    const std::size_t total = sensor.FrameCount();
    const std::size_t kept = frames.size();
    std::vector<double> starts;
    for (std::size_t i = 0; i < kept; ++i) {
        const std::size_t number = total - kept + i;
        if (number >= first && frames[i].Command() == CMD_MEASUREMENT)
            starts.push_back(frames[i].time);
    }
    if (starts.size() < 2)
        return {};
    return {static_cast<double>(starts.size() - 1), starts.back() - starts.front()};
}

bool WriteAll(int fd, const unsigned char* bytes, std::size_t n) {
    return write(fd, bytes, n) == static_cast<ssize_t>(n);
}

bool ReadAll(int fd, unsigned char* bytes, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kAnswerWaitMs) <= 0)
            return false;
        const ssize_t r = read(fd, bytes + got, n - got);
        if (r <= 0)
            return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

// Reads and drops what the line still brings (a late answer of the other loop) until it has
// been quiet for a while.
void Drain(int fd, const Line& line) {
    const int quietMs = 20 + static_cast<int>(2 * kVideoBytes * 10 * 1000 / line.baud);
    unsigned char scrap[256];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, quietMs) > 0 && read(fd, scrap, sizeof scrap) > 0) {
    }
    tcflush(fd, TCIOFLUSH);
}

// A request with two parameter words and no payload, as a block read sends it.
void Request(unsigned char* frame, uint16_t command, uint16_t word2, uint16_t word3) {
    std::fill(frame, frame + kFrameBytes, 0);
    const uint16_t words[] = {frameSync, command, word2, word3};
    for (int i = 0; i < 4; ++i) {
        frame[2 * i] = static_cast<unsigned char>(words[i] >> 8);
        frame[2 * i + 1] = static_cast<unsigned char>(words[i] & 0xFF);
    }
}

// The line as a plain raw descriptor at the line's rate, drained of what the slice before left
// on it: a late answer would otherwise start the next loop with two requests under way.
int OpenQuietLine(const mirx::sensor::Sensor& sensor, const Line& line) {
    const int fd = open(sensor.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) {
        std::fprintf(stderr, "cannot open %s\n", sensor.SlavePath().c_str());
        std::exit(1);
    }
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    cfsetispeed(&t, line.speed);
    cfsetospeed(&t, line.speed);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &t);
    Drain(fd, line);
    return fd;
}

// The limit: the loop's requests and answers with nothing between them.
void BareSlice(const mirx::sensor::Sensor& sensor, const Line& line, Loop loop, double seconds) {
    const int fd = OpenQuietLine(sensor, line);

    // The measurement request exactly as RUN sends it: set 0 as the payload.
    unsigned char measurement[kFrameBytes];
    CopyVarsToPP(0);
    FillTxBuf(CMD_MEASUREMENT, 0, PP);
    std::memcpy(measurement, txBuf, kFrameBytes);
    unsigned char blocks[kVideoBlocks][kFrameBytes];
    for (int b = 0; b < kVideoBlocks; ++b)
        Request(blocks[b], CMD_DATA64, static_cast<uint16_t>(b * kData64Points), 0);
    unsigned char answer[kData64Bytes];

    const double t0 = Timer();
    bool ok = true;
    while (ok && Timer() - t0 < seconds) {
        ok = WriteAll(fd, measurement, kFrameBytes) && ReadAll(fd, answer, kFrameBytes);
        for (int b = 0; ok && loop == Loop::kVideo && b < kVideoBlocks; ++b)
            ok = WriteAll(fd, blocks[b], kFrameBytes) && ReadAll(fd, answer, kData64Bytes);
    }
    if (!ok)
        std::fprintf(stderr, "the bare loop lost an answer\n");
    close(fd);
}

// The program's own loop, in-process with its panels, ended by a timer as STOP would.
double ProgramSlice(const mirx::sensor::Sensor& sensor, const Line& line, Loop loop,
                    double seconds) {
    close(OpenQuietLine(sensor, line));
    InitRS232(comPort, line.baudIndex);
    QTimer::singleShot(static_cast<int>(seconds * 1000), [] { transferState = 1; });
    const double cpu0 = ThreadCpu();
    const double t0 = Timer();
    if (loop == Loop::kVideo) {
        data64Type = 0;
        PushVIDEO();
    } else {
        PushRUN();
    }
    const double share = (ThreadCpu() - cpu0) / (Timer() - t0);
    CloseCom(comPort);
    return share;
}

struct Measurement {
    double bareRate = 0;     // cycles a second, median of the bare slices
    double programRate = 0;  // cycles a second, median of the program's slices
    double ratio = 0;        // median of program / bare over the pairs
    double cpuShare = 0;     // of one core, the program's thread during its slices
};

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Rate(Span s) {
    return s.seconds > 0 ? s.cycles / s.seconds : 0;
}

// Medians over the slices and pairs, so that a slice stalled by the machine's other work moves
// the figures less than the loops themselves do.
Measurement Measure(const mirx::sensor::Sensor& sensor, const Line& line, Loop loop, int pairs) {
    const double seconds = SliceSeconds(line, loop);
    std::vector<double> bare;
    std::vector<double> program;
    std::vector<double> ratios;
    double cpu = 0;
    for (int pair = 0; pair < pairs; ++pair) {
        double bareRate = 0;
        double programRate = 0;
        // Which goes first alternates, so a drift of the load favours neither.
        for (int half = 0; half < 2; ++half) {
            const bool bareNow = (pair + half) % 2 == 0;
            const std::size_t first = sensor.FrameCount();
            if (bareNow) {
                BareSlice(sensor, line, loop, seconds);
                bareRate = Rate(CyclesSince(sensor, first));
                bare.push_back(bareRate);
            } else {
                cpu += ProgramSlice(sensor, line, loop, seconds);
                programRate = Rate(CyclesSince(sensor, first));
                program.push_back(programRate);
            }
        }
        if (bareRate > 0)
            ratios.push_back(programRate / bareRate);
    }
    return {Median(bare), Median(program), Median(ratios), cpu / pairs};
}

std::unique_ptr<mirx::sensor::Sensor> StartSensor(const Line& line) {
    auto sensor = mirx::sensor::Sensor::Start({});
    if (!sensor) {
        std::fprintf(stderr, "cannot start the stand-in sensor\n");
        std::exit(1);
    }
    mirx::sensor::Profile profile = sensor->GetProfile();
    profile.baud_index = line.baudIndex;
    sensor->SetProfile(profile);
    sensor->PowerCycle();
    return sensor;
}

struct Row {
    long baud;
    const char* loop;
    std::vector<Measurement> runs;
};

void PrintSpread(const Row& row, double limit) {
    auto range = [&](auto value) {
        double lo = 1e300;
        double hi = -1e300;
        for (const Measurement& m : row.runs) {
            lo = std::min(lo, value(m));
            hi = std::max(hi, value(m));
        }
        return std::pair{lo, hi};
    };
    const auto bare = range([&](const Measurement& m) { return 100 * m.bareRate / limit; });
    const auto prog = range([&](const Measurement& m) { return 100 * m.programRate / limit; });
    const auto ratio = range([](const Measurement& m) { return 100 * m.ratio; });
    const auto cpu = range([](const Measurement& m) { return 100 * m.cpuShare; });
    std::printf(
        "%-7ld %-6s bare %5.1f-%5.1f%% of line, program %5.1f-%5.1f%% of line, "
        "%5.1f-%5.1f%% of bare, CPU %4.1f-%4.1f%% of a core\n",
        row.baud, row.loop, bare.first, bare.second, prog.first, prog.second, ratio.first,
        ratio.second, cpu.first, cpu.second);
}

}  // namespace

int main(int argc, char** argv) {
    bool window = false;
    if (!bench::TakeWindowOption(argc, argv, &window))
        return 1;
    QApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 6;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    std::vector<Row> rows;
    std::printf("panels %s\n", window ? "in windows on the display" : "offscreen");
    std::printf("%-4s %-7s %-6s %8s %9s %8s %9s %9s %9s %8s\n", "run", "baud", "loop", "slice s",
                "bare /s", "of line", "prog /s", "of line", "of bare", "CPU");
    for (const Line& line : kLines) {
        auto sensor = StartSensor(line);
        setenv("MIRX_COM1", sensor->SlavePath().c_str(), 1);
        char arg0[] = "bench_live_loops";
        char* args[] = {arg0, nullptr};
        if (StartScope(1, args) != 0) {
            std::fprintf(stderr, "the scope program did not start\n");
            return 1;
        }
        CloseCom(comPort);
        if (!bench::WaitUntilExposed())
            return 1;
        Row run{line.baud, "RUN", {}};
        Row video{line.baud, "VIDEO", {}};
        for (int r = 1; r <= repeats; ++r) {
            for (Row* row : {&run, &video}) {
                const Loop loop = row == &run ? Loop::kRun : Loop::kVideo;
                const Measurement m = Measure(*sensor, line, loop, pairs);
                row->runs.push_back(m);
                const double limit = LineLimit(line, loop);
                std::printf("%-4d %-7ld %-6s %8.2f %9.2f %7.1f%% %9.2f %8.1f%% %8.1f%% %7.1f%%\n",
                            r, line.baud, row->loop, SliceSeconds(line, loop), m.bareRate,
                            100 * m.bareRate / limit, m.programRate, 100 * m.programRate / limit,
                            100 * m.ratio, 100 * m.cpuShare);
                std::fflush(stdout);
            }
        }
        rows.push_back(std::move(run));
        rows.push_back(std::move(video));
        EndScope();
        sensor->Stop();
    }
    std::printf("\nspread of %d runs (%d alternating pairs each):\n", repeats, pairs);
    for (const Row& row : rows) {
        const Line& line = row.baud == kLines[0].baud ? kLines[0] : kLines[1];
        PrintSpread(row, LineLimit(line, row.loop[0] == 'R' ? Loop::kRun : Loop::kVideo));
    }
    return 0;
}
