// Opening the port and the receive path, against the stand-in sensor and a raw peer on a
// pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"
#include "scope/link/com232.h"
#include "scope/link/frame.h"
#include "scope/link/payload.h"
#include "scope/link/queries.h"
#include "scope/scope_uir.h"
#include "scope/state.h"
#include "tests/scope_support/scope_fixture.h"

namespace {

using scope_test::CtrlInt;
using scope_test::CtrlString;
using scope_test::RunEventsFor;
using scope_test::WaitUntil;

// The pseudo-terminal's master side, written by the test as if it were the sensor.
class RawPeer {
  public:
    // The master side is opened, granted and unlocked to get the slave's path. The slave is kept
    // open in raw mode, so the test can also read the line settings the program applies to the
    // same node.
    RawPeer() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master_, 0);
        grantpt(master_);
        unlockpt(master_);
        slavePath_ = ptsname(master_);
        // Keep a slave open so the line stays up while the program reopens it.
        slave_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
        termios t{};
        tcgetattr(slave_, &t);
        cfmakeraw(&t);
        tcsetattr(slave_, TCSANOW, &t);
    }
    ~RawPeer() {
        close(slave_);
        close(master_);
    }
    const std::string& SlavePath() const { return slavePath_; }
    // A failed ASSERT here returns only from Write, not from the calling test.
    void Write(const unsigned char* bytes, size_t n) {
        ASSERT_EQ(write(master_, bytes, n), static_cast<ssize_t>(n));
    }
    // This reads the output rate the program set when it opened the node, through the peer's own
    // slave descriptor.
    speed_t SlaveSpeed() const {
        termios t{};
        tcgetattr(slave_, &t);
        return cfgetospeed(&t);
    }

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

// Builds the same layout as an answer frame into a caller's buffer of at least kFrameBytes: sensor
// sync, type, then base + i.
void AnswerFrame(unsigned char* f, uint16_t type, uint16_t base) {
    for (int i = 0; i < kFrameWords; ++i)
        PutFrameWord(f, i, static_cast<uint16_t>(base + i));
    PutFrameWord(f, 0, kSyncFromSensor);
    PutFrameWord(f, 1, type);
}

class ReceivePath : public scope_test::ScopeFixture {
  protected:
    // The program's line, moved from the sensor to COM 8 on a raw peer.
    void MoveLinkTo(RawPeer& peer) {
        // MIRX_COM8 must be set before InitRS232 opens port 8, and the sensor's port is closed
        // first so only the peer carries the line. Index 1 opens at 19200.
        StartWith({});
        setenv("MIRX_COM8", peer.SlavePath().c_str(), 1);
        CloseCom(comPort);
        comPort = 8;
        ASSERT_EQ(InitRS232(8, 1), 0);
    }
};

// Reopening at the current baud index puts the same success text on both panels and in statusText,
// and port 1 on the main panel.
TEST_F(ReceivePath, GoodOpenShowsItsText) {
    StartWith({});
    CloseCom(comPort);
    ASSERT_EQ(InitRS232(comPort, baudIndex), 0);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "RS232-Init successful!");
    EXPECT_EQ(CtrlString(panelConnect, CONNECT_STATUS), "RS232-Init successful!");
    EXPECT_STREQ(statusText, "RS232-Init successful!");
    EXPECT_EQ(CtrlInt(panelMain, MAIN_COMPORT), 1);
    // The line works: the echo check is answered.
    EXPECT_EQ(CheckComLine(comPort), 1);
}

// Indexes 5 and -1 fall back to 19200, the same as index 1; index 4 opens at 115200. The port is
// closed before each reopen.
TEST_F(ReceivePath, BaudIndexOutsideTheTableOpensAt19200) {
    StartWith({});
    RawPeer peer;
    setenv("MIRX_COM7", peer.SlavePath().c_str(), 1);
    for (int index : {5, -1, 1}) {
        CloseCom(7);
        ASSERT_EQ(InitRS232(7, index), 0) << index;
        EXPECT_EQ(peer.SlaveSpeed(), B19200) << index;
    }
    CloseCom(7);
    ASSERT_EQ(InitRS232(7, 4), 0);
    EXPECT_EQ(peer.SlaveSpeed(), B115200);
    CloseCom(7);
}

// Ports 0 and 256 are rejected as numbers, while 9 is mapped to a path that does not exist. Each
// open returns a negative code, and the main panel shows the port even though it failed.
TEST_F(ReceivePath, FailedOpensShowTheirTextAndThePort) {
    StartWith({});
    setenv("MIRX_COM9", "/nonexistent/tty-for-test", 1);
    struct Case {
        int port;
        const char* text;
    };
    for (const Case c : {Case{0, "Invalid port number"}, Case{256, "Invalid port number"},
                         Case{9, "Cannot open port"}}) {
        EXPECT_LT(InitRS232(c.port, 1), 0);
        EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), c.text) << c.port;
        EXPECT_EQ(CtrlString(panelConnect, CONNECT_STATUS), c.text) << c.port;
        EXPECT_EQ(CtrlInt(panelMain, MAIN_COMPORT), c.port);
    }
}

// Codes with no text of their own, such as -5, -8, -12, -14 and -100, fall back to "RS-232
// error!".
TEST(ComErrorTexts, EveryCode) {
    struct Case {
        int code;
        const char* text;
    };
    for (const Case c :
         {Case{-1, "Unknown system error"}, Case{-2, "Invalid port number"},
          Case{-3, "Port is not open"}, Case{-4, "Unknown I/0 error"}, Case{-5, "RS-232 error!"},
          Case{-6, "No serial port found"}, Case{-7, "Cannot open port"}, Case{-8, "RS-232 error!"},
          Case{-12, "RS-232 error!"}, Case{-13, "Invalid parameter"}, Case{-14, "RS-232 error!"},
          Case{-99, "Timeout"}, Case{-100, "RS-232 error!"}}) {
        EXPECT_STREQ(ComErrorTexts(c.code), c.text) << c.code;
    }
}

// Indexes 0 to 4 map to 9600 through 115200, and any other value gives 19200, the same as index 1.
TEST(BaudIndexTable, Rates) {
    EXPECT_EQ(BaudIndexTable(0), 9600);
    EXPECT_EQ(BaudIndexTable(1), 19200);
    EXPECT_EQ(BaudIndexTable(2), 38400);
    EXPECT_EQ(BaudIndexTable(3), 57600);
    EXPECT_EQ(BaudIndexTable(4), 115200);
    for (int other : {5, -1, 100, -32768})
        EXPECT_EQ(BaudIndexTable(other), 19200) << other;
}

// Both frames arrive in one write. Only the first, type 2, is decoded, so PP[i] = 0x100 + 3 + i.
// The queue is then flushed, so after 0.3 s of events there is no second decode and the input
// queue is empty.
TEST_F(ReceivePath, TwoFramesAtOnceGiveOneDecodeAndTheRestIsDropped) {
    RawPeer peer;
    MoveLinkTo(peer);

    unsigned char two[2 * kFrameBytes];
    AnswerFrame(two, 2, 0x100);
    AnswerFrame(two + kFrameBytes, 4, 0x200);
    rxResult = 0;
    rxReady = 0;
    for (auto& w : PP)
        w = 0;
    peer.Write(two, sizeof two);

    ASSERT_TRUE(WaitUntil([] { return rxReady == 1; }, 2.0));
    EXPECT_EQ(rxResult, ANSWER_DATA);
    for (int i = 0; i < kPayloadWords; ++i)
        EXPECT_EQ(PP[i], 0x100 + 3 + i) << i;
    // The second frame was flushed, not decoded later.
    rxReady = 0;
    rxResult = 0;
    RunEventsFor(0.3);
    EXPECT_EQ(rxReady, 0);
    EXPECT_EQ(rxResult, 0);
    EXPECT_EQ(GetInQLen(8), 0);
}

// 35 bytes stay queued and no decode happens, so a partial frame waits for its last byte.
TEST_F(ReceivePath, NothingIsDecodedFromAnIncompleteFrame) {
    RawPeer peer;
    MoveLinkTo(peer);
    unsigned char f[kFrameBytes];
    AnswerFrame(f, 2, 0x300);
    rxReady = 0;
    peer.Write(f, kFrameBytes - 1);
    RunEventsFor(0.3);
    EXPECT_EQ(rxReady, 0);
    EXPECT_EQ(GetInQLen(8), kFrameBytes - 1);
}

// The sensor goes silent only after start-up, so the connect sequence has already succeeded. The
// request's content does not matter because nothing answers. WaitRxFull returns 0 after at least
// comTimeout and leaves rxResult at 0.
TEST_F(ReceivePath, WaitRxFullTimesOut) {
    mirx::sensor::Options options;
    options.faults.silent = true;
    StartWith(options);
    ASSERT_EQ(ComWrt(comPort, reinterpret_cast<const char*>(txBuf), kFrameBytes), kFrameBytes);
    const double t0 = Timer();
    EXPECT_EQ(WaitRxFull(), 0);
    EXPECT_GE(Timer() - t0, comTimeout);
    EXPECT_STREQ(statusText, "Timeout-RS-232...");
    EXPECT_EQ(rxResult, 0);
}

// The input is flushed before writing so stray bytes cannot join the answer. WaitRxFull returns
// the kind of the decoded answer, here data for a GET RAM.
TEST_F(ReceivePath, WaitRxFullTakesTheAnswer) {
    StartWith({});
    CopyVarsToPP(0);
    FillTxBuf(CMD_GET_RAM, 0, PP);
    FlushInQ(comPort);
    ASSERT_EQ(ComWrt(comPort, reinterpret_cast<const char*>(txBuf), kFrameBytes), kFrameBytes);
    EXPECT_EQ(WaitRxFull(), ANSWER_DATA);
    // The sensor logs frames independently, so the test waits until the count passes the start-up
    // mark before comparing.
    ASSERT_TRUE(sensor->WaitForFrames(startFrames + 1, 10.0));
    const auto frames = NewFrames();
    // Exactly one 36-byte request reached the sensor, byte for byte what txBuf held.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(std::memcmp(frames[0].bytes.data(), txBuf, kFrameBytes), 0);
}

}  // namespace
