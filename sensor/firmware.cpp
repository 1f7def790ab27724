/*
 * Models the sensor's application firmware: two parameter sets in RAM and in EEPROM, a block of
 * program memory, three stored curves, the last video signal and the analog max/min range. Handle
 * reads the command from word 1 of a request frame, the parameter from word 2 and the payload from
 * word 3 on. It finds the handler in a table of member-function pointers and returns its Answer;
 * commands outside the table get an empty Answer. Measurements go through Read, which builds the
 * pixel profile of the scene at the given time and finds edges against either a flat threshold or
 * a stored curve. Some answers tell the caller, through after, to switch the baud rate or enter
 * the boot loader.
 */
#include "sensor/firmware.h"

#include <algorithm>
#include <cmath>

namespace mirx::sensor {

using wire::Frame;
using wire::PutWord;
using wire::Word;

// Starting parameter sets 0 and 1; the constructor puts them into both RAM and EEPROM.
const ParaSet kDefaultSet0 = {500, 1, 1, 1, 1, 1024, 512, 100, 100, 1, 0, 0, 50, 0, 0};
const ParaSet kDefaultSet1 = {40, 70, 0, 1, 0, 0, 30, 0, 0, 0, 0, 1024, 0, 32767, 0};

namespace {

constexpr uint16_t kStatusError = 0x0000;
constexpr uint16_t kRestartKey = 0x5555;
constexpr uint16_t kRestartAccepted = 0x00AA;
constexpr uint16_t kRestartRefused = 0x0055;
// The value PagePrepare fills an erased page with.
constexpr uint16_t kErasedWord = 0xFFFF;
constexpr int kPageWords = 256;
constexpr int kBlockWords = 8;
// The micrometre offset is stored with this bias and the slope in units of 1/kUmSlopeOne, so slope
// 1024 with offset 32767 maps a value to itself.
constexpr int kUmOffsetBias = 32767;
constexpr int kUmSlopeOne = 1024;

// The paper-trigger sensor sees a web whose shade swings slowly around the middle of its range.
constexpr double kPaperMiddle = 512.0;
constexpr double kPaperSwing = 200.0;
constexpr double kPaperPeriod = 7.0;
constexpr int kPaperTriggAuto = 2;

// All count words from address must lie inside the memory; a count of 0, or a range reaching one
// word past the end, fails.
bool ValidMemoryRange(int address, int count) {
    return count >= 1 && address >= kMemoryBase && address + count <= kMemoryBase + kMemoryWords;
}

// Words past word 2 stay zero from the value-initialised frame.
Frame AnswerFrame(uint16_t status, uint16_t type, uint16_t word2) {
    Frame frame{};
    PutWord(frame, 0, status);
    PutWord(frame, 1, type);
    PutWord(frame, 2, word2);
    return frame;
}

void PutPayload(Frame& frame, const ParaSet& words) {
    for (int i = 0; i < wire::kPayloadWords; ++i) {
        PutWord(frame, 3 + i, words[i]);
    }
}

Answer FrameAnswer(const Frame& frame) {
    Answer answer;
    answer.bytes.assign(frame.begin(), frame.end());
    answer.frame = true;
    return answer;
}

// Scales each point by percent, saturating at 0xFFFF: 800 at 150 % gives 1200, and 50000 at 200 %
// gives 0xFFFF. The product is taken in 32 bits, where 0xFFFF × 0xFFFF still fits.
Curve Scaled(const Curve& curve, int percent) {
    Curve out{};
    for (int i = 0; i < 256; ++i) {
        out[i] = static_cast<uint16_t>(
            std::min<uint32_t>(0xFFFF, static_cast<uint32_t>(curve[i]) * percent / 100));
    }
    return out;
}

// Parameter 0 selects set 0; every other value, not just 1, selects set 1.
int SetIndex(uint16_t set) {
    return set == 0 ? 0 : 1;
}

}  // namespace

// One decoded request. frame, faults and counters are references that live only for the Handle
// call.
struct Firmware::Request {
    const Frame& frame;
    uint16_t command;
    uint16_t param;
    ParaSet payload;
    double time;
    const Faults& faults;
    FaultCounters& counters;
};

struct Firmware::CommandRow {
    uint16_t code;
    const char* name;
    Answer (Firmware::*handle)(const Request&);
};

// SEND and GET for RAM and for EEPROM share handlers, which tell the two targets apart by the
// command code.
const Firmware::CommandRow* Firmware::FindCommand(uint16_t command) {
    // The command table: code, name, handler. Codes not listed get no answer.
    static constexpr CommandRow kCommands[] = {
        {wire::kSendRam, "SEND to RAM", &Firmware::SendSet},
        {wire::kGetRam, "GET from RAM", &Firmware::GetSet},
        {wire::kSendEeprom, "SEND to EEPROM", &Firmware::SendSet},
        {wire::kGetEeprom, "GET from EEPROM", &Firmware::GetSet},
        {wire::kEcho, "echo check", &Firmware::Echo},
        {wire::kTeach, "teach", &Firmware::Teach},
        {wire::kFirmwareText, "firmware text", &Firmware::FirmwareText},
        {wire::kMeasure, "measurement", &Firmware::Measure},
        {wire::kDataBlock, "64-word data block", &Firmware::DataBlock},
        {wire::kHardwareInfo, "hardware information", &Firmware::HardwareInfo},
        {wire::kResetAnalog, "reset analog max/min", &Firmware::ResetAnalog},
        {wire::kStoreAutoThreshold, "store automatic threshold", &Firmware::StoreAutoThreshold},
        {wire::kPagePrepare, "page prepare/clear", &Firmware::PagePrepare},
        {wire::kMemoryWrite, "write 8 words", &Firmware::MemoryWrite},
        {wire::kMemoryRead, "read 8 words", &Firmware::MemoryRead},
        {wire::kRestart, "restart", &Firmware::Restart},
        {wire::kBaudChange, "baud-rate change", &Firmware::BaudChange},
    };
    for (const CommandRow& row : kCommands) {
        if (row.code == command) {
            return &row;
        }
    }
    return nullptr;
}

const char* Firmware::CommandName(uint16_t command) {
    const CommandRow* row = FindCommand(command);
    return row ? row->name : nullptr;
}

// ram is filled before InitialCurves, which reads the optics from ram and the percentages from
// eeprom.
Firmware::Firmware(Profile profile) : profile_(std::move(profile)) {
    ram = {kDefaultSet0, kDefaultSet1};
    eeprom = ram;
    // A used memory rather than an erased one, so that a backup shows which word went where.
    for (int i = 0; i < kMemoryWords; ++i) {
        memory[i] = static_cast<uint16_t>((kMemoryBase + i) ^ 0xA5A5);
    }
    ResetAnalogRange();
    InitialCurves();
}

// Keeps the parameter sets and the memory; only the analog range and the curves are rebuilt for
// the new profile's pixels.
void Firmware::SetProfile(Profile profile) {
    profile_ = std::move(profile);
    ResetAnalogRange();
    InitialCurves();
}

// Reloads RAM from EEPROM, so sets sent only to RAM are lost; curves and memory stay as they were.
void Firmware::StartApplication() {
    ram = eeprom;
    ResetAnalogRange();
}

// Any video_scale other than 256 gives 1024.
int Firmware::FullScale() const {
    return profile_.video_scale == 256 ? 256 : 1024;
}

Optics Firmware::CurrentOptics() const {
    Optics optics;
    optics.pixel_count = profile_.pixel_count;
    optics.full_scale = FullScale();
    optics.power = ram[0][kPower];
    optics.filter = ram[1][kFilterType];
    return optics;
}

// For 512 pixels max starts at 1 and min at 511; a first value of 200 then makes both 200.
void Firmware::ResetAnalogRange() {
    // Reset values that any first real value replaces.
    analog_max_ = 1;
    analog_min_ = std::max(1, profile_.pixel_count - 1);
}

// Both threshold curves start equal, at the EEPROM's stored percentage of the free-beam signal,
// and curve 1 is the active one.
void Firmware::InitialCurves() {
    // As if the automatic threshold had been stored once with the light path free.
    const Curve free_beam = VideoSignal(PixelProfile(CurrentOptics(), std::nullopt));
    curves[kThresholdCurve1] = Scaled(free_beam, eeprom[1][kVideoThdAuto]);
    curves[kThresholdCurve2] = curves[kThresholdCurve1];
    curves[kVideoLimitCurve] = Scaled(free_beam, eeprom[1][kLowerVideoLimit]);
    active_threshold_ = kThresholdCurve1;
    video_ = free_beam;
}

// Threshold mode 0 uses a flat level of the fixed percentage of full scale (40 % of 1024 gives 409
// by integer division); any other mode uses the active stored curve. Edges are sought only between
// the evaluation begin and end pixels. value may be empty, and Measure and Teach treat that as
// nothing to measure.
Firmware::Reading Firmware::Read(double time) const {
    Reading reading;
    const Optics optics = CurrentOptics();
    reading.pixels = PixelProfile(optics, scene_.At(time));
    const std::vector<uint16_t> threshold =
        ram[0][kVideoThdMode] == 0
            ? FlatThreshold(optics.pixel_count, FullScale() * ram[1][kVideoThdFix] / 100)
            : CurveThreshold(optics.pixel_count, curves[active_threshold_]);
    reading.edges = FindEdges(reading.pixels, threshold, ram[0][kEvalBegin], ram[0][kEvalEnd]);
    reading.value = EvaluatedValue(reading.edges, ram[0][kEvalMode]);
    return reading;
}

Answer Firmware::Handle(const Frame& request, double time, const Faults& faults,
                        FaultCounters& counters) {
    const uint16_t command = Word(request, 1);
    const CommandRow* row = FindCommand(command);
    if (row == nullptr) {
        return {};
    }
    ParaSet payload{};
    for (int i = 0; i < wire::kPayloadWords; ++i) {
        payload[i] = Word(request, 3 + i);
    }
    const Request r{request, command, Word(request, 2), payload, time, faults, counters};
    return (this->*row->handle)(r);
}

Answer Firmware::SendSet(const Request& request) {
    std::array<ParaSet, 2>& target = request.command == wire::kSendRam ? ram : eeprom;
    ParaSet& set = target[SetIndex(request.param)];
    set = request.payload;
    // The answer echoes the set as stored, with the parameter in word 2.
    Frame frame = AnswerFrame(wire::kAnswerStatus, request.command, request.param);
    PutPayload(frame, set);
    return FrameAnswer(frame);
}

Answer Firmware::GetSet(const Request& request) {
    const std::array<ParaSet, 2>& source = request.command == wire::kGetRam ? ram : eeprom;
    Frame frame = AnswerFrame(wire::kAnswerStatus, request.command, request.param);
    PutPayload(frame, source[SetIndex(request.param)]);
    return FrameAnswer(frame);
}

Answer Firmware::Echo(const Request& request) {
    Frame frame = AnswerFrame(wire::kAnswerStatus, request.command, request.param);
    PutPayload(frame, request.payload);
    return FrameAnswer(frame);
}

Answer Firmware::Teach(const Request& request) {
    // The program sends set 0 as its panels show it; the set-point becomes what is measured now.
    ram[0] = request.payload;
    const Reading reading = Read(request.time);
    // Without a measured value the taught value from the payload is kept.
    if (reading.value) {
        ram[0][kTeachValue] = static_cast<uint16_t>(*reading.value);
    }
    Frame frame = AnswerFrame(wire::kAnswerStatus, request.command, request.param);
    PutPayload(frame, ram[0]);
    return FrameAnswer(frame);
}

Answer Firmware::FirmwareText(const Request& request) {
    // A raw answer, not a frame: the profile text is cut or padded with spaces to the length. A
    // fault length of 10 keeps only the text's first 10 characters.
    const std::size_t length = request.faults.firmware_text_bytes > 0
                                   ? static_cast<std::size_t>(request.faults.firmware_text_bytes)
                                   : kFirmwareTextBytes;
    Answer answer;
    answer.bytes.assign(length, ' ');
    const std::size_t n = std::min(profile_.firmware_text.size(), length);
    std::copy_n(profile_.firmware_text.begin(), n, answer.bytes.begin());
    return answer;
}

Answer Firmware::Measure(const Request& request) {
    const Reading reading = Read(request.time);
    // Keeps this signal as the last video, which DataBlock serves for the video type until a new
    // first block reads it afresh.
    video_ = VideoSignal(reading.pixels);
    const ParaSet& set0 = ram[0];
    const ParaSet& set1 = ram[1];
    const int full_scale = FullScale();
    const bool diagnostics = profile_.firmware_version >= kDiagnosticsFirmware;
    std::array<uint16_t, 16> raw{};

    raw[kRawEdge1] = static_cast<uint16_t>(reading.edges.position[0]);
    raw[kRawEdge2] = static_cast<uint16_t>(reading.edges.position[1]);
    raw[kRawEdgeCount] = static_cast<uint16_t>(std::min(reading.edges.count, 0xFFFF));
    raw[kRawEdgeSide1] = static_cast<uint16_t>(reading.edges.shadow_before);
    raw[kRawEdgeSide2] = static_cast<uint16_t>(reading.edges.shadow_after);
    raw[kRawSetPoint] = set0[kTeachValue];

    const int height = *std::max_element(reading.pixels.begin(), reading.pixels.end());
    raw[kRawVideoHeight] = static_cast<uint16_t>(height);

    if (reading.value) {
        const int v = *reading.value;
        raw[kRawValue] = static_cast<uint16_t>(v);
        // Slope and offset are 32-bit values split over two words each. With v = 500, slope 2048
        // and offset 32767 + 100, um is 500 × 2048 / 1024 + 100 = 1100. The result is clamped to
        // 0..0xFFFFFFFF before its halves are stored.
        const uint32_t slope = set1[kUmSlopeLow] | static_cast<uint32_t>(set1[kUmSlopeHigh]) << 16;
        const uint32_t offset = set1[kUmOffsetLow] | static_cast<uint32_t>(set1[kUmOffsetHigh])
                                                         << 16;
        const int64_t um = static_cast<int64_t>(v) * slope / kUmSlopeOne +
                           (static_cast<int64_t>(offset) - kUmOffsetBias);
        const uint32_t um32 = static_cast<uint32_t>(std::clamp<int64_t>(um, 0, 0xFFFFFFFF));
        raw[kRawValueUmLow] = static_cast<uint16_t>(um32 & 0xFFFF);
        raw[kRawValueUmHigh] = static_cast<uint16_t>(um32 >> 16);

        // The range widens only on measured values.
        analog_max_ = std::max(analog_max_, v);
        analog_min_ = std::min(analog_min_, v);

        // OUT0 above the tolerance band, OUT1 below it.
        const int set_point = set0[kTeachValue];
        // With set point 300, upper tolerance 10 and lower tolerance 5, v = 311 gives 1 and v =
        // 294 gives 2, while 295 to 310 leave the outputs at 0.
        if (v > set_point + set0[kUpperTolerance]) {
            raw[kRawOutputs] = 1;
        } else if (v < set_point - set0[kLowerTolerance]) {
            raw[kRawOutputs] = 2;
        }
    } else {
        raw[kRawOutputs] = 3;  // nothing to measure: both outputs signal it
    }
    raw[kRawAnalogMax] = static_cast<uint16_t>(analog_max_);
    raw[kRawAnalogMin] = static_cast<uint16_t>(analog_min_);

    // The diagnostic words are filled only from kDiagnosticsFirmware on; older profiles leave them
    // 0.
    if (diagnostics) {
        uint16_t diag = 0;
        const uint16_t mode = set1[kDiagnosticsMode];
        // Bit 1 of the mode reports the edge count in the low bits, capped at 15, plus a flag for
        // one, two, or three or more edges.
        if (mode & 0x2) {
            const int count = reading.edges.count;
            diag |= static_cast<uint16_t>(std::min(count, 15));
            diag |= count == 1   ? kDiagOneEdge
                    : count == 2 ? kDiagTwoEdges
                    : count >= 3 ? kDiagThreeOrMoreEdges
                                 : 0;
        }
        // Bit 0 flags a peak below the lower video limit's percentage of full scale, and a peak at
        // full scale minus one or above.
        if (mode & 0x1) {
            if (height < full_scale * set1[kLowerVideoLimit] / 100) {
                diag |= kDiagVideoLow;
            }
            if (height >= full_scale - 1) {
                diag |= kDiagVideoSaturated;
            }
        }
        raw[kRawDiagnostics] = diag;
        // At time 1.75 s, a quarter of the 7 s period, this gives 512 + 200 = 712.
        raw[kRawPaperAnalog] = static_cast<uint16_t>(std::lround(
            kPaperMiddle +
            kPaperSwing * std::sin(2 * 3.14159265358979 * request.time / kPaperPeriod)));
        raw[kRawPaperAutoThd] =
            set0[kPaperTriggMode] == kPaperTriggAuto ? static_cast<uint16_t>(kPaperMiddle) : 0;
    }

    // raw[0] lands in word 2 and raw[1..15] in words 3 to 17.
    Frame frame = AnswerFrame(wire::kAnswerStatus, wire::kMeasure, raw[0]);
    for (int i = 1; i < 16; ++i) {
        PutWord(frame, 2 + i, raw[i]);
    }
    return FrameAnswer(frame);
}

// The curve type comes from payload word 0 and the start point from the parameter. Each word goes
// out high byte first as a raw answer, and points past 255 read 0, so offset 192 returns points
// 192 up to 192 + kDataBlockWords − 1.
Answer Firmware::DataBlock(const Request& request) {
    const int type = request.payload[0];
    const int offset = request.param;
    const Curve* source = &video_;
    // Stored curves are returned as they are; any other type means the video signal.
    if (type == kThresholdCurve1 || type == kThresholdCurve2 || type == kVideoLimitCurve) {
        source = &curves[type];
    } else if (offset == 0) {
        // A new video signal starts with its first block; the other three continue it.
        video_ = VideoSignal(Read(request.time).pixels);
    }
    Answer answer;
    answer.bytes.reserve(2 * kDataBlockWords);
    for (int i = 0; i < kDataBlockWords; ++i) {
        const int point = offset + i;
        const uint16_t value = point < 256 ? (*source)[point] : 0;
        answer.bytes.push_back(static_cast<uint8_t>(value >> 8));
        answer.bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    }
    return answer;
}

Answer Firmware::HardwareInfo(const Request& request) {
    // Word 2 carries the family. The serial goes out high half in word 4 and low half in word 5,
    // and word 9 is always 0.
    Frame frame = AnswerFrame(wire::kAnswerStatus, request.command, profile_.family);
    PutWord(frame, 3, profile_.revision);
    PutWord(frame, 4, static_cast<uint16_t>(profile_.serial >> 16));
    PutWord(frame, 5, static_cast<uint16_t>(profile_.serial & 0xFFFF));
    PutWord(frame, 6, profile_.pixel_count);
    PutWord(frame, 7, profile_.table_length);
    PutWord(frame, 8, profile_.pixel_pitch_nm);
    PutWord(frame, 9, 0);
    PutWord(frame, 10, profile_.firmware_version);
    PutWord(frame, 11, profile_.model);
    PutWord(frame, 12, profile_.video_scale);
    return FrameAnswer(frame);
}

Answer Firmware::ResetAnalog(const Request& request) {
    ResetAnalogRange();
    return FrameAnswer(AnswerFrame(wire::kAnswerStatus, request.command, request.param));
}

Answer Firmware::StoreAutoThreshold(const Request& request) {
    // Meant to be run with the light path free: the video signal seen now becomes the reference
    // of the threshold curve (at the given percentage) and of the video-limit curve.
    const int percent = request.param;
    const int type = request.payload[0];
    video_ = VideoSignal(Read(request.time).pixels);
    // Only the two threshold types replace a curve and make it active; the video-limit curve is
    // rebuilt for any type.
    if (type == kThresholdCurve1 || type == kThresholdCurve2) {
        curves[type] = Scaled(video_, percent);
        active_threshold_ = type;
    }
    curves[kVideoLimitCurve] = Scaled(video_, ram[1][kLowerVideoLimit]);
    // The percentage goes into both RAM and EEPROM, so StartApplication keeps it and InitialCurves
    // uses it.
    ram[1][kVideoThdAuto] = static_cast<uint16_t>(percent);
    eeprom[1][kVideoThdAuto] = static_cast<uint16_t>(percent);
    Frame frame = AnswerFrame(wire::kAnswerStatus, request.command, request.param);
    PutWord(frame, 3, static_cast<uint16_t>(type));
    return FrameAnswer(frame);
}

Answer Firmware::PagePrepare(const Request& request) {
    const int address = request.param;
    // The address must start a page counted from kMemoryBase, and the whole page must fit.
    // kMemoryBase + 256 passes; kMemoryBase + 8 gets the error status, and nothing is erased.
    const bool page_start = (address - kMemoryBase) % kPageWords == 0;
    const bool valid = page_start && ValidMemoryRange(address, kPageWords);
    if (valid) {
        std::fill_n(memory.begin() + (address - kMemoryBase), kPageWords, kErasedWord);
    }
    return FrameAnswer(
        AnswerFrame(valid ? wire::kAnswerStatus : kStatusError, request.command, request.param));
}

Answer Firmware::MemoryWrite(const Request& request) {
    const int address = request.param;
    const int count = request.payload[0];
    // The counter advances on each write only while the fault is set, invalid writes included. On
    // the N-th write nothing is stored, yet the status stays good if the range is valid, and the
    // echo's first data word (word 4) is inverted.
    const bool refused = request.faults.bad_write_ack > 0 &&
                         ++request.counters.writes == request.faults.bad_write_ack;
    // The count comes from payload word 0; 0 or more than kBlockWords is invalid.
    const bool valid = count <= kBlockWords && ValidMemoryRange(address, count);
    if (valid && !refused) {
        std::copy_n(request.payload.begin() + 1, count, memory.begin() + (address - kMemoryBase));
    }
    // The acknowledgement echoes command, address, count and the data as they were stored.
    Frame frame = request.frame;
    PutWord(frame, 0, valid ? wire::kAnswerStatus : kStatusError);
    if (refused) {
        PutWord(frame, 4, static_cast<uint16_t>(~request.payload[1]));
    }
    return FrameAnswer(frame);
}

Answer Firmware::MemoryRead(const Request& request) {
    const int address = request.param;
    const int asked = request.payload[0];
    // A count outside 1..kBlockWords reads a full block.
    const int count = asked >= 1 && asked <= kBlockWords ? asked : kBlockWords;
    const bool refused = request.faults.bad_read_status > 0 &&
                         ++request.counters.reads == request.faults.bad_read_status;
    const bool valid = ValidMemoryRange(address, count);
    Frame frame = AnswerFrame(valid && !refused ? wire::kAnswerStatus : kStatusError,
                              request.command, request.param);
    PutWord(frame, 3, static_cast<uint16_t>(count));
    // A refused read still carries the data; only the status word turns to the error value.
    if (valid) {
        for (int i = 0; i < count; ++i) {
            PutWord(frame, 4 + i, memory[address - kMemoryBase + i]);
        }
    }
    return FrameAnswer(frame);
}

Answer Firmware::Restart(const Request& request) {
    // Only the key 0x5555 with no refuse fault is accepted, and word 2 of the reply tells the
    // outcome. The status fault replaces word 0 either way.
    const bool accepted = !request.faults.refuse_restart && request.param == kRestartKey;
    const uint16_t status = request.faults.restart_status >= 0
                                ? static_cast<uint16_t>(request.faults.restart_status)
                                : wire::kAnswerStatus;
    Answer answer = FrameAnswer(
        AnswerFrame(status, request.command, accepted ? kRestartAccepted : kRestartRefused));
    if (accepted) {
        answer.after = After::kEnterBootLoader;
    }
    return answer;
}

Answer Firmware::BaudChange(const Request& request) {
    const int index = request.param;
    const int baud = wire::BaudOfIndex(index);
    // Indexes above 4 are stored as 1, but the answer still names the baud rate that BaudOfIndex
    // gives for the index.
    ram[1][kRs232Baudrate] = static_cast<uint16_t>(index <= 4 ? index : 1);
    Answer answer = FrameAnswer(AnswerFrame(wire::kAnswerStatus, request.command, request.param));
    answer.after = After::kSwitchBaud;
    answer.baud = baud;
    return answer;
}

}  // namespace mirx::sensor
