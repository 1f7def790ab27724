// The sensor's application firmware: one answer for each frame of the command table, and the
// memories those answers read and write. No input or output of its own; the line runner feeds it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sensor/scene.h"
#include "sensor/sensor.h"
#include "sensor/wire.h"

namespace mirx::sensor {

// Words of parameter set 0 and set 1 in their payload order.
enum Set0Word {
    kPower = 0,
    kPowerMode = 1,
    kPolarity = 2,
    kEvalMode = 3,
    kEvalBegin = 4,
    kEvalEnd = 5,
    kTeachValue = 6,
    kUpperTolerance = 7,
    kLowerTolerance = 8,
    kAverage = 9,
    kTriggerMode = 10,
    kAnalogOutMode = 11,
    kPaperTriggThd = 12,
    kPaperTriggMode = 13,
    kVideoThdMode = 14,
};
enum Set1Word {
    kVideoThdFix = 0,
    kVideoThdAuto = 1,
    kRs232Mode = 2,
    kRs232Baudrate = 3,
    kFilterType = 4,
    kAnalogZoomMode = 5,
    kLowerVideoLimit = 6,
    kDiagnosticsMode = 7,
    kLinearCorrectMode = 8,
    kPara10 = 9,
    kPara11 = 10,
    kUmSlopeLow = 11,
    kUmSlopeHigh = 12,
    kUmOffsetLow = 13,
    kUmOffsetHigh = 14,
};

// Words of a measurement answer (answer words 2 to 17).
enum RawWord {
    kRawEdge1 = 0,
    kRawEdge2 = 1,
    kRawValue = 2,
    kRawValueUmLow = 3,
    kRawValueUmHigh = 4,
    kRawSetPoint = 5,
    kRawDiagnostics = 6,
    kRawEdgeCount = 7,
    kRawEdgeSide1 = 8,
    kRawEdgeSide2 = 9,
    kRawPaperAnalog = 10,
    kRawAnalogMax = 11,
    kRawAnalogMin = 12,
    kRawOutputs = 13,
    kRawVideoHeight = 14,
    kRawPaperAutoThd = 15,
};

// Diagnostics bits of a measurement answer.
inline constexpr uint16_t kDiagEdgeCountMask = 0x000F;  // edges found, at most 15
inline constexpr uint16_t kDiagOneEdge = 0x0010;
inline constexpr uint16_t kDiagTwoEdges = 0x0020;
inline constexpr uint16_t kDiagThreeOrMoreEdges = 0x0040;
inline constexpr uint16_t kDiagVideoLow = 0x0080;
inline constexpr uint16_t kDiagVideoSaturated = 0x0100;

// Diagnostics and the paper trigger exist from this firmware version on.
inline constexpr int kDiagnosticsFirmware = 322;

// Start values of both sets, in RAM and EEPROM.
extern const ParaSet kDefaultSet0;
extern const ParaSet kDefaultSet1;

inline constexpr int kFirmwareTextBytes = 72;
inline constexpr int kDataBlockWords = 64;

enum class After { kNothing, kSwitchBaud, kEnterBootLoader };

struct Answer {
    std::vector<uint8_t> bytes;  // empty: no answer
    bool frame = false;          // a 36-byte answer frame rather than raw bytes
    After after = After::kNothing;
    int baud = 0;  // the new rate of kSwitchBaud
};

struct FaultCounters {
    int writes = 0;  // 0xB6 frames since the faults were set
    int reads = 0;   // 0xB8 frames
};

class Firmware {
  public:
    explicit Firmware(Profile profile);

    void SetProfile(Profile profile);
    const Profile& profile() const { return profile_; }
    Scene& scene() { return scene_; }

    // Answers one frame. time is the sensor's clock in seconds; faults that change what the
    // firmware does (restart refused, a bad write or read) come in with their counters.
    Answer Handle(const wire::Frame& request, double time, const Faults& faults,
                  FaultCounters& counters);

    // Power-on: RAM sets from the EEPROM, analog maximum and minimum reset.
    void StartApplication();

    // Name of a command for logs, or null for a command the firmware does not know.
    static const char* CommandName(uint16_t command);

    std::array<ParaSet, 2> ram;
    std::array<ParaSet, 2> eeprom;
    DataMemory memory{};
    std::array<Curve, 4> curves{};  // by data type; 0 unused

  private:
    struct Request;
    struct CommandRow;
    static const CommandRow* FindCommand(uint16_t command);

    Answer SendSet(const Request& request);
    Answer GetSet(const Request& request);
    Answer Echo(const Request& request);
    Answer Teach(const Request& request);
    Answer FirmwareText(const Request& request);
    Answer Measure(const Request& request);
    Answer DataBlock(const Request& request);
    Answer HardwareInfo(const Request& request);
    Answer ResetAnalog(const Request& request);
    Answer StoreAutoThreshold(const Request& request);
    Answer PagePrepare(const Request& request);
    Answer MemoryWrite(const Request& request);
    Answer MemoryRead(const Request& request);
    Answer Restart(const Request& request);
    Answer BaudChange(const Request& request);

    struct Reading {
        std::vector<uint16_t> pixels;
        Edges edges;
        std::optional<int> value;
    };
    Reading Read(double time) const;
    Optics CurrentOptics() const;
    int FullScale() const;
    void ResetAnalogRange();
    void InitialCurves();

    Profile profile_;
    Scene scene_;
    int active_threshold_ = kThresholdCurve1;
    int analog_max_ = 1;
    int analog_min_ = 1;
    Curve video_{};  // the video signal of the last measurement or first block
};

}  // namespace mirx::sensor
