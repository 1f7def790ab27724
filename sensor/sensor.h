// The stand-in sensor: a MIRX sensor's firmware and boot loader answering on the master side of a
// pseudo-terminal, in a thread of its own. Programs open the slave device as their serial port.
//
//   auto sensor = mirx::sensor::Sensor::Start({.profile = "mirx75-324"});
//   setenv("MIRX_COM1", sensor->SlavePath().c_str(), 1);
//   ...
//   EXPECT_EQ(sensor->Frames().back().Command(), 8);
//
// The line: the sensor answers only while the rate set on the slave equals its own (19200 baud at
// start, changed by command 190, 115200 in the boot loader); it paces what it receives and sends at
// 10 bits per byte of that rate. Frames are 36 bytes starting 0x00 0x55; a partial frame is dropped
// when the sync is wrong, when the rate changes under it, or after a gap of more than 8 byte times
// (at least 10 ms), and the sensor then looks for the next 0x00 0x55.
//
// The boot loader (after an acknowledged restart, 0xBB): after the start delay it sends the banner
// "\r\n\r\n Waiting for application S-Record.\r\n" once the line runs at 115200. It takes each
// S-record by its own length field, line ends or none. A good data record (S1 to S3) holds the line
// with XOFF while it is programmed when the program set IXON, then sends XON; every good record is
// answered ".". A bad one is answered "\r\nError: <reason>\r\n". An end record (S7 to S9) is
// answered "\r\nApplication started from address 0x<hex>\r\n", after which the application starts
// again: normal mode at the profile's rate, RAM parameter sets loaded from the EEPROM. A boot
// loader that the line never reaches at 115200 within Options::boot_loader_timeout of the restart
// starts the application the same way: a restart that no download follows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirx::sensor {

// One parameter set as it travels in a frame: payload words 0 to 14.
using ParaSet = std::array<uint16_t, 15>;
// A 256-point curve (video signal, threshold curve, video-limit curve).
using Curve = std::array<uint16_t, 256>;

// The data memory: 16 pages of 256 words at word addresses 0x1000 to 0x1FFF.
inline constexpr int kMemoryBase = 0x1000;
inline constexpr int kMemoryWords = 4096;
using DataMemory = std::array<uint16_t, kMemoryWords>;

// Data types of the stored curves, as command 9 and command 13 name them.
inline constexpr int kThresholdCurve1 = 1;
inline constexpr int kThresholdCurve2 = 2;
inline constexpr int kVideoLimitCurve = 3;

// Identity of the simulated sensor.
struct Profile {
    std::string name;
    std::string firmware_text;  // sent as 72 bytes, padded with blanks (see firmware_text_bytes)
    uint16_t family = 103;
    uint16_t model = 20650;
    uint16_t pixel_count = 4096;
    uint16_t firmware_version = 324;  // version x 100
    uint16_t video_scale = 1024;      // 256: video full scale 256; anything else: 1024
    uint16_t revision = 1;            // hardware-information word 3
    uint32_t serial = 75001;          // words 4 (high half) and 5 (low half)
    uint16_t table_length = 1024;     // word 7: length of the linearisation table
    uint16_t pixel_pitch_nm = 15875;  // word 8
    int baud_index = 1;               // rate at power-on and after the boot loader
};

// Names of the built-in profiles, and a profile by name.
std::vector<std::string> ProfileNames();
std::optional<Profile> FindProfile(std::string_view name);

// Fault filters name a command code; these two values stand for none and for every command.
inline constexpr int kNoCommand = -1;
inline constexpr int kAnyCommand = -2;

// Faults on demand. Counters (the N of the last four) count from 1, from the moment the faults
// were set; 0 turns them off.
struct Faults {
    bool silent = false;            // frames and records are taken in and ignored; nothing is sent
    int mute = kNoCommand;          // frames of this command are ignored: no action, no answer
    double delay = 0.0;             // seconds before every answer and boot-loader reply
    int wrong_sync = kNoCommand;    // frame answers carry status word 0x00A5
    int wrong_type = kNoCommand;    // frame answers carry type = command + 1
    int short_answer = kNoCommand;  // answers lack their last 6 bytes
    int long_answer = kNoCommand;   // answers carry 6 zero bytes more
    int garbage = kNoCommand;       // 7 noise bytes go out before the answer
    bool refuse_restart = false;    // 0xBB answered with word 2 = 0x0055; no boot loader
    int restart_status = -1;        // 0 to 0xFFFF: status word of the 0xBB answer (else 0x00AA)
    int firmware_text_bytes = 0;    // the firmware text goes out as N bytes, blank-padded or cut
    bool no_banner = false;         // the boot loader never sends its banner
    int bad_write_ack = 0;     // the N-th 0xB6 write is not stored and its answer does not echo
    int bad_read_status = 0;   // the N-th 0xB8 read answers with status word 0x0000
    int srecord_error = 0;     // the N-th S-record of a boot-loader session gets "Error"
    int hang_up = kNoCommand;  // the master is closed on this command (any: also a record)

    // The boot loader's banner and replies.
    int srecord_silent = 0;      // from the N-th S-record of a boot-loader session on, no reply
    int srecord_unanswered = 0;  // the N-th S-record of a session gets no reply; later ones do
    // The first S-record of a session gets no reply: a boot loader that says nothing until the
    // second.
    bool first_srecord_unanswered = false;
    double banner_pause = 0.0;  // the banner goes out in two pieces, this many seconds apart
    bool echo_records = false;  // good records are answered with their own text, CR LF, "."
    bool start_error = false;   // the end record's reply also reports an error after the start
    bool zero_bytes = false;    // every boot-loader reply begins with a zero byte
};

// A frame as it came in, byte-exact, with the rate the slave was set to.
struct ReceivedFrame {
    std::array<uint8_t, 36> bytes{};
    int baud = 0;
    bool rate_matched = false;  // false: the sensor ran at another rate and ignored it
    double time = 0.0;          // seconds since the sensor started
    uint16_t Word(int i) const {
        return static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    }
    uint16_t Command() const { return Word(1); }
};

// An S-record as the boot loader took it, and what it answered.
struct BootRecord {
    std::string text;   // as received, without line ends
    int line = 0;       // 1 for the first record of a boot-loader session
    bool good = false;  // type, length, digits and checksum right and not refused by a fault
    std::string reply;  // what the boot loader sent back
    // What came between the previous record and this one: line ends, noise.
    std::string before;
};

enum class Mode { kNormal, kBootLoader, kHungUp };

struct Options {
    std::string profile = "mirx75-324";
    bool pacing = true;        // false: no line-rate pacing in either direction
    bool moving_scene = true;  // false: the object stands still
    Faults faults{};
    double boot_start_delay = 0.3;    // seconds from the restart acknowledgement to the banner
    double programming_time = 0.002;  // seconds a good data record holds the line
    // Seconds after the restart acknowledgement within which the line must run at 115200 once, or
    // the boot loader starts the application again; 0: it waits until switched off. A download
    // switches at once (at the latest when the loader gives up waiting for the acknowledgement,
    // 2 s); a restore's reconnect asks for the firmware text 4 s after it.
    double boot_loader_timeout = 3.0;
    std::size_t log_limit = 100000;  // frames and records kept; older ones are dropped
    // Called from the sensor's thread for every frame and record, e.g. for a verbose log.
    std::function<void(const ReceivedFrame&)> on_frame{};
    std::function<void(const BootRecord&)> on_boot_record{};
    // Seconds of silence after which a partial frame is dropped; 0: 8 byte times, at least 10 ms.
    double frame_gap = 0.0;
};

class Sensor {
  public:
    // Opens a fresh pseudo-terminal and starts answering on it. Returns null (and the reason in
    // *error when given) when the profile is unknown or the pseudo-terminal cannot be opened.
    static std::unique_ptr<Sensor> Start(Options options = {}, std::string* error = nullptr);
    ~Sensor();
    Sensor(const Sensor&) = delete;
    Sensor& operator=(const Sensor&) = delete;

    // Stops the thread and closes the master; programs then see a hang-up. Idempotent.
    void Stop();

    // The device the programs open, e.g. /dev/pts/7.
    const std::string& SlavePath() const;

    bool SetProfile(std::string_view name);  // false for an unknown name
    void SetProfile(const Profile& profile);
    Profile GetProfile() const;

    // Faults take effect with the next frame; the fault counters start again.
    void SetFaults(const Faults& faults);
    Faults GetFaults() const;

    // The frames received (the newest Options::log_limit of them) and how many came in all.
    std::vector<ReceivedFrame> Frames() const;
    std::size_t FrameCount() const;
    // Waits until FrameCount() reaches count; false after timeout seconds.
    bool WaitForFrames(std::size_t count, double timeout) const;
    std::vector<BootRecord> BootRecords() const;
    // Waits until BootRecords() holds count records; false after timeout seconds.
    bool WaitForBootRecords(std::size_t count, double timeout) const;

    // Parameter sets 0 and 1 (any other number means 1, as on the wire).
    ParaSet Ram(int set) const;
    void SetRam(int set, const ParaSet& words);
    ParaSet Eeprom(int set) const;
    void SetEeprom(int set, const ParaSet& words);

    DataMemory Memory() const;
    void SetMemory(const DataMemory& words);

    // Stored curves by data type: 1 and 2 threshold curves, 3 the video-limit curve.
    Curve GetCurve(int type) const;
    void SetCurve(int type, const Curve& points);

    // Holds the object's shadow between two pixel positions; ReleaseEdges lets it move again.
    void PinEdges(double first, double second);
    void ReleaseEdges();

    int Baud() const;  // the sensor's own rate
    Mode GetMode() const;
    bool WaitForMode(Mode mode, double timeout) const;

    // Power off and on: normal mode at the profile's rate, RAM sets from the EEPROM, analog
    // maximum and minimum reset; bytes on their way in or out are lost. Returns when done.
    // Nothing happens after a hang-up.
    void PowerCycle();

  private:
    struct Impl;
    explicit Sensor(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace mirx::sensor
