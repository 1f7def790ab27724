// Every command of the command table, answered with the layout the programs read.
#include <functional>

#include "tests/sensor/fixture.h"

namespace mirx::sensor::testing {
namespace {

// Holds 0xBEEF, 0 and 0xFFFF, so a transfer must keep high bytes, zero words and all-ones words
// through the big-endian round trip.
constexpr Payload kSample = {11, 22,   33,   44,   55,     66, 77,    88,
                             99, 1000, 2000, 3000, 0xBEEF, 0,  0xFFFF};

// Cuts or pads with spaces to the 72-byte answer. Example: "MIRX-75 special" is 15 characters plus
// 57 spaces.
std::string Padded(const std::string& text) {
    std::string padded = text.substr(0, 72);
    padded.resize(72, ' ');
    return padded;
}

// check runs after the generic checks on status, type and silence, with the sensor and client for
// state checks.
struct CommandCase {
    const char* name;
    uint16_t command;
    uint16_t param;
    Payload payload;
    std::size_t length;  // of the answer
    int type;            // answer word 1, or -1 for a raw answer
    std::function<void(const Bytes& answer, Sensor& sensor, LineClient& client)> check;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

const CommandCase kCommandCases[] = {
    {"SendRamSet1", 1, 1, kSample, 36, 1,
     [](const Bytes& a, Sensor& s, LineClient&) {
         // Send RAM to set 1 echoes the set number and payload, changes RAM set 1 only, and leaves
         // EEPROM set 1 at its start value.
         EXPECT_EQ(WordAt(a, 2), 1);
         EXPECT_EQ(Words3To17(a), kSample);
         EXPECT_EQ(s.Ram(1), kSample);
         EXPECT_EQ(s.Eeprom(1), kStartSet1);
     }},
    {"GetRamSet0",
     2,
     0,
     {},
     36,
     2,
     [](const Bytes& a, Sensor&, LineClient&) { EXPECT_EQ(Words3To17(a), kStartSet0); }},
    {"SendEepromSet0", 3, 0, kSample, 36, 3,
     [](const Bytes& a, Sensor& s, LineClient&) {
         EXPECT_EQ(Words3To17(a), kSample);
         EXPECT_EQ(s.Eeprom(0), kSample);
         EXPECT_EQ(s.Ram(0), kStartSet0);
     }},
    {"GetEepromSet1",
     4,
     1,
     {},
     36,
     4,
     [](const Bytes& a, Sensor&, LineClient&) {
         EXPECT_EQ(WordAt(a, 2), 1);
         EXPECT_EQ(Words3To17(a), kStartSet1);
     }},
    {"Echo", 5, 0, kSample, 36, 5,
     [](const Bytes& a, Sensor&, LineClient&) { EXPECT_EQ(Words3To17(a), kSample); }},
    {"Teach", 6, 0, kStartSet0, 36, 6,
     [](const Bytes& a, Sensor& s, LineClient&) {
         // The answer equals RAM set 0 afterwards, and word 6 differs from the start set because
         // teaching replaces it with the position measured from the pinned edges.
         const Payload taught = Words3To17(a);
         EXPECT_EQ(taught, s.Ram(0));
         EXPECT_NE(taught[6], kStartSet0[6]) << "the set-point is the position measured now";
     }},
    {"FirmwareText",
     7,
     0,
     {},
     72,
     -1,
     [](const Bytes& a, Sensor& s, LineClient&) {
         // A raw answer with no status word: the profile's firmware text, padded to 72 bytes.
         EXPECT_EQ(std::string(a.begin(), a.end()), Padded(s.GetProfile().firmware_text));
     }},
    {"Measurement", 8, 0, kStartSet0, 36, 8,
     [](const Bytes& a, Sensor&, LineClient&) {
         EXPECT_GT(WordAt(a, kEdge1), 0);
         EXPECT_GT(WordAt(a, kEdge2), WordAt(a, kEdge1));
         EXPECT_EQ(WordAt(a, kValue), WordAt(a, kEdge2)) << "Eval-Mode 1 measures the second edge";
         EXPECT_EQ(WordAt(a, kSetPoint), kStartSet0[6]);
         EXPECT_EQ(WordAt(a, kEdgeCount), 2);
     }},
    {"VideoBlock",
     9,
     0,
     {},
     128,
     -1,
     [](const Bytes& a, Sensor&, LineClient&) {
         // 128 bytes hold 64 words. Each must be below 1024, and at least one above 409.
         int lit = 0;
         for (int i = 0; i < 64; ++i) {
             EXPECT_LT(WordAt(a, i), 1024) << "point " << i;
             lit += WordAt(a, i) > 409;
         }
         EXPECT_GT(lit, 0);
     }},
    {"HardwareInformation",
     10,
     0,
     {},
     36,
     10,
     [](const Bytes& a, Sensor&, LineClient&) {
         // expected[w - 2] is the value of answer word w, for words 2 to 12.
         const uint16_t expected[] = {103, 1, 1, 9465, 4096, 1024, 15875, 0, 324, 20650, 1024};
         for (int w = 2; w <= 12; ++w) {
             EXPECT_EQ(WordAt(a, w), expected[w - 2]) << "word " << w;
         }
     }},
    {"ResetAnalog", 11, 0, {}, 36, 11, [](const Bytes&, Sensor&, LineClient&) {}},
    {"StoreAutoThreshold",
     13,
     60,
     {1},
     36,
     13,
     [](const Bytes& a, Sensor& s, LineClient&) {
         // The parameter 60 is echoed, and with payload word 0 equal to 1 it lands in word 1 of
         // RAM set 1.
         EXPECT_EQ(WordAt(a, 2), 60);
         EXPECT_EQ(WordAt(a, 3), 1);
         EXPECT_EQ(s.Ram(1)[1], 60);
     }},
    {"PageClear", 0xB4, 0x1800, Payload{0xAA, 0xAA, 0xAA}, 36, 0xB4,
     [](const Bytes& a, Sensor& s, LineClient&) {
         // After address 0x1800, the test checks memory indexes 0x800 to 0x8FF, and every one must
         // be erased to 0xFFFF.
         EXPECT_EQ(WordAt(a, 2), 0x1800);
         const DataMemory memory = s.Memory();
         for (int i = 0x800; i < 0x900; ++i) {
             ASSERT_EQ(memory[i], 0xFFFF) << "word " << i;
         }
     }},
    {"MemoryWrite", 0xB6, 0x1808, Payload{8, 1, 2, 3, 4, 5, 6, 7, 8}, 36, 0xB6,
     [](const Bytes& a, Sensor& s, LineClient&) {
         // Bytes 2 to 23 are command, address, count 8 and eight data words, 11 words in all. Byte
         // 0–1 differs because the answer starts with the status word instead of 0x0055.
         const Bytes sent = Request(0xB6, 0x1808, Payload{8, 1, 2, 3, 4, 5, 6, 7, 8});
         EXPECT_TRUE(std::equal(sent.begin() + 2, sent.begin() + 24, a.begin() + 2))
             << "command, address, count and data are echoed";
         EXPECT_EQ(s.Memory()[0x808 + 7], 8);
     }},
    {"MemoryRead", 0xB8, 0x1010, Payload{8}, 36, 0xB8,
     [](const Bytes& a, Sensor& s, LineClient&) {
         // Address 0x1010 with count 8 returns memory[0x10] to memory[0x17] in answer words 4 to
         // 11.
         const DataMemory memory = s.Memory();
         EXPECT_EQ(WordAt(a, 2), 0x1010);
         EXPECT_EQ(WordAt(a, 3), 8);
         for (int i = 0; i < 8; ++i) {
             EXPECT_EQ(WordAt(a, 4 + i), memory[0x10 + i]) << "word " << i;
         }
     }},
    {"Restart", 0xBB, 0x5555,
     Payload{0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA,
             0x5555, 0xAAAA, 0x5555, 0xAAAA},
     36, 0xBB,
     [](const Bytes& a, Sensor& s, LineClient&) {
         EXPECT_EQ(WordAt(a, 2), 0x00AA);
         EXPECT_TRUE(s.WaitForMode(Mode::kBootLoader, kModeLimit));
     }},
    {"BaudChange",
     190,
     2,
     {},
     36,
     190,
     [](const Bytes& a, Sensor& s, LineClient& c) {
         // The answer to parameter 2 still comes at 19200; only then does the client move to
         // 38400. The new rate is kept in RAM set 1 word 3.
         EXPECT_EQ(WordAt(a, 2), 2);
         ASSERT_TRUE(c.SetBaud(38400));
         EXPECT_EQ(c.Exchange(Request(5), 36).size(), 36u) << "answered at the new rate";
         EXPECT_EQ(s.Baud(), 38400);
         EXPECT_EQ(s.Ram(1)[3], 2);
     }},
};

class CommandTest : public SensorTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTest, AnsweredWithItsLayout) {
    const CommandCase& c = GetParam();
    // Pinned edges at 400 and 700 make the Teach and Measurement answers predictable.
    sensor->PinEdges(400, 700);
    const Bytes answer = client->Exchange(Request(c.command, c.param, c.payload), c.length);
    ASSERT_EQ(answer.size(), c.length);
    if (c.type >= 0) {
        EXPECT_EQ(WordAt(answer, 0), 0x00AA) << "status word";
        EXPECT_EQ(WordAt(answer, 1), c.type) << "answer type";
    }
    // Waits 100 ms of silence to show the answer is exactly length bytes long.
    EXPECT_TRUE(client->ReadQuiet(0.1).empty()) << "nothing follows the answer";
    c.check(answer, *sensor, *client);
}

INSTANTIATE_TEST_SUITE_P(CommandTable, CommandTest, ::testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

class UnknownCommandTest : public SensorTest, public ::testing::WithParamInterface<uint16_t> {};

// Exchange waits out its 1.5 s and returns empty, yet the frame is logged with its command, and
// the line is free for the next frame.
TEST_P(UnknownCommandTest, IsTakenInButNotAnswered) {
    const std::size_t before = sensor->FrameCount();
    EXPECT_TRUE(client->Exchange(Request(GetParam()), 36).empty());
    EXPECT_EQ(sensor->FrameCount(), before + 1);
    EXPECT_EQ(sensor->Frames().back().Command(), GetParam());
    EXPECT_EQ(client->Exchange(Request(5), 36).size(), 36u) << "the next frame is answered";
}

INSTANTIATE_TEST_SUITE_P(Codes, UnknownCommandTest, ::testing::Values(0, 12, 0x99, 0xFFFF));

struct TransferCase {
    const char* name;
    uint16_t send;
    uint16_t get;
    uint16_t set;
};

void PrintTo(const TransferCase& c, std::ostream* os) {
    *os << c.name;
}

class TransferTest : public SensorTest, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(TransferTest, GetReturnsWhatWasSent) {
    const TransferCase& c = GetParam();
    const Payload words = {1, 0, 1, 2, 40, 900, 450, 21, 11, 16, 3, 2, 100, 2, 1};
    ASSERT_EQ(client->Exchange(Request(c.send, c.set, words), 36).size(), 36u);
    const Bytes answer = client->Exchange(Request(c.get, c.set), 36);
    ASSERT_EQ(answer.size(), 36u);
    EXPECT_EQ(WordAt(answer, 1), c.get);
    EXPECT_EQ(Words3To17(answer), words);

    // Only the one set in the one memory changed.
    const bool ram = c.send == 1;
    const int other = c.set == 0 ? 1 : 0;
    const Payload& other_start = other == 0 ? kStartSet0 : kStartSet1;
    const Payload& same_start = c.set == 0 ? kStartSet0 : kStartSet1;
    EXPECT_EQ(ram ? sensor->Ram(other) : sensor->Eeprom(other), other_start);
    EXPECT_EQ(ram ? sensor->Eeprom(c.set) : sensor->Ram(c.set), same_start);
    const Bytes other_memory = client->Exchange(Request(ram ? 4 : 2, c.set), 36);
    EXPECT_EQ(Words3To17(other_memory), same_start);
}

INSTANTIATE_TEST_SUITE_P(Sets, TransferTest,
                         ::testing::Values(TransferCase{"Ram0", 1, 2, 0},
                                           TransferCase{"Ram1", 1, 2, 1},
                                           TransferCase{"Eeprom0", 3, 4, 0},
                                           TransferCase{"Eeprom1", 3, 4, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Set number 7 writes RAM set 1 and leaves set 0 alone.
TEST_F(SensorTest, AnySetNumberButZeroMeansSetOne) {
    ASSERT_EQ(SendRam(7, kSample).size(), 36u);
    EXPECT_EQ(sensor->Ram(1), kSample);
    EXPECT_EQ(sensor->Ram(0), kStartSet0);
}

// The log keeps the request's exact bytes, the rate they arrived at, and whether that rate matched
// the sensor's.
TEST_F(SensorTest, TheFramesReceivedAreLoggedByteExactWithTheirRate) {
    const Bytes request = Request(5, 0, kSample);
    ASSERT_EQ(client->Exchange(request, 36).size(), 36u);
    const std::vector<ReceivedFrame> frames = sensor->Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(std::equal(request.begin(), request.end(), frames[0].bytes.begin()));
    EXPECT_EQ(frames[0].baud, 19200);
    EXPECT_TRUE(frames[0].rate_matched);
}

// An unknown profile gives nullptr, and the error text names it.
TEST(SensorStart, TakesDesignatedOptionsAndRefusesAnUnknownProfile) {
    auto kr = Sensor::Start({.profile = "tvox-kr", .pacing = false});
    ASSERT_NE(kr, nullptr);
    LineClient client(kr->SlavePath());
    const Bytes text = client.Exchange(Request(7), 72);
    EXPECT_EQ(std::string(text.begin(), text.begin() + 8), "T-VOX-KR");

    std::string error;
    EXPECT_EQ(Sensor::Start({.profile = "no-such-sensor"}, &error), nullptr);
    EXPECT_NE(error.find("no-such-sensor"), std::string::npos);
}

// A profile change takes effect for the next frame: family shows in hardware word 2 and model in
// word 11.
TEST_F(SensorTest, AProfileSetAtRunTimeAnswersFromTheNextFrame) {
    Profile profile = sensor->GetProfile();
    profile.firmware_text = "MIRX-75 special";
    profile.family = 104;
    profile.model = 999;
    sensor->SetProfile(profile);
    const Bytes text = client->Exchange(Request(7), 72);
    EXPECT_EQ(std::string(text.begin(), text.begin() + 15), "MIRX-75 special");
    const Bytes hardware = client->Exchange(Request(10), 36);
    EXPECT_EQ(WordAt(hardware, 2), 104);
    EXPECT_EQ(WordAt(hardware, 11), 999);
}

TEST_F(SensorTest, PowerCycleLoadsTheEepromSetsAndTheStartRate) {
    ASSERT_EQ(SendRam(0, kSample).size(), 36u);
    // Parameter 4 moves the line to 115200, as the client's switch shows. A power cycle then
    // restores 19200, and RAM set 0 is reloaded from EEPROM, which the earlier send never touched.
    ASSERT_EQ(client->Exchange(Request(190, 4), 36).size(), 36u);
    ASSERT_TRUE(client->SetBaud(115200));
    ASSERT_EQ(client->Exchange(Request(5), 36).size(), 36u);
    sensor->PowerCycle();
    EXPECT_EQ(sensor->Baud(), 19200);
    ASSERT_TRUE(client->SetBaud(19200));
    EXPECT_EQ(Words3To17(client->Exchange(Request(2, 0), 36)), kStartSet0);
}

}  // namespace
}  // namespace mirx::sensor::testing
