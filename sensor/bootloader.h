// The boot loader the sensor runs after an acknowledged restart: its banner, its reply to each
// S-record, and the boot loader itself with its clocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sensor/line.h"
#include "sensor/sensor.h"
#include "sensor/srecord.h"

namespace mirx::sensor {

inline constexpr char kBanner[] = "\r\n\r\n Waiting for application S-Record.\r\n";

struct BootReply {
    std::string text;
    bool hold = false;  // a data record being programmed: the line is held meanwhile
    bool end = false;   // the application starts once the reply is out
};

// Faults that change a reply.
struct ReplyShape {
    bool refused = false;      // a good record fails as if programming it had gone wrong
    bool echo = false;         // a good record's "." follows its own text and CR LF
    bool start_error = false;  // the start text of an end record is followed by an error line
    bool zero_byte = false;    // the reply begins with a zero byte
};

BootReply ReplyTo(const Record& record, const ReplyShape& shape = {});

// Where the banner is cut when a fault sends it in two pieces.
inline constexpr std::size_t kBannerSplit = 16;

// The boot loader from the restart acknowledgement until the application starts again: it starts
// up, sends its banner once the line runs at its rate, takes S-records and answers them, and gives
// up when the line never comes to its rate. Like Firmware it reads and writes no bytes itself: the
// line runner feeds it the bytes it receives, asks it at the times it names and sends what it
// returns; of the line it looks only at the rate and flow control the program set. Faults come in
// with each call that they change; the caller keeps them steady meanwhile.
class BootLoader {
  public:
    // Bytes the boot loader puts on the line, from not_before on.
    struct Send {
        std::vector<uint8_t> bytes;
        Clock::time_point not_before;
        bool flow = false;               // XON or XOFF: sent whatever the rate, never lost
        bool start_application = false;  // the application starts once these are out
    };
    // A record as the boot loader took it, and what it sends for it.
    struct Response {
        BootRecord logged;
        std::vector<Send> sends;
        bool hang_up = false;  // a fault closes the line instead of a reply
    };
    // A record whose last character came over the line at arrival.
    struct Arrival {
        Clock::time_point arrival;
        Record record;
    };

    // Takes its start delay, timeout and programming time from the options.
    explicit BootLoader(const Options& options);

    // The restart acknowledgement went out at now.
    void Start(Clock::time_point now);
    // The application runs: after the end record, the timeout, a power cycle or a hang-up.
    void Stop();
    bool Running() const { return state_ != State::kOff; }

    // Bytes that came at line_baud, the first at first and each next one a byte time later.
    // Records they end are appended to out. Nothing listens while the boot loader starts up; at
    // another rate than its own the bytes are noise, which ends any record under way.
    void Feed(const uint8_t* data, std::size_t n, int line_baud, Clock::time_point first,
              Clock::duration byte_time, std::vector<Arrival>& out);

    // Moves the clocks on to now: the start delay ends, the line is looked at for the timeout.
    // True when the timeout has passed without the line at the boot loader's rate: the
    // application is to start.
    bool Advance(Clock::time_point now, const Pty& line);
    // A record that stopped coming, given up at now. None while input_waiting: records already
    // taken are answered first.
    std::optional<Record> Expire(Clock::time_point now, bool input_waiting);
    bool BannerDue(Clock::time_point now) const;
    // The banner, in one piece or in two; nothing while the line does not run at the boot
    // loader's rate yet (asked again a little later) or when a fault keeps it back.
    std::vector<Send> Banner(Clock::time_point now, const Pty& line, const Faults& faults);
    // When a clock runs out next; kNever while the boot loader waits only for input.
    Clock::time_point Next(bool input_waiting) const;

    // The answer to a record taken at now: a reply (with XOFF and XON around a data record's
    // programming when the program set IXON), or silence or a hang-up as the faults say.
    Response Answer(const Record& record, Clock::time_point now, const Faults& faults,
                    const Pty& line);

  private:
    enum class State { kOff, kStarting, kReady };

    Clock::duration start_delay_;
    std::optional<Clock::duration> timeout_;  // none: it waits until switched off
    Clock::duration programming_time_;

    State state_ = State::kOff;
    Clock::time_point ready_;  // when the start delay ends
    bool banner_due_ = false;
    Clock::time_point banner_retry_;
    bool line_seen_ = false;  // the line ran at the boot loader's rate since the restart
    Clock::time_point give_up_ = kNever;
    Clock::time_point look_;  // when the line is looked at next for the timeout
    int line_ = 0;            // records taken in this session
    RecordReader reader_;
    Clock::time_point record_last_;  // when the last character of a record came
};

}  // namespace mirx::sensor
