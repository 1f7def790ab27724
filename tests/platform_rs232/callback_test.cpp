// The receive callback and a peer that hangs up.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <functional>
#include <string>
#include <thread>

#include "platform/rs232/rs232.h"
#include "platform/utility/utility.h"
#include "tests/platform_rs232/rs232_fixture.h"

namespace rs232_test {
namespace {

constexpr int kNotifyCount = 36;
constexpr char kEventChar = 0x55;
// Busy waiting would use about as much CPU time as wall time; an idle wait almost none.
constexpr double kIdleCpuShare = 0.2;

// What the callback saw and did; it is the callback data.
struct Recorder {
    int port = kPort;
    int calls = 0;
    int depth = 0;
    int deepest = 0;
    int lastMask = 0;
    bool inUiThread = true;
    int takePerCall = kFrameBytes;  // bytes the callback reads each time
    bool flushAfter = false;        // as the scope's receive function does
    std::string taken;
    std::function<void(Recorder&)> also;  // more to do inside the call
};

void RecordingCallback(int port, int eventMask, void* data) {
    auto& r = *static_cast<Recorder*>(data);
    ++r.calls;
    r.deepest = std::max(r.deepest, ++r.depth);
    r.lastMask = eventMask;
    r.inUiThread = r.inUiThread && QThread::currentThread() == qApp->thread();
    if (r.takePerCall > 0) {
        std::string buf(static_cast<size_t>(r.takePerCall), '\0');
        const int n = ComRd(port, buf.data(), r.takePerCall);
        if (n > 0)
            r.taken.append(buf, 0, static_cast<size_t>(n));
    }
    if (r.flushAfter)
        FlushInQ(port);
    if (r.also)
        r.also(r);
    --r.depth;
}

class ReceiveCallback : public PortTest {
  protected:
    void SetUp() override {
        PortTest::SetUp();
        ASSERT_EQ(Open(), 0);
    }
    int Install(Recorder& r, int notifyCount = kNotifyCount) {
        return InstallComCallback(kPort, kComEventReceive, notifyCount, kEventChar,
                                  RecordingCallback, &r);
    }
    static int Remove() {
        return InstallComCallback(kPort, 0, kNotifyCount, kEventChar, nullptr, nullptr);
    }
};

struct CountCase {
    const char* name;
    int sent;
    int takePerCall;
    bool flushAfter;
    int calls;
    int left;  // bytes still queued at the end
};

TEST_F(ReceiveCallback, ComesOncePerNotifyCountOfQueuedBytes) {
    const CountCase cases[] = {
        {"one frame", 36, 36, false, 1, 0},
        {"one byte short", 35, 36, false, 0, 35},
        {"two frames, each read", 72, 36, false, 2, 0},
        {"three frames, each read", 108, 36, false, 3, 0},
        {"a frame and a part", 71, 36, false, 1, 35},
        {"two frames, read one and flush", 72, 36, true, 1, 0},
        {"a frame left queued", 36, 0, false, 1, 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Open(), 0);  // a fresh port each time
        Recorder r;
        r.takePerCall = c.takePerCall;
        r.flushAfter = c.flushAfter;
        ASSERT_EQ(Install(r), 0);
        const std::string sent = Pattern(static_cast<size_t>(c.sent), 0x21);
        ASSERT_TRUE(peer.Write(sent));

        ProcessEventsUntil([&] { return r.calls >= c.calls; }, kWaitSeconds);
        ProcessEventsFor(kSettleSeconds);
        EXPECT_EQ(r.calls, c.calls);
        // The bytes are all here, and moving them into the queue brings no further call.
        EXPECT_EQ(WaitForInQLen(kPort, c.left), c.left);
        ProcessEventsFor(kSettleSeconds);
        EXPECT_EQ(r.calls, c.calls);

        EXPECT_EQ(r.taken, sent.substr(0, r.taken.size()));
        EXPECT_EQ(r.deepest, c.calls > 0 ? 1 : 0);
        if (c.calls > 0) {
            EXPECT_EQ(r.lastMask, kComEventReceive);
        }
        EXPECT_TRUE(r.inUiThread);
    }
}

TEST_F(ReceiveCallback, ComesOnlyWhileEventsAreProcessed) {
    Recorder r;
    ASSERT_EQ(Install(r), 0);
    const std::string frame = Pattern(kFrameBytes, 4);
    ASSERT_TRUE(peer.Write(frame));
    Delay(kSettleSeconds);  // the program busy elsewhere, processing nothing
    EXPECT_EQ(r.calls, 0);
    // Asking for the queue moves the bytes in; still no call until events are processed.
    EXPECT_EQ(WaitForInQLen(kPort, kFrameBytes), kFrameBytes);
    Delay(0.05);
    EXPECT_EQ(r.calls, 0);
    EXPECT_TRUE(ProcessEventsUntil([&] { return r.calls == 1; }, kWaitSeconds));
    EXPECT_EQ(r.taken, frame);
}

TEST_F(ReceiveCallback, ComesInsideTheEventLoop) {
    QEventLoop loop;
    Recorder r;
    r.also = [&loop](Recorder&) { loop.quit(); };
    ASSERT_EQ(Install(r), 0);
    QTimer::singleShot(static_cast<int>(kWaitSeconds * 1000), &loop, &QEventLoop::quit);
    ASSERT_TRUE(peer.Write(Pattern(kFrameBytes)));
    loop.exec();
    EXPECT_EQ(r.calls, 1);
    EXPECT_TRUE(r.inUiThread);
}

TEST_F(ReceiveCallback, IsNeverNestedInItself) {
    // The first call processes events while the next frame arrives; that frame's call must
    // wait until the first returns.
    Recorder r;
    r.also = [this](Recorder& rec) {
        if (rec.calls != 1)
            return;
        peer.Write(Pattern(kFrameBytes, 1));
        ProcessEventsFor(kSettleSeconds);
        EXPECT_EQ(rec.calls, 1);
    };
    ASSERT_EQ(Install(r), 0);
    ASSERT_TRUE(peer.Write(Pattern(kFrameBytes, 0)));
    EXPECT_TRUE(ProcessEventsUntil([&] { return r.calls == 2; }, kWaitSeconds));
    ProcessEventsFor(kSettleSeconds);
    EXPECT_EQ(r.calls, 2);
    EXPECT_EQ(r.deepest, 1);
    EXPECT_EQ(r.taken, Pattern(kFrameBytes, 0) + Pattern(kFrameBytes, 1));
}

TEST_F(ReceiveCallback, ALeftQueueBringsAnotherCallOnlyWithNewBytes) {
    Recorder r;
    r.takePerCall = 0;
    ASSERT_EQ(Install(r), 0);
    ASSERT_TRUE(peer.Write(Pattern(kFrameBytes)));
    ASSERT_TRUE(ProcessEventsUntil([&] { return r.calls == 1; }, kWaitSeconds));
    ProcessEventsFor(kSettleSeconds);
    EXPECT_EQ(r.calls, 1);
    ASSERT_TRUE(peer.Write("+"));
    EXPECT_TRUE(ProcessEventsUntil([&] { return r.calls == 2; }, kWaitSeconds));
    ProcessEventsFor(kSettleSeconds);
    EXPECT_EQ(r.calls, 2);
    EXPECT_EQ(GetInQLen(kPort), kFrameBytes + 1);
}

TEST_F(ReceiveCallback, RemovedCallbackIsNotCalledEvenForQueuedBytes) {
    Recorder r;
    ASSERT_EQ(Install(r), 0);
    ASSERT_TRUE(peer.Write(Pattern(kFrameBytes)));
    ASSERT_EQ(WaitForInQLen(kPort, kFrameBytes), kFrameBytes);  // a call is due
    ASSERT_EQ(Remove(), 0);
    ProcessEventsFor(kSettleSeconds);
    ASSERT_TRUE(peer.Write(Pattern(kFrameBytes)));
    ProcessEventsFor(kSettleSeconds);
    EXPECT_EQ(r.calls, 0);
    EXPECT_EQ(WaitForInQLen(kPort, 2 * kFrameBytes), 2 * kFrameBytes);
    ProcessEventsFor(kSettleSeconds);
    EXPECT_EQ(r.calls, 0);

    // Installed again, it is called for what waits.
    ASSERT_EQ(Install(r), 0);
    EXPECT_TRUE(ProcessEventsUntil([&] { return r.calls == 2; }, kWaitSeconds));
}

TEST_F(ReceiveCallback, ClosingThePortRemovesIt) {
    Recorder r;
    ASSERT_EQ(Install(r), 0);
    ASSERT_TRUE(peer.Write(Pattern(kFrameBytes)));
    ASSERT_EQ(WaitForInQLen(kPort, kFrameBytes), kFrameBytes);
    ASSERT_EQ(CloseCom(kPort), 0);
    ProcessEventsFor(kSettleSeconds);
    EXPECT_EQ(r.calls, 0);

    // Reopened without a callback: bytes come, no call.
    ASSERT_EQ(Open(), 0);
    ASSERT_TRUE(peer.Write(Pattern(kFrameBytes)));
    ProcessEventsFor(kSettleSeconds);
    EXPECT_EQ(r.calls, 0);
}

TEST_F(ReceiveCallback, MayCloseOrReopenItsPortFromInside) {
    Recorder closer;
    closer.also = [](Recorder&) { CloseCom(kPort); };
    ASSERT_EQ(Install(closer), 0);
    ASSERT_TRUE(peer.Write(Pattern(2 * kFrameBytes)));
    EXPECT_TRUE(ProcessEventsUntil([&] { return closer.calls == 1; }, kWaitSeconds));
    ProcessEventsFor(kSettleSeconds);
    EXPECT_EQ(closer.calls, 1);
    EXPECT_EQ(GetInQLen(kPort), -3);

    // As the baud-rate change does: close, open again, install again.
    Recorder reopener;
    reopener.also = [this](Recorder& rec) {
        if (rec.calls != 1)
            return;
        CloseCom(kPort);
        EXPECT_EQ(Open(kPort, 57600), 0);
        EXPECT_EQ(Install(rec), 0);
    };
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(Install(reopener), 0);
    ASSERT_TRUE(peer.Write(Pattern(kFrameBytes)));
    ASSERT_TRUE(ProcessEventsUntil([&] { return reopener.calls == 1; }, kWaitSeconds));
    ProcessEventsFor(kSettleSeconds);
    ASSERT_TRUE(peer.Write(Pattern(kFrameBytes, 8)));
    EXPECT_TRUE(ProcessEventsUntil([&] { return reopener.calls == 2; }, kWaitSeconds));
    EXPECT_EQ(reopener.taken, Pattern(kFrameBytes) + Pattern(kFrameBytes, 8));
    EXPECT_EQ(reopener.deepest, 1);
}

TEST_F(ReceiveCallback, NotifyCountMustFitTheQueue) {
    Recorder r;
    EXPECT_EQ(Install(r, 0), -13);
    EXPECT_EQ(Install(r, kQueueBytes + 1), -13);
    EXPECT_EQ(Install(r, kQueueBytes), 0);
}

// Half a second of event processing takes almost no CPU time: nothing on the line wakes it
// again and again.
void ExpectEventProcessingIdles() {
    const double wall0 = Timer();
    const double cpu0 = ProcessCpuSeconds();
    ProcessEventsFor(0.5);
    const double cpu = ProcessCpuSeconds() - cpu0;
    const double wall = Timer() - wall0;
    EXPECT_LT(cpu, kIdleCpuShare * wall) << "cpu " << cpu << " s in " << wall << " s";
}

// With the queue full, events are processed without spinning; and the driver kept what did not
// fit: reading the port then gives every byte sent.
void ExpectIdleWhileFullAndNothingLost(const std::string& sent) {
    ExpectEventProcessingIdles();

    std::string got(sent.size(), '\0');
    EXPECT_EQ(ComRd(kPort, got.data(), static_cast<int>(sent.size())),
              static_cast<int>(sent.size()));
    EXPECT_EQ(got, sent);
}

TEST_F(ReceiveCallback, AFullQueueStopsWatchingTheLineWithoutSpinning) {
    Recorder r;
    r.takePerCall = 0;  // nobody empties the queue
    ASSERT_EQ(Install(r), 0);
    const std::string sent = Pattern(kQueueBytes + 2000, 6);
    ASSERT_TRUE(peer.Write(sent));
    ASSERT_TRUE(ProcessEventsUntil([&] { return r.calls >= 1; }, kWaitSeconds));
    ASSERT_TRUE(ProcessEventsUntil([] { return GetInQLen(kPort) == kQueueBytes; }, kWaitSeconds));

    ExpectIdleWhileFullAndNothingLost(sent);
}

TEST_F(ReceiveCallback, WithoutOneTheLineIsWatchedWithoutSpinningOrLosingBytes) {
    // Events move arriving bytes into the queue even with no callback, up to a full queue; what
    // does not fit stays with the driver and must not wake the event loop again and again.
    const std::string sent = Pattern(kQueueBytes + 2000, 9);
    ASSERT_TRUE(peer.Write(sent));
    ASSERT_EQ(WaitForInQLen(kPort, kQueueBytes), kQueueBytes);

    ExpectIdleWhileFullAndNothingLost(sent);
}

class HangUp : public PortTest {};

TEST_F(HangUp, ThePortReportsErrorsAndStaysIdle) {
    for (bool withCallback : {true, false}) {
        SCOPED_TRACE(withCallback ? "with callback" : "without callback");
        mirx_test::PtyPeer line;
        ASSERT_TRUE(line.ok());
        MapPort(kPort, line.SlavePath());
        ASSERT_EQ(Open(), 0);
        Recorder r;
        if (withCallback) {
            ASSERT_EQ(InstallComCallback(kPort, kComEventReceive, kNotifyCount, kEventChar,
                                         RecordingCallback, &r),
                      0);
        }
        ASSERT_TRUE(line.Write("12"));
        ASSERT_EQ(WaitForInQLen(kPort, 2), 2);
        ASSERT_EQ(ComRd(kPort, std::string(2, '\0').data(), 2), 2);

        line.HangUp();
        ExpectEventProcessingIdles();

        char buf[kFrameBytes];
        for (int round = 0; round < 2; ++round) {  // and it keeps saying so
            EXPECT_EQ(GetInQLen(kPort), -4);
            EXPECT_EQ(ComRd(kPort, buf, kFrameBytes), -4);
            EXPECT_EQ(ComRdTerm(kPort, buf, kFrameBytes, 0), -4);
            EXPECT_EQ(ComWrt(kPort, "x", 1), -4);
            EXPECT_EQ(GetOutQLen(kPort), -4);
            EXPECT_EQ(SetXMode(kPort, 1), -4);
        }
        EXPECT_EQ(r.calls, 0);
        EXPECT_EQ(CloseCom(kPort), 0);
        EXPECT_EQ(Open(), -7);  // the line is gone for good
    }
}

TEST_F(HangUp, BytesQueuedBeforeItCanStillBeRead) {
    ASSERT_EQ(Open(), 0);
    ASSERT_TRUE(peer.Write("last words"));
    ASSERT_EQ(WaitForInQLen(kPort, 10), 10);
    peer.HangUp();
    EXPECT_EQ(GetInQLen(kPort), 10);
    std::string buf(20, '\0');
    EXPECT_EQ(ComRd(kPort, buf.data(), 20), 10);
    EXPECT_EQ(buf.substr(0, 10), "last words");
    EXPECT_EQ(GetInQLen(kPort), -4);
    EXPECT_EQ(ComRd(kPort, buf.data(), 1), -4);
}

TEST_F(HangUp, AReadWaitingForBytesEndsWithTheError) {
    ASSERT_EQ(Open(), 0);
    std::thread sensor([this] {
        Delay(0.1);
        peer.Write("abc");
        Delay(0.1);
        peer.HangUp();
    });
    std::string buf(kFrameBytes, '\0');
    const int first = ComRd(kPort, buf.data(), kFrameBytes);
    sensor.join();
    EXPECT_EQ(first, 3);
    EXPECT_EQ(buf.substr(0, 3), "abc");
    EXPECT_EQ(ComRd(kPort, buf.data(), kFrameBytes), -4);
}

}  // namespace
}  // namespace rs232_test
