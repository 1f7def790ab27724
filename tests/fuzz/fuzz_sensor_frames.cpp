// Any byte stream, cut into reads at any rates and with any pauses, as the stand-in sensor takes
// it apart into frames: each frame is 36 bytes in a row of the stream at one rate, beginning with
// the sync; no byte is lost from the count; a frame after a pause or a rate change is taken whole
// whatever came before. Every frame then gets the firmware's answer of its kind.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sensor/firmware.h"
#include "sensor/line.h"
#include "sensor/sensor.h"
#include "tests/fuzz/target_support.h"

namespace {

using mirx::sensor::AssembledFrame;
using mirx::sensor::Clock;
using mirx::sensor::FrameAssembler;
namespace wire = mirx::sensor::wire;

void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

constexpr int kRates[] = {9600, 19200, 38400, 115200};
constexpr int kGapBytes = 8;  // the pause, in byte times, that drops a partial frame

struct Stream {
    std::string bytes;              // everything fed, in order
    std::vector<int> rate;          // the rate each byte came at
    std::vector<bool> pauseBefore;  // the byte came after a pause over the limit
};

// Feeds one read and checks the frames it completed against the stream.
void Feed(FrameAssembler& assembler, Stream& stream, const std::string& bytes, int baud,
          Clock::time_point& now, bool pause, std::vector<AssembledFrame>& frames) {
    if (bytes.empty()) {
        const std::size_t before = frames.size();
        assembler.Feed(nullptr, 0, baud, now, {}, {}, frames);
        Check(frames.size() == before);
        return;
    }
    const Clock::duration byteTime = mirx::sensor::ByteTime(baud);
    const Clock::duration gapLimit = kGapBytes * byteTime;
    now += pause ? gapLimit + 2 * byteTime : byteTime;  // the first byte's arrival
    const Clock::time_point first = now;
    const std::size_t base = stream.bytes.size();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        stream.bytes += bytes[i];
        stream.rate.push_back(baud);
        stream.pauseBefore.push_back(i == 0 && pause);
    }
    const std::size_t before = frames.size();
    assembler.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), baud, first,
                   byteTime, gapLimit, frames);
    now = first + static_cast<int64_t>(bytes.size() - 1) * byteTime;
    for (std::size_t f = before; f < frames.size(); ++f) {
        const AssembledFrame& frame = frames[f];
        Check(frame.bytes[0] == 0x00 && frame.bytes[1] == 0x55);
        Check(frame.baud == baud);
        // Which byte of the read ended the frame, from its arrival.
        const auto offset = (frame.arrival - first) / byteTime;
        Check(offset >= 0 && static_cast<std::size_t>(offset) < bytes.size());
        const std::size_t end = base + static_cast<std::size_t>(offset) + 1;
        Check(end >= wire::kFrameBytes);
        const std::size_t begin = end - wire::kFrameBytes;
        for (std::size_t i = begin; i < end; ++i) {
            Check(static_cast<uint8_t>(stream.bytes[i]) == frame.bytes[i - begin]);
            Check(stream.rate[i] == baud);
            Check(i == begin || !stream.pauseBefore[i]);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mirx_fuzz::Input in(data, size);
    FrameAssembler assembler;
    Stream stream;
    std::vector<AssembledFrame> frames;
    Clock::time_point now{};
    int baud = kRates[1];

    while (!in.empty()) {
        const uint8_t head = in.Byte();
        const std::string bytes = in.Bytes(head & 0x3F);
        if (head & 0x40)
            baud = kRates[in.Byte() % 4];
        Feed(assembler, stream, bytes, baud, now, (head & 0x80) != 0, frames);
    }
    const std::size_t fed = stream.bytes.size();
    const std::size_t accounted = frames.size() * wire::kFrameBytes + assembler.dropped();
    Check(accounted <= fed && fed - accounted < wire::kFrameBytes);

    // Whatever came before, a whole frame after a pause is taken as it is.
    std::string frame(wire::kFrameBytes, '\0');
    frame[1] = 0x55;
    for (int i = 2; i < wire::kFrameBytes; ++i)
        frame[i] = static_cast<char>(i);
    const std::size_t count = frames.size();
    Feed(assembler, stream, frame, baud, now, true, frames);
    Check(frames.size() == count + 1);

    // And the firmware answers every frame with a frame, raw bytes or nothing, never more.
    const std::vector<std::string> names = mirx::sensor::ProfileNames();
    mirx::sensor::Firmware firmware(*mirx::sensor::FindProfile(names[fed % names.size()]));
    mirx::sensor::FaultCounters counters;
    double time = 0;
    for (const AssembledFrame& f : frames) {
        const mirx::sensor::Answer answer = firmware.Handle(f.bytes, time += 0.01, {}, counters);
        Check(!answer.frame || answer.bytes.size() == wire::kFrameBytes);
        Check(answer.bytes.size() <= 1024);
        Check(answer.after != mirx::sensor::After::kSwitchBaud || answer.baud > 0);
    }
    return 0;
}
