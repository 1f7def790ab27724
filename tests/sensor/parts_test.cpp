// The sensor's parts on their own: S-record reader, boot loader, frame assembler, scene, profiles,
// command line.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sensor/bootloader.h"
#include "sensor/cli.h"
#include "sensor/line.h"
#include "sensor/scene.h"
#include "sensor/sensor.h"
#include "sensor/srecord.h"
#include "tests/sensor/srecords.h"

namespace mirx::sensor {
namespace {

using namespace std::chrono_literals;

// Feeds one character at a time and keeps each record the reader completes; a record still under
// way at the end is not returned, so callers check Partial or Expire for it.
std::vector<Record> FeedAll(RecordReader& reader, std::string_view text) {
    std::vector<Record> records;
    for (char c : text) {
        if (std::optional<Record> record = reader.Feed(c)) {
            records.push_back(*record);
        }
    }
    return records;
}

TEST(SRecordHelper, MakesTheRecordsOfTheLiterature) {
    // The checksum is the ones' complement of the byte sum from the count onwards: for S9030000FC,
    // 03 + 00 + 00 = 03, and its complement is FC; for S5030003F9, 03 + 00 + 03 = 06, giving F9.
    EXPECT_EQ(testing::SRecord(9, 0, {}), "S9030000FC");
    EXPECT_EQ(testing::SRecord(5, 3, {}), "S5030003F9");
    EXPECT_EQ(testing::SRecord(0, 0, {'h', 'e', 'l', 'l', 'o', ' ', ' ', ' ', ' ', ' ', 0, 0}),
              "S00F000068656C6C6F202020202000003C");
}

struct GoodRecordCase {
    std::string text;
    int type;
    uint32_t address;
    int data_bytes;
};

void PrintTo(const GoodRecordCase& c, std::ostream* os) {
    *os << c.text;
}

class GoodRecordReadTest : public ::testing::TestWithParam<GoodRecordCase> {};

// The data length follows from the count byte minus the address bytes and the checksum byte: S00F
// gives 0x0F - 2 - 1 = 12, and S11F gives 31 - 2 - 1 = 28.
TEST_P(GoodRecordReadTest, IsTakenByItsLengthField) {
    const GoodRecordCase& c = GetParam();
    RecordReader reader;
    const std::vector<Record> records = FeedAll(reader, c.text);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].error, RecordError::kNone) << RecordErrorText(records[0].error);
    EXPECT_EQ(records[0].text, c.text);
    EXPECT_EQ(records[0].type, c.type);
    EXPECT_EQ(records[0].address, c.address);
    EXPECT_EQ(records[0].data_bytes, c.data_bytes);
    EXPECT_FALSE(reader.Partial());
}

// Types 1, 5 and 9 carry 2 address bytes, types 2, 6 and 8 carry 3, and types 3 and 7 carry 4. The
// last case shows that lower-case hex digits are accepted.
INSTANTIATE_TEST_SUITE_P(
    Types, GoodRecordReadTest,
    ::testing::Values(GoodRecordCase{"S00F000068656C6C6F202020202000003C", 0, 0, 12},
                      GoodRecordCase{
                          "S11F00007C0802A6900100049421FFF07C6C1B787C8C23783C6000003863000026", 1,
                          0, 28},
                      GoodRecordCase{testing::SRecord(2, 0x123456, {1, 2, 3}), 2, 0x123456, 3},
                      GoodRecordCase{testing::SRecord(3, 0x89ABCDEF, {9}), 3, 0x89ABCDEF, 1},
                      GoodRecordCase{"S5030003F9", 5, 3, 0},
                      GoodRecordCase{testing::SRecord(6, 0x000102, {}), 6, 0x102, 0},
                      GoodRecordCase{testing::SRecord(7, 0x00020000, {}), 7, 0x20000, 0},
                      GoodRecordCase{testing::SRecord(8, 0x012345, {}), 8, 0x12345, 0},
                      GoodRecordCase{"S9030000FC", 9, 0, 0},
                      GoodRecordCase{"S9030000fc", 9, 0, 0}));

struct BadRecordCase {
    std::string text;
    RecordError error;
};

void PrintTo(const BadRecordCase& c, std::ostream* os) {
    *os << c.text;
}

class BadRecordReadTest : public ::testing::TestWithParam<BadRecordCase> {};

// A good record follows each bad one, so that an error also has to leave the reader ready for the
// next record.
TEST_P(BadRecordReadTest, IsReportedAndTheNextRecordIsTaken) {
    const BadRecordCase& c = GetParam();
    RecordReader reader;
    const std::string good = testing::SRecord(1, 0x1000, {1, 2});
    const std::vector<Record> records = FeedAll(reader, c.text + good);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].error, c.error) << RecordErrorText(records[0].error);
    EXPECT_EQ(records[1].error, RecordError::kNone);
    EXPECT_EQ(records[1].text, good);
}

// S1020000 has a count of 2, too short for a 2-byte address and a checksum; S304 is too short for
// a 4-byte address. In S105000001 the good record's leading S cuts the record short, and it is
// reported as incomplete rather than as a bad digit. The last case is built with the helper's
// extra argument so that its checksum does not match.
INSTANTIATE_TEST_SUITE_P(Checks, BadRecordReadTest,
                         ::testing::Values(BadRecordCase{"S4030000FC", RecordError::kBadType},
                                           BadRecordCase{"SX030000FC", RecordError::kBadType},
                                           BadRecordCase{"S1020000", RecordError::kBadLength},
                                           BadRecordCase{"S3040000000000", RecordError::kBadLength},
                                           BadRecordCase{"S1050000G1", RecordError::kBadHexDigit},
                                           BadRecordCase{"S10G", RecordError::kBadHexDigit},
                                           BadRecordCase{"S105000001", RecordError::kIncomplete},
                                           BadRecordCase{"S9030000FD", RecordError::kBadChecksum},
                                           BadRecordCase{
                                               testing::SRecord(1, 0x1000, {1, 2, 3}, 0x10),
                                               RecordError::kBadChecksum}));

TEST(RecordReader, SkipsLineEndsAndFlowControlBetweenAndInsideRecords) {
    RecordReader reader;
    // Line ends and a space come before the first record, and 0x13 and 0x11 (XOFF and XON) come
    // inside it; none of them ends up in the record's text.
    const std::vector<Record> records = FeedAll(reader,
                                                "\r\n S9030\x13"
                                                "000\x11"
                                                "FC\r\nS5030003F9\n");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "S9030000FC");
    EXPECT_EQ(records[0].error, RecordError::kNone);
    EXPECT_EQ(records[1].error, RecordError::kNone);
}

TEST(RecordReader, ARecordThatStopsComingExpiresAsIncomplete) {
    RecordReader reader;
    EXPECT_TRUE(FeedAll(reader, "S1130000").empty());
    EXPECT_TRUE(reader.Partial());
    // Expire hands over what came so far as an incomplete record, with its text. A second Expire
    // finds nothing left and yields no record.
    const std::optional<Record> record = reader.Expire();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->error, RecordError::kIncomplete);
    EXPECT_EQ(record->text, "S1130000");
    EXPECT_FALSE(reader.Expire());
}

// The boot loader's listening, fed with invented arrival times. A pseudo-terminal that is not
// open stands for a line on which no program has set a rate yet.
class BootLoaderPart : public ::testing::Test {
  protected:
    std::vector<BootLoader::Arrival> Feed(std::string_view text, int baud) {
        std::vector<BootLoader::Arrival> taken;
        // Every byte is given the same arrival time, start, and a zero byte duration.
        boot.Feed(reinterpret_cast<const uint8_t*>(text.data()), text.size(), baud, start,
                  Clock::duration::zero(), taken);
        return taken;
    }
    Options options = [] {
        Options o;
        // In seconds; the tests below step the clock to start + 500ms to reach it.
        o.boot_start_delay = 0.5;
        return o;
    }();
    BootLoader boot{options};
    const Pty line;
    const Clock::time_point start = Clock::now();
    const std::string record = testing::SRecord(1, 0x1000, {1, 2, 3});
};

TEST_F(BootLoaderPart, NothingListensUntilTheStartDelayHasPassed) {
    boot.Start(start);
    ASSERT_FALSE(boot.Advance(start, line));
    // Before the delay has passed, a whole good record is taken as nothing.
    EXPECT_TRUE(Feed(record, 115200).empty());
    ASSERT_FALSE(boot.Advance(start + 500ms, line));
    const std::vector<BootLoader::Arrival> taken = Feed(record, 115200);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].record.text, record);
    EXPECT_EQ(taken[0].record.error, RecordError::kNone);
}

TEST_F(BootLoaderPart, BytesAtAnotherRateAreNoiseThatEndsARecordUnderWay) {
    boot.Start(start);
    ASSERT_FALSE(boot.Advance(start + 500ms, line));
    // A whole record at 19200 is not taken while the loader listens at 115200.
    EXPECT_TRUE(Feed(record, 19200).empty());
    EXPECT_TRUE(Feed(record.substr(0, 8), 115200).empty());
    // One byte at the other rate lands inside the record begun at 115200.
    EXPECT_TRUE(Feed("x", 19200).empty());
    // The rest of the broken record begins none; the next whole one is taken, good.
    EXPECT_TRUE(Feed(record.substr(8), 115200).empty());
    const std::vector<BootLoader::Arrival> taken = Feed(record, 115200);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].record.text, record);
    EXPECT_EQ(taken[0].record.error, RecordError::kNone);
}

// The frame assembler, fed with invented arrival times.
struct Piece {
    std::vector<uint8_t> bytes;
    int baud;
    Clock::duration at;  // arrival of the piece's first byte
};

struct AssemblyCase {
    const char* name;
    std::vector<Piece> pieces;
    std::size_t frames;
};

void PrintTo(const AssemblyCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<uint8_t> Frame(uint8_t command) {
    std::vector<uint8_t> frame(36, 0);
    frame[1] = 0x55;
    frame[3] = command;
    return frame;
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, std::size_t from, std::size_t to) {
    return std::vector<uint8_t>(bytes.begin() + from, bytes.begin() + to);
}

// Frame(5) begins 00 55 and is zero from byte 4 on, so a leftover tail never holds a sync. Beyond
// the 10ms gap, the first part is dropped and the zero tail makes no frame. A change of rate drops
// a partial. The noise case starts with a stray 0x55, and the zero case puts an extra 0x00 before
// the 00 55; neither may shift the frame that follows. Back-to-back frames yield 2.
const AssemblyCase kAssemblyCases[] = {
    {"WholeFrame", {{Frame(5), 19200, 0ms}}, 1},
    {"SplitWithinTheGap",
     {{Slice(Frame(5), 0, 9), 19200, 0ms}, {Slice(Frame(5), 9, 36), 19200, 8ms}},
     1},
    {"SplitBeyondTheGap",
     {{Slice(Frame(5), 0, 9), 19200, 0ms}, {Slice(Frame(5), 9, 36), 19200, 50ms}},
     0},
    {"PartialThenGapThenFrame", {{Slice(Frame(5), 0, 20), 19200, 0ms}, {Frame(5), 19200, 50ms}}, 1},
    {"RateChangeDropsThePartial", {{Slice(Frame(5), 0, 20), 9600, 0ms}, {Frame(5), 19200, 1ms}}, 1},
    {"NoiseBeforeSync", {{{0x55, 0x00, 0x00, 0x12}, 19200, 0ms}, {Frame(8), 19200, 1ms}}, 1},
    {"ZeroThenFrame", {{{0x00}, 19200, 0ms}, {Frame(8), 19200, 1ms}}, 1},
    {"BackToBack", {{Frame(5), 19200, 0ms}, {Frame(8), 19200, 0ms}}, 2},
};

class AssemblyTest : public ::testing::TestWithParam<AssemblyCase> {};

TEST_P(AssemblyTest, FramesFollowTheResyncRule) {
    FrameAssembler assembler;
    std::vector<AssembledFrame> out;
    const Clock::time_point t0 = Clock::now();
    const auto byte_time = ByteTime(19200);
    for (const Piece& piece : GetParam().pieces) {
        // A piece's bytes follow the previous ones on the line at the earliest.
        assembler.Feed(piece.bytes.data(), piece.bytes.size(), piece.baud, t0 + piece.at, byte_time,
                       10ms, out);
    }
    EXPECT_EQ(out.size(), GetParam().frames);
    for (const AssembledFrame& frame : out) {
        EXPECT_EQ(frame.bytes[0], 0x00);
        EXPECT_EQ(frame.bytes[1], 0x55);
        // Only 19200 frames survive; in the rate-change case the 9600 partial is dropped.
        EXPECT_EQ(frame.baud, 19200);
    }
}

INSTANTIATE_TEST_SUITE_P(Rule, AssemblyTest, ::testing::ValuesIn(kAssemblyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Scene, TheObjectDriftsSlowlyUnlessPinnedOrStill) {
    Scene scene;
    const Shadow start = scene.At(0.0);
    const Shadow later = scene.At(5.0);
    EXPECT_NE(start.first, later.first);
    // Over 5 seconds the first edge moves, but by less than 200 pixels.
    EXPECT_LT(std::abs(later.first - start.first), 5.0 * 40) << "at most tens of pixels a second";
    EXPECT_LT(start.first, start.second);
    EXPECT_LT(scene.At(12.3).second, 1024) << "inside the default evaluation range";
    scene.Pin({100, 200});
    EXPECT_EQ(scene.At(7.0).first, 100);
    scene.Release();
    scene.SetMoving(false);
    // Released and no longer moving, the shadow stays where it was at time 0, even at 7 seconds.
    EXPECT_EQ(scene.At(7.0).first, start.first);
}

// The shadow's edges blur over 8 pixels: it darkens the pixels from 3 before its first edge to 3
// past its second and leaves every pixel from 4 away on as the free line has it, whatever the
// optics of the profile computed before.
TEST(Scene, AShadowDarkensThePixelsItReachesAndNoOthers) {
    const Optics usual;
    Optics brighter;
    brighter.power = 800;
    const std::vector<uint16_t> free = PixelProfile(usual, std::nullopt);
    const std::vector<uint16_t> brighterFree = PixelProfile(brighter, std::nullopt);
    ASSERT_EQ(free.size(), 4096u);
    EXPECT_NE(free, brighterFree);
    // The shadows cover an ordinary one, ones partly or wholly off the 4096-pixel line, one
    // narrower than the blur, a reversed one and an unbounded one. Darkening is required only
    // where a shadow is wider than 8 pixels.
    const Shadow shadows[] = {{100.3, 400.7}, {-50, 2},     {4090, 5000},
                              {1000, 1000.5}, {3000, 2990}, {-INFINITY, INFINITY}};
    for (const Shadow& s : shadows) {
        const std::vector<uint16_t> shaded = PixelProfile(usual, s);
        ASSERT_EQ(shaded.size(), free.size());
        for (int i = 0; i < 4096; ++i) {
            // Pixels are numbered from 1, so index i is pixel i + 1.
            const double x = i + 1;
            if (x <= s.first - 4 || x >= s.second + 4) {
                ASSERT_EQ(shaded[i], free[i]) << s.first << "-" << s.second << " at " << x;
            } else if (x >= s.first - 3 && x <= s.second + 3 && s.second - s.first > 8) {
                ASSERT_LT(shaded[i], free[i]) << s.first << "-" << s.second << " at " << x;
            }
        }
        // Other optics between two computations, or another thread, change nothing.
        EXPECT_EQ(PixelProfile(brighter, s), PixelProfile(brighter, s));
        // Checks that the brighter optics computed just before do not show up in the usual
        // profile.
        EXPECT_EQ(PixelProfile(usual, s), shaded);
        std::vector<uint16_t> elsewhere;
        std::thread([&] { elsewhere = PixelProfile(usual, s); }).join();
        EXPECT_EQ(elsewhere, shaded);
    }
    // Shaded computations leave the free profile of other optics as it was.
    EXPECT_EQ(PixelProfile(brighter, std::nullopt), brighterFree);
}

TEST(Scene, EdgesAreTheThresholdCrossingsInsideTheRange) {
    std::vector<uint16_t> pixels(30, 800);
    // Pixels 11 to 20 (indices 10 to 19) lie in shadow under a threshold of 400.
    std::fill(pixels.begin() + 10, pixels.begin() + 20, 50);
    const std::vector<uint16_t> threshold = FlatThreshold(30, 400);
    const Edges both = FindEdges(pixels, threshold, 1, 30);
    EXPECT_EQ(both.count, 2);
    // An edge is the first pixel in the new state: 11 is the first dark pixel and 21 the first lit
    // one after it. The shadow_after of 10 is the ten dark pixels 11 to 20.
    EXPECT_EQ(both.position[0], 11);
    EXPECT_EQ(both.position[1], 21);
    EXPECT_EQ(both.shadow_before, 0);
    EXPECT_EQ(both.shadow_after, 10);
    const Edges second_only = FindEdges(pixels, threshold, 15, 99);
    EXPECT_EQ(second_only.count, 1);
    EXPECT_EQ(second_only.position[0], 21);
    // With the range starting at 15, the falling edge at 11 is outside it; pixels 15 to 20, six of
    // them, are dark before the rising edge at 21.
    EXPECT_EQ(second_only.shadow_before, 6);
    EXPECT_EQ(FindEdges(pixels, threshold, 20, 5).count, 0) << "an empty range";
}

// Crossings at the ends of the evaluation range and of the line, and a pixel exactly at the
// threshold, on a line of 30 pixels lit at 800 under a flat threshold of 400.
struct EdgeLimitCase {
    const char* name;
    // These dark pixels are written over the 800-lit line before edges are searched.
    std::vector<std::pair<int, uint16_t>> dark;  // pixel number (from 1) and its value
    int begin, end;
    int count, first, second, before, after;
};

void PrintTo(const EdgeLimitCase& c, std::ostream* os) {
    *os << c.name;
}

class EdgeLimitTest : public ::testing::TestWithParam<EdgeLimitCase> {};

TEST_P(EdgeLimitTest, CrossingsAtTheEndsAreCountedOnce) {
    const EdgeLimitCase& c = GetParam();
    std::vector<uint16_t> pixels(30, 800);
    for (auto [pixel, value] : c.dark) {
        pixels[pixel - 1] = value;
    }
    const Edges e = FindEdges(pixels, FlatThreshold(30, 400), c.begin, c.end);
    EXPECT_EQ(e.count, c.count);
    EXPECT_EQ(e.position[0], c.first);
    EXPECT_EQ(e.position[1], c.second);
    EXPECT_EQ(e.shadow_before, c.before);
    EXPECT_EQ(e.shadow_after, c.after);
}

// A range of 0 to 99 is clamped to pixels 1 to 30. A value equal to the threshold counts as
// shadow, so pixel 15 at 400 gives edges 15 and 16, while 401 is lit and gives no edge.
INSTANTIATE_TEST_SUITE_P(
    Ends, EdgeLimitTest,
    ::testing::Values(
        EdgeLimitCase{"CrossingOnTheLastPixel", {{30, 50}}, 1, 30, 1, 30, 0, 0, 1},
        EdgeLimitCase{"CrossingAfterTheFirstPixel", {{1, 50}}, 1, 30, 1, 2, 0, 1, 0},
        EdgeLimitCase{"RangeEndsJustBeforeTheCrossing", {{30, 50}}, 1, 29, 0, 0, 0, 0, 0},
        EdgeLimitCase{"RangeBeginsOnTheCrossing", {{20, 50}}, 20, 30, 1, 21, 0, 1, 0},
        EdgeLimitCase{"RangeClampedToTheLine", {{1, 50}, {2, 50}}, 0, 99, 1, 3, 0, 2, 0},
        EdgeLimitCase{"PixelAtTheThresholdIsShadow", {{15, 400}}, 1, 30, 2, 15, 16, 0, 1},
        EdgeLimitCase{"PixelOneAboveTheThresholdIsLit", {{15, 401}}, 1, 30, 0, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Scene, EvaluatedValueByMode) {
    Edges two;
    two.count = 2;
    two.position[0] = 100;
    two.position[1] = 300;
    Edges one;
    one.count = 1;
    one.position[0] = 100;
    // With edges at 100 and 300, modes 0 and 1 give one edge each, modes 2 and 3 give the midpoint
    // 200, and mode 9 gives 300. With one edge, only mode 0 yields a value; with no edges, none
    // does.
    EXPECT_EQ(EvaluatedValue(two, 0), 100);
    EXPECT_EQ(EvaluatedValue(two, 1), 300);
    EXPECT_EQ(EvaluatedValue(two, 2), 200);
    EXPECT_EQ(EvaluatedValue(two, 3), 200);
    EXPECT_EQ(EvaluatedValue(two, 9), 300);
    EXPECT_EQ(EvaluatedValue(one, 0), 100);
    EXPECT_FALSE(EvaluatedValue(one, 1));
    EXPECT_FALSE(EvaluatedValue(one, 2));
    EXPECT_FALSE(EvaluatedValue(Edges{}, 0));
}

TEST(Scene, VideoPointsAreSpreadByThePixelAxisFactor) {
    // Every row of the scope's pixel-axis factor table, so that the scope draws each video point
    // at the pixel it was taken from.
    const std::pair<int, int> rows[] = {
        {256, 1},   {512, 2},   {768, 3},   {1024, 4},  {1180, 5},  {1280, 5},
        {1536, 6},  {2048, 8},  {2360, 10}, {2560, 10}, {3072, 12}, {4096, 16},
        {4608, 18}, {4720, 18}, {5120, 18}, {6144, 24}, {8192, 32}, {16384, 32},
    };
    // Pixel counts between rows take the spacing of the row below, as 1180 and 1280 both give 5;
    // from 8192 on, the spacing stays 32.
    for (auto [pixels, spacing] : rows) {
        EXPECT_EQ(PointSpacing(pixels), spacing) << pixels;
    }
    std::vector<uint16_t> ramp(4096);
    for (int i = 0; i < 4096; ++i) {
        ramp[i] = static_cast<uint16_t>(i);
    }
    const Curve video = VideoSignal(ramp);
    EXPECT_EQ(video[0], 0);
    // With 4096 pixels the spacing is 16, so video point 255 is pixel 4080, whose ramp value is
    // 255 * 16.
    EXPECT_EQ(video[255], 255 * 16);
}

// Family and model of the built-in profiles agree with the programs' model table.
struct ModelRow {
    uint16_t family;
    uint16_t model;
    uint16_t pixels;
};
// Rows are family, model and pixel count; a profile whose family and model appear here must have
// that pixel count.
constexpr ModelRow kModelTable[] = {
    {101, 20160, 1024}, {101, 160, 1024},   {102, 500, 3072},
    {103, 750, 4608},   {103, 20650, 4096}, {104, 1000, 6144},
};

class ProfileTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ProfileTest, IsConsistentWithTheModelTable) {
    const std::optional<Profile> profile = FindProfile(GetParam());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->name, GetParam());
    // The firmware text is at most 72 characters.
    EXPECT_LE(profile->firmware_text.size(), 72u);
    for (const ModelRow& row : kModelTable) {
        if (row.family == profile->family && row.model == profile->model) {
            EXPECT_EQ(profile->pixel_count, row.pixels);
        }
    }
    const std::string text = profile->firmware_text;
    const std::string version = std::to_string(profile->firmware_version);
    // A firmware version of 324 must appear in the text as V3.24: the first digit, a dot, then the
    // rest.
    EXPECT_NE(text.find("V" + version.substr(0, 1) + "." + version.substr(1)), std::string::npos)
        << "the text names firmware " << version;
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, ProfileTest, ::testing::ValuesIn(ProfileNames()),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(Profiles, TheListedIdentitiesExist) {
    struct Expected {
        const char* name;
        const char* prefix;
        uint16_t family, model, pixels, firmware;
    };
    const Expected expected[] = {
        {"mirx75-324", "MIRX-", 103, 20650, 4096, 324},
        {"mirx75-321", "MIRX-", 103, 20650, 4096, 321},
        {"mirx75-309", "MIRX-", 103, 20650, 4096, 309},
        {"mirx75-4608", "MIRX-", 103, 750, 4608, 324},
        {"tvox-kn", "T-VOX-KN", 101, 160, 1024, 305},
        {"tvox-ks", "T-VOX-KS", 102, 520, 2048, 312},
        {"tvox-kr", "T-VOX-KR", 101, 170, 1024, 308},
    };
    for (const Expected& e : expected) {
        const std::optional<Profile> p = FindProfile(e.name);
        ASSERT_TRUE(p) << e.name;
        EXPECT_TRUE(p->firmware_text.starts_with(e.prefix)) << e.name;
        EXPECT_EQ(p->family, e.family) << e.name;
        EXPECT_EQ(p->model, e.model) << e.name;
        EXPECT_EQ(p->pixel_count, e.pixels) << e.name;
        EXPECT_EQ(p->firmware_version, e.firmware) << e.name;
    }
    // A profile whose text matches none of the known prefixes, for programs that must cope with an
    // unknown identity.
    const std::optional<Profile> unknown = FindProfile("unknown-text");
    ASSERT_TRUE(unknown);
    for (const char* prefix : {"MIRX-", "T-VOX-KN", "T-VOX-KS", "T-VOX-KR"}) {
        EXPECT_FALSE(unknown->firmware_text.starts_with(prefix));
    }
    const std::optional<Profile> outside = FindProfile("family-105");
    ASSERT_TRUE(outside);
    EXPECT_TRUE(outside->firmware_text.starts_with("MIRX-"));
    // The family lies outside 101 to 104 even though the text reads like a known sensor's.
    EXPECT_TRUE(outside->family < 101 || outside->family > 104);
    // An unknown name yields no profile at all.
    EXPECT_FALSE(FindProfile("no-such-sensor"));
}

// The command line.
struct CommandLineCase {
    const char* name;
    std::vector<const char*> args;
    std::function<void(const CommandLine&)> check;
};

void PrintTo(const CommandLineCase& c, std::ostream* os) {
    *os << c.name;
}

// The cases cover defaults with no arguments, values given both as a separate argument and after
// =, hex values, and all, which stands for kAnyCommand.
const CommandLineCase kCommandLines[] = {
    {"Defaults",
     {},
     [](const CommandLine& c) {
         EXPECT_EQ(c.options.profile, "mirx75-324");
         EXPECT_TRUE(c.options.pacing);
         EXPECT_TRUE(c.link.empty());
         EXPECT_FALSE(c.options.faults.silent);
         EXPECT_EQ(c.options.faults.mute, kNoCommand);
         EXPECT_DOUBLE_EQ(c.options.boot_loader_timeout, 3.0);
     }},
    {"LinkProfilePacing",
     {"--link", "/tmp/x", "--profile=tvox-kr", "--no-pacing", "--verbose"},
     [](const CommandLine& c) {
         EXPECT_EQ(c.link, "/tmp/x");
         EXPECT_EQ(c.options.profile, "tvox-kr");
         EXPECT_FALSE(c.options.pacing);
         EXPECT_TRUE(c.verbose);
     }},
    {"CommandFaults",
     {"--mute", "10", "--wrong-sync", "all", "--wrong-type", "0xB8", "--short-answer", "7",
      "--long-answer=9", "--garbage", "5", "--hang-up", "8"},
     [](const CommandLine& c) {
         const Faults& f = c.options.faults;
         EXPECT_EQ(f.mute, 10);
         EXPECT_EQ(f.wrong_sync, kAnyCommand);
         EXPECT_EQ(f.wrong_type, 0xB8);
         EXPECT_EQ(f.short_answer, 7);
         EXPECT_EQ(f.long_answer, 9);
         EXPECT_EQ(f.garbage, 5);
         EXPECT_EQ(f.hang_up, 8);
     }},
    {"OtherFaults",
     {"--silent", "--delay", "0.25", "--refuse-restart", "--no-banner", "--bad-write-ack", "3",
      "--bad-read-status", "1", "--srecord-error", "12", "--boot-delay", "1", "--boot-timeout",
      "0"},
     [](const CommandLine& c) {
         const Faults& f = c.options.faults;
         EXPECT_TRUE(f.silent);
         EXPECT_DOUBLE_EQ(f.delay, 0.25);
         EXPECT_TRUE(f.refuse_restart);
         EXPECT_TRUE(f.no_banner);
         EXPECT_EQ(f.bad_write_ack, 3);
         EXPECT_EQ(f.bad_read_status, 1);
         EXPECT_EQ(f.srecord_error, 12);
         EXPECT_DOUBLE_EQ(c.options.boot_start_delay, 1.0);
         EXPECT_DOUBLE_EQ(c.options.boot_loader_timeout, 0.0);
     }},
    {"BootReplyFaults",
     {"--srecord-silent", "4", "--banner-pause", "0.5", "--echo-records", "--start-error",
      "--zero-bytes", "--srecord-unanswered", "7", "--first-srecord-unanswered"},
     [](const CommandLine& c) {
         const Faults& f = c.options.faults;
         EXPECT_EQ(f.srecord_silent, 4);
         EXPECT_EQ(f.srecord_unanswered, 7);
         EXPECT_TRUE(f.first_srecord_unanswered);
         EXPECT_DOUBLE_EQ(f.banner_pause, 0.5);
         EXPECT_TRUE(f.echo_records);
         EXPECT_TRUE(f.start_error);
         EXPECT_TRUE(f.zero_bytes);
     }},
    {"AnswerShapes",
     {"--restart-status", "0x0055", "--firmware-text-bytes", "48"},
     [](const CommandLine& c) {
         EXPECT_EQ(c.options.faults.restart_status, 0x0055);
         EXPECT_EQ(c.options.faults.firmware_text_bytes, 48);
     }},
    {"ListProfiles",
     {"--list-profiles"},
     [](const CommandLine& c) { EXPECT_TRUE(c.list_profiles); }},
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, Parses) {
    // The program name fills argv[0], as the parser expects from main.
    std::vector<const char*> argv = {"mirx-sensor"};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    CommandLine command_line;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &command_line, &error))
        << error;
    GetParam().check(command_line);
}

INSTANTIATE_TEST_SUITE_P(Options, CommandLineTest, ::testing::ValuesIn(kCommandLines),
                         [](const auto& info) { return std::string(info.param.name); });

class BadCommandLineTest : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(BadCommandLineTest, IsRefusedWithAReason) {
    std::vector<const char*> argv = {"mirx-sensor"};
    for (const std::string& arg : GetParam()) {
        argv.push_back(arg.c_str());
    }
    CommandLine command_line;
    std::string error;
    EXPECT_FALSE(
        ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &command_line, &error));
    EXPECT_FALSE(error.empty());
}

// The refusals cover an unknown option, a missing value, a non-number, a number too large, a
// write-ack count of 0, all where a plain word is needed, a negative delay, a flag given a value
// and an unknown profile. Each must also fill in the error text.
INSTANTIATE_TEST_SUITE_P(
    Options, BadCommandLineTest,
    ::testing::Values(std::vector<std::string>{"--frobnicate"}, std::vector<std::string>{"--mute"},
                      std::vector<std::string>{"--mute", "ten"},
                      std::vector<std::string>{"--mute", "70000"},
                      std::vector<std::string>{"--bad-write-ack", "0"},
                      std::vector<std::string>{"--restart-status", "all"},
                      std::vector<std::string>{"--delay", "-1"},
                      std::vector<std::string>{"--silent=1"},
                      std::vector<std::string>{"--profile", "no-such-sensor"}));

// Each option line of the usage: the option, its value's name if it takes one, then its
// explanation in the one column all lines share. Every option it lists is one the parser takes.
TEST(UsageTest, ListsEachOptionTheParserTakesWithItsExplanationInOneColumn) {
    // A sample value for each value name the usage shows, each one the parser accepts.
    const std::map<std::string, std::string> kValueFor = {
        {"PATH", "/tmp/x"}, {"NAME", "tvox-kr"}, {"CMD", "0xB8"},
        {"W", "0x0055"},    {"N", "3"},          {"S", "0.25"},
    };
    std::istringstream usage(Usage());
    std::set<std::string> listed;
    std::set<std::size_t> columns;
    for (std::string line; std::getline(usage, line);) {
        if (!line.starts_with("  --")) {
            continue;
        }
        // The search starts at 2 so that the line's two leading spaces are not taken for the gap;
        // the first double space after them ends the option and its value name.
        const std::size_t gap = line.find("  ", 2);
        ASSERT_NE(gap, std::string::npos) << line;
        // The first non-space after the gap is where the explanation starts; all lines must agree
        // on it.
        columns.insert(line.find_first_not_of(' ', gap));
        std::istringstream synopsis(line.substr(2, gap - 2));
        std::string name;
        std::string value_name;
        synopsis >> name >> value_name;
        EXPECT_TRUE(listed.insert(name).second) << name << " listed twice";

        // Each option listed is parsed on its own, with a sample value when its synopsis names
        // one.
        std::vector<const char*> argv = {"mirx-sensor", name.c_str()};
        if (!value_name.empty()) {
            ASSERT_TRUE(kValueFor.contains(value_name)) << line;
            argv.push_back(kValueFor.at(value_name).c_str());
        }
        CommandLine command_line;
        std::string error;
        EXPECT_TRUE(
            ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &command_line, &error))
            << line << ": " << error;
    }
    // One column only: an option too long for the shared column would push its explanation further
    // right.
    EXPECT_EQ(columns.size(), 1u) << Usage();
    // The shortest and the longest option, which the column has to fit.
    EXPECT_TRUE(listed.contains("--mute"));
    EXPECT_TRUE(listed.contains("--first-srecord-unanswered"));
}

}  // namespace
}  // namespace mirx::sensor
