// The five exchanges against the stand-in sensor and, where exact bytes matter, against a raw
// line: the firmware text, the restart, the write acknowledgements and the block read.
#include "loader/link/exchanges.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "loader/link/com232.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"
#include "tests/loader_link/link_fixture.h"
#include "tests/support/widget_input.h"

namespace loader_link_test {
namespace {

using mirx::sensor::Faults;
using mirx::sensor::Mode;

constexpr double kWait = 5.0;  // for what must happen
// A wait that sleeps costs next to nothing; one that spins costs the whole time.
constexpr double kSleepingShare = 0.25;
// Short names that keep the expected frames below aligned. Test-pattern frames carry them
// alternately in words 2 to 17.
constexpr uint16_t E = 0x5555;
constexpr uint16_t O = 0xAAAA;

// Status texts are compared whole, leading blanks included. Each transfer failure appends one more
// copy, so two failures leave this text twice.
constexpr const char* kTransferFailure =
    " \nFailure! \nError occured while creating EEPROM backup! \nPlease verify sensor power "
    "supply, connection cables and comport settings! \nTry to establish connection again! \nSEE "
    "MANUAL!!!\n";
constexpr const char* kRestartRefused = "\nCONNECTION FAILURE \nWaiting for HARDWARE RESET \n";
// Unlike the refusal text, this one ends in "!" with no newline, so whatever comes next in the
// status follows it directly.
constexpr const char* kRestartUnanswered = "\nCONNECTION FAILURE \nWaiting for HARDWARE RESET!";

// Starts from default Faults and applies set, so the case tables can state their faults inline.
Faults With(const std::function<void(Faults&)>& set) {
    Faults faults;
    set(faults);
    return faults;
}

// Copies the first Frame-size bytes of what the sensor received, so the result compares directly
// with FrameOf.
Frame ReceivedBytes(const mirx::sensor::ReceivedFrame& f) {
    Frame out{};
    std::memcpy(out.data(), f.bytes.data(), out.size());
    return out;
}

// The firmware text as the sensor sends it in n bytes: cut, or padded with blanks.
std::string SentText(const mirx::sensor::Sensor& sensor, int n) {
    std::string text = sensor.GetProfile().firmware_text;
    // resize cuts or pads with spaces. For example, a 50-character profile text asked for in 72
    // bytes gains 22 trailing blanks.
    text.resize(static_cast<size_t>(n), ' ');
    return text;
}

// Counts a zero-time timer's firing: it fires only while events are processed. The timer goes
// with the count.
struct PostedEvent {
    int fired = 0;
    // The timer's context object. Destroying the PostedEvent drops a timer that has not fired yet.
    QObject owner;
    PostedEvent() {
        // A zero-time single shot is only queued, so fired grows only when some code processes
        // events.
        QTimer::singleShot(0, &owner, [this] { ++fired; });
    }
};

// The far end of a raw line answering the next frame with what make() gives for it, after an
// optional pause; an empty answer sends nothing.
class Responder {
  public:
    Responder(mirx_test::PtyPeer& peer, std::function<std::string(const std::string&)> make,
              double pause = 0.0)
        : thread_([this, &peer, make = std::move(make), pause] {
              request_ = peer.Read(36, kWait);
              if (request_.size() != 36)
                  return;
              const std::string answer = make(request_);
              Delay(pause);
              if (!answer.empty())
                  peer.Write(answer);
          }) {}
    // Joins, so the thread never outlives request_.
    ~Responder() { Join(); }
    // The frame that came, once answered.
    const std::string& Request() {
        // Joining first ensures request_ is complete and that any answer has already been written.
        Join();
        return request_;
    }

  private:
    void Join() {
        if (thread_.joinable())
            thread_.join();
    }
    std::string request_;
    std::thread thread_;
};

std::string Bytes(const std::array<uint16_t, 18>& words) {
    const Frame f = FrameOf(words);
    return std::string(f.begin(), f.end());
}

// ---- Firmware text ----------------------------------------------------------------------------

struct TextCase {
    const char* name;
    int bytes;  // the sensor's text length; 0 for no answer
    bool shown;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

// The accepted lengths are 36, 48 and 72. 35, 40 and 73 sit just around them and must be refused.
// 0 mutes the answer.
const TextCase kTexts[] = {
    {"Of36Bytes", 36, true},  {"Of48Bytes", 48, true},  {"Of72Bytes", 72, true},
    {"Of40Bytes", 40, false}, {"Of73Bytes", 73, false}, {"Of35Bytes", 35, false},
    {"NoAnswer", 0, false},
};

class FirmwareTextTest : public LinkTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(FirmwareTextTest, IsShownAsSentOrLeftQueued) {
    const TextCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartSensor(With([&](Faults& f) {
        if (c.bytes > 0)
            f.firmware_text_bytes = c.bytes;
        else
            f.mute = CMD_FIRMWARE_TEXT;
    })));
    ReadFirmwareInfo();
    if (c.shown) {
        EXPECT_EQ(Status(), SentText(*sensor, c.bytes) + "\n");
        EXPECT_EQ(InQLen(), 0);
    } else {
        EXPECT_EQ(Status(), "CONNECTION FAILURE \n");
        // A refused or missing text is not read away. Its bytes stay in the input queue, 0 for
        // NoAnswer.
        EXPECT_EQ(InQLen(), c.bytes) << "what came stays queued";
    }
    const auto frames = sensor->Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(ReceivedBytes(frames[0]),
              FrameOf({0x0055, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))
        << "the first request after start carries 16 zero words";
}

INSTANTIATE_TEST_SUITE_P(FirmwareText, FirmwareTextTest, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, AFirmwareTextRequestFlushesWhatWasQueued) {
    ASSERT_NO_FATAL_FAILURE(StartSensor(With([](Faults& f) { f.firmware_text_bytes = 40; })));
    ReadFirmwareInfo();
    // The 40-byte text is refused and left queued.
    ASSERT_EQ(InQLen(), 40);
    sensor->SetFaults(With([](Faults& f) { f.firmware_text_bytes = 48; }));
    ReadFirmwareInfo();
    // The second request flushes the queue before waiting, so the 48-byte text is read on its own.
    // The status keeps the earlier failure in front of it.
    EXPECT_EQ(Status(), "CONNECTION FAILURE \n" + SentText(*sensor, 48) + "\n");
}

// ---- Restart ----------------------------------------------------------------------------------

struct RestartCase {
    const char* name;
    Faults faults;
    const char* status;
    int16_t transferOk;
    Mode mode;  // of the sensor afterwards
};

void PrintTo(const RestartCase& c, std::ostream* os) {
    *os << c.name;
}

// Statuses 00AA, 0055 and 0000 are accepted. 00A5 or a wrong answer type is refused even though
// the sensor then sits in its boot loader. An unanswered or short answer leaves transferOk at 1
// but gives its own message.
const RestartCase kRestarts[] = {
    {"AcceptedWithStatus00AA", {}, "", 1, Mode::kBootLoader},
    {"AcceptedWithStatus0055", With([](Faults& f) { f.restart_status = 0x0055; }), "", 1,
     Mode::kBootLoader},
    {"AcceptedWithStatus0000", With([](Faults& f) { f.restart_status = 0x0000; }), "", 1,
     Mode::kBootLoader},
    {"RefusedWithWord2Of0055", With([](Faults& f) { f.refuse_restart = true; }), kRestartRefused, 0,
     Mode::kNormal},
    {"RefusedForItsStatusWord", With([](Faults& f) { f.restart_status = 0x00A5; }), kRestartRefused,
     0, Mode::kBootLoader},
    {"RefusedForItsType", With([](Faults& f) { f.wrong_type = CMD_RESTART; }), kRestartRefused, 0,
     Mode::kBootLoader},
    {"Unanswered", With([](Faults& f) { f.mute = CMD_RESTART; }), kRestartUnanswered, 1,
     Mode::kNormal},
    {"ShortAnswer", With([](Faults& f) { f.short_answer = CMD_RESTART; }), kRestartUnanswered, 1,
     Mode::kBootLoader},
};

class RestartTest : public LinkTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(RestartTest, LeavesItsOutcomeInTransferOk) {
    const RestartCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartSensor(c.faults));
    RestartSensor();
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(transferOk, c.transferOk);
    const auto frames = sensor->Frames();
    ASSERT_EQ(frames.size(), 1u);
    // The restart frame carries the alternating pattern words, where the first firmware text
    // request after start carries zeros.
    EXPECT_EQ(ReceivedBytes(frames[0]),
              FrameOf({0x0055, 0xBB, E, O, E, O, E, O, E, O, E, O, E, O, E, O, E, O}));
    EXPECT_TRUE(sensor->WaitForMode(c.mode, kWait));
}

INSTANTIATE_TEST_SUITE_P(Restart, RestartTest, ::testing::ValuesIn(kRestarts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, ARestartAnswerWithASurplusByteCountsAsNone) {
    ASSERT_NO_FATAL_FAILURE(OpenOnPeer());
    Responder responder(*peer, [](const std::string&) {
        // A proper 36-byte restart answer plus one byte makes 37, which is not an accepted length,
        // so the whole answer counts as none.
        return Bytes({0x00AA, 0xBB, 0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + "x";
    });
    RestartSensor();
    EXPECT_EQ(responder.Request().size(), 36u);
    EXPECT_EQ(Status(), kRestartUnanswered);
    EXPECT_EQ(transferOk, 1);
}

TEST_F(LinkTest, AFirmwareTextRequestAfterAnUnansweredRestartCarriesTheTestPattern) {
    ASSERT_NO_FATAL_FAILURE(StartSensor(With([](Faults& f) { f.mute = CMD_RESTART; })));
    RestartSensor();
    ReadFirmwareInfo();
    // With no fault set, the text comes in 72 bytes. It follows the unanswered-restart message
    // directly, because that message ends without a newline.
    EXPECT_EQ(Status(), std::string(kRestartUnanswered) + SentText(*sensor, 72) + "\n");
    const auto frames = sensor->Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(ReceivedBytes(frames[1]),
              FrameOf({0x0055, 7, E, O, E, O, E, O, E, O, E, O, E, O, E, O, E, O}));
}

// The restart wait and the firmware-text pause take no events, and sleep while they wait.
TEST_F(LinkTest, TheWaitsWithoutEventsSleep) {
    ASSERT_NO_FATAL_FAILURE(StartSensor(With([](Faults& f) { f.mute = CMD_RESTART; })));
    // The durations match the restart wait limit and the firmware text pause. The muted restart
    // makes the first one run out its limit.
    const struct {
        const char* name;
        void (*exchange)();
        double lasts;
    } waits[] = {{"unanswered restart", RestartSensor, 2.0},
                 {"firmware text", ReadFirmwareInfo, 1.0}};
    for (const auto& w : waits) {
        SCOPED_TRACE(w.name);
        // Created before the exchange. fired still being 0 afterwards shows the wait processed no
        // events, and WaitUntil then confirms the timer was pending all along.
        PostedEvent event;
        const double wall0 = Timer();
        const double cpu0 = ThreadCpuSeconds();
        w.exchange();
        const double cpu = ThreadCpuSeconds() - cpu0;
        const double wall = Timer() - wall0;
        EXPECT_GE(wall, w.lasts);
        EXPECT_LT(cpu, kSleepingShare * wall) << "cpu " << cpu << " s in " << wall << " s";
        EXPECT_EQ(event.fired, 0) << "no event was processed";
        EXPECT_TRUE(mirx_test::WaitUntil([&] { return event.fired == 1; }, kWait));
    }
}

TEST_F(LinkTest, ARestartWaitOnALineThatHungUpMidAnswerSleepsToo) {
    ASSERT_NO_FATAL_FAILURE(OpenOnPeer());
    // The far end reads the frame, sends 10 bytes, which is short of a frame, and hangs up. The
    // restart wait must neither count that as an answer nor spin on the closed line.
    std::thread far([this] {
        peer->Read(36, kWait);
        peer->Write("0123456789");
        Delay(0.05);
        peer->HangUp();
    });
    const double wall0 = Timer();
    const double cpu0 = ThreadCpuSeconds();
    RestartSensor();
    const double cpu = ThreadCpuSeconds() - cpu0;
    const double wall = Timer() - wall0;
    // Joined before the checks so the far end has finished with peer.
    far.join();
    EXPECT_EQ(Status(), kRestartUnanswered);
    EXPECT_EQ(transferOk, 1);
    EXPECT_LT(cpu, kSleepingShare * wall) << "cpu " << cpu << " s in " << wall << " s";
}

// ---- Write acknowledgements -------------------------------------------------------------------

struct AckCase {
    const char* name;
    int words;                                 // 2: page prepare; 12: block write
    std::function<void(std::string&)> change;  // of the echoed request
    bool good;
};

void PrintTo(const AckCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const AckCase kAcks[] = {
    {"PrepareWithStatusAA", 2, [](std::string&) {}, true},
    {"PrepareWithStatus55", 2, [](std::string& a) { a[1] = 0x55; }, true},
    {"WriteWithStatus55", 12, [](std::string& a) { a[1] = 0x55; }, true},
    {"WriteOf37Bytes", 12, [](std::string& a) { a += '\xAA'; }, false},
    {"WriteOf35Bytes", 12, [](std::string& a) { a.pop_back(); }, false},
    {"NoAnswer", 2, [](std::string& a) { a.clear(); }, false},
    {"ByteZeroNotZero", 2, [](std::string& a) { a[0] = 0x01; }, false},
    {"ByteOneNeitherAANor55", 2, [](std::string& a) { a[1] = 0x00; }, false},
    {"PrepareEchoOfAnotherCommand", 2, [](std::string& a) { a[3] = '\xB6'; }, false},
    {"PrepareComparesOnlyTheCommand", 2, [](std::string& a) { a[4] ^= 1; a[35] ^= 1; }, true},
    {"WriteEchoOfAnotherAddress", 12, [](std::string& a) { a[5] ^= 1; }, false},
    {"WriteEchoOfAnotherCount", 12, [](std::string& a) { a[7] = 7; }, false},
    {"WriteEchoDiffersInTheLastDataByte", 12, [](std::string& a) { a[23] ^= 1; }, false},
    {"WriteComparesNothingAfterTheData", 12, [](std::string& a) { a[24] ^= 1; a[35] ^= 1; }, true},
};
// clang-format on

class AckTest : public LinkTest, public ::testing::WithParamInterface<AckCase> {};

TEST_P(AckTest, IsCheckedAgainstTheFrameSent) {
    const AckCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenOnPeer());
    for (int i = 0; i < kEEPROMWords; ++i)
        eepromImage[i] = static_cast<uint16_t>(0x4000 + i);
    // A good acknowledgement sets transferOk again after an earlier failure; updateGo stays.
    transferOk = 0;
    updateGo = 1;
    // The answer echoes the request with bytes 0 and 1 set to status 0x00AA, then applies the
    // case's change.
    Responder responder(*peer, [&](const std::string& request) {
        std::string answer = request;
        answer[0] = 0x00;
        answer[1] = static_cast<char>(0xAA);
        c.change(answer);
        return answer;
    });
    // Going by the page test below, group 3 and offset 40 take image words 808 to 815, which are
    // distinct values here.
    if (c.words == 2)
        ASSERT_EQ(SendFrame(kPagePrepare, 0, 0, 0x1900, 0), 36);
    else
        ASSERT_EQ(SendFrame(kWriteBlock, 3, 40, 0x1928, 8), 36);
    WaitWriteAck(c.words == 2 ? kPagePrepare : kWriteBlock);
    // The far end received exactly the last frame built in txBuf.
    EXPECT_EQ(responder.Request(), std::string(reinterpret_cast<const char*>(txBuf), 36));
    EXPECT_EQ(transferOk, c.good ? 1 : 0);
    EXPECT_EQ(updateGo, c.good ? 1 : 0);
    EXPECT_EQ(Status(), c.good ? "" : kTransferFailure);
}

INSTANTIATE_TEST_SUITE_P(WriteAck, AckTest, ::testing::ValuesIn(kAcks),
                         [](const auto& info) { return std::string(info.param.name); });

// The answer comes 0.2 s late. The posted timer fires during WaitWriteAck, which shows the EEPROM
// wait processes events while it waits.
TEST_F(LinkTest, TheEEPROMWaitsProcessEvents) {
    ASSERT_NO_FATAL_FAILURE(OpenOnPeer());
    Responder responder(
        *peer,
        [](const std::string& request) {
            std::string answer = request;
            answer[0] = 0x00;
            answer[1] = static_cast<char>(0xAA);
            return answer;
        },
        0.2);
    PostedEvent event;
    ASSERT_EQ(SendFrame(kPagePrepare, 0, 0, 0x1000, 0), 36);
    WaitWriteAck(kPagePrepare);
    EXPECT_EQ(transferOk, 1);
    EXPECT_EQ(event.fired, 1);
}

// ---- Block read -------------------------------------------------------------------------------

struct ReadCase {
    const char* name;
    uint16_t status;
    uint16_t type;
    uint16_t address;  // echoed
    int extraBytes;    // -1: one byte short; 1: one byte over
    bool good;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

// An echoed address that differs is still accepted, since a read compares only the command. Status
// 0000, which a restart accepts, is refused here.
const ReadCase kReads[] = {
    {"Status00AA", 0x00AA, 0xB8, 0x1928, 0, true},
    {"Status0055", 0x0055, 0xB8, 0x1928, 0, true},
    {"EchoOfAnotherAddressIsTaken", 0x00AA, 0xB8, 0x1000, 0, true},
    {"Status0000", 0x0000, 0xB8, 0x1928, 0, false},
    {"TypeOfTheWriteCommand", 0x00AA, 0xB6, 0x1928, 0, false},
    {"OneByteOver", 0x00AA, 0xB8, 0x1928, 1, false},
    {"OneByteShort", 0x00AA, 0xB8, 0x1928, -1, false},
};

class ReadTest : public LinkTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadTest, TakesWords4To11OfAProperAnswer) {
    const ReadCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenOnPeer());
    // The read request rewrites only words 0 to 3, so the 0xEE fill shows up in words 4 to 17 of
    // the frame sent.
    std::memset(txBuf, 0xEE, 36);
    updateGo = 1;
    Responder responder(*peer, [&](const std::string&) {
        // Status, type, echoed address, count 8, eight data words, then zeros. Words 4 to 11 are
        // the ones copied out.
        std::string answer = Bytes({c.status, c.type, c.address, 8, 0x7000, 0x7001, 0x7002, 0x7003,
                                    0x7004, 0x7005, 0x7006, 0x7007, 0, 0, 0, 0, 0, 0});
        if (c.extraBytes < 0)
            answer.pop_back();
        else
            answer.append(static_cast<size_t>(c.extraBytes), '\0');
        return answer;
    });
    uint16_t words[8] = {};
    EXPECT_EQ(ReadEEPROMBlock(0x1928, words), c.good ? 1 : 0);
    EXPECT_EQ(responder.Request(),
              Bytes({0x0055, 0xB8, 0x1928, 8, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE,
                     0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE}))
        << "words 4 to 17 as the frame before left them";
    EXPECT_EQ(txCommand, CMD_READ_BLOCK);
    if (c.good) {
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(words[k], 0x7000 + k) << "word " << k;
        EXPECT_EQ(updateGo, 1);
        EXPECT_EQ(Status(), "");
    } else {
        EXPECT_EQ(transferOk, 0);
        EXPECT_EQ(updateGo, 0);
        EXPECT_EQ(Status(), kTransferFailure);
    }
}

INSTANTIATE_TEST_SUITE_P(BlockRead, ReadTest, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A page through the stand-in sensor -------------------------------------------------------

TEST_F(LinkTest, APageIsWrittenAndReadBackThroughTheSensor) {
    ASSERT_NO_FATAL_FAILURE(StartSensor());
    for (int i = 0; i < kEEPROMWords; ++i)
        eepromImage[i] = static_cast<uint16_t>(0x4000 + i);
    constexpr int kGroup = 3;
    constexpr int kPage = 9;
    // transferOk is set and both queues flushed so nothing left from the sensor's start
    // interferes.
    transferOk = 1;
    FlushInQ(comPort);
    FlushOutQ(comPort);
    ASSERT_EQ(SendFrame(kPagePrepare, 0, 0, EEPROMBlockAddress(kPage, 0), 0), 36);
    WaitWriteAck(kPagePrepare);
    ASSERT_EQ(transferOk, 1) << Status();
    // The loop stops at the first failure, because a failed acknowledgement drops transferOk to 0.
    // The assertion after it shows the status text.
    for (int b = 0; b < 32 && transferOk == 1; ++b) {
        ASSERT_EQ(SendFrame(kWriteBlock, kGroup, static_cast<uint16_t>(8 * b),
                            EEPROMBlockAddress(kPage, b), 8),
                  36);
        WaitWriteAck(kWriteBlock);
    }
    ASSERT_EQ(transferOk, 1) << Status();
    const mirx::sensor::DataMemory memory = sensor->Memory();
    // Page 9 starts at sensor word 2304 and group 3 at image word 768. All 256 words must match.
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(memory[256 * kPage + k], eepromImage[256 * kGroup + k]) << "word " << k;

    // Each of the 32 blocks reads back 8 words at EEPROMBlockAddress(kPage, b) and must match the
    // image, with the status still empty at the end.
    for (int b = 0; b < 32; ++b) {
        uint16_t words[8] = {};
        ASSERT_EQ(ReadEEPROMBlock(EEPROMBlockAddress(kPage, b), words), 1) << Status();
        for (int k = 0; k < 8; ++k)
            ASSERT_EQ(words[k], eepromImage[256 * kGroup + 8 * b + k]) << "block " << b;
    }
    EXPECT_EQ(Status(), "");
}

TEST_F(LinkTest, TheSensorsRefusalsFailTheTransfer) {
    ASSERT_NO_FATAL_FAILURE(StartSensor(With([](Faults& f) {
        f.bad_write_ack = 1;
        f.bad_read_status = 1;
    })));
    updateGo = 1;
    ASSERT_EQ(SendFrame(kWriteBlock, 0, 0, 0x1000, 8), 36);
    WaitWriteAck(kWriteBlock);
    EXPECT_EQ(transferOk, 0);
    EXPECT_EQ(Status(), kTransferFailure);
    uint16_t words[8] = {};
    EXPECT_EQ(ReadEEPROMBlock(0x1000, words), 0);
    // The read failure appends a second copy of the failure text, and updateGo is cleared.
    EXPECT_EQ(Status(), std::string(kTransferFailure) + kTransferFailure);
    EXPECT_EQ(updateGo, 0);
}

}  // namespace
}  // namespace loader_link_test
