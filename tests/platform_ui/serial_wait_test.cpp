// Polling waits as the programs write them:
//   while (!done && Timer() - t0 < limit) { ProcessSystemEvents(); n = GetInQLen(port); }
// with a peer on a real pseudo-terminal: the wait wakes on the answer itself, with a receive
// callback installed or not, and with nothing happening it still returns so the limit holds.
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/rs232/rs232.h"
#include "platform/utility/utility.h"
#include "tests/support/pty_peer.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

constexpr int kPort = 9;
constexpr int kNotifyCount = 36;
const std::string kAnswer(36, 'A');
// Far longer than any of these waits needs; only a broken wait reaches it.
constexpr double kGiveUp = 10.0;
// An idle sleep longer than the give-up: a wait that returns before it was woken by the line.
constexpr double kLongIdleWait = 30.0;
// The longest an idle ProcessSystemEvents sleeps as the programs run.
constexpr double kIdleBound = 0.020;

void Ignore(int, int, void*) {}

// A single-shot timer that, once due, wakes event processing and records that it had to: a wait
// that it ended is one that nothing else ended in time.
class Rescue {
  public:
    Rescue() {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);  // never early
        QObject::connect(&timer_, &QTimer::timeout, [this] { rescued_ = true; });
    }
    void Start(double seconds) {
        rescued_ = false;
        timer_.start(static_cast<int>(seconds * 1000));
    }
    void Stop() { timer_.stop(); }
    bool Rescued() const { return rescued_; }

  private:
    QTimer timer_;
    bool rescued_ = false;
};

class SerialWaitTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(peer_.ok());
        setenv(("MIRX_COM" + std::to_string(kPort)).c_str(), peer_.SlavePath().c_str(), 1);
        ASSERT_EQ(OpenComConfig(kPort, "", 19200, 0, 8, 1, 4096, 4096), 0);
    }
    void TearDown() override {
        ui_inspect::SetIdleWait(0);
        CloseCom(kPort);
        unsetenv(("MIRX_COM" + std::to_string(kPort)).c_str());
        UiTest::TearDown();
    }
    // The peer answers once a polling wait has begun (or just before: either way only the line
    // can end the wait before a long idle bound). The wait ends on the whole answer, or on the
    // rescue, long after; returns the bytes queued when it ended.
    int AnswerDuringAPollingWait() {
        std::atomic<bool> waiting{false};
        std::thread sensor([&] {
            while (!waiting.load()) {
                std::this_thread::yield();
            }
            peer_.Write(kAnswer);
        });
        int n = 0;
        rescue_.Start(kGiveUp);
        waiting = true;
        while (n < static_cast<int>(kAnswer.size()) && !rescue_.Rescued()) {
            ProcessSystemEvents();
            n = GetInQLen(kPort);
        }
        rescue_.Stop();
        sensor.join();
        return n;
    }
    Rescue rescue_;
    mirx_test::PtyPeer peer_;
};

enum class Callback { kNever, kRemoved };

struct WakeCase {
    const char* name;
    Callback callback;
};

class PollingWaitTest : public SerialWaitTest, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(PollingWaitTest, WakesOnTheAnswerWithoutACallback) {
    if (GetParam().callback == Callback::kRemoved) {
        // As the block reads do: the callback is taken off for the exchange.
        ASSERT_EQ(InstallComCallback(kPort, kComEventReceive, kNotifyCount, 0, Ignore, nullptr), 0);
        ProcessSystemEvents();
        ASSERT_EQ(InstallComCallback(kPort, 0, kNotifyCount, 0, nullptr, nullptr), 0);
    }
    ASSERT_EQ(GetInQLen(kPort), 0);
    ui_inspect::SetIdleWait(kLongIdleWait);

    const int n = AnswerDuringAPollingWait();

    EXPECT_EQ(n, static_cast<int>(kAnswer.size()));
    EXPECT_FALSE(rescue_.Rescued()) << "the wait slept past the answer";
    std::string got(kAnswer.size(), '\0');
    EXPECT_EQ(ComRd(kPort, got.data(), static_cast<int>(got.size())), n);
    EXPECT_EQ(got, kAnswer);
}

INSTANTIATE_TEST_SUITE_P(Cases, PollingWaitTest,
                         ::testing::Values(WakeCase{"NoCallbackEver", Callback::kNever},
                                           WakeCase{"CallbackRemoved", Callback::kRemoved}),
                         [](const auto& info) { return std::string(info.param.name); });

// Between two exchanges a program shows its progress and lets events run at once after the
// answer came: that call is not a polling loop's and must not sleep, or every exchange waits
// for the idle bound.
TEST_F(SerialWaitTest, TheCallRightAfterAnAnsweredWaitDoesNotSleep) {
    ui_inspect::SetIdleWait(kLongIdleWait);
    for (int exchange = 0; exchange < 3; ++exchange) {
        const int n = AnswerDuringAPollingWait();
        ASSERT_EQ(n, static_cast<int>(kAnswer.size())) << "exchange " << exchange;
        ASSERT_FALSE(rescue_.Rescued()) << "exchange " << exchange;
        std::string got(kAnswer.size(), '\0');
        ASSERT_EQ(ComRd(kPort, got.data(), n), n);

        // Nothing else is due: a call that sleeps returns only when the rescue wakes it.
        rescue_.Start(kGiveUp);
        ProcessSystemEvents();
        rescue_.Stop();
        EXPECT_FALSE(rescue_.Rescued()) << "exchange " << exchange << " slept after its answer";
    }
}

// The idle bound may fall due in the very pass that the answer wakes, when the two come
// together: with a bound of no time at all every sleep reaches it at once, so answers are taken
// in such a pass again and again. The call after the answer still must not sleep.
TEST_F(SerialWaitTest, TheCallAfterAnAnswerThatCameWithTheIdleBoundDoesNotSleep) {
    constexpr int kExchanges = 30;
    constexpr double kNoTime = 0.0001;  // rounds to a bound of 0 ms
    // Only a sleep that should not have begun lasts until this timer ends it.
    QTimer rescue;
    rescue.setSingleShot(true);
    bool rescued = false;
    QObject::connect(&rescue, &QTimer::timeout, [&rescued] { rescued = true; });
    for (int exchange = 0; exchange < kExchanges; ++exchange) {
        ui_inspect::SetIdleWait(kNoTime);
        const int n = AnswerDuringAPollingWait();
        ASSERT_EQ(n, static_cast<int>(kAnswer.size())) << "exchange " << exchange;
        std::string got(kAnswer.size(), '\0');
        ASSERT_EQ(ComRd(kPort, got.data(), n), n);

        ui_inspect::SetIdleWait(kLongIdleWait);
        rescue.start(static_cast<int>(kGiveUp * 1000));
        ProcessSystemEvents();
        rescue.stop();
        ASSERT_FALSE(rescued) << "exchange " << exchange << " slept after its answer";
    }
}

TEST_F(SerialWaitTest, AnIdleWaitReturnsSoTheLimitHoldsAndSleepsBetweenLooks) {
    // Just past a multiple of a ten times longer idle sleep, which would overrun it by far more
    // than the bound allows.
    constexpr double kLimit = 0.22;
    // The wait looks at its limit when a call returns: the last sleep may overrun it by one idle
    // bound, and a loaded machine wakes late. A sleep that outlasts that, unbounded ones included,
    // is ended by the rescue.
    constexpr double kLoadedMargin = 0.1;
    rescue_.Start(kLimit + 2 * kIdleBound + kLoadedMargin);

    const double t0 = Timer();
    int passes = 0;
    int n = 0;
    while (n == 0 && Timer() - t0 < kLimit) {
        ProcessSystemEvents();
        ++passes;
        n = GetInQLen(kPort);
    }
    const double waited = Timer() - t0;
    rescue_.Stop();

    EXPECT_EQ(n, 0);
    EXPECT_GE(waited, kLimit);
    EXPECT_FALSE(rescue_.Rescued()) << "an idle ProcessSystemEvents overran the limit";
    // Each idle pass sleeps; waking every millisecond would make a pass for each one.
    EXPECT_LT(passes, static_cast<int>(waited / 0.003))
        << passes << " passes in " << waited << " s";
}

}  // namespace
}  // namespace ui_test
