// Each fault does what it says.
#include <functional>

#include "sensor/bootloader.h"
#include "tests/sensor/fixture.h"
#include "tests/sensor/srecords.h"

namespace mirx::sensor::testing {
namespace {

// Checks that each fault switch in Faults changes what the simulated sensor sends, logs or does,
// and nothing more. With default-constructs a Faults and lets a lambda set the fields a case
// needs. Each test hands that value to the sensor by SetFaults before the exchange it should
// affect, then checks one of three things over LineClient: the answer bytes, the sensor's logged
// frames or boot records, or its mode. The answer-frame faults run from a table through
// AnswerFaultTest. Boot-loader faults first call BootFaultTest::Restart to bring the sensor into
// its boot loader before any S-record is written, and their reply shapes run from a second table
// through BootReplyTest.
Faults With(std::function<void(Faults&)> set) {
    Faults faults;
    set(faults);
    return faults;
}

// One row of the answer-fault table. The command is the first request sent. The check gets that
// answer and the live client, so it can send a second command and show whether the fault reaches
// other commands too.
struct AnswerFaultCase {
    const char* name;
    Faults faults;
    uint16_t command;
    std::size_t read;  // bytes to wait for
    std::function<void(const Bytes& answer, LineClient& client)> check;
};

// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const AnswerFaultCase& c, std::ostream* os) {
    *os << c.name;
}

// A fault field set to a command number affects only that command, and kAnyCommand affects every
// command. Where a case faults one command, its check sends the other of commands 5 and 10 and
// expects it to be unaffected.
const AnswerFaultCase kAnswerFaults[] = {
    {"Silent", With([](Faults& f) { f.silent = true; }), 5, 36,
     [](const Bytes& a, LineClient& c) {
         EXPECT_TRUE(a.empty());
         // Silence is not tied to the first command: command 10 gets nothing either.
         EXPECT_TRUE(c.Exchange(Request(10), 36).empty());
     }},
    {"MuteOneCommand", With([](Faults& f) { f.mute = 10; }), 10, 36,
     [](const Bytes& a, LineClient& c) {
         EXPECT_TRUE(a.empty());
         // Muting command 10 leaves command 5 answered in full.
         EXPECT_EQ(c.Exchange(Request(5), 36).size(), 36u);
     }},
    {"WrongSyncEverywhere", With([](Faults& f) { f.wrong_sync = kAnyCommand; }), 5, 36,
     [](const Bytes& a, LineClient& c) {
         // The sync word reads 0x00A5 instead of the 0x00AA that unfaulted answers carry. The
         // command word after it is still the echo of 5.
         EXPECT_EQ(WordAt(a, 0), 0x00A5);
         EXPECT_EQ(WordAt(a, 1), 5);
         EXPECT_EQ(WordAt(c.Exchange(Request(10), 36), 0), 0x00A5);
     }},
    {"WrongSyncOnOneCommand", With([](Faults& f) { f.wrong_sync = 5; }), 5, 36,
     [](const Bytes& a, LineClient& c) {
         EXPECT_EQ(WordAt(a, 0), 0x00A5);
         // Only command 5 was faulted, so command 10 keeps the normal sync word.
         EXPECT_EQ(WordAt(c.Exchange(Request(10), 36), 0), 0x00AA);
     }},
    {"WrongType", With([](Faults& f) { f.wrong_type = 10; }), 10, 36,
     [](const Bytes& a, LineClient& c) {
         // For command 10 the type word reads 11, while the words after it are untouched.
         EXPECT_EQ(WordAt(a, 1), 11);
         EXPECT_EQ(WordAt(a, 2), 103) << "the content stays";
         EXPECT_EQ(WordAt(c.Exchange(Request(5), 36), 1), 5);
     }},
    {"ShortFrame", With([](Faults& f) { f.short_answer = kAnyCommand; }), 5, 36,
     [](const Bytes& a, LineClient&) {
         // Exchange asked for 36 bytes but returns the 30 that came, so a short frame shows up as
         // a short result. The header is still intact.
         EXPECT_EQ(a.size(), 30u);
         EXPECT_EQ(WordAt(a, 1), 5);
     }},
    {"ShortFirmwareText", With([](Faults& f) { f.short_answer = 7; }), 7, 72,
     [](const Bytes& a, LineClient&) {
         // The firmware text of command 7 is normally 72 bytes. This fault makes it 66, six short,
         // as with the 36-to-30 frame.
         EXPECT_EQ(a.size(), 66u);
         EXPECT_EQ(std::string(a.begin(), a.begin() + 5), "MIRX-");
     }},
    {"FirmwareTextOf40Bytes", With([](Faults& f) { f.firmware_text_bytes = 40; }), 7, 72,
     [](const Bytes& a, LineClient& c) {
         ASSERT_EQ(a.size(), 40u);
         EXPECT_EQ(std::string(a.begin(), a.begin() + 5), "MIRX-");
         // ReadQuiet confirms that no bytes trail the 40 that came, so the text was cut and not
         // merely delayed.
         EXPECT_TRUE(c.ReadQuiet(0.2).empty());
     }},
    {"FirmwareTextCutTo36Bytes", With([](Faults& f) { f.firmware_text_bytes = 36; }), 7, 72,
     [](const Bytes& a, LineClient& c) {
         EXPECT_EQ(a.size(), 36u);
         EXPECT_TRUE(c.ReadQuiet(0.2).empty());
     }},
    {"LongMeasurement", With([](Faults& f) { f.long_answer = 8; }), 8, 42,
     [](const Bytes& a, LineClient& c) {
         // A measurement answer grows from 36 to 42 bytes. The six extra bytes are zeros at the
         // end, and nothing follows them.
         ASSERT_EQ(a.size(), 42u);
         EXPECT_EQ(WordAt(a, 1), 8);
         EXPECT_EQ(Bytes(a.end() - 6, a.end()), Bytes(6, 0));
         EXPECT_TRUE(c.ReadQuiet(0.2).empty());
     }},
    {"LongDataBlock", With([](Faults& f) { f.long_answer = 9; }), 9, 134,
     [](const Bytes& a, LineClient&) { EXPECT_EQ(a.size(), 134u); }},
    {"Garbage", With([](Faults& f) { f.garbage = 5; }), 5, 43,
     [](const Bytes& a, LineClient&) {
         // 43 bytes are seven fixed leading bytes plus an intact 36-byte answer.
         ASSERT_EQ(a.size(), 43u);
         EXPECT_EQ(Bytes(a.begin(), a.begin() + 7),
                   (Bytes{0xF3, 0x1C, 0x88, 0x00, 0x7E, 0xC5, 0x29}));
         const Bytes frame(a.begin() + 7, a.end());
         EXPECT_EQ(WordAt(frame, 0), 0x00AA);
         EXPECT_EQ(WordAt(frame, 1), 5);
     }},
    {"Delay", With([](Faults& f) { f.delay = 0.4; }), 5, 0,
     [](const Bytes&, LineClient& c) {
         // read is 0, so the exchange collects nothing and the timing is left to these reads. The
         // 0.2 s read ends before the 0.4 s delay, and the 1.5 s read lasts well past it.
         EXPECT_TRUE(c.Read(36, 0.2).empty()) << "not before the delay";
         EXPECT_EQ(c.Read(36, 1.5).size(), 36u);
     }},
};

// Each table row gets a fresh sensor and client from SensorTest, so faults never carry from one
// case to the next.
class AnswerFaultTest : public SensorTest, public ::testing::WithParamInterface<AnswerFaultCase> {};

TEST_P(AnswerFaultTest, ChangesTheAnswer) {
    const AnswerFaultCase& c = GetParam();
    sensor->SetFaults(c.faults);
    const Bytes answer = client->Exchange(Request(c.command), c.read);
    c.check(answer, *client);
}

// Names each instance after its case, so filters and reports use names like
// Faults/AnswerFaultTest.ChangesTheAnswer/Silent.
INSTANTIATE_TEST_SUITE_P(Faults, AnswerFaultTest, ::testing::ValuesIn(kAnswerFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SensorTest, FaultsCanBeClearedAtRunTime) {
    sensor->SetFaults(With([](Faults& f) { f.silent = true; }));
    EXPECT_TRUE(client->Exchange(Request(5), 36).empty());
    // A default Faults clears every switch at run time, and the very next exchange is answered
    // without a restart.
    sensor->SetFaults({});
    EXPECT_EQ(client->Exchange(Request(5), 36).size(), 36u);
}

// Writes three 8-word blocks with command 0xB6 at 0x1100, 0x1108 and 0x1110. bad_write_ack = 2
// spoils the second acknowledgement, which is loop index 1. DataMemory is indexed from 0x1000, so
// block 1 lands at index 0x108.
TEST_F(SensorTest, BadAcknowledgementOfWriteBlockN) {
    sensor->SetFaults(With([](Faults& f) { f.bad_write_ack = 2; }));
    const DataMemory before = sensor->Memory();
    for (uint16_t block = 0; block < 3; ++block) {
        const uint16_t address = static_cast<uint16_t>(0x1100 + 8 * block);
        const Payload payload = {8, 10, 11, 12, 13, 14, 15, 16, 17};
        const Bytes sent = Request(0xB6, address, payload);
        const Bytes ack = client->Exchange(sent, 36);
        ASSERT_EQ(ack.size(), 36u);
        // Bytes 2 to 23 cover words 1 to 11 of the request: the command, the address and the start
        // of the payload. A good acknowledgement echoes them.
        const bool echoed = std::equal(sent.begin() + 2, sent.begin() + 24, ack.begin() + 2);
        EXPECT_EQ(echoed, block != 1) << "block " << block + 1;
    }
    const DataMemory after = sensor->Memory();
    EXPECT_EQ(after[0x100], 10);
    // The block whose acknowledgement was bad keeps its old content, while the blocks on either
    // side take 10, their first data word.
    EXPECT_EQ(after[0x108], before[0x108]) << "the refused block is not stored";
    EXPECT_EQ(after[0x110], 10);
}

TEST_F(SensorTest, ReadAnswerWithABadStatusWord) {
    sensor->SetFaults(With([](Faults& f) { f.bad_read_status = 1; }));
    // bad_read_status = 1 spoils only the first read's status word. The second read is back to
    // 0x00AA.
    EXPECT_EQ(WordAt(client->Exchange(Request(0xB8, 0x1000, Payload{8}), 36), 0), 0x0000);
    EXPECT_EQ(WordAt(client->Exchange(Request(0xB8, 0x1008, Payload{8}), 36), 0), 0x00AA);
    // Setting the faults again starts their counters again.
    sensor->SetFaults(sensor->GetFaults());
    EXPECT_EQ(WordAt(client->Exchange(Request(0xB8, 0x1000, Payload{8}), 36), 0), 0x0000);
}

// Sends the restart request: command 0xBB with 0x5555 and a payload of all 0xAAAA. A refused
// restart answers with 0x0055 in word 2, and the sensor stays in normal mode answering at the
// usual rate.
TEST_F(SensorTest, RefusedRestartStaysInTheApplication) {
    sensor->SetFaults(With([](Faults& f) { f.refuse_restart = true; }));
    Payload pattern{};
    pattern.fill(0xAAAA);
    const Bytes answer = client->Exchange(Request(0xBB, 0x5555, pattern), 36);
    ASSERT_EQ(answer.size(), 36u);
    EXPECT_EQ(WordAt(answer, 1), 0x00BB);
    EXPECT_EQ(WordAt(answer, 2), 0x0055);
    EXPECT_EQ(sensor->GetMode(), Mode::kNormal);
    EXPECT_EQ(client->Exchange(Request(5), 36).size(), 36u);
}

TEST_F(SensorTest, RestartAnswerWithAnotherStatusWord) {
    Payload pattern{};
    pattern.fill(0xAAAA);
    // The refused pass must run first. After the accepted pass the sensor heads into its boot
    // loader and no longer answers restart requests on this line.
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "accepted");
        // Captures refused by reference, so each pass sets its own value.
        sensor->SetFaults(With([&](Faults& f) {
            f.restart_status = 0x0000;
            f.refuse_restart = refused;
        }));
        const Bytes answer = client->Exchange(Request(0xBB, 0x5555, pattern), 36);
        ASSERT_EQ(answer.size(), 36u);
        EXPECT_EQ(WordAt(answer, 0), 0x0000);
        EXPECT_EQ(WordAt(answer, 1), 0x00BB);
        // Word 2 still tells refusal (0x0055) from acceptance (0x00AA), whatever restart_status
        // puts in word 0.
        EXPECT_EQ(WordAt(answer, 2), refused ? 0x0055 : 0x00AA);
    }
    EXPECT_TRUE(sensor->WaitForMode(Mode::kBootLoader, kModeLimit))
        << "the status word is all it changes";
}

TEST_F(SensorTest, HangUpOnOneCommand) {
    sensor->SetFaults(With([](Faults& f) { f.hang_up = 8; }));
    EXPECT_EQ(client->Exchange(Request(5), 36).size(), 36u);
    // Uses Write rather than Exchange because command 8 gets no answer, only the hang-up.
    ASSERT_TRUE(client->Write(Request(8)));
    EXPECT_TRUE(client->WaitHangUp(3.0));
    EXPECT_TRUE(sensor->WaitForMode(Mode::kHungUp, kModeLimit));
    // The last logged frame is the command that caused the hang-up, so the frame was taken before
    // the line dropped.
    EXPECT_EQ(sensor->Frames().back().Command(), 8);
}

// Starts the boot loader after 0.05 s instead of the default delay, so restarts in these tests
// finish quickly.
class BootFaultTest : public SensorTest {
  protected:
    void SetUp() override {
        Options options = DefaultOptions();
        options.boot_start_delay = 0.05;
        Begin(options);
    }
    // Leaves the sensor in its boot loader with the client switched to 115200 baud and XON/XOFF.
    // It uses ASSERTs, so callers wrap it in ASSERT_NO_FATAL_FAILURE: otherwise a failure would
    // end only this helper and not the test.
    void Restart() {
        Payload pattern{};
        pattern.fill(0xAAAA);
        ASSERT_EQ(client->Exchange(Request(0xBB, 0x5555, pattern), 36).size(), 36u);
        ASSERT_TRUE(sensor->WaitForMode(Mode::kBootLoader, kModeLimit));
        ASSERT_TRUE(client->SetBaud(115200));
        ASSERT_TRUE(client->SetXonXoff(true));
    }
};

TEST_F(BootFaultTest, NoBanner) {
    sensor->SetFaults(With([](Faults& f) { f.no_banner = true; }));
    ASSERT_NO_FATAL_FAILURE(Restart());
    // Reads for up to 1.5 s, long enough for a banner to appear if there were one.
    const std::string seen = client->ReadUntil("S-Record.", 1.5);
    EXPECT_EQ(seen.find("Waiting"), std::string::npos) << seen;
    ASSERT_TRUE(client->Write(SRecord(1, 0x1000, {1})));
    EXPECT_EQ(client->ReadUntil(".", 3.0), ".") << "records are still taken";
}

// The second of three records gets the error text, and the records on either side still get ".".
// All three are logged, and only the second is marked bad.
TEST_F(BootFaultTest, ErrorAtRecordN) {
    sensor->SetFaults(With([](Faults& f) { f.srecord_error = 2; }));
    ASSERT_NO_FATAL_FAILURE(Restart());
    // Waits for the whole banner, so replies to records are not mixed up with banner text.
    ASSERT_NE(client->ReadUntil("S-Record.\r\n", 3.0).find("S-Record.\r\n"), std::string::npos);
    const std::string replies[] = {".", "\r\nError: programming failed\r\n", "."};
    for (int line = 0; line < 3; ++line) {
        ASSERT_TRUE(client->Write(SRecord(1, 0x1000 + 4 * line, {1, 2, 3, 4})));
        EXPECT_EQ(client->ReadUntil(replies[line], 3.0), replies[line]) << "line " << line + 1;
    }
    const std::vector<BootRecord> records = sensor->BootRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(records[0].good);
    EXPECT_FALSE(records[1].good);
    EXPECT_TRUE(records[2].good);
}

TEST_F(BootFaultTest, BannerInTwoPieces) {
    sensor->SetFaults(With([](Faults& f) { f.banner_pause = 2.0; }));
    ASSERT_NO_FATAL_FAILURE(Restart());
    const std::string banner = "\r\n\r\n Waiting for application S-Record.\r\n";
    const std::string first = banner.substr(0, kBannerSplit);
    EXPECT_EQ(client->ReadUntil(first, 3.0), first);
    // Nothing arrives within 0.2 s of the first piece, because the 2.0 s pause lies between the
    // two pieces.
    EXPECT_TRUE(client->Read(1, 0.2).empty()) << "the pause between the pieces";
    const std::string rest = banner.substr(kBannerSplit);
    EXPECT_EQ(client->ReadUntil(rest, 5.0), rest);
}

// set is a plain function pointer, which the captureless lambdas in the table convert to. An empty
// reply means the record gets no reply of its own.
struct ReplyCase {
    const char* name;
    void (*set)(Faults&);
    std::vector<std::string> replies;  // to a data record, a second one and the end record
    bool starts = true;                // the application starts after the end record
};

// The two data records are contiguous: four bytes at 0x1000, then two at 0x1004. The end record
// names 0x1000, the address that kStart reports.
const std::string kRecord1 = SRecord(1, 0x1000, {1, 2, 3, 4});
const std::string kRecord2 = SRecord(1, 0x1004, {5, 6});
const std::string kEnd = SRecord(9, 0x1000, {});
const std::string kStart = "\r\nApplication started from address 0x1000\r\n";
// Built with a count because a string made from the literal "\0" would be empty and lose the NUL
// byte.
const std::string kZero(1, '\0');

// clang-format off
const ReplyCase kReplyCases[] = {
    {"Plain",       [](Faults&) {},                       {".", ".", kStart}},
    {"Echo",        [](Faults& f) { f.echo_records = true; }, {kRecord1 + "\r\n.", kRecord2 + "\r\n.", kStart}},
    {"StartError",  [](Faults& f) { f.start_error = true; },  {".", ".", kStart + "\r\nError: application checksum\r\n"}},
    {"ZeroBytes",   [](Faults& f) { f.zero_bytes = true; },   {kZero + ".", kZero + ".", kZero + kStart}},
    {"SilentFromTwo", [](Faults& f) { f.srecord_silent = 2; }, {".", "", ""}, false},
    {"SecondUnanswered", [](Faults& f) { f.srecord_unanswered = 2; }, {".", "", kStart}},
    {"FirstUnanswered", [](Faults& f) { f.first_srecord_unanswered = true; }, {"", ".", kStart}},
};
// clang-format on

void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

// Inherits BootFaultTest's short boot delay and Restart helper.
class BootReplyTest : public BootFaultTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(BootReplyTest, RepliesAreShapedByTheFault) {
    // With takes a std::function, and the table's function pointer converts to it.
    sensor->SetFaults(With(GetParam().set));
    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_NE(client->ReadUntil("S-Record.\r\n", 3.0).find("S-Record.\r\n"), std::string::npos);
    const std::string records[] = {kRecord1, kRecord2, kEnd};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(client->Write(records[i]));
        const std::string& reply = GetParam().replies[i];
        // A record without a reply shows in the next one's: nothing may come before it.
        if (!reply.empty()) {
            EXPECT_EQ(client->ReadUntil(reply, 3.0), reply) << "record " << i + 1;
        }
    }
    // A record without a reply is logged all the same, once it has been taken.
    ASSERT_TRUE(sensor->WaitForBootRecords(3, 5.0));
    // The logged reply of each record must equal the table's reply exactly, including the empty
    // ones, and every record counts as good.
    const std::vector<BootRecord> logged = sensor->BootRecords();
    ASSERT_EQ(logged.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(logged[i].reply, GetParam().replies[i]) << "record " << i + 1;
        EXPECT_TRUE(logged[i].good) << "record " << i + 1;
    }
    // Only SilentFromTwo expects the application not to start after the end record. That case
    // stays in the boot loader.
    if (GetParam().starts) {
        EXPECT_TRUE(sensor->WaitForMode(Mode::kNormal, kModeLimit));
    } else {
        EXPECT_EQ(sensor->GetMode(), Mode::kBootLoader);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, BootReplyTest, ::testing::ValuesIn(kReplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BootFaultTest, HangUpInTheBootLoader) {
    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_NE(client->ReadUntil("S-Record.\r\n", 3.0).find("S-Record.\r\n"), std::string::npos);
    // Set only after the banner, so the hang-up comes from a record line in the boot loader and
    // not from the restart request.
    sensor->SetFaults(With([](Faults& f) { f.hang_up = kAnyCommand; }));
    ASSERT_TRUE(client->Write(SRecord(1, 0x1000, {1})));
    EXPECT_TRUE(client->WaitHangUp(3.0));
    EXPECT_TRUE(sensor->WaitForMode(Mode::kHungUp, kModeLimit));
}

TEST_F(BootFaultTest, SilentBootLoaderSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_NE(client->ReadUntil("S-Record.\r\n", 3.0).find("S-Record.\r\n"), std::string::npos);
    // Silence switched on inside the boot loader stops the replies, but the record is still
    // logged.
    sensor->SetFaults(With([](Faults& f) { f.silent = true; }));
    ASSERT_TRUE(client->Write(SRecord(1, 0x1000, {1})));
    EXPECT_TRUE(client->Read(1, 1.5).empty());
    EXPECT_EQ(sensor->BootRecords().size(), 1u) << "taken in all the same";
}

}  // namespace
}  // namespace mirx::sensor::testing
