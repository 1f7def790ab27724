// Measurement answers, video signal, threshold curves and teach from the simulated scene.
#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

#include "tests/sensor/fixture.h"

namespace mirx::sensor::testing {
namespace {

// Checks the simulated measurement against the parameter sets: edge positions, the evaluated value
// and its micrometre form, tolerance outputs, diagnostics bits, the analog range, teach, the video
// signal and stored curves. MeasurementTest pins the object's shadow between pixels kFirst and
// kSecond before each test, so the expected answers are known. To change a setting, a test reads
// the sensor's RAM copy of set 0 or set 1, edits single words, sends it back with command 1, and
// then measures with command 8. Answer words are read by their AnswerWord names, and curves by
// ReadCurve's four 64-word data blocks.
constexpr int kFirst = 400;
constexpr int kSecond = 700;
constexpr int kFixedThreshold = 1024 * 40 / 100;  // Video-Thd-Fix 40 % of full scale 1024

class MeasurementTest : public SensorTest {
  protected:
    // The base SetUp must run first, because it creates the sensor that PinEdges is called on.
    void SetUp() override {
        SensorTest::SetUp();
        sensor->PinEdges(kFirst, kSecond);
    }

    // Set 0 with some words changed, sent to RAM.
    void SetSet0(std::initializer_list<std::pair<int, uint16_t>> changes) {
        // Starts from the current RAM copy, so words not named in changes keep their values.
        Payload set = sensor->Ram(0);
        for (auto [word, value] : changes) {
            set[word] = value;
        }
        ASSERT_EQ(SendRam(0, set).size(), 36u);
    }
    void SetSet1(std::initializer_list<std::pair<int, uint16_t>> changes) {
        Payload set = sensor->Ram(1);
        for (auto [word, value] : changes) {
            set[word] = value;
        }
        ASSERT_EQ(SendRam(1, set).size(), 36u);
    }
};

TEST_F(MeasurementTest, EdgesLieWhereTheObjectCastsItsShadow) {
    const Bytes a = Measure();
    ASSERT_EQ(a.size(), 36u);
    EXPECT_EQ(WordAt(a, kEdgeCount), 2);
    // Edges may lie up to 4 pixels from the pinned shadow.
    EXPECT_LE(std::abs(WordAt(a, kEdge1) - kFirst), 4);
    EXPECT_LE(std::abs(WordAt(a, kEdge2) - kSecond), 4);
    // The object lies right of the first edge.
    EXPECT_EQ(WordAt(a, kEdgeSide1), 0);
    // The second edge side comes to about the shadow's width: 700 − 400 = 300.
    EXPECT_NEAR(WordAt(a, kEdgeSide2), kSecond - kFirst, 8);
}

TEST_F(MeasurementTest, EdgesFollowTheObject) {
    sensor->PinEdges(kFirst + 100, kSecond + 100);
    const Bytes moved = Measure();
    EXPECT_LE(std::abs(WordAt(moved, kEdge1) - (kFirst + 100)), 4);
    EXPECT_LE(std::abs(WordAt(moved, kEdge2) - (kSecond + 100)), 4);
}

// expected computes the value from the edges reported in the same answer, so the check does not
// depend on their exact pixels.
struct EvalModeCase {
    uint16_t mode;
    const char* name;
    int (*expected)(int first, int second);
};

void PrintTo(const EvalModeCase& c, std::ostream* os) {
    *os << c.name;
}

class EvalModeTest : public MeasurementTest, public ::testing::WithParamInterface<EvalModeCase> {};

TEST_P(EvalModeTest, ValueFollowsTheMode) {
    SetSet0({{3, GetParam().mode}});
    const Bytes a = Measure();
    ASSERT_EQ(a.size(), 36u);
    EXPECT_EQ(WordAt(a, kValue), GetParam().expected(WordAt(a, kEdge1), WordAt(a, kEdge2)));
}

// Word 3 of set 0 selects the mode. Mean uses integer division, so edges 400 and 700 give 550. The
// unknown mode 7 gives the second edge.
INSTANTIATE_TEST_SUITE_P(
    Modes, EvalModeTest,
    ::testing::Values(EvalModeCase{0, "FirstEdge", [](int f, int) { return f; }},
                      EvalModeCase{1, "SecondEdge", [](int, int s) { return s; }},
                      EvalModeCase{2, "Distance", [](int f, int s) { return s - f; }},
                      EvalModeCase{3, "Mean", [](int f, int s) { return (f + s) / 2; }},
                      EvalModeCase{7, "UnknownAsSecondEdge", [](int, int s) { return s; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeasurementTest, MissingEdgesGiveNoValueAndBothOutputs) {
    // With no edges the value is 0 and both output bits are set (3).
    SetSet0({{5, 300}});  // Eval-End before the object
    const Bytes a = Measure();
    EXPECT_EQ(WordAt(a, kEdgeCount), 0);
    EXPECT_EQ(WordAt(a, kValue), 0);
    EXPECT_EQ(WordAt(a, kOutputs), 3);
}

TEST_F(MeasurementTest, ValueInMicrometresUsesSlopeAndOffset) {
    // Set 1 holds the slope in words 11 and 12 and the offset in words 13 and 14. A slope of 2048
    // gives 2 µm per pixel, so 1024 would be 1 µm, and 32767 is the zero of the offset.
    SetSet1({{11, 2048}, {12, 0}, {13, 32767 + 1000}, {14, 0}});  // 2 um per pixel, +1000 um
    const Bytes a = Measure();
    const uint32_t um = WordAt(a, kValueUmLow) | static_cast<uint32_t>(WordAt(a, kValueUmHigh))
                                                     << 16;
    EXPECT_EQ(um, 2u * WordAt(a, kValue) + 1000);

    // Word 12 holds the slope's high half: 0x0010 << 16 = 1048576, and 1048576 / 1024 = 1024 µm
    // per pixel. The result needs both answer words.
    SetSet1({{11, 0x0000}, {12, 0x0010}, {13, 32767}, {14, 0}});  // 1024 um per pixel
    const Bytes b = Measure();
    const uint32_t big = WordAt(b, kValueUmLow) | static_cast<uint32_t>(WordAt(b, kValueUmHigh))
                                                      << 16;
    EXPECT_EQ(big, 1024u * WordAt(b, kValue));
}

// Set 0 word 6 is the set point and words 7 and 8 are the band above and below it. Both limits
// count as inside. Example: with offset −51 the value lies 51 above the set point, past the band
// of 50, so output 1 is set.
struct BandCase {
    const char* name;
    int set_point_offset;  // set-point = measured value + offset
    uint16_t upper;
    uint16_t lower;
    uint16_t outputs;
};

void PrintTo(const BandCase& c, std::ostream* os) {
    *os << c.name;
}

class ToleranceBandTest : public MeasurementTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(ToleranceBandTest, OutputsFollowTheBand) {
    const int v = WordAt(Measure(), kValue);
    // The band is placed around a real measured value, so that value must not be 0.
    ASSERT_GT(v, 0);
    const BandCase& c = GetParam();
    SetSet0({{6, static_cast<uint16_t>(v + c.set_point_offset)}, {7, c.upper}, {8, c.lower}});
    const Bytes a = Measure();
    // Changing the band words must not move the measured value itself.
    ASSERT_EQ(WordAt(a, kValue), v);
    EXPECT_EQ(WordAt(a, kSetPoint), v + c.set_point_offset);
    EXPECT_EQ(WordAt(a, kOutputs), c.outputs);
}

INSTANTIATE_TEST_SUITE_P(Band, ToleranceBandTest,
                         ::testing::Values(BandCase{"Inside", 0, 50, 50, 0},
                                           BandCase{"OnTheUpperLimit", -50, 50, 50, 0},
                                           BandCase{"AboveTheUpperLimit", -51, 50, 50, 1},
                                           BandCase{"OnTheLowerLimit", 50, 50, 50, 0},
                                           BandCase{"BelowTheLowerLimit", 51, 50, 50, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// power and eval_end go to set 0 words 0 and 5, and the lower video limit and mode go to set 1
// words 6 and 7.
struct DiagnosticsCase {
    const char* name;
    const char* profile;
    uint16_t mode;
    uint16_t lower_video_limit;
    uint16_t power;
    uint16_t eval_end;
    uint16_t expected;
};

void PrintTo(const DiagnosticsCase& c, std::ostream* os) {
    *os << c.name;
}

class DiagnosticsTest : public MeasurementTest,
                        public ::testing::WithParamInterface<DiagnosticsCase> {};

TEST_P(DiagnosticsTest, BitsFollowTheDiagnosticsMode) {
    const DiagnosticsCase& c = GetParam();
    ASSERT_TRUE(sensor->SetProfile(c.profile));
    SetSet0({{0, c.power}, {5, c.eval_end}});
    SetSet1({{6, c.lower_video_limit}, {7, c.mode}});
    const Bytes a = Measure();
    ASSERT_EQ(a.size(), 36u);
    EXPECT_EQ(WordAt(a, kDiagnostics), c.expected) << std::hex << WordAt(a, kDiagnostics);
}

// With mode 3 both checks run, and 0x00A2 is the 0x0022 of two edges combined with the 0x0080 of a
// low height. Profile mirx75-321 reports nothing in any mode.
INSTANTIATE_TEST_SUITE_P(
    Modes, DiagnosticsTest,
    ::testing::Values(
        DiagnosticsCase{"Off", "mirx75-324", 0, 100, 500, 1024, 0x0000},
        DiagnosticsCase{"EdgeCheckTwoEdges", "mirx75-324", 2, 30, 500, 1024, 0x0022},
        DiagnosticsCase{"EdgeCheckOneEdge", "mirx75-324", 2, 30, 500, 550, 0x0011},
        DiagnosticsCase{"EdgeCheckNoEdge", "mirx75-324", 2, 30, 500, 300, 0x0000},
        DiagnosticsCase{"HeightCheckOk", "mirx75-324", 1, 30, 500, 1024, 0x0000},
        DiagnosticsCase{"HeightCheckLow", "mirx75-324", 1, 100, 500, 1024, 0x0080},
        DiagnosticsCase{"HeightCheckSaturated", "mirx75-324", 1, 30, 1000, 1024, 0x0100},
        DiagnosticsCase{"BothChecks", "mirx75-324", 3, 100, 500, 1024, 0x00A2},
        DiagnosticsCase{"NoDiagnosticsBefore322", "mirx75-321", 3, 100, 500, 1024, 0x0000}),
    [](const auto& info) { return std::string(info.param.name); });

// The edge check's count in diagnostics bits 0 to 3 goes up to 15 and stays there; it does not
// wrap. The edge-count word itself carries the whole count.
struct ManyEdgesCase {
    int edges;
    uint16_t expected;
};

void PrintTo(const ManyEdgesCase& c, std::ostream* os) {
    *os << c.edges << " edges";
}

class ManyEdgesTest : public MeasurementTest,
                      public ::testing::WithParamInterface<ManyEdgesCase> {};

TEST_P(ManyEdgesTest, CountInTheDiagnosticsBitsStopsAtFifteen) {
    const ManyEdgesCase& c = GetParam();
    sensor->PinEdges(9000, 9100);  // the light path is free: only the threshold makes edges
    // A stored threshold that jumps between above every pixel and below every pixel at each of
    // the first c.edges point boundaries (16 pixels apart), all inside Eval-Begin 1 to Eval-End
    // 1024.
    Curve steps{};
    // Point i holds 0 or 1023 by the parity of min(i, edges). Example with edges = 3: 0, 1023, 0,
    // 1023, 1023 and so on, giving crossings at the starts of points 1, 2 and 3. Points are 16
    // pixels apart starting at pixel 1, so the first two edges are at pixels 17 and 33.
    for (int i = 0; i < 256; ++i) {
        steps[i] = static_cast<uint16_t>((std::min(i, c.edges) % 2) * 1023);
    }
    sensor->SetCurve(kThresholdCurve1, steps);
    SetSet0({{14, 1}});  // Video-Thd-Mode AUTO
    SetSet1({{7, 2}});   // the edge check alone
    const Bytes a = Measure();
    ASSERT_EQ(a.size(), 36u);
    EXPECT_EQ(WordAt(a, kEdgeCount), c.edges);
    EXPECT_EQ(WordAt(a, kEdge1), 17);
    EXPECT_EQ(WordAt(a, kEdge2), 33);
    EXPECT_EQ(WordAt(a, kDiagnostics), c.expected) << std::hex << WordAt(a, kDiagnostics);
}

// 14 edges give the count 0xE in bits 0 to 3. From 15 edges on the count stays at 0xF, and bit
// 0x40 is set in every case.
INSTANTIATE_TEST_SUITE_P(Counts, ManyEdgesTest,
                         ::testing::Values(ManyEdgesCase{14, 0x004E}, ManyEdgesCase{15, 0x004F},
                                           ManyEdgesCase{16, 0x004F}, ManyEdgesCase{17, 0x004F},
                                           ManyEdgesCase{63, 0x004F}),
                         [](const auto& info) { return std::to_string(info.param.edges); });

TEST_F(MeasurementTest, ASingleEdgeTellsOnWhichSideTheShadowLies) {
    SetSet0({{4, 550}});  // Eval-Begin inside the object: only the second edge is seen
    const Bytes a = Measure();
    EXPECT_EQ(WordAt(a, kEdgeCount), 1);
    EXPECT_GT(WordAt(a, kEdgeSide1), WordAt(a, kEdgeSide2)) << "shadow before the edge";
}

// Word 13 = 2 turns the paper trigger on. Switching to profile mirx75-321 zeroes both paper words,
// even with the same set.
TEST_F(MeasurementTest, PaperTriggerValuesExistFrom322On) {
    SetSet0({{13, 2}});
    const Bytes with = Measure();
    EXPECT_GE(WordAt(with, kPaperAnalog), 312);
    EXPECT_LE(WordAt(with, kPaperAnalog), 712);
    EXPECT_EQ(WordAt(with, kPaperAutoThd), 512);
    ASSERT_TRUE(sensor->SetProfile("mirx75-321"));
    const Bytes without = Measure();
    EXPECT_EQ(WordAt(without, kPaperAnalog), 0);
    EXPECT_EQ(WordAt(without, kPaperAutoThd), 0);
}

TEST_F(MeasurementTest, AnalogMaximumAndMinimumUntilReset) {
    // Max and min keep the extremes of the values measured since the last reset by command 11.
    const int first = WordAt(Measure(), kValue);
    sensor->PinEdges(kFirst, kSecond + 30);
    const Bytes wider = Measure();
    const int second = WordAt(wider, kValue);
    ASSERT_GT(second, first);
    EXPECT_EQ(WordAt(wider, kAnalogMax), second);
    EXPECT_EQ(WordAt(wider, kAnalogMin), first);

    ASSERT_EQ(client->Exchange(Request(11), 36).size(), 36u);
    const Bytes after = Measure();
    // After a reset, the first measurement sets both max and min to its own value.
    EXPECT_EQ(WordAt(after, kAnalogMax), second);
    EXPECT_EQ(WordAt(after, kAnalogMin), second);

    // With nothing measured since the reset, the range stays at its reset values.
    ASSERT_EQ(client->Exchange(Request(11), 36).size(), 36u);
    SetSet0({{5, 300}});
    const Bytes empty = Measure();
    // With no edges since the reset, max stays at 1 and min at 4095, each sitting beyond the
    // other, so the first real value replaces both.
    EXPECT_EQ(WordAt(empty, kAnalogMax), 1);
    EXPECT_EQ(WordAt(empty, kAnalogMin), 4095);
}

TEST_F(MeasurementTest, TeachMakesTheMeasuredPositionTheSetPoint) {
    Payload set0 = kStartSet0;
    set0[3] = 0;  // first edge
    set0[6] = 100;
    // Command 6 teaches using the set carried in the payload. Set-point word 6 is sent as 100 so
    // that the taught value is visibly different.
    const Bytes taught = client->Exchange(Request(6, 0, set0), 36);
    ASSERT_EQ(taught.size(), 36u);
    const int position = WordAt(Measure(), kValue);
    EXPECT_LE(std::abs(position - kFirst), 4);
    // The answer carries the set from word 3 onwards, so set word 6 is answer word 9.
    EXPECT_EQ(WordAt(taught, 3 + 6), position);
    // Command 2 reads set 0 back. Only the set point may differ from what the teach frame carried.
    const Bytes got = client->Exchange(Request(2, 0), 36);
    Payload expected = set0;
    expected[6] = static_cast<uint16_t>(position);
    EXPECT_EQ(Words3To17(got), expected) << "the rest of the set is what the teach frame carried";
    EXPECT_EQ(WordAt(Measure(), kSetPoint), position);
}

TEST_F(MeasurementTest, TeachWithoutEdgesKeepsTheSetPoint) {
    Payload set0 = kStartSet0;
    // Eval-End 300 leaves no edges, so the teach keeps the carried set point of 123.
    set0[5] = 300;
    set0[6] = 123;
    const Bytes taught = client->Exchange(Request(6, 0, set0), 36);
    EXPECT_EQ(WordAt(taught, 3 + 6), 123);
}

class VideoTest : public MeasurementTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(VideoTest, SignalCrossesTheThresholdAtTheEdges) {
    ASSERT_TRUE(sensor->SetProfile(GetParam()));
    // Point i samples pixel i × spacing + 1. Points within 8 pixels of an edge are left unchecked,
    // because the signal slopes there.
    const int spacing = sensor->GetProfile().pixel_count / 256;
    const Bytes a = Measure();
    const Curve video = ReadCurve(0);
    int highest = 0;
    for (int i = 0; i < 256; ++i) {
        const int pixel = i * spacing + 1;
        highest = std::max<int>(highest, video[i]);
        if (pixel < kFirst - 8 || pixel > kSecond + 8) {
            EXPECT_GT(video[i], kFixedThreshold) << "lit at point " << i;
        } else if (pixel > kFirst + 8 && pixel < kSecond - 8) {
            EXPECT_LT(video[i], kFixedThreshold) << "shadowed at point " << i;
        }
    }
    // The video height is at least the highest sampled point.
    EXPECT_GE(WordAt(a, kVideoHeight), highest);
}

INSTANTIATE_TEST_SUITE_P(Profiles, VideoTest, ::testing::Values("mirx75-324", "mirx75-4608"));

TEST_F(MeasurementTest, StoredCurvesAreReadAsDataBlocks) {
    for (int type : {kThresholdCurve1, kThresholdCurve2, kVideoLimitCurve}) {
        EXPECT_EQ(ReadCurve(static_cast<uint16_t>(type)), sensor->GetCurve(type))
            << "type " << type;
    }
    Curve ramp{};
    for (int i = 0; i < 256; ++i) {
        ramp[i] = static_cast<uint16_t>(4 * i);
    }
    // A ramp from 0 to 1020 in steps of 4 makes any misplaced point visible.
    sensor->SetCurve(kThresholdCurve2, ramp);
    EXPECT_EQ(ReadCurve(kThresholdCurve2), ramp);
}

TEST_F(MeasurementTest, StoredThresholdIsUsedInAutoMode) {
    const Bytes fixed = Measure();
    Curve flat{};
    // A flat curve at the fixed threshold must give the same edges in AUTO mode as in fixed mode.
    flat.fill(kFixedThreshold);
    sensor->SetCurve(kThresholdCurve1, flat);
    SetSet0({{14, 1}});
    const Bytes automatic = Measure();
    EXPECT_EQ(WordAt(automatic, kEdge1), WordAt(fixed, kEdge1));
    EXPECT_EQ(WordAt(automatic, kEdge2), WordAt(fixed, kEdge2));

    flat.fill(1023);  // above every pixel: no crossing left
    sensor->SetCurve(kThresholdCurve1, flat);
    EXPECT_EQ(WordAt(Measure(), kEdgeCount), 0);
}

TEST_F(MeasurementTest, StoringTheAutomaticThresholdScalesTheVideoSignal) {
    sensor->PinEdges(9000, 9100);  // the light path is free
    const Curve video = ReadCurve(0);
    const Curve before = sensor->GetCurve(kThresholdCurve1);
    // Command 13 takes 50 as the percentage and curve 2 as the target. Integer division follows: a
    // video point of 801 stores 400 and a limit of 240 (30 %).
    const Bytes ack = client->Exchange(Request(13, 50, Payload{kThresholdCurve2}), 36);
    ASSERT_EQ(ack.size(), 36u);
    const Curve stored = ReadCurve(kThresholdCurve2);
    const Curve limit = ReadCurve(kVideoLimitCurve);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(stored[i], video[i] * 50 / 100) << "point " << i;
        ASSERT_EQ(limit[i], video[i] * 30 / 100) << "point " << i;
    }
    // Threshold curve 1, the one not targeted, stays as it was. The percentage is kept in set 1
    // word 1, in both RAM and EEPROM.
    EXPECT_EQ(sensor->GetCurve(kThresholdCurve1), before);
    EXPECT_EQ(sensor->Ram(1)[1], 50);
    EXPECT_EQ(sensor->Eeprom(1)[1], 50);
}

TEST_F(MeasurementTest, ABlockOffsetSelectsItsPoints) {
    const Curve limit = sensor->GetCurve(kVideoLimitCurve);
    // Offset 192 selects the last block, points 192 to 255.
    const Bytes block = client->Exchange(Request(9, 192, Payload{kVideoLimitCurve}), 128);
    ASSERT_EQ(block.size(), 128u);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(WordAt(block, i), limit[192 + i]);
    }
}

}  // namespace
}  // namespace mirx::sensor::testing
