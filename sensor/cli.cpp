#include "sensor/cli.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace mirx::sensor {
namespace {

enum class Kind { kFlag, kText, kCommand, kWord, kCount, kSeconds };

struct OptionRow {
    std::string_view name;
    Kind kind;
    std::string_view help;
};

constexpr OptionRow kOptionRows[] = {
    {"--link", Kind::kText, "PATH   make a symbolic link to the slave device (removed on exit)"},
    {"--profile", Kind::kText, "NAME   identity of the sensor (default mirx75-324)"},
    {"--list-profiles", Kind::kFlag, "       list the identities and exit"},
    {"--no-pacing", Kind::kFlag, "       do not pace the line at 10 bits per byte"},
    {"--still", Kind::kFlag, "       the object stands still"},
    {"--verbose", Kind::kFlag, "       log every frame and S-record received to stderr"},
    {"--boot-delay", Kind::kSeconds, "S      boot-loader start delay before the banner"},
    {"--boot-timeout", Kind::kSeconds,
     "S      leave an unused boot loader after S s (3; 0: never)"},
    {"--silent", Kind::kFlag, "       fault: answer nothing at all"},
    {"--mute", Kind::kCommand, "CMD    fault: ignore this command"},
    {"--delay", Kind::kSeconds, "S      fault: wait S seconds before every answer"},
    {"--wrong-sync", Kind::kCommand, "CMD    fault: answers with status word 0x00A5"},
    {"--wrong-type", Kind::kCommand, "CMD    fault: answers with type = command + 1"},
    {"--short-answer", Kind::kCommand, "CMD    fault: answers 6 bytes short"},
    {"--long-answer", Kind::kCommand, "CMD    fault: answers 6 bytes long"},
    {"--garbage", Kind::kCommand, "CMD    fault: 7 noise bytes before the answer"},
    {"--refuse-restart", Kind::kFlag, "       fault: refuse the restart into the boot loader"},
    {"--no-banner", Kind::kFlag, "       fault: the boot loader sends no banner"},
    {"--restart-status", Kind::kWord, "W      fault: the restart answer has status word W"},
    {"--firmware-text-bytes", Kind::kCount, "N      send the firmware text as N bytes (not 72)"},
    {"--bad-write-ack", Kind::kCount, "N      fault: the N-th 0xB6 write is not echoed"},
    {"--bad-read-status", Kind::kCount, "N      fault: the N-th 0xB8 read has status 0x0000"},
    {"--srecord-error", Kind::kCount, "N      fault: \"Error\" for the N-th S-record"},
    {"--srecord-silent", Kind::kCount, "N      fault: no reply from the N-th S-record on"},
    {"--srecord-unanswered", Kind::kCount, "N      fault: no reply to the N-th S-record alone"},
    {"--first-srecord-unanswered", Kind::kFlag, "       fault: no reply to the first S-record"},
    {"--banner-pause", Kind::kSeconds, "S      fault: the banner in two pieces, S seconds apart"},
    {"--echo-records", Kind::kFlag, "       answer each good S-record with its text and \".\""},
    {"--start-error", Kind::kFlag, "       fault: \"Error\" after the application start text"},
    {"--zero-bytes", Kind::kFlag, "       fault: a zero byte before every boot-loader reply"},
    {"--hang-up", Kind::kCommand, "CMD    fault: close the line on this command"},
};

// CMD: a command code in decimal or 0x-hex, or "all".
bool ParseCommand(std::string_view text, int* out) {
    if (text == "all") {
        *out = kAnyCommand;
        return true;
    }
    std::string s(text);
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(s.c_str(), &end, 0);
    if (s.empty() || *end != '\0' || errno != 0 || value < 0 || value > 0xFFFF) {
        return false;
    }
    *out = static_cast<int>(value);
    return true;
}

bool ParseCount(std::string_view text, int* out) {
    std::string s(text);
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || errno != 0 || value < 1 || value > 1000000) {
        return false;
    }
    *out = static_cast<int>(value);
    return true;
}

bool ParseSeconds(std::string_view text, double* out) {
    std::string s(text);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(s.c_str(), &end);
    if (s.empty() || *end != '\0' || errno != 0 || !std::isfinite(value) || value < 0 ||
        value > 3600) {
        return false;
    }
    *out = value;
    return true;
}

}  // namespace

bool ParseCommandLine(int argc, const char* const* argv, CommandLine* out, std::string* error) {
    CommandLine result;
    Faults& faults = result.options.faults;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        bool has_value = false;
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            has_value = true;
        }
        if (arg == "--help" || arg == "-h") {
            result.help = true;
            continue;
        }
        const OptionRow* row = nullptr;
        for (const OptionRow& r : kOptionRows) {
            if (r.name == arg) {
                row = &r;
            }
        }
        if (row == nullptr) {
            *error = "unknown option " + std::string(arg);
            return false;
        }
        if (row->kind == Kind::kFlag && has_value) {
            *error = std::string(arg) + " takes no value";
            return false;
        }
        if (row->kind != Kind::kFlag && !has_value) {
            if (i + 1 >= argc) {
                *error = std::string(arg) + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        const std::string bad = "bad value \"" + std::string(value) + "\" for " + std::string(arg);
        int number = 0;
        double seconds = 0;
        if ((row->kind == Kind::kCommand && !ParseCommand(value, &number)) ||
            (row->kind == Kind::kWord && (!ParseCommand(value, &number) || number < 0)) ||
            (row->kind == Kind::kCount && !ParseCount(value, &number)) ||
            (row->kind == Kind::kSeconds && !ParseSeconds(value, &seconds)) ||
            (row->kind == Kind::kText && value.empty())) {
            *error = bad;
            return false;
        }
        if (arg == "--link") {
            result.link = value;
        } else if (arg == "--profile") {
            result.options.profile = value;
        } else if (arg == "--list-profiles") {
            result.list_profiles = true;
        } else if (arg == "--no-pacing") {
            result.options.pacing = false;
        } else if (arg == "--still") {
            result.options.moving_scene = false;
        } else if (arg == "--verbose") {
            result.verbose = true;
        } else if (arg == "--boot-delay") {
            result.options.boot_start_delay = seconds;
        } else if (arg == "--boot-timeout") {
            result.options.boot_loader_timeout = seconds;
        } else if (arg == "--silent") {
            faults.silent = true;
        } else if (arg == "--mute") {
            faults.mute = number;
        } else if (arg == "--delay") {
            faults.delay = seconds;
        } else if (arg == "--wrong-sync") {
            faults.wrong_sync = number;
        } else if (arg == "--wrong-type") {
            faults.wrong_type = number;
        } else if (arg == "--short-answer") {
            faults.short_answer = number;
        } else if (arg == "--long-answer") {
            faults.long_answer = number;
        } else if (arg == "--garbage") {
            faults.garbage = number;
        } else if (arg == "--refuse-restart") {
            faults.refuse_restart = true;
        } else if (arg == "--no-banner") {
            faults.no_banner = true;
        } else if (arg == "--restart-status") {
            faults.restart_status = number;
        } else if (arg == "--firmware-text-bytes") {
            faults.firmware_text_bytes = number;
        } else if (arg == "--bad-write-ack") {
            faults.bad_write_ack = number;
        } else if (arg == "--bad-read-status") {
            faults.bad_read_status = number;
        } else if (arg == "--srecord-error") {
            faults.srecord_error = number;
        } else if (arg == "--srecord-silent") {
            faults.srecord_silent = number;
        } else if (arg == "--srecord-unanswered") {
            faults.srecord_unanswered = number;
        } else if (arg == "--first-srecord-unanswered") {
            faults.first_srecord_unanswered = true;
        } else if (arg == "--banner-pause") {
            faults.banner_pause = seconds;
        } else if (arg == "--echo-records") {
            faults.echo_records = true;
        } else if (arg == "--start-error") {
            faults.start_error = true;
        } else if (arg == "--zero-bytes") {
            faults.zero_bytes = true;
        } else if (arg == "--hang-up") {
            faults.hang_up = number;
        }
    }
    if (!result.list_profiles && !result.help && !FindProfile(result.options.profile)) {
        *error = "unknown profile \"" + result.options.profile + "\" (see --list-profiles)";
        return false;
    }
    *out = std::move(result);
    return true;
}

std::string Usage() {
    std::string text =
        "usage: mirx-sensor [options]\n"
        "Stand-in MIRX sensor on a pseudo-terminal; prints the slave device's path first.\n"
        "CMD is a command code (decimal or 0x-hex) or \"all\". SIGINT and SIGTERM stop it,\n"
        "SIGUSR1 powers it off and on. After a restart the boot loader starts the application\n"
        "again unless the line runs at 115200 within the boot timeout.\n\n";
    for (const OptionRow& row : kOptionRows) {
        text += "  " + std::string(row.name) + " " + std::string(row.help) + "\n";
    }
    return text;
}

}  // namespace mirx::sensor
