// The loader's port: the rate table, the error texts, the two configurations, and what a failed
// open leaves for the exchanges after it.
#include <termios.h>

#include <climits>
#include <cstdint>
#include <string>

#include "loader/link/com232.h"
#include "loader/link/exchanges.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "tests/loader_link/link_fixture.h"

namespace loader_link_test {
namespace {

// Indexes 0 to 4 map to their own rates. Every other value, down to INT_MIN, falls back to 19200
// and reports index 1 as used.
TEST(BaudIndexTable, IndexesOutside0To4Give19200) {
    const struct {
        int index;
        long baud;
        int used;  // the index of that rate
    } cases[] = {{0, 9600, 0},   {1, 19200, 1},     {2, 38400, 2},
                 {3, 57600, 3},  {4, 115200, 4},    {5, 19200, 1},
                 {-1, 19200, 1}, {65535, 19200, 1}, {INT_MIN, 19200, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(BaudIndexTable(c.index), c.baud) << "index " << c.index;
        EXPECT_EQ(BaudIndexUsed(c.index), c.used) << "index " << c.index;
    }
}

// Codes without a text of their own, such as -5, -8, -12 to -14, -98 and -100, all get the shared
// "RS-232 error!".
TEST(ComErrorTexts, TheLoaderHasNoTextOfItsOwnForMinus13) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {-1, "Unknown system error"}, {-2, "Invalid port number"}, {-3, "Port is not open"},
        {-4, "Unknown I/0 error"},    {-5, "RS-232 error!"},       {-6, "No serial port found"},
        {-7, "Cannot open port"},     {-8, "RS-232 error!"},       {-12, "RS-232 error!"},
        {-13, "RS-232 error!"},       {-14, "RS-232 error!"},      {-99, "Timeout"},
        {-98, "RS-232 error!"},       {-100, "RS-232 error!"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(ComErrorTexts(c.code), c.text) << "code " << c.code;
}

// Reads the input speed the slave end of the pseudo-terminal was set to.
speed_t SlaveSpeed(const mirx_test::PtyPeer& peer) {
    const termios t = peer.SlaveSettings();
    return cfgetispeed(&t);
}

TEST_F(LinkTest, OpenComPortTakesTheRateOfTheBaudIndex) {
    const struct {
        uint16_t index;
        speed_t speed;
    } cases[] = {{0, B9600}, {2, B38400}, {4, B115200}, {5, B19200}, {1, B19200}};
    // OpenOnPeer creates a fresh peer for each case, so each rate is checked on a new line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        baudIndex = c.index;
        ASSERT_NO_FATAL_FAILURE(OpenOnPeer());
        EXPECT_EQ(SlaveSpeed(*peer), c.speed);
        const termios t = peer->SlaveSettings();
        // Neither software flow control nor hardware flow control may be on after a normal open.
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
        EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    }
    EXPECT_EQ(Status(), "") << "a good open appends nothing";
}

TEST_F(LinkTest, TheBootLoaderPortRunsAt115200WithXonXoff) {
    baudIndex = 0;
    ASSERT_NO_FATAL_FAILURE(OpenOnPeer());
    // The boot-loader port uses 115200 baud with XON/XOFF whatever baudIndex is set to, and it
    // leaves baudIndex unchanged.
    OpenBootLoaderPort();
    ASSERT_EQ(comStatus, 0);
    EXPECT_EQ(SlaveSpeed(*peer), B115200);
    const termios t = peer->SlaveSettings();
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
    EXPECT_EQ(baudIndex, 0);
    OpenComPort();  // and back to normal work
    // Reopening goes back to the rate of index 0 and turns XON/XOFF off again.
    EXPECT_EQ(SlaveSpeed(*peer), B9600);
    EXPECT_EQ(peer->SlaveSettings().c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(Status(), "");
}

TEST_F(LinkTest, AnOpenDropsWhatWaitedOnTheLine) {
    ASSERT_NO_FATAL_FAILURE(OpenOnPeer());
    // The peer writes these bytes before the reopen; OpenComPort must flush them from the input
    // queue.
    ASSERT_TRUE(peer->Write("old"));
    OpenComPort();
    ASSERT_EQ(comStatus, 0);
    EXPECT_EQ(InQLen(), 0) << "what came before the open is gone";
}

TEST_F(LinkTest, AFailedOpenAppendsItsErrorTextWithALineBreak) {
    const struct {
        const char* name;
        uint16_t port;
        int code;
        const char* text;
    } cases[] = {
        {"node that does not exist", 1, -7, "Cannot open port\n"},
        {"port number out of range", 256, -2, "Invalid port number\n"},
    };
    MapToNothing();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The box is emptied for each case, so the doubled text below comes only from this case.
        ResetTextBox(panelFwud, FWUD_STATUS, "");
        // 256 is outside the valid port range and gives -2 before any node is tried.
        comPort = c.port;
        OpenComPort();
        EXPECT_EQ(comStatus, c.code);
        EXPECT_STREQ(comErrorText, c.text);
        EXPECT_EQ(Status(), c.text);
        OpenBootLoaderPort();
        // The boot-loader open fails the same way and appends the same line a second time.
        EXPECT_EQ(Status(), std::string(c.text) + c.text);
    }
    // Restored so that TearDown's CloseCom uses port 1.
    comPort = 1;
}

// Every exchange still runs on a port that did not open, and reports as its own wait says.
TEST_F(LinkTest, ExchangesAfterAFailedOpenReportTheirOwnFailures) {
    MapToNothing();
    OpenComPort();
    ASSERT_EQ(comStatus, -7);
    // -3 is the "Port is not open" code; every exchange below runs on that port.
    ASSERT_EQ(GetInQLen(comPort), -3);

    ReadFirmwareInfo();
    // The exchange's failure text comes after the open's error, which is still in the box.
    EXPECT_EQ(Status(), "Cannot open port\nCONNECTION FAILURE \n");

    ResetTextBox(panelFwud, FWUD_STATUS, "");
    RestartSensor();
    EXPECT_EQ(Status(), "\nCONNECTION FAILURE \nWaiting for HARDWARE RESET!");
    // After the failed restart, transferOk is expected to be 1.
    EXPECT_EQ(transferOk, 1);

    ResetTextBox(panelFwud, FWUD_STATUS, "");
    // Set first so that the check below shows the read clearing it.
    updateGo = 1;
    uint16_t words[8] = {};
    // The read of a block returns 0 and clears both transferOk and updateGo.
    EXPECT_EQ(ReadEEPROMBlock(0x1000, words), 0);
    EXPECT_EQ(transferOk, 0);
    EXPECT_EQ(updateGo, 0);
    EXPECT_EQ(Status(),
              " \nFailure! \nError occured while creating EEPROM backup! \nPlease verify sensor "
              "power supply, connection cables and comport settings! \nTry to establish "
              "connection again! \nSEE MANUAL!!!\n");
}

}  // namespace
}  // namespace loader_link_test
