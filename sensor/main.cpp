// mirx-sensor: the stand-in sensor as a program. Prints the slave device's path as its first line,
// then answers until SIGINT or SIGTERM.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "sensor/cli.h"
#include "sensor/firmware.h"
#include "sensor/sensor.h"

namespace {

using mirx::sensor::BootRecord;
using mirx::sensor::ReceivedFrame;

// Lets each log line go out whole when LogFrame and LogRecord are called at the same time.
std::mutex log_mutex;

void LogFrame(const ReceivedFrame& frame) {
    std::string line = "frame " + std::to_string(frame.baud) + ":";
    // Room for a space, two hex digits and the terminator.
    char hex[4];
    for (uint8_t byte : frame.bytes) {
        std::snprintf(hex, sizeof hex, " %02X", byte);
        line += hex;
    }
    // The rate is checked first, so a frame at another rate is reported as ignored without a
    // command lookup.
    if (!frame.rate_matched) {
        line += "  (ignored: other rate)";
    } else if (const char* name = mirx::sensor::Firmware::CommandName(frame.Command())) {
        line += std::string("  ") + name;
    } else {
        line += "  (unknown command)";
    }
    std::lock_guard lock(log_mutex);
    std::fprintf(stderr, "%s\n", line.c_str());
}

void LogRecord(const BootRecord& record) {
    std::lock_guard lock(log_mutex);
    std::fprintf(stderr, "s-record %d: %s  %s\n", record.line, record.text.c_str(),
                 record.good ? "ok" : "refused");
}

// A stale link is replaced; anything else at the path is left alone.
bool MakeLink(const std::string& link, const std::string& target, std::string* error) {
    // lstat examines the link itself, so a link whose target is gone is still found and replaced.
    struct stat st{};
    if (lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            *error = "refusing to replace " + link + ": not a symbolic link";
            return false;
        }
        // symlink fails on an existing path, so the old link must be removed first.
        if (unlink(link.c_str()) != 0) {
            *error = "cannot remove old link " + link + ": " + std::strerror(errno);
            return false;
        }
    }
    if (symlink(target.c_str(), link.c_str()) != 0) {
        *error = "cannot make link " + link + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Only a link that still points at this sensor's device is ours to remove.
void RemoveLink(const std::string& link, const std::string& target) {
    char buffer[4096];
    // readlink does not add a terminator, so only n bytes are compared. A link now pointing
    // elsewhere is left in place.
    const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n > 0 && std::string(buffer, static_cast<std::size_t>(n)) == target) {
        unlink(link.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    mirx::sensor::CommandLine command_line;
    std::string error;
    if (!mirx::sensor::ParseCommandLine(argc, argv, &command_line, &error)) {
        std::fprintf(stderr, "mirx-sensor: %s\n%s", error.c_str(), mirx::sensor::Usage().c_str());
        // Exit status 2 for a bad command line, 1 when the sensor or its link cannot be set up,
        // and 0 otherwise.
        return 2;
    }
    if (command_line.help) {
        std::fputs(mirx::sensor::Usage().c_str(), stdout);
        return 0;
    }
    if (command_line.list_profiles) {
        for (const std::string& name : mirx::sensor::ProfileNames()) {
            const auto profile = mirx::sensor::FindProfile(name);
            // Each name comes from ProfileNames, so FindProfile finds it and the dereference has a
            // value.
            std::printf("%-14s family %3u  model %5u  %5u pixels  firmware %u  \"%s\"\n",
                        name.c_str(), profile->family, profile->model, profile->pixel_count,
                        profile->firmware_version, profile->firmware_text.c_str());
        }
        return 0;
    }

    // Signals are taken by sigwait below; the sensor's thread inherits the blocked mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    // The mask is set before Sensor::Start so that threads started later inherit it, and these
    // signals reach only the sigwait below.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    if (command_line.verbose) {
        // Without verbose the callbacks stay unset, and frames and S-records are not logged.
        command_line.options.on_frame = LogFrame;
        command_line.options.on_boot_record = LogRecord;
    }
    auto sensor = mirx::sensor::Sensor::Start(command_line.options, &error);
    if (!sensor) {
        std::fprintf(stderr, "mirx-sensor: %s\n", error.c_str());
        return 1;
    }
    const std::string& path = sensor->SlavePath();
    if (!command_line.link.empty() && !MakeLink(command_line.link, path, &error)) {
        std::fprintf(stderr, "mirx-sensor: %s\n", error.c_str());
        return 1;
    }
    // The path is printed only after the link exists, and flushed because stdout is fully buffered
    // when it is a pipe.
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);

    for (;;) {
        int signal_number = 0;
        // A failed wait is retried rather than ending the program.
        if (sigwait(&signals, &signal_number) != 0) {
            continue;
        }
        // SIGUSR1 power-cycles the sensor and keeps waiting. SIGINT and SIGTERM leave the loop.
        if (signal_number == SIGUSR1) {
            sensor->PowerCycle();
            continue;
        }
        break;
    }
    sensor->Stop();
    if (!command_line.link.empty()) {
        // Removed only after the sensor has stopped, and only if it still points at this sensor's
        // path.
        RemoveLink(command_line.link, path);
    }
    return 0;
}
