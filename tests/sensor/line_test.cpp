// The line: rates, pacing, resynchronisation and the device node itself.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <thread>

#include "tests/sensor/fixture.h"

namespace mirx::sensor::testing {
namespace {

// Checks the simulated line: baud changes made by command 190, frames sent at the wrong rate
// (logged but unanswered), a floor on how fast exchanges can go at 19200 baud, resynchronisation
// after broken or noisy input, and opening the pseudo-terminal by a symbolic link or a second
// time. Each test starts from SensorTest's fresh sensor and a client at 19200 baud. The sensor's
// Frames log, with each frame's baud and rate_matched flag, shows what the sensor received even
// when it sent nothing back. ResyncTest replaces SetUp so it can set the sensor's frame_gap from
// its case before the sensor starts.
struct BaudCase {
    uint16_t index;
    int baud;
};

void PrintTo(const BaudCase& c, std::ostream* os) {
    *os << "index " << c.index << ", " << c.baud << " baud";
}

class BaudChangeTest : public SensorTest, public ::testing::WithParamInterface<BaudCase> {};

// The acknowledgement carries 190 and the index, and it arrives at 19200 before the rate changes.
// The cases with a target of 19200 are index 1 and index 9; index 9 is outside 0 to 4 and leaves
// the rate where it was. Both skip the old-rate check.
TEST_P(BaudChangeTest, AcknowledgedAtTheOldRateThenAnsweredOnlyAtTheNew) {
    const BaudCase& c = GetParam();
    const Bytes ack = client->Exchange(Request(190, c.index), 36);
    ASSERT_EQ(ack.size(), 36u) << "the acknowledgement comes at 19200";
    EXPECT_EQ(WordAt(ack, 1), 190);
    EXPECT_EQ(WordAt(ack, 2), c.index);
    if (c.baud != 19200) {
        EXPECT_TRUE(client->Exchange(Request(5), 36).empty()) << "no answer at the old rate";
        // The frame sent at the old rate is still logged, but it is flagged as not matching the
        // sensor's rate.
        EXPECT_FALSE(sensor->Frames().back().rate_matched);
    }
    ASSERT_TRUE(client->SetBaud(c.baud));
    const Bytes echo = client->Exchange(Request(5), 36);
    ASSERT_EQ(echo.size(), 36u);
    EXPECT_EQ(WordAt(echo, 1), 5);
    EXPECT_EQ(sensor->Baud(), c.baud);
}

INSTANTIATE_TEST_SUITE_P(Indexes, BaudChangeTest,
                         ::testing::Values(BaudCase{4, 115200}, BaudCase{0, 9600},
                                           BaudCase{2, 38400}, BaudCase{3, 57600},
                                           BaudCase{1, 19200}, BaudCase{9, 19200}),
                         [](const auto& info) {
                             return "Index" + std::to_string(info.param.index);
                         });

class MismatchedRateTest : public SensorTest, public ::testing::WithParamInterface<int> {};

TEST_P(MismatchedRateTest, NothingComesBack) {
    // The sensor stays at 19200, so a request at any other rate is logged with the client's baud
    // and left unanswered. Switching back to 19200 restores the answers.
    ASSERT_TRUE(client->SetBaud(GetParam()));
    EXPECT_TRUE(client->Exchange(Request(5), 36).empty());
    const ReceivedFrame logged = sensor->Frames().back();
    EXPECT_EQ(logged.baud, GetParam());
    EXPECT_FALSE(logged.rate_matched);
    ASSERT_TRUE(client->SetBaud(19200));
    EXPECT_EQ(client->Exchange(Request(5), 36).size(), 36u);
}

INSTANTIATE_TEST_SUITE_P(Rates, MismatchedRateTest, ::testing::Values(9600, 38400, 57600, 115200));

TEST_F(SensorTest, ExchangesTakeAtLeastTheTimeTheLineNeeds) {
    constexpr int kExchanges = 100;
    // Each exchange moves 72 bytes (a 36-byte request and a 36-byte answer) at 10 bit times per
    // byte. 100 × 720 / 19200 = 3.75 s.
    constexpr double kLineTime = kExchanges * 72 * 10.0 / 19200;  // request and answer
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kExchanges; ++i) {
        ASSERT_EQ(client->Exchange(Request(8), 36).size(), 36u) << "exchange " << i;
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(elapsed, kLineTime);
}

struct Chunk {
    Bytes bytes;
    int baud;
    double pause;  // seconds before the next chunk
};

// A gap that must break a frame lasts far longer than the sensor's limit, and a frame that must
// survive is given a limit far longer than a loaded machine's stall between two writes.
constexpr double kBreakingPause = 0.5;  // against the default limit of about 10 ms
constexpr double kLongGapLimit = 5.0;
constexpr double kAnswerLimit =
    10.0;  // answers come within milliseconds; this is for a slow machine

// answers is the number of 36-byte answers expected. Every logged frame that matched the rate must
// begin with the bytes in logged.
struct ResyncCase {
    const char* name;
    std::vector<Chunk> chunks;
    double frameGap;  // the sensor's limit for a broken frame; 0 for its default
    std::size_t answers;
    Bytes logged;  // the frame the sensor took and answered, when answers > 0
};

void PrintTo(const ResyncCase& c, std::ostream* os) {
    *os << c.name;
}

Bytes Concat(const Bytes& a, const Bytes& b) {
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// n must not exceed bytes.size().
Bytes Head(const Bytes& bytes, std::size_t n) {
    return Bytes(bytes.begin(), bytes.begin() + n);
}

// The payload 1, 2, 3 makes the answered frame recognisable in the log.
const Bytes kEcho = Request(5, 0, Payload{1, 2, 3});
// A command-5 request with its second byte overwritten to 0xAA, the case the table calls a wrong
// sync word.
const Bytes kWrongSync = [] {
    Bytes frame = Request(5);
    frame[1] = 0xAA;
    return frame;
}();
// Bytes 10 onwards, so Head(kEcho, 10) followed by kEchoTail rebuilds kEcho exactly.
const Bytes kEchoTail(kEcho.begin() + 10, kEcho.end());

// With the default limit a 0.5 s pause drops the bytes before it. Under kLongGapLimit the same
// pause joins the two halves of a frame. The five noise bytes are skipped before the frame.
const ResyncCase kResyncCases[] = {
    {"PartialFrameThenGap",
     {{Head(kEcho, 20), 19200, kBreakingPause}, {kEcho, 19200, 0}},
     0,
     1,
     kEcho},
    {"NoiseBeforeTheSync",
     {{Concat(Bytes{0x12, 0x34, 0x55, 0x00, 0x00}, kEcho), 19200, 0}},
     kLongGapLimit,
     1,
     kEcho},
    {"FrameInTwoWrites",
     {{Head(kEcho, 10), 19200, 0}, {kEchoTail, 19200, 0}},
     kLongGapLimit,
     1,
     kEcho},
    {"PauseWithinTheSetLimit",
     {{Head(kEcho, 10), 19200, kBreakingPause}, {kEchoTail, 19200, 0}},
     kLongGapLimit,
     1,
     kEcho},
    {"TwoFramesInOneWrite", {{Concat(kEcho, kEcho), 19200, 0}}, kLongGapLimit, 2, kEcho},
    {"WrongSyncWordThenFrame",
     {{kWrongSync, 19200, kBreakingPause}, {kEcho, 19200, 0}},
     0,
     1,
     kEcho},
};

class ResyncTest : public SensorTest, public ::testing::WithParamInterface<ResyncCase> {
  protected:
    void SetUp() override {
        Options options = DefaultOptions();
        // 0 keeps the sensor's default gap limit.
        options.frame_gap = GetParam().frameGap;
        Begin(std::move(options));
    }
};

TEST_P(ResyncTest, TheNextWholeFrameIsAnswered) {
    const ResyncCase& c = GetParam();
    for (const Chunk& chunk : c.chunks) {
        ASSERT_TRUE(client->SetBaud(chunk.baud));
        ASSERT_TRUE(client->Write(chunk.bytes));
        if (chunk.pause > 0) {
            // The gap is the input under test.
            std::this_thread::sleep_for(std::chrono::duration<double>(chunk.pause));
        }
    }
    // Waits for exactly the expected answers. The quiet read after it catches any extra answer,
    // such as one for the dropped partial frame.
    const Bytes answers = client->Read(36 * c.answers, kAnswerLimit);
    EXPECT_EQ(answers.size(), 36 * c.answers);
    EXPECT_TRUE(client->ReadQuiet(0.2).empty());
    std::size_t matched = 0;
    for (const ReceivedFrame& frame : sensor->Frames()) {
        if (frame.rate_matched) {
            ++matched;
            // Compares over logged's length, so each matched frame must hold at least that many
            // bytes.
            EXPECT_TRUE(std::equal(c.logged.begin(), c.logged.end(), frame.bytes.begin()));
        }
    }
    EXPECT_EQ(matched, c.answers);
}

INSTANTIATE_TEST_SUITE_P(Rule, ResyncTest, ::testing::ValuesIn(kResyncCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SensorTest, AProgramOpensTheDeviceThroughASymbolicLink) {
    // The process id in the directory name keeps test runs in parallel processes from clashing.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("mirx-sensor-link-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path link = dir / "com1";
    std::filesystem::create_symlink(sensor->SlavePath(), link);
    {
        LineClient through_link(link.string());
        ASSERT_TRUE(through_link.ok());
        EXPECT_EQ(through_link.Exchange(Request(5), 36).size(), 36u);
    }
    std::filesystem::remove_all(dir);
}

TEST_F(SensorTest, TheDeviceCanBeClosedAndOpenedAgain) {
    ASSERT_EQ(client->Exchange(Request(5), 36).size(), 36u);
    // Closes the fixture's client before opening the slave path a second time.
    client.reset();
    LineClient again(sensor->SlavePath());
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.Exchange(Request(10), 36).size(), 36u);
}

TEST_F(SensorTest, PacingCanBeTurnedOff) {
    // The client is dropped before the sensor because it holds the sensor's slave path. Then both
    // are rebuilt with pacing off.
    client.reset();
    sensor.reset();
    Options options = DefaultOptions();
    options.pacing = false;
    Begin(options);
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(client->Exchange(Request(9, 0, Payload{0}), 128).size(), 128u);
    }
}

}  // namespace
}  // namespace mirx::sensor::testing
