// EEPROM backup (512 read frames) and full restore (16 prepares, 512 writes, the restart and the
// pauses) against the stand-in sensor with line pacing on, at 19200 and 115200 baud.
// Reports each run's wall time against the limit the line and the fixed pauses allow
//   limit = bytes on the line x 10 bits / baud + pauses
// (every frame and every answer is 36 bytes, and each frame waits for its answer), the share of
// that limit reached, the share of a bare loop reached (block reads with plain termios calls on
// the same line and sensor right after each run, in place of the exchanges, plus the pauses),
// and the CPU time of the whole process (the sensor's thread included) as a share of one core.
// The goal: 95% of the bare loop or better. A last row runs the backup on a line that is not
// paced: the time each exchange costs beyond the line. With --window the loader's own panels are
// shown on $DISPLAY (a real window, Xvfb for instance) instead of offscreen.
//
//   bench_loader_eeprom [--window] [rounds]
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/loader/bench_panel.h"
#include "bench/loader/loader_window.h"
#include "bench/window_mode.h"
#include "loader/app/eeprom_backup.h"
#include "loader/link/com232.h"
#include "loader/link/frames.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"
#include "sensor/sensor.h"

namespace {

constexpr int kFrameBytes = 36;
constexpr int kBitsPerByte = 10;
constexpr double kPrepareToWritePause = 0.2;
constexpr double kAfterRestartPause = 2.0;
constexpr const char* kBackupDone = "Backup File has been created!";
constexpr const char* kRestoreDone = "Backup File has been saved to EEPROM!";

// A bare loop after each run lasts about this long, in whole exchanges up to a backup's.
constexpr double kBareSeconds = 4.0;
constexpr int kMostBareExchanges = 512;
constexpr int kBareAnswerWaitMs = 1500;

struct Run {
    double wall = 0;
    double cpu = 0;
    double bareExchange = 0;  // seconds per exchange of the bare loops
    bool ok = true;
};

speed_t Speed(long baud) {
    return baud == 115200 ? B115200 : B19200;
}

// Block reads, each waiting for its answer, with plain termios calls on the line the program
// used: the limit that the line and the sensor's own answer time allow. Seconds per exchange, or
// 0 when an answer did not come.
double BareExchange(const mirx::sensor::Sensor& sensor, long baud) {
    const int fd = open(sensor.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return 0;
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    cfsetispeed(&t, Speed(baud));
    cfsetospeed(&t, Speed(baud));
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &t);
    tcflush(fd, TCIOFLUSH);
    const int exchanges =
        std::clamp(static_cast<int>(kBareSeconds * baud / (2.0 * kFrameBytes * kBitsPerByte)), 1,
                   kMostBareExchanges);
    bool ok = true;
    const double t0 = Timer();
    for (int i = 0; ok && i < exchanges; ++i) {
        BuildTxFrame(CMD_READ_BLOCK, 0, 0, EEPROMBlockAddress(i / 32 % kEEPROMPages, i % 32),
                     kEEPROMBlockWords);
        ok = write(fd, txBuf, kFrameBytes) == kFrameBytes;
        unsigned char answer[kFrameBytes];
        for (int got = 0; ok && got < kFrameBytes;) {
            pollfd p{fd, POLLIN, 0};
            const ssize_t r = poll(&p, 1, kBareAnswerWaitMs) > 0
                                  ? read(fd, answer + got, sizeof answer - got)
                                  : -1;
            ok = r > 0;
            got += ok ? static_cast<int>(r) : 0;
        }
    }
    const double seconds = Timer() - t0;
    close(fd);
    return ok ? seconds / exchanges : 0;
}

template <typename F>
Run Measure(F&& f, const char* success, int rounds, mirx::sensor::Sensor& sensor, int baudIdx) {
    Run run;
    for (int r = 0; r < rounds; ++r) {
        // The restore ends in the boot loader: power the sensor up again at its rate.
        sensor.PowerCycle();
        baudIndex = static_cast<uint16_t>(baudIdx);
        OpenComPort();
        ResetTextBox(panelFwud, FWUD_STATUS, "");
        const double t0 = Timer();
        const double c0 = loader_bench::Cpu();
        f();
        run.wall += Timer() - t0;
        run.cpu += loader_bench::Cpu() - c0;
        run.ok = run.ok && loader_bench::StatusHolds(success);
        // Right after the run, so that a change of load on the machine falls on both alike.
        CloseCom(comPort);
        sensor.PowerCycle();
        const double bare = BareExchange(sensor, BaudIndexTable(baudIdx));
        run.ok = run.ok && bare > 0;
        run.bareExchange += bare;
    }
    run.wall /= rounds;
    run.cpu /= rounds;
    run.bareExchange /= rounds;
    return run;
}

void Report(const char* name, long baud, const Run& run, double limit, double bare) {
    std::printf("%-8s %7ld %9.3f %9.3f %7.1f%% %9.3f %7.1f%% %9.3f %7.1f%% %s\n", name, baud,
                run.wall, limit, 100.0 * limit / run.wall, bare, 100.0 * bare / run.wall, run.cpu,
                100.0 * run.cpu / run.wall, run.ok ? "ok" : "FAILED");
}

}  // namespace

int main(int argc, char** argv) {
    bool window = false;
    if (!bench::TakeWindowOption(argc, argv, &window))
        return 1;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    std::string dir;
    if (!loader_bench::StartWithStatusPanel(argc, argv, &dir,
                                            window ? loader_bench::ShowLoaderPanels : nullptr))
        return 1;
    std::printf("status box %s\n", window ? "in a window on the display" : "offscreen");
    auto sensor = loader_bench::StartSensorOnComOne();
    if (!sensor)
        return 1;
    std::snprintf(eepromFilePath, sizeof eepromFilePath, "%s/EEPROM_Backup.dat", dir.c_str());
    for (int i = 0; i < kEEPROMPages; ++i)
        pageTable[i] = i;

    // Every exchange is a frame out and its answer back.
    const double backupExchanges = 512.0;
    const double restoreExchanges = 16.0 + 512.0 + 1.0;
    const double backupBytes = backupExchanges * 2 * kFrameBytes;
    const double restoreBytes = restoreExchanges * 2 * kFrameBytes;
    const double restorePauses = 16 * kPrepareToWritePause + kAfterRestartPause;

    std::printf("%-8s %7s %9s %9s %8s %9s %8s %9s %8s\n", "run", "baud", "wall s", "limit s",
                "of limit", "bare s", "of bare", "cpu s", "of core");
    const struct {
        int index;
        long baud;
    } rates[] = {{1, 19200}, {4, 115200}};
    for (const auto& rate : rates) {
        mirx::sensor::Profile profile = sensor->GetProfile();
        profile.baud_index = rate.index;
        sensor->SetProfile(profile);
        const Run backup = Measure(ReadEEPROMBackup, kBackupDone, rounds, *sensor, rate.index);
        Report("backup", rate.baud, backup, backupBytes * kBitsPerByte / rate.baud,
               backupExchanges * backup.bareExchange);
        const Run restore = Measure(WriteEEPROMBackup, kRestoreDone, rounds, *sensor, rate.index);
        Report("restore", rate.baud, restore,
               restoreBytes * kBitsPerByte / rate.baud + restorePauses,
               restoreExchanges * restore.bareExchange + restorePauses);
    }

    // The same backup with the line not paced: what each exchange costs beyond the line time.
    sensor->Stop();
    mirx::sensor::Options unpaced;
    unpaced.pacing = false;
    sensor = loader_bench::StartSensorOnComOne(unpaced);
    if (!sensor)
        return 1;
    const Run bare = Measure(ReadEEPROMBackup, kBackupDone, rounds, *sensor, 1);
    std::printf("backup, line not paced: %.3f s, %.2f ms per exchange, cpu %.1f%% of a core %s\n",
                bare.wall, 1000.0 * bare.wall / 512, 100.0 * bare.cpu / bare.wall,
                bare.ok ? "ok" : "FAILED");

    loader_bench::Finish(*sensor, dir);
    return 0;
}
