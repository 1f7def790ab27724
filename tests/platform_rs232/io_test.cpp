// Bytes through the port: reads within the time limit, the terminated read, writes, the
// library's queue, the flushes and XON/XOFF.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/rs232/rs232.h"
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
        const std::string got = peer.ReadUntilQuiet(0.2);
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

}  // namespace
}  // namespace rs232_test
