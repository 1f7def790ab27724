// The boot-loader dialogue as the loader runs it: restart, banner at 115200 with XON/XOFF,
// S-records line by line without line ends, and back to the application.
#include "tests/sensor/fixture.h"
#include "tests/sensor/srecords.h"

namespace mirx::sensor::testing {
namespace {

// The banner as the loader awaits it, and the line end the sensor sends after it.
constexpr char kBannerText[] = "\r\n\r\n Waiting for application S-Record.";
// The same text as kBannerText plus the sensor's line end. ReadUntil stops once the whole line has
// come, so EnterBootLoader can compare what it read against this exactly, while the banner test
// below only searches for kBannerText.
constexpr char kBannerLine[] = "\r\n\r\n Waiting for application S-Record.\r\n";
// The start of the reply to an end record. Tests either append " ", the address and "\r\n" to wait
// for the full line, or wait for this prefix alone when the address does not matter.
constexpr char kStarted[] = "Application started from address";

// Fifteen words alternating from index 0: 0xAAAA, 0x5555, …, 0xAAAA (index 14 is even). This fills
// the whole Payload. Sent with command 0xBB and parameter 0x5555, it is acknowledged with status
// 0x00AA; with parameter 0x1234 the answer is 0x0055 instead.
Payload RestartPattern() {
    Payload pattern{};
    for (int i = 0; i < 15; ++i) {
        pattern[i] = i % 2 == 0 ? 0xAAAA : 0x5555;
    }
    return pattern;
}

// Sets boot_start_delay to 0.05 so the banner follows the acknowledgement almost at once. The
// helpers hold the dialogue's order: restart, wait for the mode, switch the port, read the banner.
class BootLoaderTest : public SensorTest {
  protected:
    void SetUp() override {
        Options options = DefaultOptions();
        options.boot_start_delay = 0.05;
        Begin(options);
    }

    // Restart, switch the port as the loader does, and wait for the banner.
    void EnterBootLoader(bool xon_xoff = true) {
        // The acknowledgement still comes at 19200 as a normal 36-byte answer; word 1 echoes
        // command 0xBB.
        const Bytes ack = client->Exchange(Request(0xBB, 0x5555, RestartPattern()), 36);
        ASSERT_EQ(ack.size(), 36u);
        EXPECT_EQ(WordAt(ack, 1), 0x00BB);
        EXPECT_EQ(WordAt(ack, 2), 0x00AA);
        // The sensor's mode is waited for before the client's rate changes, so the acknowledgement
        // is fully read at the old rate.
        ASSERT_TRUE(sensor->WaitForMode(Mode::kBootLoader, kModeLimit));
        ASSERT_TRUE(client->SetBaud(115200));
        ASSERT_TRUE(client->SetXonXoff(xon_xoff));
        // If the banner does not complete within 3 s, ReadUntil returns the partial text, and the
        // ASSERT_EQ shows it.
        const std::string banner = client->ReadUntil(kBannerLine, 3.0);
        ASSERT_EQ(banner, kBannerLine);
    }

    // Sends one record and reads the reply up to the text awaited.
    std::string Send(const std::string& record, std::string_view awaited = ".") {
        // EXPECT rather than ASSERT, so a failed write still leads to a read whose text appears in
        // the failure. By default the reply awaited is ".", the per-record acknowledgement.
        EXPECT_TRUE(client->Write(record));
        return client->ReadUntil(awaited, 3.0);
    }
};

// The parameter decides whether the client's port runs with XON/XOFF.
class DownloadTest : public BootLoaderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DownloadTest, AValidFileIsAcceptedAndTheApplicationStarts) {
    // RAM set 0 word 0 is changed to 777 before the restart, so the later Ram(0) check shows that
    // the application reloads the EEPROM sets rather than keeping RAM.
    Payload changed = kStartSet0;
    changed[0] = 777;
    ASSERT_EQ(SendRam(0, changed).size(), 36u);
    ASSERT_NO_FATAL_FAILURE(EnterBootLoader(GetParam()));

    const std::vector<std::string> file = FirmwareFile();
    // Every line but the last must be answered by "." alone; the last one is the end record, whose
    // reply names the start address 0x1000.
    for (std::size_t i = 0; i + 1 < file.size(); ++i) {
        EXPECT_EQ(Send(file[i]), ".") << "line " << i + 1 << " " << file[i];
    }
    const std::string started = std::string(kStarted) + " 0x1000\r\n";
    const std::string last = Send(file.back(), started);
    EXPECT_NE(last.find(started), std::string::npos) << last;
    EXPECT_EQ(last.find("Error"), std::string::npos);

    ASSERT_TRUE(sensor->WaitForMode(Mode::kNormal, kModeLimit));
    EXPECT_EQ(sensor->Baud(), 19200);
    EXPECT_EQ(sensor->Ram(0), kStartSet0) << "the application starts with the EEPROM sets";
    // Each line sent is logged with its 1-based line number and whether it was good, so counts and
    // order must match the file exactly.
    const std::vector<BootRecord> records = sensor->BootRecords();
    ASSERT_EQ(records.size(), file.size());
    for (std::size_t i = 0; i < file.size(); ++i) {
        EXPECT_EQ(records[i].text, file[i]);
        EXPECT_EQ(records[i].line, static_cast<int>(i + 1));
        EXPECT_TRUE(records[i].good);
    }

    // XON/XOFF goes off before the rate drops back to 19200, matching the application's port, so
    // the echo command 5 can be answered.
    ASSERT_TRUE(client->SetXonXoff(false));
    ASSERT_TRUE(client->SetBaud(19200));
    EXPECT_EQ(client->Exchange(Request(5), 36).size(), 36u);
}

// With IXON the sensor holds the line while programming and the line discipline swallows the
// XOFF and XON; without it the sensor uses no flow control. Either way only "." comes through.
INSTANTIATE_TEST_SUITE_P(FlowControl, DownloadTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "XonXoff" : "NoFlowControl"; });

// A data record followed by an end record. address is the text the start message must show, with
// as many digits as the end record's address field.
struct EndCase {
    const char* name;
    std::vector<std::string> records;
    const char* address;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class EndRecordTest : public BootLoaderTest, public ::testing::WithParamInterface<EndCase> {};

// Example: S8 with 0x012345 must produce "Application started from address 0x012345\r\n", six
// digits for a 24-bit address; S9 gives four digits and S7 gives eight.
TEST_P(EndRecordTest, StartAddressHasTheDigitsOfItsType) {
    ASSERT_NO_FATAL_FAILURE(EnterBootLoader());
    const EndCase& c = GetParam();
    for (std::size_t i = 0; i + 1 < c.records.size(); ++i) {
        EXPECT_EQ(Send(c.records[i]), ".");
    }
    const std::string started = std::string(kStarted) + " " + c.address + "\r\n";
    const std::string reply = Send(c.records.back(), started);
    EXPECT_NE(reply.find(started), std::string::npos) << reply;
}

INSTANTIATE_TEST_SUITE_P(
    Types, EndRecordTest,
    ::testing::Values(
        EndCase{"S9", {SRecord(1, 0x2000, {1, 2}), SRecord(9, 0x2000, {})}, "0x2000"},
        EndCase{"S8", {SRecord(2, 0x012345, {1, 2, 3}), SRecord(8, 0x012345, {})}, "0x012345"},
        EndCase{"S7", {SRecord(3, 0x00020000, {9}), SRecord(7, 0x00020000, {})}, "0x00020000"}),
    [](const auto& info) { return std::string(info.param.name); });

// reason is the text the sensor writes after "Error: ".
struct BadRecordCase {
    const char* name;
    std::string record;
    const char* reason;
};

void PrintTo(const BadRecordCase& c, std::ostream* os) {
    *os << c.name;
}

class BadRecordTest : public BootLoaderTest, public ::testing::WithParamInterface<BadRecordCase> {};

TEST_P(BadRecordTest, IsAnsweredWithErrorAndTheNextRecordIsTaken) {
    ASSERT_NO_FATAL_FAILURE(EnterBootLoader());
    const BadRecordCase& c = GetParam();
    // Example: for the checksum case, expected is "\r\nError: checksum\r\n".
    const std::string expected = std::string("\r\nError: ") + c.reason + "\r\n";
    EXPECT_EQ(Send(c.record, expected), expected);
    // The rejected record is still logged, marked not good. The boot loader stays and takes a
    // valid record and an S9 right after it.
    const std::vector<BootRecord> records = sensor->BootRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FALSE(records[0].good);
    EXPECT_EQ(sensor->GetMode(), Mode::kBootLoader);
    EXPECT_EQ(Send(SRecord(1, 0x1000, {1, 2, 3})), ".");
    EXPECT_NE(Send(SRecord(9, 0x1000, {}), kStarted).find(kStarted), std::string::npos);
}

// "S1021234" has a count of 02, which covers only the two address bytes and leaves no room for the
// checksum. "G" is not a hex digit. S4 is not a record type the loader takes.
INSTANTIATE_TEST_SUITE_P(
    Checks, BadRecordTest,
    ::testing::Values(BadRecordCase{"Checksum", SRecord(1, 0x1000, {1, 2, 3, 4}, 1), "checksum"},
                      BadRecordCase{"Type", "S4050000000000", "bad record type"},
                      BadRecordCase{"Length", "S1021234", "bad record length"},
                      BadRecordCase{"HexDigit", "S1051000G10000", "bad hex digit"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the first 10 characters are sent. With nothing more arriving, the sensor itself must report
// the record incomplete within ReadUntil's 3 s.
TEST_F(BootLoaderTest, ARecordThatStopsComingIsReportedIncomplete) {
    ASSERT_NO_FATAL_FAILURE(EnterBootLoader());
    const std::string whole = SRecord(1, 0x1000, {1, 2, 3, 4});
    const std::string reply = Send(whole.substr(0, 10), "incomplete record\r\n");
    EXPECT_NE(reply.find("Error: incomplete record"), std::string::npos) << reply;
}

TEST_F(BootLoaderTest, RecordsWithLineEndsAreTakenToo) {
    ASSERT_NO_FATAL_FAILURE(EnterBootLoader());
    // Line ends are accepted after a record, but they are counted as the prefix of the next
    // record, not part of this one.
    EXPECT_EQ(Send(SRecord(1, 0x1000, {5, 6}) + "\r\n"), ".");
    EXPECT_EQ(Send(SRecord(1, 0x1002, {7, 8}) + "\n"), ".");
    EXPECT_EQ(Send(SRecord(1, 0x1004, {9})), ".");
    const std::vector<BootRecord> records = sensor->BootRecords();
    ASSERT_EQ(records.size(), 3u);
    // The line ends are logged with the record they came before.
    EXPECT_EQ(records[0].before, "");
    EXPECT_EQ(records[1].before, "\r\n");
    EXPECT_EQ(records[2].before, "\n");
    EXPECT_EQ(records[2].text, SRecord(1, 0x1004, {9}));
}

// No port switch is made here, so the test can show that nothing comes at 19200 within 0.3 s and
// that the banner appears only after the client moves to 115200.
TEST_F(BootLoaderTest, TheBannerWaitsUntilTheLineRunsAt115200) {
    const Bytes ack = client->Exchange(Request(0xBB, 0x5555, RestartPattern()), 36);
    ASSERT_EQ(ack.size(), 36u);
    ASSERT_TRUE(sensor->WaitForMode(Mode::kBootLoader, kModeLimit));
    EXPECT_TRUE(client->ReadQuiet(0.3).empty()) << "nothing is sent at 19200";
    ASSERT_TRUE(client->SetBaud(115200));
    const std::string banner = client->ReadUntil(kBannerLine, 3.0);
    EXPECT_NE(banner.find(kBannerText), std::string::npos);
}

// After a restart the boot loader waits for the program to switch the line to 115200; a restart
// that no download follows (a restore's) comes back to the application by itself.
struct AfterRestartCase {
    const char* name;
    double start_delay;  // from the acknowledgement to the banner
    double timeout;      // Options::boot_loader_timeout
    bool switch_line;    // the program switches to 115200 right after the acknowledgement
    Mode mode;           // once the timeout has passed
};

void PrintTo(const AfterRestartCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const double kDefaultTimeout = Options{}.boot_loader_timeout;
// Example: in SwitchBeforeTheBannerIsDueCounts the banner is due 1.5 s after the acknowledgement,
// but the timeout is 0.5. Because the line was switched right away, the boot loader still stays.
// With a timeout of 0.0 and no switch, it never returns on its own.
const AfterRestartCase kAfterRestartCases[] = {
    {"NoSwitchReturnsToTheApplication",  0.05, kDefaultTimeout, false, Mode::kNormal},
    {"SwitchStaysInTheBootLoader",       0.05, 0.5,             true,  Mode::kBootLoader},
    {"SwitchBeforeTheBannerIsDueCounts", 1.5,  0.5,             true,  Mode::kBootLoader},
    {"NoTimeoutWaitsUntilSwitchedOff",   0.05, 0.0,             false, Mode::kBootLoader},
};
// clang-format on

class AfterRestartTest : public BootLoaderTest,
                         public ::testing::WithParamInterface<AfterRestartCase> {
  protected:
    // Replaces BootLoaderTest::SetUp instead of calling it, so Begin runs once, with this case's
    // delay and timeout.
    void SetUp() override {
        Options options = DefaultOptions();
        options.boot_start_delay = GetParam().start_delay;
        options.boot_loader_timeout = GetParam().timeout;
        Begin(options);
    }
};

TEST_P(AfterRestartTest, TheLineDecidesWhetherTheBootLoaderStays) {
    const AfterRestartCase& c = GetParam();
    // RAM set 0 is changed first so that a return to the application can be shown to reload
    // kStartSet0 from EEPROM.
    Payload changed = kStartSet0;
    changed[0] = 777;
    ASSERT_EQ(SendRam(0, changed).size(), 36u);
    const Bytes ack = client->Exchange(Request(0xBB, 0x5555, RestartPattern()), 36);
    ASSERT_EQ(ack.size(), 36u);
    EXPECT_EQ(WordAt(ack, 2), 0x00AA);
    // The switch comes right after the acknowledgement, before the mode wait, as a program would
    // do it.
    if (c.switch_line) {
        ASSERT_TRUE(client->SetBaud(115200));
        ASSERT_TRUE(client->SetXonXoff(true));
    }
    ASSERT_TRUE(sensor->WaitForMode(Mode::kBootLoader, kModeLimit));

    if (c.mode == Mode::kNormal) {
        // Back at the application's start rate, with the EEPROM sets, as after an end record.
        ASSERT_TRUE(sensor->WaitForMode(Mode::kNormal, c.timeout + kModeLimit));
        EXPECT_EQ(sensor->Baud(), 19200);
        EXPECT_EQ(sensor->Ram(0), kStartSet0);
        // Command 7's 72-byte firmware text starting with "MIRX-" shows the application answering
        // at 19200 again.
        const Bytes text = client->Exchange(Request(7), 72);
        ASSERT_EQ(text.size(), 72u);
        EXPECT_EQ(std::string(text.begin(), text.begin() + 5), "MIRX-");
        EXPECT_TRUE(sensor->BootRecords().empty());
        return;
    }
    // Past the timeout, with a second to spare, it still takes records at 115200.
    EXPECT_FALSE(sensor->WaitForMode(Mode::kNormal, c.timeout + 1.0));
    ASSERT_TRUE(client->SetBaud(115200));
    ASSERT_TRUE(client->SetXonXoff(true));
    EXPECT_NE(client->ReadUntil(kBannerLine, c.start_delay + 3.0).find(kBannerText),
              std::string::npos);
    EXPECT_EQ(Send(SRecord(1, 0x1000, {1, 2, 3})), ".");
    EXPECT_NE(Send(SRecord(9, 0x1000, {}), kStarted).find(kStarted), std::string::npos);
    EXPECT_TRUE(sensor->WaitForMode(Mode::kNormal, kModeLimit));
}

INSTANTIATE_TEST_SUITE_P(Line, AfterRestartTest, ::testing::ValuesIn(kAfterRestartCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Same pattern, wrong parameter: the answer carries status 0x0055, the mode stays normal, and the
// next frame is answered.
TEST_F(BootLoaderTest, ARestartWithoutItsKeyIsRefused) {
    const Bytes answer = client->Exchange(Request(0xBB, 0x1234, RestartPattern()), 36);
    ASSERT_EQ(answer.size(), 36u);
    EXPECT_EQ(WordAt(answer, 1), 0x00BB);
    EXPECT_EQ(WordAt(answer, 2), 0x0055);
    EXPECT_EQ(sensor->GetMode(), Mode::kNormal);
    EXPECT_EQ(client->Exchange(Request(5), 36).size(), 36u);
}

// A power cycle from the boot loader returns to normal mode; the client has to drop XON/XOFF and
// the rate itself to talk again.
TEST_F(BootLoaderTest, PowerCycleLeavesTheBootLoader) {
    ASSERT_NO_FATAL_FAILURE(EnterBootLoader());
    sensor->PowerCycle();
    ASSERT_TRUE(sensor->WaitForMode(Mode::kNormal, kModeLimit));
    ASSERT_TRUE(client->SetXonXoff(false));
    ASSERT_TRUE(client->SetBaud(19200));
    EXPECT_EQ(client->Exchange(Request(5), 36).size(), 36u);
}

}  // namespace
}  // namespace mirx::sensor::testing
