// The firmware download through the boot loader, from the arm button with both package flags 0,
// against the stand-in sensor with line pacing: how each way a download can end shows in the
// status box and in the records the boot loader took.
//
// Each line waits for its own answer before the next goes out, so every case is exact: the
// records the boot loader took end at the one that ended the download, and every reply reaches
// the status box before the ending. The first line may go unanswered (a boot loader that says
// nothing until the second); from the second on a line without an answer ends the download.
#include <gtest/gtest.h>

#include <QTimer>
#include <atomic>
#include <string>
#include <vector>

#include "loader/app/update.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "tests/loader_update/update_fixture.h"
#include "tools/sample_package.h"

namespace update_test {
namespace {

using loader_test::StatusText;
using mirx::sensor::Faults;

std::vector<std::string> WithEmptyLinesAt(std::size_t at, std::size_t count) {
    auto lines = SampleFirmware();
    lines.insert(lines.begin() + static_cast<long>(at), count, "");
    return lines;
}

std::vector<std::string> WithoutEndRecord() {
    auto lines = SampleFirmware();
    lines.pop_back();
    return lines;
}

std::vector<std::string> NonEmpty(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const auto& line : lines) {
        if (!line.empty())
            kept.push_back(line);
    }
    return kept;
}

struct DownloadCase {
    const char* name;
    void (*faults)(Faults&);
    std::vector<std::string> (*file)();
    int recordsTaken;    // -1: every line that is not empty
    std::string ending;  // what follows the boot loader's replies
    bool reconnect;      // then "\n" and the sensor's firmware text
    // Called from the sensor's thread for every record its boot loader takes, after the reply is
    // on its way: faults for the records that follow.
    void (*onRecord)(mirx::sensor::Sensor&, const mirx::sensor::BootRecord&) = nullptr;
};

// Record 10 of the sample firmware is a data record, well inside the file.
std::vector<std::string> WithEmptyLineAfterTheTenth() {
    return WithEmptyLinesAt(10, 1);
}

// A short firmware: header, one data record, count and end record.
std::vector<std::string> OneDataRecord() {
    return mirx_sample::ImageRecords("MIRX-FW-324", 0x1000, 1, 16);
}

// Every reply after the first comes 2 s late, well inside the wait for it; the application the
// end record starts answers in time again.
void RepliesTwoSecondsLate(mirx::sensor::Sensor& sensor, const mirx::sensor::BootRecord& record) {
    const bool end = record.text.size() > 1 && record.text[0] == 'S' && record.text[1] >= '7';
    Faults faults = sensor.GetFaults();
    faults.delay = end ? 0.0 : 2.0;
    sensor.SetFaults(faults);
}

// clang-format off
const DownloadCase kDownloadCases[] = {
    {"Success",              [](Faults&) {},                            SampleFirmware,                -1, kSuccess,    true},
    {"BannerInTwoPieces",    [](Faults& f) { f.banner_pause = 2.0; },   SampleFirmware,                -1, kSuccess,    true},
    {"SilentFromTheFirst",   [](Faults& f) { f.srecord_silent = 1; },   SampleFirmware,                 2, kNoAnswer,   false},
    {"SilentFromTheFifth",   [](Faults& f) { f.srecord_silent = 5; },   SampleFirmware,                 5, kNoAnswer,   false},
    {"EmptyLines",           [](Faults&) {},                            [] { return WithEmptyLinesAt(4, 2); }, 4, kNoAnswer, false},
    {"NoSuccessAfterTheEnd", [](Faults&) {},                            WithoutEndRecord,              -1, kNoAnswer,   false},
    {"ErrorReply",           [](Faults& f) { f.srecord_error = 3; },    SampleFirmware,                 3, kFailed,     false},
    {"SuccessAndError",      [](Faults& f) { f.start_error = true; },   SampleFirmware,                -1, kSuccess + kFailed, false},
    {"ZeroBytesInReplies",   [](Faults& f) { f.zero_bytes = true; },    SampleFirmware,                -1, kSuccess,    true},
    // A boot loader that answers every record, and one that says nothing until the second.
    {"TenthUnanswered",      [](Faults& f) { f.srecord_unanswered = 10; },                            SampleFirmware, 10, kNoAnswer, false},
    {"TenthUnansweredEcho",  [](Faults& f) { f.srecord_unanswered = 10; f.echo_records = true; },     SampleFirmware, 10, kNoAnswer, false},
    {"TenthRefused",         [](Faults& f) { f.srecord_error = 10; },                                 SampleFirmware, 10, kFailed,   false},
    {"TenthRefusedEcho",     [](Faults& f) { f.srecord_error = 10; f.echo_records = true; },          SampleFirmware, 10, kFailed,   false},
    {"EmptyAfterTheTenth",   [](Faults&) {},                                                          WithEmptyLineAfterTheTenth, 10, kNoAnswer, false},
    {"FirstUnanswered",      [](Faults& f) { f.first_srecord_unanswered = true; },                    SampleFirmware, -1, kSuccess,  true},
    {"FirstAndTenthUnanswered", [](Faults& f) { f.first_srecord_unanswered = true; f.srecord_unanswered = 10; }, SampleFirmware, 10, kNoAnswer, false},
    {"FirstUnansweredTenthRefused", [](Faults& f) { f.first_srecord_unanswered = true; f.srecord_error = 10; },  SampleFirmware, 10, kFailed,   false},
    {"FirstUnansweredEmptyAfterTheTenth", [](Faults& f) { f.first_srecord_unanswered = true; },       WithEmptyLineAfterTheTenth, 10, kNoAnswer, false},
    {"RepliesTwoSecondsLate", [](Faults&) {},                                                         OneDataRecord, -1, kSuccess, true, RepliesTwoSecondsLate},
};
// clang-format on

void PrintTo(const DownloadCase& c, std::ostream* os) {
    *os << c.name;
}

class Download : public UpdateFixture, public ::testing::WithParamInterface<DownloadCase> {
  protected:
    void TearDown() override {
        self = nullptr;
        UpdateFixture::TearDown();
    }

    // The sensor for the case's record hook, once it runs.
    std::atomic<mirx::sensor::Sensor*> self{nullptr};
};

TEST_P(Download, EndsAsTheBootLoaderAnswers) {
    const DownloadCase& c = GetParam();
    Faults faults;
    c.faults(faults);
    ASSERT_NO_FATAL_FAILURE(Start(faults, [this, &c](const mirx::sensor::BootRecord& record) {
        if (auto* s = self.load(); s && c.onRecord)
            c.onRecord(*s, record);
    }));
    self = sensor.get();
    const std::vector<std::string> file = c.file();
    ASSERT_NO_FATAL_FAILURE(LoadPackage(0, 0, file));

    // Sampled while the update runs: the operation buttons dimmed, the disarm button never.
    bool sawDimmed = false;
    bool disarmDimmed = false;
    mirx_test::When([&] { return sensor->GetMode() == mirx::sensor::Mode::kBootLoader; },
                    [&] {
                        sawDimmed = loader_test::Attr(panelFwud, FWUD_ARM, ATTR_DIMMED) == 1;
                        disarmDimmed = loader_test::Attr(panelFwud, FWUD_DISARM, ATTR_DIMMED) != 0;
                    });
    Arm();

    const std::vector<std::string> lines = NonEmpty(file);
    const auto records = sensor->BootRecords();
    const std::size_t taken = c.recordsTaken < 0 ? lines.size() : std::size_t(c.recordsTaken);
    EXPECT_EQ(records.size(), taken) << "no record goes out before the one before it is answered";
    for (std::size_t i = 0; i < records.size() && i < lines.size(); ++i) {
        EXPECT_EQ(records[i].text, lines[i]) << "line " << i + 1;
        EXPECT_EQ(records[i].before, "") << "no line end before line " << i + 1;
    }
    // Every byte the boot loader sent reaches the status box, in order, before the ending, and
    // nothing else.
    EXPECT_EQ(StatusText(), before + kFirmware + kBanner + Replies() + c.ending +
                                (c.reconnect ? "\n" + firmwareLine : std::string()));
    EXPECT_EQ(updateGo, c.reconnect ? 1 : 0);

    // A restart, then the boot loader's text dialogue; a reconnect asks for the firmware text.
    const std::vector<int> commands = NewCommands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), 0xBB);
    EXPECT_EQ(commands.size(), c.reconnect ? 2u : 1u);
    if (c.reconnect) {
        EXPECT_EQ(commands.back(), 7);
    }

    EXPECT_TRUE(sawDimmed);
    EXPECT_FALSE(disarmDimmed);
    EXPECT_TRUE(ButtonsFree());
    EXPECT_TRUE(ui_inspect::PopupsShown().empty()) << "no backup popup without the flag";
}

INSTANTIATE_TEST_SUITE_P(Cases, Download, ::testing::ValuesIn(kDownloadCases),
                         [](const auto& info) { return std::string(info.param.name); });

class DownloadFixture : public UpdateFixture {};

TEST_F(DownloadFixture, RepliesOfManyKilobytesAreAllShownAndTheSuccessTextStillFound) {
    Faults faults;
    faults.echo_records = true;
    ASSERT_NO_FATAL_FAILURE(Start(faults));
    const auto lines = ManyRecords(300);
    ASSERT_NO_FATAL_FAILURE(LoadPackage(0, 0, lines));
    Arm();
    EXPECT_EQ(sensor->BootRecords().size(), lines.size());
    EXPECT_GT(Replies().size(), 3u * 4096) << "well past one input queue and one log";
    EXPECT_EQ(StatusText(),
              before + kFirmware + kBanner + Replies() + kSuccess + "\n" + firmwareLine);
    EXPECT_EQ(updateGo, 1);
}

TEST_F(DownloadFixture, ALineOverTheLimitIsRefusedBeforeAnythingIsSent) {
    ASSERT_NO_FATAL_FAILURE(Start());
    auto lines = SampleFirmware();
    lines.insert(lines.begin() + 3, std::string(kSRecordLineMax + 1, '0'));
    ASSERT_NO_FATAL_FAILURE(LoadPackage(0, 0, lines));
    Arm();
    const std::string path = PackageFile(mirx_sample::kFirmwareFile);
    EXPECT_EQ(StatusText(), before + " \nATTENTION! \nLine 4 of S-Record file \"" + path +
                                "\" is longer than 1000 characters! \nFirmeware Update "
                                "aborted! \n");
    EXPECT_EQ(updateGo, 0);
    EXPECT_TRUE(NewCommands().empty()) << "no restart";
    EXPECT_TRUE(sensor->BootRecords().empty());
    EXPECT_TRUE(ButtonsFree());
}

// A CR that the line end leaves in a line would reach the boot loader as a line end of its own.
struct CRCase {
    const char* name;
    std::string line;  // written with a CR LF after it
};
const CRCase kCRCases[] = {
    {"DoubledCRBeforeTheLF", mirx_sample::SRecord(1, 0x2000, std::vector<uint8_t>(8, 1)) + "\r"},
    {"CROnlyLineEnds", mirx_sample::SRecord(1, 0x2000, std::vector<uint8_t>(8, 1)) + "\r" +
                           mirx_sample::SRecord(1, 0x2008, std::vector<uint8_t>(8, 2))},
};

void PrintTo(const CRCase& c, std::ostream* os) {
    *os << c.name;
}

class LineWithCR : public UpdateFixture, public ::testing::WithParamInterface<CRCase> {};

TEST_P(LineWithCR, IsRefusedBeforeAnythingIsSent) {
    ASSERT_NO_FATAL_FAILURE(Start());
    auto lines = SampleFirmware();
    lines.insert(lines.begin() + 2, GetParam().line);
    ASSERT_NO_FATAL_FAILURE(LoadPackage(0, 0, lines));
    Arm();
    const std::string path = PackageFile(mirx_sample::kFirmwareFile);
    EXPECT_EQ(StatusText(), before + " \nATTENTION! \nLine 3 of S-Record file \"" + path +
                                "\" holds a CR character! \nFirmeware Update aborted! \n");
    EXPECT_EQ(updateGo, 0);
    EXPECT_TRUE(NewCommands().empty()) << "no restart";
    EXPECT_TRUE(sensor->BootRecords().empty());
    EXPECT_TRUE(ButtonsFree());
}

INSTANTIATE_TEST_SUITE_P(Cases, LineWithCR, ::testing::ValuesIn(kCRCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadFixture, ALineOfExactlyTheLimitIsSentWhole) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // Ten records of 100 characters on one line: the boot loader takes each by its length.
    std::string longest;
    std::vector<std::string> parts;
    for (int k = 0; k < 10; ++k) {
        parts.push_back(mirx_sample::SRecord(1, 0x2000 + 45 * k, std::vector<uint8_t>(45, 0x5A)));
        longest += parts.back();
    }
    ASSERT_EQ(longest.size(), std::size_t(kSRecordLineMax));
    auto lines = SampleFirmware();
    lines.insert(lines.begin() + 1, longest);
    ASSERT_NO_FATAL_FAILURE(LoadPackage(0, 0, lines));
    Arm();
    const auto records = sensor->BootRecords();
    ASSERT_EQ(records.size(), lines.size() - 1 + parts.size());
    for (std::size_t k = 0; k < parts.size(); ++k) {
        EXPECT_EQ(records[1 + k].text, parts[k]);
        EXPECT_TRUE(records[1 + k].good);
        EXPECT_EQ(records[1 + k].before, "");
    }
    EXPECT_EQ(StatusText(),
              before + kFirmware + kBanner + Replies() + kSuccess + "\n" + firmwareLine);
}

TEST_F(DownloadFixture, ARefusedRestartReturnsAtOnceWithThePortInNormalMode) {
    Faults faults;
    faults.refuse_restart = true;
    ASSERT_NO_FATAL_FAILURE(Start(faults));
    ASSERT_NO_FATAL_FAILURE(LoadPackage(0, 0));
    Arm();
    // The sequence goes on with its reconnect, which the sensor answers at the normal rate.
    EXPECT_EQ(StatusText(), before + kFirmware +
                                "\nCONNECTION FAILURE \nWaiting for HARDWARE "
                                "RESET \n" +
                                "\n" + firmwareLine);
    EXPECT_TRUE(sensor->BootRecords().empty());
    const auto frames = NewFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].Command(), 0xBB);
    EXPECT_EQ(frames[1].Command(), 7);
    EXPECT_TRUE(frames[1].rate_matched);
    EXPECT_EQ(frames[1].baud, frames[0].baud);
}

TEST_F(DownloadFixture, WithoutAPackageNothingRuns) {
    ASSERT_NO_FATAL_FAILURE(Start());
    before = StatusText();
    framesBefore = sensor->FrameCount();
    Arm();
    EXPECT_EQ(StatusText(), before + kNoPackage);
    EXPECT_TRUE(NewCommands().empty());
    EXPECT_TRUE(ButtonsFree());
}

// ---- Disarm ---------------------------------------------------------------------------------

TEST_F(DownloadFixture, DisarmInTheBannerPhaseEndsAtOnce) {
    Faults faults;
    faults.no_banner = true;
    ASSERT_NO_FATAL_FAILURE(Start(faults));
    ASSERT_NO_FATAL_FAILURE(LoadPackage(0, 0));
    bool disarmFree = false;
    mirx_test::When([&] { return sensor->GetMode() == mirx::sensor::Mode::kBootLoader; },
                    [&] {
                        disarmFree = loader_test::Attr(panelFwud, FWUD_DISARM, ATTR_DIMMED) == 0;
                        Disarm();
                    });
    Arm();
    EXPECT_TRUE(disarmFree);
    EXPECT_EQ(StatusText(), before + kFirmware + kBannerAborted);
    EXPECT_EQ(updateGo, 0);
    EXPECT_TRUE(sensor->BootRecords().empty());
    EXPECT_EQ(NewCommands(), std::vector<int>{0xBB}) << "no reconnect";
    EXPECT_TRUE(ButtonsFree());
}

TEST_F(DownloadFixture, DisarmInTheLinePhaseEndsAfterThePassInProgress) {
    Faults faults;
    faults.delay = 0.05;  // slow replies: the download is still running when the click comes
    ASSERT_NO_FATAL_FAILURE(Start(faults));
    ASSERT_NO_FATAL_FAILURE(LoadPackage(0, 0));
    mirx_test::When([&] { return sensor->BootRecords().size() >= 3; }, [&] { Disarm(); });
    Arm();
    const auto records = sensor->BootRecords();
    ASSERT_GE(records.size(), 3u);
    EXPECT_LT(records.size(), SampleFirmware().size());
    // The pass in progress took its answer before the download stopped; the reply to the line
    // it had sent may come after.
    const std::string status = StatusText();
    const std::string head = before + kFirmware + kBanner;
    ASSERT_GE(status.size(), head.size() + kLineAborted.size()) << status;
    EXPECT_EQ(status.substr(0, head.size()), head);
    EXPECT_EQ(status.substr(status.size() - kLineAborted.size()), kLineAborted);
    const std::string shown =
        status.substr(head.size(), status.size() - head.size() - kLineAborted.size());
    EXPECT_EQ(Replies().substr(0, shown.size()), shown);
    EXPECT_GE(shown.size(), RepliesBefore(records.size() - 1).size());
    EXPECT_EQ(updateGo, 0);
    EXPECT_EQ(NewCommands(), std::vector<int>{0xBB}) << "no reconnect";
    EXPECT_TRUE(ButtonsFree());
}

// ---- A lost line ------------------------------------------------------------------------------

// The boot loader's line hangs up in the line phase, at the record after kAnswered.
class LostLine : public UpdateFixture {
  protected:
    static constexpr int kAnswered = 5;

    void StartAndLoad() {
        ASSERT_NO_FATAL_FAILURE(Start({}, [this](const mirx::sensor::BootRecord& record) {
            mirx::sensor::Sensor* s = self.load();
            if (s && record.line == kAnswered) {
                Faults faults = s->GetFaults();
                faults.hang_up = mirx::sensor::kAnyCommand;
                s->SetFaults(faults);
            }
        }));
        self = sensor.get();
        ASSERT_NO_FATAL_FAILURE(LoadPackage(0, 0));
    }
    void TearDown() override {
        self = nullptr;
        UpdateFixture::TearDown();
    }

    std::atomic<mirx::sensor::Sensor*> self{nullptr};
};

// Without the line every wait for a reply ends at once on the port's error, so the line phase
// runs pass after pass, each one processing events, and a Disarm is acted on in the pass after
// it. Counted in looks from a timer that is due on every pass of event processing, not in time:
// a wait that slept out its 3 s on the error, or passes that processed no events, could not give
// the looks before the Disarm within the download's 30 s silence limit.
TEST_F(LostLine, EveryReplyWaitEndsAtOnceAndADisarmEndsTheDownload) {
    ASSERT_NO_FATAL_FAILURE(StartAndLoad());
    constexpr int kLooksBeforeDisarm = 200;
    int lostLooks = 0;
    int looksAfterDisarm = 0;
    std::string statusAtDisarm;
    bool abortShown = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (sensor->GetMode() != mirx::sensor::Mode::kHungUp || abortShown)
            return;
        if (lostLooks < kLooksBeforeDisarm) {
            if (++lostLooks == kLooksBeforeDisarm) {
                statusAtDisarm = StatusText();
                Disarm();
            }
            return;
        }
        ++looksAfterDisarm;
        const std::string status = StatusText();
        abortShown = status.size() >= kLineAborted.size() &&
                     status.compare(status.size() - kLineAborted.size(), kLineAborted.size(),
                                    kLineAborted) == 0;
    });
    look.start(0);
    Arm();
    look.stop();

    ASSERT_EQ(lostLooks, kLooksBeforeDisarm) << StatusText();
    EXPECT_EQ(sensor->BootRecords().size(), std::size_t(kAnswered + 1))
        << "the answered records and the one the line was lost at";
    EXPECT_EQ(statusAtDisarm, before + kFirmware + kBanner + Replies())
        << "the line phase was over before the Disarm";
    // The port's reopen after the download finds no line.
    EXPECT_EQ(StatusText(), statusAtDisarm + kLineAborted + "Cannot open port\n");
    EXPECT_TRUE(abortShown);
    EXPECT_LE(looksAfterDisarm, 16) << "the pass after the Disarm ends the download";
    EXPECT_EQ(updateGo, 0);
    EXPECT_EQ(NewCommands(), std::vector<int>{0xBB}) << "no reconnect";
    EXPECT_TRUE(ButtonsFree());
}

}  // namespace
}  // namespace update_test
