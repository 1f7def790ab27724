// The exchange table row by row against the loader's command table, written out here on its own:
// each row's command, flush, wait and limit, whether its wait processes events, and the answers
// it accepts (lengths, status words, echo, word 2). The rows are read the way the exchanges read
// them: the frame written, the wait on a silent line (on a clock moved by the waits themselves, so
// that no test waits out a limit), and the answer checks on every status word and every byte.
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "loader/link/com232.h"
#include "loader/link/exchanges.h"
#include "loader/link/frames.h"
#include "loader/state.h"
#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"
#include "tests/loader_link/link_fixture.h"
#include "tests/support/widget_input.h"

namespace loader_link_test {
namespace {

constexpr double kWait = 5.0;  // for what must happen
// A wait on the moved clock ends at its first look after its limit; this allows for the real
// time the looks take besides.
constexpr double kOverLimit = 0.25;
// What the clock moves on each event processed.
constexpr double kEventStep = 0.01;

struct SpecRow {
    const char* name;
    const LoaderExchange* row;
    uint16_t command;
    bool flush;
    WaitKind wait;
    double limit;
    bool events;
    std::vector<int> lengths;
    std::vector<uint16_t> status;  // accepted word 0; empty: any (a text is not examined)
    int echoEnd;                   // answer bytes 2 to echoEnd - 1 equal those of the frame sent
    int word2;                     // the answer's word 2; -1: not examined
};

void PrintTo(const SpecRow& r, std::ostream* os) {
    *os << r.name;
}

// clang-format off
const SpecRow kSpec[] = {
    {"FirmwareText", &kFirmwareText, 0x07, true,  WaitKind::PAUSE, 1.0, false, {36, 48, 72}, {},                       2,  -1},
    {"Restart",      &kRestart,      0xBB, true,  WaitKind::POLL,  2.0, false, {36},         {0x0055, 0x0000, 0x00AA}, 4,  0x00AA},
    {"PagePrepare",  &kPagePrepare,  0xB4, false, WaitKind::POLL,  3.0, true,  {36},         {0x00AA, 0x0055},         4,  -1},
    {"WriteBlock",   &kWriteBlock,   0xB6, false, WaitKind::POLL,  3.0, true,  {36},         {0x00AA, 0x0055},         24, -1},
    {"ReadBlock",    &kReadBlock,    0xB8, false, WaitKind::POLL,  3.0, true,  {36},         {0x00AA, 0x0055},         4,  -1},
};
// clang-format on

bool Holds(const std::vector<int>& v, int n) {
    return std::find(v.begin(), v.end(), n) != v.end();
}

void PutWord(uint8_t* bytes, int i, uint16_t value) {
    bytes[2 * i] = static_cast<uint8_t>(value >> 8);
    bytes[2 * i + 1] = static_cast<uint8_t>(value & 0xFF);
}

// The clock moves by what a wait asks to sleep, at once: a Delay returns without sleeping.
void MoveClock(double seconds) {
    AdvanceTimerForTesting(seconds);
}

// Moves the clock on every pass of event processing, and counts the passes.
class EventClock {
  public:
    EventClock() : timer_(QCoreApplication::instance()) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            ++passes;
            AdvanceTimerForTesting(kEventStep);
        });
        timer_.start();
    }
    int passes = 0;

  private:
    QTimer timer_;
};

TEST(ExchangeTable, HoldsTheFiveCommandsInTheirOrder) {
    ASSERT_EQ(std::size(kLoaderExchanges), std::size(kSpec));
    for (std::size_t i = 0; i < std::size(kSpec); ++i)
        EXPECT_EQ(kLoaderExchanges[i], kSpec[i].row) << kSpec[i].name;
}

class TableRow : public LinkTest, public ::testing::WithParamInterface<SpecRow> {
  protected:
    void TearDown() override {
        SetDelayHookForTesting(nullptr);
        LinkTest::TearDown();
    }
};

TEST_P(TableRow, IsItsCommandsLine) {
    const SpecRow& s = GetParam();
    const LoaderExchange& x = *s.row;
    EXPECT_EQ(x.command, s.command);
    EXPECT_EQ(x.flush, s.flush);
    EXPECT_EQ(x.wait, s.wait);
    EXPECT_EQ(x.limit, s.limit);
    EXPECT_EQ(x.events, s.events);
    EXPECT_EQ(std::vector<int>(x.lengths.begin(), x.lengths.end()), s.lengths);
    EXPECT_EQ(std::vector<uint16_t>(x.status.begin(), x.status.end()), s.status);
    EXPECT_EQ(2 * std::max(x.echoWords, 1), s.echoEnd);
    EXPECT_EQ(x.word2 == kAnyWord ? -1 : x.word2, s.word2);
}

TEST_P(TableRow, WritesItsFrameAndFlushesAsTheRowSays) {
    const SpecRow& s = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenOnPeer());
    // Bytes of an earlier answer lie in the input queue.
    ASSERT_TRUE(peer->Write("stale"));
    ASSERT_TRUE(mirx_test::WaitUntil([&] { return InQLen() == 5; }, kWait));
    ASSERT_EQ(SendFrame(*s.row, 0, 0, 0x1000, 8), 36);
    EXPECT_EQ(txCommand, s.command);
    EXPECT_EQ(InQLen(), s.flush ? 0 : 5);
    const std::string request = peer->Read(36, kWait);
    EXPECT_EQ(request, std::string(reinterpret_cast<const char*>(txBuf), 36));
    EXPECT_EQ(FrameWord(txBuf, 1), s.command);
}

TEST_P(TableRow, WaitsItsLimitOnASilentLine) {
    const SpecRow& s = GetParam();
    MapToNothing();
    OpenComPort();  // fails: the line stays silent, and the waits cannot sleep on the port
    ASSERT_LT(comStatus, 0);
    SetDelayHookForTesting(MoveClock);
    EventClock events;
    const double t0 = Timer();
    const int n = AwaitAnswer(*s.row);
    const double waited = Timer() - t0;
    if (s.wait == WaitKind::PAUSE) {
        EXPECT_GE(waited, s.limit);  // a pause goes on while less than its time has passed
    } else {
        EXPECT_GT(waited, s.limit);  // a wait goes on while at most its limit has passed
        EXPECT_EQ(n, 0) << "nothing read";
    }
    EXPECT_LT(waited, s.limit + kOverLimit);
    if (s.events)
        EXPECT_GT(events.passes, 0) << "events are processed";
    else
        EXPECT_EQ(events.passes, 0) << "no event is processed";
}

TEST_P(TableRow, AcceptsTheAnswerLengthsOfItsCommand) {
    const SpecRow& s = GetParam();
    for (int n = -8; n <= 100; ++n)
        EXPECT_EQ(AnswerLengthAccepted(*s.row, n), Holds(s.lengths, n)) << n << " bytes";
}

TEST_P(TableRow, AcceptsOnlyTheStatusWordsAndEchoOfItsCommand) {
    const SpecRow& s = GetParam();
    for (int i = 0; i < kEEPROMWords; ++i)
        eepromImage[i] = static_cast<uint16_t>(0x4000 + 3 * i);
    std::memset(txBuf, 0xC3, 36);
    FillTestPattern();
    BuildTxFrame(s.command, 3, 40, 0x1928, 8);
    // The answer a sensor that honours the frame gives: the frame, with the status word and the
    // answer's word 2 put in.
    uint8_t good[36];
    std::memcpy(good, txBuf, sizeof good);
    if (!s.status.empty())
        PutWord(good, 0, s.status.front());
    if (s.word2 >= 0)
        PutWord(good, 2, static_cast<uint16_t>(s.word2));
    std::memcpy(rxBuf, good, sizeof good);
    ASSERT_TRUE(AnswerFrameAccepted(*s.row));

    for (int w = 0; w <= 0xFFFF; ++w) {
        PutWord(rxBuf, 0, static_cast<uint16_t>(w));
        const bool listed =
            s.status.empty() || std::find(s.status.begin(), s.status.end(), w) != s.status.end();
        ASSERT_EQ(AnswerFrameAccepted(*s.row), listed) << "status word " << w;
    }
    for (int b = 2; b < 36; ++b) {
        std::memcpy(rxBuf, good, sizeof good);
        rxBuf[b] ^= 0x5A;
        const bool examined = b < s.echoEnd || (s.word2 >= 0 && (b == 4 || b == 5));
        EXPECT_EQ(AnswerFrameAccepted(*s.row), !examined) << "byte " << b << " changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, TableRow, ::testing::ValuesIn(kSpec),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace loader_link_test
