/*
 * Simulates the sensor's boot loader on a line. After Start it waits the start delay, becomes
 * ready, and sends its banner once the line runs at the boot loader rate. Bytes fed at that rate
 * are assembled into records, and each record is answered with a reply shaped by fault settings:
 * echo, refusal, silence, hang-up or an XOFF/XON hold while programming. Advance, Expire,
 * BannerDue and Next form a timer loop, and Next gives the earliest time at which one of them has
 * work to do.
 */
#include "sensor/bootloader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string_view>

namespace mirx::sensor {

namespace {

using namespace std::chrono_literals;

// A record that stops coming is given up after this long.
constexpr Clock::duration kRecordTimeout = 1s;
// How often the boot loader looks whether the program has switched to its rate.
constexpr Clock::duration kLineRetry = 20ms;

std::vector<uint8_t> Bytes(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Reply to one record without fault shaping. A record error or a refusal gives an error text, an
// end record reports the start address and ends the session, and any other record gets "."; only
// data records set hold.
BootReply PlainReply(const Record& record, bool refused) {
    BootReply reply;
    if (record.error != RecordError::kNone) {
        reply.text = std::string("\r\nError: ") + RecordErrorText(record.error) + "\r\n";
        return reply;
    }
    if (refused) {
        reply.text = "\r\nError: programming failed\r\n";
        return reply;
    }
    if (record.IsEnd()) {
        // As many digits as the record's address field has.
        const int digits = record.type == 7 ? 8 : record.type == 8 ? 6 : 4;
        char text[80];
        std::snprintf(text, sizeof text, "\r\nApplication started from address 0x%0*X\r\n", digits,
                      static_cast<unsigned>(record.address));
        reply.text = text;
        reply.end = true;
        return reply;
    }
    reply.text = ".";
    reply.hold = record.IsData();
    return reply;
}

}  // namespace

// Fault shaping layered on the plain reply. Echo prefixes the record text for good records other
// than the end record, and start_error appends a checksum error after the start message of a good
// end record. zero_byte puts a NUL at the front of any reply, error replies included.
BootReply ReplyTo(const Record& record, const ReplyShape& shape) {
    BootReply reply = PlainReply(record, shape.refused);
    const bool good = record.error == RecordError::kNone && !shape.refused;
    if (good && shape.echo && !record.IsEnd()) {
        reply.text = record.text + "\r\n" + reply.text;
    }
    if (good && shape.start_error && record.IsEnd()) {
        reply.text += "\r\nError: application checksum\r\n";
    }
    if (shape.zero_byte) {
        reply.text.insert(reply.text.begin(), '\0');
    }
    return reply;
}

// Without a boot_loader_timeout above 0, timeout_ stays empty. Start then sets give_up_ to kNever,
// and Advance never checks the line rate or gives up.
BootLoader::BootLoader(const Options& options)
    : start_delay_(Seconds(options.boot_start_delay)),
      programming_time_(Seconds(options.programming_time)) {
    if (options.boot_loader_timeout > 0) {
        timeout_ = Seconds(options.boot_loader_timeout);
    }
}

// Resets the reader and the record counter, so Answer numbers records from 1 again after each
// start. look_ = now makes the first line check due at once.
void BootLoader::Start(Clock::time_point now) {
    state_ = State::kStarting;
    ready_ = now + start_delay_;
    banner_due_ = false;
    line_seen_ = false;
    give_up_ = timeout_ ? now + *timeout_ : kNever;
    look_ = now;
    line_ = 0;
    reader_.Reset();
}

void BootLoader::Stop() {
    state_ = State::kOff;
    banner_due_ = false;
    reader_.Reset();
}

// Bytes are dropped unless the loader is ready. At any other rate the reader is reset so that a
// half record does not merge with later bytes. Byte i is timed at first + i * byte_time: 3 bytes
// at 1 ms each land at first, +1 ms and +2 ms.
void BootLoader::Feed(const uint8_t* data, std::size_t n, int line_baud, Clock::time_point first,
                      Clock::duration byte_time, std::vector<Arrival>& out) {
    if (state_ != State::kReady) {
        return;
    }
    if (line_baud != wire::kBootLoaderBaud) {
        reader_.Reset();
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Clock::time_point arrival = first + static_cast<int64_t>(i) * byte_time;
        record_last_ = arrival;
        if (std::optional<Record> record = reader_.Feed(static_cast<char>(data[i]))) {
            out.push_back({arrival, std::move(*record)});
        }
    }
}

bool BootLoader::Advance(Clock::time_point now, const Pty& line) {
    // Until the line is seen at the boot loader rate, it is checked every kLineRetry, with the
    // last check capped at give_up_. A return of true means the give-up time passed without that
    // rate.
    if (state_ != State::kOff && !line_seen_ && give_up_ != kNever && now >= look_) {
        if (line.LineSettings().baud == wire::kBootLoaderBaud) {
            line_seen_ = true;
        } else if (now >= give_up_) {
            return true;
        } else {
            look_ = std::min(now + kLineRetry, give_up_);
        }
    }
    if (state_ == State::kStarting && now >= ready_) {
        state_ = State::kReady;
        banner_due_ = true;
        banner_retry_ = now;
    }
    return false;
}

// A partial record is expired only after kRecordTimeout with no new byte and no input waiting, so
// a record still being delivered is not cut short.
std::optional<Record> BootLoader::Expire(Clock::time_point now, bool input_waiting) {
    if (state_ != State::kReady || !reader_.Partial() || input_waiting ||
        now < record_last_ + kRecordTimeout) {
        return std::nullopt;
    }
    return reader_.Expire();
}

bool BootLoader::BannerDue(Clock::time_point now) const {
    return state_ == State::kReady && banner_due_ && now >= banner_retry_;
}

// Silent or no_banner drops the banner for good. At a different rate it stays due and is retried
// after kLineRetry.
std::vector<BootLoader::Send> BootLoader::Banner(Clock::time_point now, const Pty& line,
                                                 const Faults& faults) {
    std::vector<Send> sends;
    if (faults.silent || faults.no_banner) {
        banner_due_ = false;
        return sends;
    }
    if (line.LineSettings().baud != wire::kBootLoaderBaud) {
        banner_retry_ = now + kLineRetry;
        return sends;
    }
    const std::string_view banner(kBanner);
    // A pause cuts the banner in two, as a boot loader busy between its writes would.
    const std::size_t cut = faults.banner_pause > 0 ? kBannerSplit : banner.size();
    sends.push_back({Bytes(banner.substr(0, cut)), now});
    if (cut < banner.size()) {
        sends.push_back({Bytes(banner.substr(cut)), now + Seconds(faults.banner_pause)});
    }
    banner_due_ = false;
    return sends;
}

// Earliest of the pending deadlines, or kNever when nothing is pending.
Clock::time_point BootLoader::Next(bool input_waiting) const {
    Clock::time_point next = kNever;
    if (state_ != State::kOff && !line_seen_ && give_up_ != kNever) {
        next = look_;
    }
    if (state_ == State::kStarting) {
        next = std::min(next, ready_);
    }
    if (state_ == State::kReady && reader_.Partial() && !input_waiting) {
        next = std::min(next, record_last_ + kRecordTimeout);
    }
    if (banner_due_) {
        next = std::min(next, banner_retry_);
    }
    return next;
}

BootLoader::Response BootLoader::Answer(const Record& record, Clock::time_point now,
                                        const Faults& faults, const Pty& line) {
    Response response;
    BootRecord& logged = response.logged;
    logged.text = record.text;
    logged.before = record.before;
    // line_ counts every answered record, bad and silent ones included; the fault settings pick
    // records by this count, starting at 1.
    logged.line = ++line_;
    ReplyShape shape;
    shape.refused = faults.srecord_error > 0 && logged.line == faults.srecord_error;
    shape.echo = faults.echo_records;
    shape.start_error = faults.start_error;
    shape.zero_byte = faults.zero_bytes;
    const BootReply reply = ReplyTo(record, shape);
    logged.good = record.error == RecordError::kNone && !shape.refused;
    response.hang_up = faults.hang_up == kAnyCommand;
    // Silence covers all records when faults.silent is set, every record from srecord_silent on,
    // only record srecord_unanswered, or only the first. The logged record is still returned, just
    // without a reply.
    const bool silent =
        faults.silent || (faults.srecord_silent > 0 && logged.line >= faults.srecord_silent) ||
        (faults.srecord_unanswered > 0 && logged.line == faults.srecord_unanswered) ||
        (faults.first_srecord_unanswered && logged.line == 1);
    if (silent || response.hang_up) {
        return response;
    }
    logged.reply = reply.text;
    const Clock::time_point start = now + Seconds(faults.delay);
    // With XON/XOFF on, a data record gets XOFF at start and XON programming_time later, and the
    // reply text is also sent at start.
    if (reply.hold && line.LineSettings().ixon) {
        response.sends.push_back({{kXoff}, start, true});
        response.sends.push_back({{kXon}, start + programming_time_, true});
    }
    response.sends.push_back({Bytes(reply.text), start, false, reply.end});
    return response;
}

}  // namespace mirx::sensor
