// Bytes through the port: reads within the time limit, the terminated read, writes, the
// library's queue, the flushes and XON/XOFF.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>

#include "platform/rs232/rs232.h"
#include "platform/utility/line_activity.h"
#include "platform/utility/utility.h"
#include "tests/platform_rs232/rs232_fixture.h"

namespace rs232_test {
namespace {

constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;

class Transfer : public PortTest {
  protected:
    void SetUp() override {
        PortTest::SetUp();
        ASSERT_EQ(Open(), 0);
    }

    // Reads count bytes with ComRd; the result code goes to *result.
    std::string Read(int count, int* result) {
        std::string buf(static_cast<size_t>(count), '\0');
        *result = ComRd(kPort, buf.data(), count);
        buf.resize(*result > 0 ? static_cast<size_t>(*result) : 0);
        return buf;
    }
};

TEST_F(Transfer, AFrameFromThePeerIsQueuedAndReadBackExactly) {
    const std::string frame = Pattern(kFrameBytes, 0x0B);  // holds 0x00, 0x11 and 0x13 too
    ASSERT_TRUE(peer.Write(frame));
    EXPECT_EQ(WaitForInQLen(kPort, kFrameBytes), kFrameBytes);
    EXPECT_EQ(GetInQLen(kPort), kFrameBytes);  // asking again changes nothing
    int result = 0;
    EXPECT_EQ(Read(kFrameBytes, &result), frame);
    EXPECT_EQ(result, kFrameBytes);
    EXPECT_EQ(GetInQLen(kPort), 0);
}

TEST_F(Transfer, EveryByteValuePassesBothWays) {
    const std::string all = Pattern(256);
    ASSERT_EQ(ComWrt(kPort, all.data(), 256), 256);
    EXPECT_EQ(peer.Read(256, kWaitSeconds), all);
    ASSERT_TRUE(peer.Write(all));
    int result = 0;
    EXPECT_EQ(Read(256, &result), all);
}

TEST_F(Transfer, ReadWaitsForBytesThatComeLater) {
    const std::string frame = Pattern(kFrameBytes, 3);
    std::thread sensor([&] {
        Delay(0.1);
        peer.Write(frame.substr(0, 10));
        Delay(0.1);
        peer.Write(frame.substr(10));
    });
    int result = 0;
    const std::string got = Read(kFrameBytes, &result);
    sensor.join();
    EXPECT_EQ(got, frame);
}

TEST_F(Transfer, TheTimeLimitEndsAShortRead) {
    ASSERT_EQ(SetComTime(kPort, 0.2), 0);
    ASSERT_TRUE(peer.Write("0123456789"));
    int result = 0;
    EXPECT_EQ(Read(kFrameBytes, &result), "0123456789");
    EXPECT_EQ(result, 10);
    EXPECT_EQ(Read(1, &result), "");
    EXPECT_EQ(result, 0);

    // A zero limit takes what is there without waiting.
    ASSERT_EQ(SetComTime(kPort, 0.0), 0);
    ASSERT_TRUE(peer.Write("ab"));
    ASSERT_EQ(WaitForInQLen(kPort, 2), 2);
    EXPECT_EQ(Read(5, &result), "ab");
}

struct TermCase {
    const char* name;
    std::string sent;
    int count;
    std::string stored;
    std::string left;  // still queued afterwards
};

TEST_F(Transfer, ComRdTermStopsAtTheTerminationByte) {
    using namespace std::string_literals;
    const TermCase cases[] = {
        {"stops at zero, which is not stored", "abc\0def"s, 7, "abc", "def"},
        {"count comes first", "abc\0"s, 2, "ab", "c\0"s},
        {"zero at once", "\0xyz"s, 4, "", "xyz"},
        {"firmware text filling the count", "MIRX V3.24 .....", 16, "MIRX V3.24 .....", ""},
        {"no zero: the time limit ends it", "short", 20, "short", ""},
        {"only the first zero counts", "a\0\0b"s, 4, "a", "\0b"s},
    };
    ASSERT_EQ(SetComTime(kPort, 0.2), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(FlushInQ(kPort), 0);
        ASSERT_TRUE(peer.Write(c.sent));
        ASSERT_EQ(WaitForInQLen(kPort, static_cast<int>(c.sent.size())),
                  static_cast<int>(c.sent.size()));
        std::string buf(64, '#');
        const int n = ComRdTerm(kPort, buf.data(), c.count, 0);
        EXPECT_EQ(n, static_cast<int>(c.stored.size()));
        EXPECT_EQ(buf.substr(0, c.stored.size()), c.stored);
        EXPECT_EQ(buf[c.stored.size()], '#');  // nothing stored past the count returned
        EXPECT_EQ(GetInQLen(kPort), static_cast<int>(c.left.size()));
        int result = 0;
        EXPECT_EQ(Read(static_cast<int>(c.left.size()), &result), c.left);
    }
    char b;
    EXPECT_EQ(ComRdTerm(kPort, &b, 1, 256), -13);
    EXPECT_EQ(ComRdTerm(kPort, &b, -1, 0), -13);
}

TEST_F(Transfer, TheQueueHoldsItsSizeAndTheDriverKeepsTheRest) {
    for (int queueBytes : {100, kQueueBytes}) {
        SCOPED_TRACE(queueBytes);
        ASSERT_EQ(Open(kPort, kBaud, queueBytes), 0);
        const std::string sent = Pattern(static_cast<size_t>(queueBytes) + 900, 5);
        ASSERT_TRUE(peer.Write(sent));
        EXPECT_EQ(WaitForInQLen(kPort, queueBytes), queueBytes);
        Delay(0.05);  // let more arrive: the queue must still not grow past its size
        EXPECT_EQ(GetInQLen(kPort), queueBytes);
        int result = 0;
        EXPECT_EQ(Read(static_cast<int>(sent.size()), &result), sent);  // nothing lost
    }
}

TEST_F(Transfer, WritesReportWhatWasWritten) {
    const std::string frame = Pattern(kFrameBytes, 9);
    EXPECT_EQ(ComWrt(kPort, frame.data(), kFrameBytes), kFrameBytes);
    EXPECT_EQ(peer.Read(kFrameBytes, kWaitSeconds), frame);
    EXPECT_EQ(ComWrt(kPort, frame.data(), 0), 0);
    EXPECT_EQ(ComWrt(kPort, frame.data(), -1), -13);
    EXPECT_EQ(ComWrt(kPort, nullptr, 3), -13);
    EXPECT_GE(GetOutQLen(kPort), 0);
}

struct CarryCase {
    long baud;
    int parity;
    int dataBits;
    int stopBits;
    int bitsPerCharacter;  // start bit, data bits, parity bit and stop bits
    int bytes;
};

// The user interface draws while a request is still on its way; how long that is comes from
// the note of each write: all of its characters, each as long as the port's frame makes it.
TEST_F(Transfer, AWriteIsNotedAsCarriedForAllItsBytesInThePortsFrame) {
    // clang-format off
    const CarryCase cases[] = {
        {9600,   0, 8, 1, 10, kFrameBytes},
        {19200,  1, 8, 1, 11, kFrameBytes},
        {19200,  2, 7, 1, 10, 7},
        {115200, 3, 7, 2, 11, 256},
        {1200,   0, 5, 2,  8, 3},
        {57600,  4, 6, 1,  9, 1},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.baud) + " baud, parity " + std::to_string(c.parity) + ", " +
                     std::to_string(c.dataBits) + " data bits, " + std::to_string(c.stopBits) +
                     " stop bits, " + std::to_string(c.bytes) + " bytes");
        ASSERT_EQ(OpenComConfig(kPort, "", c.baud, c.parity, c.dataBits, c.stopBits, kQueueBytes,
                                kQueueBytes),
                  0);
        const std::string request = Pattern(static_cast<size_t>(c.bytes), 2);
        const double before = Timer();
        ASSERT_EQ(ComWrt(kPort, request.data(), c.bytes), c.bytes);
        const double after = Timer();
        const line_activity::Write w = line_activity::LastWrite();
        ASSERT_TRUE(w.any);
        EXPECT_GE(w.at, before);
        EXPECT_LE(w.at, after);
        EXPECT_DOUBLE_EQ(w.carried, c.bytes * c.bitsPerCharacter / static_cast<double>(c.baud));
        EXPECT_EQ(peer.Read(request.size(), kWaitSeconds), request);
    }
}

TEST_F(Transfer, FlushInQDropsTheQueueAndWhatTheDriverHolds) {
    ASSERT_TRUE(peer.Write(Pattern(50)));
    ASSERT_EQ(WaitForInQLen(kPort, 50), 50);  // in our queue
    ASSERT_TRUE(peer.Write(Pattern(20, 1)));  // not yet asked for: still with the driver
    EXPECT_EQ(FlushInQ(kPort), 0);
    EXPECT_EQ(GetInQLen(kPort), 0);
    ASSERT_TRUE(peer.Write("Z"));
    int result = 0;
    EXPECT_EQ(Read(1, &result), "Z");
    EXPECT_EQ(GetInQLen(kPort), 0);
}

TEST_F(Transfer, FlushOutQDropsWhatThePeerHasNotTaken) {
    // The peer reads nothing, so the line's buffer fills; a pseudo-terminal reports no output
    // queue length, but what is flushed never reaches the peer.
    constexpr int kMany = 1 << 16;
    const std::string lots = Pattern(kMany, 2);
    ASSERT_EQ(SetComTime(kPort, 0.2), 0);
    for (bool flush : {false, true}) {
        SCOPED_TRACE(flush ? "flushed" : "kept");
        const int written = ComWrt(kPort, lots.data(), kMany);
        ASSERT_GT(written, kQueueBytes);  // more than the peer's side can hold unread
        ASSERT_LT(written, kMany);        // the time limit ended the write
        EXPECT_GE(GetOutQLen(kPort), 0);
        if (flush) {
            EXPECT_EQ(FlushOutQ(kPort), 0);
            EXPECT_EQ(GetOutQLen(kPort), 0);
        }
        // What was kept must all come, however slow the machine; what was flushed never does.
        const std::string got = flush ? peer.ReadUntilQuiet(0.2)
                                      : peer.Read(static_cast<size_t>(written), kWaitSeconds) +
                                            peer.ReadUntilQuiet(0.2);
        if (flush) {
            EXPECT_LT(got.size(), static_cast<size_t>(written));
            EXPECT_EQ(got, lots.substr(0, got.size()));
        } else {
            EXPECT_EQ(got, lots.substr(0, static_cast<size_t>(written)));
        }
    }
}

TEST_F(Transfer, WithXonXoffThePeerHoldsAndReleasesOurOutput) {
    ASSERT_EQ(SetXMode(kPort, 1), 0);
    ASSERT_EQ(SetComTime(kPort, 0.2), 0);
    // The marker behind XOFF shows that the driver has seen the XOFF; XOFF itself is not data.
    ASSERT_TRUE(peer.Write(std::string{kXoff, 'M'}));
    ASSERT_EQ(WaitForInQLen(kPort, 1), 1);
    EXPECT_EQ(ComWrt(kPort, "hello", 5), -99);
    EXPECT_EQ(peer.Read(5, 0.2), "");
    EXPECT_GE(GetOutQLen(kPort), 0);

    ASSERT_TRUE(peer.Write(std::string{kXon}));
    ASSERT_EQ(SetComTime(kPort, kWaitSeconds), 0);
    EXPECT_EQ(ComWrt(kPort, "hello", 5), 5);
    EXPECT_EQ(peer.Read(5, kWaitSeconds), "hello");
    int result = 0;
    EXPECT_EQ(Read(1, &result), "M");
}

TEST_F(Transfer, WithoutXonXoffTheyAreData) {
    ASSERT_EQ(SetXMode(kPort, 1), 0);
    ASSERT_EQ(SetXMode(kPort, 0), 0);
    ASSERT_TRUE(peer.Write(std::string{kXoff, kXon, kXoff}));
    int result = 0;
    EXPECT_EQ(Read(3, &result), (std::string{kXoff, kXon, kXoff}));
    EXPECT_EQ(ComWrt(kPort, "go", 2), 2);  // the XOFF held nothing
    EXPECT_EQ(peer.Read(2, kWaitSeconds), "go");
}

// ComWaitInput: a sleep on the line for loops that must not process events.
constexpr double kLongWait = 10.0;  // a wait that ends early must end long before this

int receiveCalls = 0;
void CountCalls(int, int, void*) {
    ++receiveCalls;
}

TEST_F(Transfer, ComWaitInputEndsWhenBytesComeAndQueuesThemWithoutEvents) {
    receiveCalls = 0;
    ASSERT_EQ(InstallComCallback(kPort, kComEventReceive, 1, 0, CountCalls, nullptr), 0);
    const std::string frame = Pattern(kFrameBytes, 4);
    std::thread sensor([&] {
        Delay(0.1);
        peer.Write(frame);
    });
    const double t0 = Timer();
    int n = ComWaitInput(kPort, kLongWait);
    while (n >= 0 && n < kFrameBytes && Timer() - t0 < kLongWait)
        n = ComWaitInput(kPort, kLongWait);
    const double waited = Timer() - t0;
    sensor.join();
    EXPECT_EQ(n, kFrameBytes);
    EXPECT_LT(waited, kLongWait);
    EXPECT_EQ(receiveCalls, 0) << "no events were processed";
    EXPECT_TRUE(ProcessEventsUntil([] { return receiveCalls > 0; }, kWaitSeconds))
        << "the callback comes once they are";
    int result = 0;
    EXPECT_EQ(Read(kFrameBytes, &result), frame);
}

TEST_F(Transfer, ComWaitInputWaitsForNewBytesNotForQueuedOnes) {
    ASSERT_TRUE(peer.Write("12345"));
    ASSERT_EQ(WaitForInQLen(kPort, 5), 5);
    const double t0 = Timer();
    EXPECT_EQ(ComWaitInput(kPort, 0.2), 5);
    EXPECT_GE(Timer() - t0, 0.2);
    EXPECT_EQ(ComWaitInput(kPort, 0.0), 5);
}

TEST_F(Transfer, ComWaitInputReturnsAtOnceWithAFullQueue) {
    ASSERT_EQ(Open(kPort, kBaud, 100), 0);
    ASSERT_TRUE(peer.Write(Pattern(200)));
    ASSERT_EQ(WaitForInQLen(kPort, 100), 100);
    const double t0 = Timer();
    EXPECT_EQ(ComWaitInput(kPort, kLongWait), 100);
    EXPECT_LT(Timer() - t0, kLongWait);
}

TEST_F(Transfer, ComWaitInputReportsWhatStopsIt) {
    EXPECT_EQ(ComWaitInput(0, 0.1), -2);
    EXPECT_EQ(ComWaitInput(kPort + 1, 0.1), -3);
    EXPECT_EQ(ComWaitInput(kPort, -1.0), -13);
    EXPECT_EQ(ComWaitInput(kPort, std::numeric_limits<double>::infinity()), -13);
    EXPECT_EQ(ComWaitInput(kPort, std::numeric_limits<double>::quiet_NaN()), -13);
    ASSERT_TRUE(peer.Write("last"));
    ASSERT_EQ(WaitForInQLen(kPort, 4), 4);
    peer.HangUp();
    const double t0 = Timer();
    EXPECT_EQ(ComWaitInput(kPort, kLongWait), -4);
    EXPECT_LT(Timer() - t0, kLongWait);
    EXPECT_EQ(ComWaitInput(kPort, kLongWait), -4) << "and at once again";
    EXPECT_EQ(GetInQLen(kPort), 4) << "what came before can still be read";
}

}  // namespace
}  // namespace rs232_test
