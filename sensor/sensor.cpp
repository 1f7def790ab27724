// The sensor's thread: takes bytes from the master as the line delivers them, acts on each frame or
// S-record when its last byte has arrived, and sends the answers at the line rate.
#include "sensor/sensor.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "sensor/bootloader.h"
#include "sensor/faults.h"
#include "sensor/firmware.h"
#include "sensor/line.h"
#include "sensor/srecord.h"

namespace mirx::sensor {
namespace {

using namespace std::chrono_literals;

// A partial frame survives gaps of a few byte times; the floor allows for the scheduler.
constexpr int kGapBytes = 8;
// The floor of 10 ms, against 8 byte times at the current rate. At 19200 baud, with 10 bits per
// byte, a byte takes about 0.52 ms and 8 bytes about 4.2 ms, so the 10 ms floor wins.
constexpr Clock::duration kMinGap = 10ms;

// One queued transmission: a frame answer or a boot-loader send. Finish applies `after`, `baud`
// and `leave_boot` only once every byte of `bytes` is out. `start` is fixed on the first wake at
// or after `not_before`.
struct OutJob {
    std::vector<uint8_t> bytes;
    Clock::time_point not_before;
    After after = After::kNothing;
    int baud = 0;             // rate after kSwitchBaud
    bool leave_boot = false;  // the application starts once this is out
    bool flow = false;        // XON or XOFF: sent whatever the rate, never lost
    std::size_t sent = 0;
    bool started = false;
    Clock::time_point start;
};

// Input held back until its last byte would have crossed the line. ReadInput and TakeFrames set
// exactly one of `frame` or `record`.
struct PendingInput {
    Clock::time_point ready;
    std::optional<wire::Frame> frame;
    std::optional<Record> record;
};

}  // namespace

// The fields under "Shared with the caller's thread" are read and written under `mutex`. The
// fields under "The thread's own" are touched only from the sensor thread, though some are changed
// while the lock happens to be held.
struct Sensor::Impl {
    // `faults(options.faults)` and `boot(options)` name the member `options`, not the parameter
    // `o`. They work only because `options` is declared before `faults` and `boot`.
    explicit Impl(Options o, Profile profile)
        : options(std::move(o)),
          firmware(std::move(profile)),
          faults(options.faults),
          boot(options) {
        firmware.scene().SetMoving(options.moving_scene);
        // The starting rate comes from the profile's index, not from the default the field is
        // declared with.
        baud = wire::BaudOfIndex(firmware.profile().baud_index);
    }

    void Run();
    Clock::time_point Step(Clock::time_point now);
    void ReadInput(Clock::time_point now, bool hung_up);
    void TakeFrames(const uint8_t* data, std::size_t n, int line_baud, int own,
                    Clock::time_point first, Clock::duration byte_time);
    void LogFrame(const ReceivedFrame& received);
    Clock::time_point RunBootLoader(Clock::time_point now);
    void Queue(std::vector<BootLoader::Send> sends);
    void ActOnFrame(const wire::Frame& frame, Clock::time_point now);
    void ActOnRecord(const Record& record, Clock::time_point now);
    Clock::time_point Transmit(Clock::time_point now);
    void WriteOut(const uint8_t* data, std::size_t n, bool flow);
    void Finish(const OutJob& job, Clock::time_point now);
    void LeaveBootLoader();
    void HangUp();
    void DoPowerCycle();
    void ReleaseHold();
    // Seconds since the sensor object was built; the timestamps in the frame log use this.
    double SinceStart(Clock::time_point t) const {
        return std::chrono::duration<double>(t - epoch).count();
    }
    // The accessors' way in: f runs under the lock.
    template <class F>
    auto Locked(F f) const {
        std::unique_lock lock(mutex);
        return f();
    }
    // One byte into the wake pipe makes the thread's ppoll return. The result is ignored: the pipe
    // is non-blocking, and a full pipe already has a wake pending.
    void Wake() const {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = write(wake_write, &byte, 1);
    }

    Options options;
    Clock::time_point epoch = Clock::now();
    Pty pty;
    int wake_read = -1;
    int wake_write = -1;
    std::thread thread;
    // Read without the lock by both threads.
    std::atomic<bool> stopping{false};

    // Shared with the caller's thread.
    mutable std::mutex mutex;
    // Notified after every change the Wait* methods and PowerCycle test.
    mutable std::condition_variable changed;
    Firmware firmware;
    Faults faults;
    FaultCounters counters;
    std::deque<ReceivedFrame> frames;
    // Counts every frame ever logged, including those trimmed from `frames` by log_limit.
    std::size_t frame_count = 0;
    std::deque<BootRecord> records;
    int baud = wire::kDefaultBaud;
    Mode mode = Mode::kNormal;
    // A handshake: PowerCycle increments `power_cycles_asked`, and DoPowerCycle sets
    // `power_cycles_done` to match once it has acted.
    int power_cycles_asked = 0;
    int power_cycles_done = 0;

    // The thread's own.
    BootLoader boot;
    bool held = false;  // XOFF sent, XON not yet
    FrameAssembler assembler;
    // The simulated time at which the last byte read in, or written out, finished on the line.
    // Pacing starts the next bytes from these times.
    Clock::time_point rx_free;
    Clock::time_point tx_free;
    std::deque<PendingInput> pending;
    std::deque<OutJob> out;
};

void Sensor::Impl::Run() {
    // The line's time is kept to a few microseconds: the default slack of 50 us per wake would
    // add up over every exchange.
    prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
    // Each pass does any asked power cycle, then all due work, then sleeps until the earliest
    // deadline Step returned, new input or a wake.
    while (!stopping.load()) {
        DoPowerCycle();
        const Clock::time_point next = Step(Clock::now());
        timespec timeout{};
        if (next != kNever) {
            // A deadline already past gives a zero timeout, so ppoll only checks the descriptors
            // and returns.
            const auto wait = std::max(Clock::duration::zero(), next - Clock::now());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
            timeout.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
            timeout.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        }
        pollfd fds[2] = {{wake_read, POLLIN, 0}, {pty.master(), POLLIN, 0}};
        // After a hang-up only the wake pipe is polled, because the master is closed.
        const nfds_t count = pty.IsOpen() ? 2 : 1;
        // With no deadline, the thread blocks until input or a Wake call.
        const int ready = ppoll(fds, count, next == kNever ? nullptr : &timeout, nullptr);
        if (ready < 0) {
            continue;  // a signal; deadlines are taken again
        }
        if (fds[0].revents & POLLIN) {
            char drain[64];
            // Several Wake calls coalesce: the non-blocking pipe is emptied until read fails.
            while (read(wake_read, drain, sizeof drain) > 0) {
            }
        }
        // Any event counts, so a hang-up reported without POLLIN still reaches ReadInput, which
        // closes the line.
        if (count == 2 && fds[1].revents) {
            ReadInput(Clock::now(), (fds[1].revents & (POLLHUP | POLLERR)) != 0);
        }
    }
    // On stop, a program held by an XOFF gets its XON back.
    ReleaseHold();
}

Clock::time_point Sensor::Impl::Step(Clock::time_point now) {
    Clock::time_point next = kNever;
    if (!pty.IsOpen()) {
        return next;
    }
    // Frames are acted on at their arrival time, and records at this wake's time.
    while (!pending.empty() && pending.front().ready <= now) {
        PendingInput input = std::move(pending.front());
        pending.pop_front();
        if (input.frame) {
            // Timed from the request's last byte, not from this (later) wake.
            ActOnFrame(*input.frame, input.ready);
        } else if (input.record) {
            ActOnRecord(*input.record, now);
        }
        // A fault or a boot-loader reply may have hung up the line and emptied `pending`.
        if (!pty.IsOpen()) {
            return kNever;
        }
    }
    if (!pending.empty()) {
        next = std::min(next, pending.front().ready);
    }
    // Output finished now may start the boot loader or leave it; the boot loader's clocks see
    // that.
    Transmit(now);
    next = std::min(next, RunBootLoader(now));
    return std::min(next, Transmit(now));
}

Clock::time_point Sensor::Impl::RunBootLoader(Clock::time_point now) {
    if (!boot.Running()) {
        return kNever;
    }
    // When Advance reports true, the application starts again as after an end record.
    if (boot.Advance(now, pty)) {
        LeaveBootLoader();
        return kNever;
    }
    // Expire is told whether input is still waiting, and may hand over a record to act on now.
    if (std::optional<Record> record = boot.Expire(now, !pending.empty())) {
        ActOnRecord(*record, now);
    }
    if (boot.BannerDue(now)) {
        // The lock is held because `faults` is shared with the caller's thread.
        std::unique_lock lock(mutex);
        Queue(boot.Banner(now, pty, faults));
    }
    return boot.Next(!pending.empty());
}

// Boot-loader sends leave `after` and `baud` at their defaults, so Finish reacts to them only
// through `leave_boot`.
void Sensor::Impl::Queue(std::vector<BootLoader::Send> sends) {
    for (BootLoader::Send& send : sends) {
        OutJob job;
        job.bytes = std::move(send.bytes);
        job.not_before = send.not_before;
        job.flow = send.flow;
        job.leave_boot = send.start_application;
        out.push_back(std::move(job));
    }
}

// Reads until the master has nothing more. Each chunk is paced, as if it had come over the line,
// from where the previous one ended.
void Sensor::Impl::ReadInput(Clock::time_point now, bool hung_up) {
    uint8_t buffer[4096];
    for (;;) {
        const ssize_t n = read(pty.master(), buffer, sizeof buffer);
        // With no data and a hang-up reported, closing now stops ppoll from reporting the same
        // event forever.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (hung_up) {
                HangUp();  // nothing to read and never will be: polling again would spin
            }
            return;
        }
        if (n <= 0) {
            HangUp();  // the pseudo-terminal itself failed
            return;
        }
        // The slave's rate is read again for every chunk, so a change the program makes between
        // writes is seen.
        const Pty::Settings line = pty.LineSettings();
        std::unique_lock lock(mutex);
        const int own = baud;
        const Mode current = mode;
        lock.unlock();
        // If the slave reports no rate, pacing uses the sensor's own. The raw value still goes to
        // the frame assembler and the boot loader.
        const int line_baud = line.baud > 0 ? line.baud : own;
        const auto byte_time = options.pacing ? ByteTime(line_baud) : Clock::duration::zero();
        // At 19200 baud a 36-byte chunk read on an idle line at time t arrives from t+0.52 ms.
        // `rx_free` becomes t+18.75 ms, so the next chunk queues behind it.
        const Clock::time_point first = std::max(now, rx_free) + byte_time;
        rx_free = first + (n - 1) * byte_time;

        const auto count = static_cast<std::size_t>(n);
        // In any mode other than these two, the bytes are read and dropped.
        if (current == Mode::kNormal) {
            TakeFrames(buffer, count, line.baud, own, first, byte_time);
        } else if (current == Mode::kBootLoader) {
            std::vector<BootLoader::Arrival> taken;
            boot.Feed(buffer, count, line.baud, first, byte_time, taken);
            for (BootLoader::Arrival& record : taken) {
                pending.push_back({record.arrival, std::nullopt, std::move(record.record)});
            }
        }
    }
}

void Sensor::Impl::TakeFrames(const uint8_t* data, std::size_t n, int line_baud, int own,
                              Clock::time_point first, Clock::duration byte_time) {
    std::vector<AssembledFrame> done;
    // An explicit frame_gap wins. Otherwise 8 byte times at the line's rate (or the sensor's own
    // if the line has none), and never less than 10 ms.
    const auto gap = options.frame_gap > 0
                         ? Seconds(options.frame_gap)
                         : std::max(kMinGap, kGapBytes * ByteTime(line_baud > 0 ? line_baud : own));
    assembler.Feed(data, n, line_baud, first, byte_time, gap, done);
    for (const AssembledFrame& frame : done) {
        ReceivedFrame received;
        received.bytes = frame.bytes;
        received.baud = frame.baud;
        // A frame sent at another rate is logged but never acted on.
        received.rate_matched = frame.baud == own;
        received.time = SinceStart(frame.arrival);
        LogFrame(received);
        if (received.rate_matched) {
            pending.push_back({frame.arrival, frame.bytes, std::nullopt});
        }
    }
}

// The log is trimmed to log_limit while `frame_count` keeps the total. The callback runs after the
// unlock, so it may call the Sensor accessors without deadlocking on the non-recursive mutex.
void Sensor::Impl::LogFrame(const ReceivedFrame& received) {
    std::unique_lock lock(mutex);
    frames.push_back(received);
    while (frames.size() > options.log_limit) {
        frames.pop_front();
    }
    ++frame_count;
    changed.notify_all();
    lock.unlock();
    if (options.on_frame) {
        options.on_frame(received);
    }
}

void Sensor::Impl::ActOnFrame(const wire::Frame& frame, Clock::time_point now) {
    // Payload word 1 is the command code.
    const uint16_t command = wire::Word(frame, 1);
    std::unique_lock lock(mutex);
    if (mode != Mode::kNormal) {
        return;
    }
    // HangUp takes the mutex itself, so the lock must be dropped first.
    if (Hits(faults.hang_up, command)) {
        lock.unlock();
        HangUp();
        return;
    }
    if (faults.silent || Hits(faults.mute, command)) {
        return;
    }
    Answer answer = firmware.Handle(frame, SinceStart(now), faults, counters);
    // An empty answer with no follow-up action marks a command this firmware does not know.
    if (answer.bytes.empty() && answer.after == After::kNothing) {
        return;  // a command this firmware does not know
    }
    OutJob job;
    job.bytes = ShapeAnswer(faults, command, std::move(answer.bytes), answer.frame);
    // The answer's earliest start counts from the request's last byte, plus any fault delay.
    job.not_before = now + Seconds(faults.delay);
    job.after = answer.after;
    job.baud = answer.baud;
    out.push_back(std::move(job));
}

// Queues the boot loader's reply and logs the record, then runs the callback and any hang-up after
// the lock is released.
void Sensor::Impl::ActOnRecord(const Record& record, Clock::time_point now) {
    std::unique_lock lock(mutex);
    if (mode != Mode::kBootLoader) {
        return;
    }
    BootLoader::Response response = boot.Answer(record, now, faults, pty);
    Queue(std::move(response.sends));
    records.push_back(response.logged);
    while (records.size() > options.log_limit) {
        records.pop_front();
    }
    changed.notify_all();
    lock.unlock();
    if (options.on_boot_record) {
        options.on_boot_record(response.logged);
    }
    // The hang-up comes after the reply is queued, so HangUp's `out.clear()` discards that reply.
    if (response.hang_up) {
        HangUp();
    }
}

// Sends each job in the queue whose time has come. It returns the next time something is due, or
// kNever when the queue is empty or the line is closed.
Clock::time_point Sensor::Impl::Transmit(Clock::time_point now) {
    while (!out.empty() && pty.IsOpen()) {
        OutJob& job = out.front();
        if (!job.started) {
            if (now < job.not_before) {
                return job.not_before;
            }
            job.started = true;
            // The line is free for it from not_before on, however late this wake came.
            job.start = std::max(job.not_before, tx_free);
        }
        std::unique_lock lock(mutex);
        const int own = baud;
        lock.unlock();
        const auto byte_time = options.pacing ? ByteTime(own) : Clock::duration::zero();
        // The whole answer in one write once its last byte would have come over the line: the
        // program sees it when a real line would have finished it, and with one wake, not many.
        const std::size_t n = job.bytes.size() - job.sent;
        // The time its last byte leaves. 36 bytes at 19200 baud end 18.75 ms after `start`.
        const Clock::time_point due = job.start + static_cast<int64_t>(job.sent + n) * byte_time;
        if (now < due) {
            return due;
        }
        WriteOut(job.bytes.data() + job.sent, n, job.flow);
        // HangUp cleared `out`, so `job` no longer refers to anything.
        if (!pty.IsOpen()) {
            return kNever;  // hung up: the queue is gone
        }
        job.sent += n;
        tx_free = due;
        if (job.sent == job.bytes.size()) {
            // Moved out before the pop because `job` refers to the front element. Finish may also
            // clear `out` when entering the boot loader.
            const OutJob finished = std::move(job);
            out.pop_front();
            Finish(finished, now);
        }
    }
    return kNever;
}

void Sensor::Impl::WriteOut(const uint8_t* data, std::size_t n, bool flow) {
    if (n == 0 || !pty.IsOpen()) {
        return;
    }
    std::unique_lock lock(mutex);
    const int own = baud;
    lock.unlock();
    // At another rate the program would receive only noise: the bytes are lost.
    if (!flow && pty.LineSettings().baud != own) {
        return;
    }
    const ssize_t written = write(pty.master(), data, n);
    if (written < 0 && errno != EAGAIN && errno != EINTR) {
        HangUp();
        return;
    }
    // A program that does not read loses what overflows its input, as on a real line.
    if (flow && written == 1) {
        // `held` follows the last flow byte actually written: XOFF sets it, XON clears it.
        held = data[0] == kXoff;
    }
}

// Runs after a job's last byte is out. An answer that changes the rate therefore goes out at the
// old rate, and only frames that follow use the new one.
void Sensor::Impl::Finish(const OutJob& job, Clock::time_point now) {
    std::unique_lock lock(mutex);
    if (job.after == After::kSwitchBaud) {
        baud = job.baud;
        // A partial frame started at the old rate is dropped.
        assembler.Reset();
    } else if (job.after == After::kEnterBootLoader) {
        mode = Mode::kBootLoader;
        baud = wire::kBootLoaderBaud;
        boot.Start(now);
        // Fault counters start again with the boot-loader session.
        counters = {};
        assembler.Reset();
        pending.clear();
        out.clear();  // the processor restarts: answers not yet sent are lost
    } else if (job.leave_boot) {
        // LeaveBootLoader takes the lock itself.
        lock.unlock();
        LeaveBootLoader();
        return;
    }
    changed.notify_all();
}

// Sends XON first, so the program is not left held. Input waiting and output queued are discarded
// as the application restarts.
void Sensor::Impl::LeaveBootLoader() {
    ReleaseHold();
    std::unique_lock lock(mutex);
    mode = Mode::kNormal;
    baud = wire::BaudOfIndex(firmware.profile().baud_index);
    boot.Stop();
    firmware.StartApplication();
    assembler.Reset();
    pending.clear();
    out.clear();
    changed.notify_all();
}

// `held` stays set if the XON could not be written, so a later call tries again.
void Sensor::Impl::ReleaseHold() {
    if (held && pty.IsOpen()) {
        const uint8_t xon = kXon;
        if (write(pty.master(), &xon, 1) == 1) {
            held = false;
        }
    }
}

// Closes the master and empties both queues. Run then polls only the wake pipe, and Step returns
// kNever from then on.
void Sensor::Impl::HangUp() {
    pty.Close();
    out.clear();
    pending.clear();
    held = false;
    boot.Stop();
    std::unique_lock lock(mutex);
    mode = Mode::kHungUp;
    changed.notify_all();
}

// Several PowerCycle calls made before the thread gets here are handled as one cycle. After a
// hang-up nothing is reset, but `power_cycles_done` is still brought level so the caller is
// released.
void Sensor::Impl::DoPowerCycle() {
    std::unique_lock lock(mutex);
    const int asked = power_cycles_asked;
    if (power_cycles_done == asked) {
        return;
    }
    lock.unlock();
    if (pty.IsOpen()) {
        ReleaseHold();
        out.clear();
        pending.clear();
        assembler.Reset();
        boot.Stop();
        lock.lock();
        mode = Mode::kNormal;
        // The rate returns to the profile's. A rate changed by command 190 does not survive.
        baud = wire::BaudOfIndex(firmware.profile().baud_index);
        firmware.StartApplication();
    } else {
        lock.lock();
    }
    power_cycles_done = asked;
    changed.notify_all();
}

// The caller's side.

Sensor::Sensor(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Stop joins the thread before Impl is destroyed, which the raw pointer in the thread depends on.
Sensor::~Sensor() {
    Stop();
}

std::unique_ptr<Sensor> Sensor::Start(Options options, std::string* error) {
    std::string reason;
    std::optional<Profile> profile = FindProfile(options.profile);
    if (!profile) {
        reason = "unknown profile \"" + options.profile + "\"";
    }
    auto impl = profile ? std::make_unique<Impl>(std::move(options), *profile) : nullptr;
    if (impl && !impl->pty.Open(&reason)) {
        impl.reset();
    }
    int pipe_fds[2] = {-1, -1};
    // The pipe is non-blocking, so Wake never blocks and the drain loop in Run ends.
    if (impl && pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        reason = "pipe2 failed";
        impl.reset();
    }
    if (!impl) {
        if (error) {
            *error = reason;
        }
        return nullptr;
    }
    impl->wake_read = pipe_fds[0];
    impl->wake_write = pipe_fds[1];
    Impl* raw = impl.get();
    // The thread holds a raw pointer; Impl lives as long as the Sensor, whose destructor joins the
    // thread first.
    impl->thread = std::thread([raw] { raw->Run(); });
    return std::unique_ptr<Sensor>(new Sensor(std::move(impl)));
}

void Sensor::Stop() {
    // A second call finds the thread no longer joinable and returns, which makes Stop idempotent.
    if (!impl_ || !impl_->thread.joinable()) {
        return;
    }
    // `stopping` is set before the wake, so the woken loop sees it and exits.
    impl_->stopping = true;
    impl_->Wake();
    impl_->thread.join();
    // The descriptors are closed only after the join, so the thread never uses a closed one.
    impl_->pty.Close();
    close(impl_->wake_read);
    close(impl_->wake_write);
    std::unique_lock lock(impl_->mutex);
    impl_->mode = Mode::kHungUp;
    impl_->power_cycles_done = impl_->power_cycles_asked;  // nobody waits for a stopped sensor
    impl_->changed.notify_all();
}

const std::string& Sensor::SlavePath() const {
    return impl_->pty.slave_path();
}

bool Sensor::SetProfile(std::string_view name) {
    std::optional<Profile> profile = FindProfile(name);
    if (profile) {
        SetProfile(*profile);
    }
    return profile.has_value();
}

// The profile's rate takes effect at the next power cycle or boot-loader exit, not at once.
void Sensor::SetProfile(const Profile& profile) {
    impl_->Locked([&] { impl_->firmware.SetProfile(profile); });
}

Profile Sensor::GetProfile() const {
    return impl_->Locked([&] { return impl_->firmware.profile(); });
}

// The wake makes the thread run Step again at once, not at its next deadline.
void Sensor::SetFaults(const Faults& faults) {
    impl_->Locked([&] {
        impl_->faults = faults;
        impl_->counters = {};
    });
    impl_->Wake();
}

Faults Sensor::GetFaults() const {
    return impl_->Locked([&] { return impl_->faults; });
}

std::vector<ReceivedFrame> Sensor::Frames() const {
    return impl_->Locked(
        [&] { return std::vector<ReceivedFrame>(impl_->frames.begin(), impl_->frames.end()); });
}

std::size_t Sensor::FrameCount() const {
    return impl_->Locked([&] { return impl_->frame_count; });
}

// Returns true at once if the count is already reached, and false when the timeout ends first.
bool Sensor::WaitForFrames(std::size_t count, double timeout) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, Seconds(timeout),
                                   [&] { return impl_->frame_count >= count; });
}

std::vector<BootRecord> Sensor::BootRecords() const {
    return impl_->Locked(
        [&] { return std::vector<BootRecord>(impl_->records.begin(), impl_->records.end()); });
}

// `records` is trimmed to log_limit, so a count above it is never reached and the wait ends by
// timeout.
bool Sensor::WaitForBootRecords(std::size_t count, double timeout) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, Seconds(timeout),
                                   [&] { return impl_->records.size() >= count; });
}

// Set 0 maps to index 0 and every other number to index 1.
ParaSet Sensor::Ram(int set) const {
    return impl_->Locked([&] { return impl_->firmware.ram[set == 0 ? 0 : 1]; });
}

void Sensor::SetRam(int set, const ParaSet& words) {
    impl_->Locked([&] { impl_->firmware.ram[set == 0 ? 0 : 1] = words; });
}

ParaSet Sensor::Eeprom(int set) const {
    return impl_->Locked([&] { return impl_->firmware.eeprom[set == 0 ? 0 : 1]; });
}

void Sensor::SetEeprom(int set, const ParaSet& words) {
    impl_->Locked([&] { impl_->firmware.eeprom[set == 0 ? 0 : 1] = words; });
}

DataMemory Sensor::Memory() const {
    return impl_->Locked([&] { return impl_->firmware.memory; });
}

void Sensor::SetMemory(const DataMemory& words) {
    impl_->Locked([&] { impl_->firmware.memory = words; });
}

// Types outside 1 to 3 give an all-zero curve.
Curve Sensor::GetCurve(int type) const {
    const bool stored = type >= kThresholdCurve1 && type <= kVideoLimitCurve;
    return impl_->Locked([&] { return stored ? impl_->firmware.curves[type] : Curve{}; });
}

// Types outside 1 to 3 are ignored.
void Sensor::SetCurve(int type, const Curve& points) {
    if (type >= kThresholdCurve1 && type <= kVideoLimitCurve) {
        impl_->Locked([&] { impl_->firmware.curves[type] = points; });
    }
}

void Sensor::PinEdges(double first, double second) {
    impl_->Locked([&] { impl_->firmware.scene().Pin({first, second}); });
}

void Sensor::ReleaseEdges() {
    impl_->Locked([&] { impl_->firmware.scene().Release(); });
}

int Sensor::Baud() const {
    return impl_->Locked([&] { return impl_->baud; });
}

Mode Sensor::GetMode() const {
    return impl_->Locked([&] { return impl_->mode; });
}

bool Sensor::WaitForMode(Mode mode, double timeout) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, Seconds(timeout), [&] { return impl_->mode == mode; });
}

// Blocks without a timeout until the thread has acted on this request. Stop sets
// `power_cycles_done` level, so a wait in progress also ends there. After Stop has set `stopping`,
// no new request is made.
void Sensor::PowerCycle() {
    std::unique_lock lock(impl_->mutex);
    if (impl_->stopping) {
        return;
    }
    const int asked = ++impl_->power_cycles_asked;
    lock.unlock();
    impl_->Wake();
    lock.lock();
    impl_->changed.wait(lock, [&] { return impl_->power_cycles_done >= asked; });
}

}  // namespace mirx::sensor
