// The serial receive callback runs inside ProcessSystemEvents, nested in a waiting callback,
// from bytes a peer writes on a real pseudo-terminal.
#include <QTest>
#include <chrono>
#include <cstdlib>

#include "platform/rs232/rs232.h"
#include "tests/support/pty_peer.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

using Clock = std::chrono::steady_clock;

// kPort is tied to the pseudo-terminal through the MIRX_COM9 environment variable. kWaiter is the
// button's control id. kNotifyCount is both the receive threshold and the number of bytes read in
// the callback.
constexpr int kPort = 9;
constexpr int kWaiter = 2;
constexpr int kNotifyCount = 4;
constexpr auto kGiveUp = std::chrono::seconds(10);

// These are shared between the callbacks and the test. peer is set only while the test body runs.
mirx_test::PtyPeer* peer = nullptr;
std::vector<std::string> happened;
int received = 0;

// Reads up to four bytes and records the event mask along with the bytes read. A non-positive
// count is recorded as no bytes.
void OnReceive(int port, int eventMask, void*) {
    char buffer[16] = {};
    const int n = ComRd(port, buffer, kNotifyCount);
    happened.push_back("serial " + std::to_string(eventMask) + " " +
                       std::string(buffer, n > 0 ? n : 0));
    ++received;
}

// Acts only on commit. It writes four bytes to the peer, then keeps processing events until
// OnReceive has run or ten seconds pass. The "serial" entry can therefore land between "waits" and
// "returns" only if the receive callback runs nested inside this loop.
int WaitForSerial(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT)
        return 0;
    happened.push_back("waits");
    peer->Write("ABCD");
    const auto t0 = Clock::now();
    while (received == 0 && Clock::now() - t0 < kGiveUp)
        ProcessSystemEvents();
    happened.push_back("returns");
    return 0;
}

using SerialEventsTest = UiTest;

TEST_F(SerialEventsTest, TheReceiveCallbackRunsInsideAWaitingCallback) {
    happened.clear();
    received = 0;
    mirx_test::PtyPeer pty;
    ASSERT_TRUE(pty.ok());
    peer = &pty;
    // The port's device path must be set in the environment before the port is opened.
    setenv(("MIRX_COM" + std::to_string(kPort)).c_str(), pty.SlavePath().c_str(), 1);
    ASSERT_EQ(OpenComConfig(kPort, "", 9600, 0, 8, 1, 4096, 4096), 0);
    // The threshold equals the four bytes the waiter writes, so a single callback receives all of
    // "ABCD".
    ASSERT_EQ(InstallComCallback(kPort, kComEventReceive, kNotifyCount, 0, OnReceive, nullptr), 0);

    RegisterCtrlCallback("WaitForSerial", WaitForSerial);
    const int p = Show({R"({"id": 2, "kind": "command_button", "top": 5, "left": 5, "width": 60,
                            "height": 24, "callback": "WaitForSerial"})"});
    // The click runs WaitForSerial; only afterwards are the port closed and peer cleared.
    QTest::mouseClick(ui_inspect::ControlWidget(p, kWaiter), Qt::LeftButton);
    CloseCom(kPort);
    peer = nullptr;

    EXPECT_THAT(happened, ::testing::ElementsAre("waits", "serial 32768 ABCD", "returns"));
}

}  // namespace
}  // namespace ui_test
