/*
 * Turns argv into a CommandLine through one table of option rows, each naming an option, the kind
 * of value it takes, its usage text and the field it sets. A Field points at a member of
 * CommandLine, of its Options or of their Faults, so one table covers all three structs.
 * ParseCommandLine looks each argument up in the table and hands its value to Take, which parses
 * it by kind and writes through the row's field. Usage lays out the same rows as aligned help
 * lines, so the parser and the help list the same options.
 */
#include "sensor/cli.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <variant>

namespace mirx::sensor {
namespace {

// Where an option puts its value: a field of the command line, of its sensor options or of their
// faults.
template <class T>
class Field {
  public:
    // The constructors are implicit so that a table row can pass a plain member pointer such as
    // &Options::pacing; overload resolution picks the alternative from the struct the member
    // belongs to.
    constexpr Field(T CommandLine::* field) : member_(field) {}
    constexpr Field(T Options::* field) : member_(field) {}
    constexpr Field(T Faults::* field) : member_(field) {}

    // Resolves the member pointer against the struct it was made for: the command line itself, its
    // options, or the options' faults. The last case is taken when neither of the first two
    // alternatives is held.
    T& In(CommandLine& line) const {
        if (const auto* field = std::get_if<T CommandLine::*>(&member_)) {
            return line.**field;
        }
        if (const auto* field = std::get_if<T Options::*>(&member_)) {
            return line.options.**field;
        }
        return line.options.faults.*std::get<T Faults::*>(member_);
    }

  private:
    std::variant<T CommandLine::*, T Options::*, T Faults::*> member_;
};

// What an option takes: nothing (a switch that sets its field, or clears it), or a value.
enum class Kind { kOn, kOff, kText, kCommand, kWord, kCount, kSeconds };

// kind decides which Field alternative field holds. The builder functions below keep the two in
// step, and Take relies on that, since std::get on the wrong alternative throws
// std::bad_variant_access.
struct OptionRow {
    std::string_view name;
    Kind kind;
    std::string_view value;  // the value's name in the usage; empty for a switch
    std::string_view help;
    std::variant<Field<bool>, Field<std::string>, Field<int>, Field<double>> field;
};

// Rows by kind, so that each kind's value and field go together.
constexpr OptionRow On(std::string_view name, Field<bool> field, std::string_view help) {
    return {name, Kind::kOn, "", help, field};
}
// An Off row writes false, so --no-pacing sets Options::pacing to false and --still sets
// moving_scene to false.
constexpr OptionRow Off(std::string_view name, Field<bool> field, std::string_view help) {
    return {name, Kind::kOff, "", help, field};
}
constexpr OptionRow Text(std::string_view name, std::string_view value, Field<std::string> field,
                         std::string_view help) {
    return {name, Kind::kText, value, help, field};
}
// CMD: a command code in decimal or 0x-hex, or "all".
constexpr OptionRow Command(std::string_view name, Field<int> field, std::string_view help) {
    return {name, Kind::kCommand, "CMD", help, field};
}
// W: a 16-bit word in decimal or 0x-hex.
constexpr OptionRow Word(std::string_view name, Field<int> field, std::string_view help) {
    return {name, Kind::kWord, "W", help, field};
}
// N: a count from 1 to a million.
constexpr OptionRow Count(std::string_view name, Field<int> field, std::string_view help) {
    return {name, Kind::kCount, "N", help, field};
}
// S: seconds, 0 to an hour.
constexpr OptionRow Seconds(std::string_view name, Field<double> field, std::string_view help) {
    return {name, Kind::kSeconds, "S", help, field};
}

// clang-format off
constexpr OptionRow kOptionRows[] = {
    Text("--link", "PATH", &CommandLine::link, "make a symbolic link to the slave device (removed on exit)"),
    Text("--profile", "NAME", &Options::profile, "identity of the sensor (default mirx75-324)"),
    On("--list-profiles", &CommandLine::list_profiles, "list the identities and exit"),
    Off("--no-pacing", &Options::pacing, "do not pace the line at 10 bits per byte"),
    Off("--still", &Options::moving_scene, "the object stands still"),
    On("--verbose", &CommandLine::verbose, "log every frame and S-record received to stderr"),
    Seconds("--boot-delay", &Options::boot_start_delay, "boot-loader start delay before the banner"),
    Seconds("--boot-timeout", &Options::boot_loader_timeout, "leave an unused boot loader after S s (3; 0: never)"),
    On("--silent", &Faults::silent, "fault: answer nothing at all"),
    Command("--mute", &Faults::mute, "fault: ignore this command"),
    Seconds("--delay", &Faults::delay, "fault: wait S seconds before every answer"),
    Command("--wrong-sync", &Faults::wrong_sync, "fault: answers with status word 0x00A5"),
    Command("--wrong-type", &Faults::wrong_type, "fault: answers with type = command + 1"),
    Command("--short-answer", &Faults::short_answer, "fault: answers 6 bytes short"),
    Command("--long-answer", &Faults::long_answer, "fault: answers 6 bytes long"),
    Command("--garbage", &Faults::garbage, "fault: 7 noise bytes before the answer"),
    On("--refuse-restart", &Faults::refuse_restart, "fault: refuse the restart into the boot loader"),
    On("--no-banner", &Faults::no_banner, "fault: the boot loader sends no banner"),
    Word("--restart-status", &Faults::restart_status, "fault: the restart answer has status word W"),
    Count("--firmware-text-bytes", &Faults::firmware_text_bytes, "send the firmware text as N bytes (not 72)"),
    Count("--bad-write-ack", &Faults::bad_write_ack, "fault: the N-th 0xB6 write is not echoed"),
    Count("--bad-read-status", &Faults::bad_read_status, "fault: the N-th 0xB8 read has status 0x0000"),
    Count("--srecord-error", &Faults::srecord_error, "fault: \"Error\" for the N-th S-record"),
    Count("--srecord-silent", &Faults::srecord_silent, "fault: no reply from the N-th S-record on"),
    Count("--srecord-unanswered", &Faults::srecord_unanswered, "fault: no reply to the N-th S-record alone"),
    On("--first-srecord-unanswered", &Faults::first_srecord_unanswered, "fault: no reply to the first S-record"),
    Seconds("--banner-pause", &Faults::banner_pause, "fault: the banner in two pieces, S seconds apart"),
    On("--echo-records", &Faults::echo_records, "answer each good S-record with its text and \".\""),
    On("--start-error", &Faults::start_error, "fault: \"Error\" after the application start text"),
    On("--zero-bytes", &Faults::zero_bytes, "fault: a zero byte before every boot-loader reply"),
    Command("--hang-up", &Faults::hang_up, "fault: close the line on this command"),
};
// clang-format on

bool ParseInteger(std::string_view text, int base, long low, long high, int* out) {
    // strtol needs a terminated buffer, hence the copy. Base 0 reads 0x-prefixed hex as well as
    // decimal, and a leading 0 as octal. Empty text, trailing characters, overflow (errno) or a
    // value outside [low, high] fail, and *out is written only on success: "0x10" in 0..0xFFFF
    // gives 16, while "16k" fails.
    std::string s(text);
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(s.c_str(), &end, base);
    if (s.empty() || *end != '\0' || errno != 0 || value < low || value > high) {
        return false;
    }
    *out = static_cast<int>(value);
    return true;
}

bool ParseSeconds(std::string_view text, double* out) {
    // Same checks as for integers, plus rejecting NaN and infinities, which strtod accepts: "1.5"
    // gives 1.5, while "-0.1" and "3601" fail.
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

// Sets the row's field from value; false for a value the option does not take.
bool Take(const OptionRow& row, std::string_view value, CommandLine& line) {
    switch (row.kind) {
        case Kind::kOn:
        case Kind::kOff:
            std::get<Field<bool>>(row.field).In(line) = row.kind == Kind::kOn;
            return true;
        case Kind::kText:
            // An empty text still overwrites the field before failing; the caller then drops the
            // whole result, so nothing reaches *out.
            std::get<Field<std::string>>(row.field).In(line) = value;
            return !value.empty();
        case Kind::kCommand:
            // "all" stands for kAnyCommand, which Hits matches against every command code.
            if (value == "all") {
                std::get<Field<int>>(row.field).In(line) = kAnyCommand;
                return true;
            }
            return ParseInteger(value, 0, 0, 0xFFFF, &std::get<Field<int>>(row.field).In(line));
        case Kind::kWord:
            return ParseInteger(value, 0, 0, 0xFFFF, &std::get<Field<int>>(row.field).In(line));
        case Kind::kCount:
            // Counts are decimal only: base 10 stops at the x of "0x10", so that value fails.
            return ParseInteger(value, 10, 1, 1000000, &std::get<Field<int>>(row.field).In(line));
        case Kind::kSeconds:
            return ParseSeconds(value, &std::get<Field<double>>(row.field).In(line));
    }
    return false;
}

// Linear search by exact name; no abbreviations are recognised.
const OptionRow* FindOption(std::string_view name) {
    for (const OptionRow& row : kOptionRows) {
        if (row.name == name) {
            return &row;
        }
    }
    return nullptr;
}

// An option and its value's name as the usage shows them.
std::string Synopsis(const OptionRow& row) {
    std::string text(row.name);
    if (!row.value.empty()) {
        text += " ";
        text += row.value;
    }
    return text;
}

}  // namespace

// Parses into a local CommandLine and moves it into *out only after every argument and the profile
// check pass, so *out is untouched on error. argv[0] is skipped.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine* out, std::string* error) {
    CommandLine result;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        bool has_value = false;
        // Only a -- option splits, at its first '=': "--delay=0.5" gives the name "--delay" and
        // the value "0.5", and "--link=a=b" gives the value "a=b".
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            has_value = true;
        }
        // Help may appear anywhere and parsing goes on, so a bad option after --help still fails.
        if (arg == "--help" || arg == "-h") {
            result.help = true;
            continue;
        }
        const OptionRow* row = FindOption(arg);
        if (row == nullptr) {
            *error = "unknown option " + std::string(arg);
            return false;
        }
        const bool takes_value = row->kind != Kind::kOn && row->kind != Kind::kOff;
        if (!takes_value && has_value) {
            *error = std::string(arg) + " takes no value";
            return false;
        }
        // A value not given with '=' is the next argument, taken as is even when it starts with
        // --. So "--mute --still" reads "--still" as the command code and fails.
        if (takes_value && !has_value) {
            if (i + 1 >= argc) {
                *error = std::string(arg) + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        if (!Take(*row, value, result)) {
            *error = "bad value \"" + std::string(value) + "\" for " + std::string(arg);
            return false;
        }
    }
    // The profile is checked last, after every option that could set it, and not at all when only
    // listing profiles or help is asked for.
    if (!result.list_profiles && !result.help && !FindProfile(result.options.profile)) {
        *error = "unknown profile \"" + result.options.profile + "\" (see --list-profiles)";
        return false;
    }
    *out = std::move(result);
    return true;
}

// Pads each synopsis to the longest one plus two spaces so the help texts start in one column. The
// longest is --first-srecord-unanswered at 26 characters, so "--link PATH" (11) gets 17 spaces.
std::string Usage() {
    std::string text =
        "usage: mirx-sensor [options]\n"
        "Stand-in MIRX sensor on a pseudo-terminal; prints the slave device's path first.\n"
        "CMD is a command code (decimal or 0x-hex) or \"all\". SIGINT and SIGTERM stop it,\n"
        "SIGUSR1 powers it off and on. After a restart the boot loader starts the application\n"
        "again unless the line runs at 115200 within the boot timeout.\n\n";
    std::size_t width = 0;
    for (const OptionRow& row : kOptionRows) {
        width = std::max(width, Synopsis(row).size());
    }
    for (const OptionRow& row : kOptionRows) {
        const std::string synopsis = Synopsis(row);
        text += "  " + synopsis + std::string(width - synopsis.size() + 2, ' ') +
                std::string(row.help) + "\n";
    }
    return text;
}

}  // namespace mirx::sensor
