// The ports' limits, at them and one past: every rate the line takes, the first and last COM
// number, the smallest and largest input queue, and every termination byte.
#include <gtest/gtest.h>
#include <termios.h>

#include <string>

#include "platform/rs232/rs232.h"
#include "tests/platform_rs232/rs232_fixture.h"

namespace rs232_test {
namespace {

// Pairs a line rate in bits per second with the termios speed constant that the device must report
// after the port is opened at that rate.
struct RateRow {
    long baud;
    speed_t speed;
};

// Every rate that has a termios speed.
constexpr RateRow kRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// Scans kRates in order, so the one-off checks below never expect a refusal for a value that is
// itself a rate in the table.
bool IsTableRate(long baud) {
    for (const RateRow& r : kRates) {
        if (r.baud == baud)
            return true;
    }
    return false;
}

class Limits : public PortTest {};

TEST_F(Limits, EveryRateReachesTheDeviceAndTheRatesBesideItAreRefused) {
    for (const RateRow& r : kRates) {
        SCOPED_TRACE(r.baud);
        // Each row opens the port fresh, because the port is closed again at the end of the row,
        // before its neighbours are tried.
        ASSERT_EQ(Open(kPort, r.baud), 0);
        const termios t = peer.SlaveSettings();
        EXPECT_EQ(cfgetospeed(&t), r.speed);
        EXPECT_EQ(cfgetispeed(&t), r.speed);
        // The line carries bytes at it.
        ASSERT_TRUE(peer.Write("ok"));
        // The call returns 2 only once both bytes from the peer have reached the port's input
        // queue, which shows the line carries data at this rate.
        EXPECT_EQ(WaitForInQLen(kPort, 2), 2);
        CloseCom(kPort);
        // For the row at 9600, this tries 9599 and 9601. Each must be refused as an invalid
        // parameter, and the refusal must leave the port closed rather than half open.
        for (const long beside : {r.baud - 1, r.baud + 1}) {
            if (IsTableRate(beside))
                continue;
            SCOPED_TRACE(beside);
            EXPECT_EQ(Open(kPort, beside), kComErrInvalidParameter);
            EXPECT_EQ(GetInQLen(kPort), kComErrPortNotOpen);
        }
    }
}

// COM1 and COM255 open, carry bytes both ways, take a callback and close as any other number.
TEST_F(Limits, TheFirstAndLastPortNumbersWorkLikeAnyOther) {
    // Ports 1 and 255 are the ends of the accepted range. Port numbers outside it are refused with
    // -2, as the Opening tests show.
    for (const int port : {1, 255}) {
        SCOPED_TRACE("COM" + std::to_string(port));
        MapPort(port, peer.SlavePath());
        EXPECT_EQ(std::string(ComPortDeviceName(port)), peer.SlavePath());
        ASSERT_EQ(Open(port), 0);
        EXPECT_EQ(SetComTime(port, 1.0), 0);
        EXPECT_EQ(SetXMode(port, 0), 0);
        EXPECT_EQ(SetCTSMode(port, 0), 0);
        // The port number seeds the pattern, so the two rounds send different bytes.
        const std::string frame = Pattern(kFrameBytes, static_cast<unsigned>(port));
        ASSERT_EQ(ComWrt(port, frame.data(), kFrameBytes), kFrameBytes);
        EXPECT_EQ(peer.Read(frame.size(), kWaitSeconds), frame);
        // This only requires the call not to fail; the frame may already have drained from the
        // output queue.
        EXPECT_GE(GetOutQLen(port), 0);

        ASSERT_TRUE(peer.Write(frame));
        ASSERT_EQ(WaitForInQLen(port, kFrameBytes), kFrameBytes);
        std::string got(frame.size(), '\0');
        EXPECT_EQ(ComRd(port, got.data(), kFrameBytes), kFrameBytes);
        EXPECT_EQ(got, frame);
        EXPECT_EQ(FlushInQ(port), 0);
        EXPECT_EQ(FlushOutQ(port), 0);
        EXPECT_EQ(InstallComCallback(
                      port, kComEventReceive, kFrameBytes, 0x55, [](int, int, void*) {}, nullptr),
                  0);
        // An event mask of 0 with a null callback removes the callback installed just above.
        EXPECT_EQ(InstallComCallback(port, 0, kFrameBytes, 0x55, nullptr, nullptr), 0);
        EXPECT_EQ(CloseCom(port), 0);
        EXPECT_EQ(GetInQLen(port), kComErrPortNotOpen);
    }
}

TEST_F(Limits, TheSmallestAndLargestInputQueuesOpenAndOnePastIsRefused) {
    // 1 << 20 is 1048576 bytes, the largest input queue accepted. Both 0 and 1048577 are refused.
    constexpr int kLargest = 1 << 20;
    for (const int size : {0, kLargest + 1}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(Open(kPort, kBaud, size), kComErrInvalidParameter);
        EXPECT_EQ(GetInQLen(kPort), kComErrPortNotOpen);
    }
    ASSERT_EQ(Open(kPort, kBaud, kLargest), 0);
    // The callback's byte count may be as large as the input queue but no larger, so 1048576 is
    // accepted and 1048577 is refused.
    EXPECT_EQ(InstallComCallback(
                  kPort, kComEventReceive, kLargest, 0x55, [](int, int, void*) {}, nullptr),
              0);
    EXPECT_EQ(InstallComCallback(
                  kPort, kComEventReceive, kLargest + 1, 0x55, [](int, int, void*) {}, nullptr),
              kComErrInvalidParameter);
    CloseCom(kPort);

    // A queue of one byte holds one, and passes every byte of a frame through in order.
    ASSERT_EQ(Open(kPort, kBaud, 1), 0);
    EXPECT_EQ(
        InstallComCallback(kPort, kComEventReceive, 1, 0x55, [](int, int, void*) {}, nullptr), 0);
    // With a one-byte queue, a count of 2 is already past the queue size.
    EXPECT_EQ(InstallComCallback(
                  kPort, kComEventReceive, 2, 0x55, [](int, int, void*) {}, nullptr),
              kComErrInvalidParameter);
    EXPECT_EQ(InstallComCallback(kPort, 0, 1, 0x55, nullptr, nullptr), 0);
    const std::string frame = Pattern(kFrameBytes, 7);
    ASSERT_TRUE(peer.Write(frame));
    // The peer has sent 36 bytes, but the queue never reports more than its size of 1.
    ASSERT_EQ(WaitForInQLen(kPort, 1), 1);
    EXPECT_EQ(GetInQLen(kPort), 1);
    std::string got(frame.size(), '\0');
    // ComRd still collects all 36 bytes, in order, even though the one-byte queue held only one of
    // them at a time.
    EXPECT_EQ(ComRd(kPort, got.data(), kFrameBytes), kFrameBytes);
    EXPECT_EQ(got, frame);
}

// Every byte value ends ComRdTerm, those above 0x7F as well; the bytes before it are stored and
// those after it stay queued.
TEST_F(Limits, EveryByteValueEndsComRdTerm) {
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(SetComTime(kPort, kWaitSeconds), 0);
    for (int term = 0; term <= 0xFF; ++term) {
        SCOPED_TRACE(term);
        const char t = static_cast<char>(term);
        // Flipping the low bit gives a filler byte that can never equal the terminator; for term
        // 0x11 the filler is 0x10.
        const char other = static_cast<char>(term ^ 0x01);
        const std::string before(3, other);
        const std::string after(2, other);
        ASSERT_TRUE(peer.Write(before + t + after));
        // 3 filler bytes, then the terminator, then 2 more filler bytes make 6 queued bytes.
        ASSERT_EQ(WaitForInQLen(kPort, 6), 6);
        std::string buf(16, '#');
        // The result is 3, the count of bytes before the terminator. The terminator itself is
        // consumed but not stored, so buf[3] still holds '#'.
        ASSERT_EQ(ComRdTerm(kPort, buf.data(), 16, term), 3);
        EXPECT_EQ(buf.substr(0, 4), before + '#');
        EXPECT_EQ(GetInQLen(kPort), 2);
        // The flush drops the 2 bytes left after the terminator, so the next value starts from an
        // empty queue.
        ASSERT_EQ(FlushInQ(kPort), 0);
    }
    char b = 0;
    // A terminator outside 0 to 255, on either side, is refused.
    EXPECT_EQ(ComRdTerm(kPort, &b, 1, -1), kComErrInvalidParameter);
    EXPECT_EQ(ComRdTerm(kPort, &b, 1, 0x100), kComErrInvalidParameter);
}

}  // namespace
}  // namespace rs232_test
