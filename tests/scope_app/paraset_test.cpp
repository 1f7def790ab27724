// Defaults and range rules of the two parameter sets.
#include "scope/paraset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace {

// Finds a field by its INI key with a linear strcmp scan of the set's table; nullptr when no field
// has that key, which the range test asserts against.
template <int Set>
const ParaField<Set>* Field(const char* key);

template <>
const ParaField<0>* Field<0>(const char* key) {
    for (const auto& f : kPara0Fields)
        if (std::strcmp(f.iniKey, key) == 0)
            return &f;
    return nullptr;
}
template <>
const ParaField<1>* Field<1>(const char* key) {
    for (const auto& f : kPara1Fields)
        if (std::strcmp(f.iniKey, key) == 0)
            return &f;
    return nullptr;
}

TEST(ParaSet, Defaults) {
    // 0xAB in every byte makes a field that SetParaDefaults skipped show up as a wrong value, not
    // as a zero that could equal its default.
    std::memset(&para0, 0xAB, sizeof para0);
    std::memset(&para1, 0xAB, sizeof para1);
    SetParaDefaults();
    EXPECT_EQ(para0.power, 500);
    EXPECT_EQ(para0.powerMode, 1);
    EXPECT_EQ(para0.polarity, 1);
    EXPECT_EQ(para0.evalMode, 1);
    EXPECT_EQ(para0.evalBegin, 1);
    EXPECT_EQ(para0.evalEnd, 1024);
    EXPECT_EQ(para0.teachValue, 512);
    EXPECT_EQ(para0.upperTolerance, 100);
    EXPECT_EQ(para0.lowerTolerance, 100);
    EXPECT_EQ(para0.average, 1);
    EXPECT_EQ(para0.triggerMode, 0);
    EXPECT_EQ(para0.analogOutMode, 0);
    EXPECT_EQ(para0.paperTriggThd, 50);
    EXPECT_EQ(para0.paperTriggMode, 0);
    EXPECT_EQ(para0.videoThdMode, 0);
    EXPECT_EQ(para1.videoThdFix, 40);
    EXPECT_EQ(para1.videoThdAuto, 70);
    EXPECT_EQ(para1.rs232Mode, 0);
    EXPECT_EQ(para1.rs232Baudrate, 1);
    EXPECT_EQ(para1.filterType, 0);
    EXPECT_EQ(para1.analogZoomMode, 0);
    EXPECT_EQ(para1.lowerVideoLimit, 30);
    EXPECT_EQ(para1.diagnosticsMode, 0);
    EXPECT_EQ(para1.linearCorrectMode, 0);
    EXPECT_EQ(para1.para10, 0);
    EXPECT_EQ(para1.para11, 0);
    EXPECT_EQ(para1.umSlope, 1024u);
    EXPECT_EQ(para1.umOffset, 32767u);
}

TEST(ParaSet, EveryFieldHasItsOwnWordAndKey) {
    // Each set spans 15 words: a set-0 field takes one word, and a set-1 field with member32 takes
    // two consecutive words; no word may be claimed twice, and the loops after check that none is
    // left unclaimed.
    bool words0[15] = {};
    for (const auto& f : kPara0Fields) {
        ASSERT_FALSE(words0[f.word]) << f.iniKey;
        words0[f.word] = true;
    }
    bool words1[15] = {};
    for (const auto& f : kPara1Fields) {
        const int width = f.member32 ? 2 : 1;
        for (int w = f.word; w < f.word + width; ++w) {
            ASSERT_FALSE(words1[w]) << f.iniKey;
            words1[w] = true;
        }
    }
    for (bool used : words0)
        EXPECT_TRUE(used);
    for (bool used : words1)
        EXPECT_TRUE(used);
}

// One table row: the set (0 or 1), the field's INI key, the raw value stored, the pixel count
// handed to ApplyRangeRules and the value expected afterwards.
struct RuleCase {
    int set;
    const char* key;
    uint32_t value;
    uint16_t pixelCount;
    uint32_t expected;
};

// Lets gtest print a failing row as its set, key, value and pixel count instead of raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << "set " << c.set << " " << c.key << " = " << c.value << ", " << c.pixelCount << " pixels";
}

class RangeRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RangeRules, ReplaceOutOfRangeValues) {
    const RuleCase c = GetParam();
    // Defaults first, so every other field is in range and only the field under test differs.
    SetParaDefaults();
    if (c.set == 0) {
        const auto* f = Field<0>(c.key);
        ASSERT_NE(f, nullptr) << c.key;
        // The value is stored raw with no check, so ApplyRangeRules alone decides what remains.
        SetFieldValue(para0, *f, c.value);
        ApplyRangeRules(c.pixelCount);
        EXPECT_EQ(FieldValue(para0, *f), c.expected) << c.key << " = " << c.value;
    } else {
        const auto* f = Field<1>(c.key);
        ASSERT_NE(f, nullptr) << c.key;
        SetFieldValue(para1, *f, c.value);
        ApplyRangeRules(c.pixelCount);
        EXPECT_EQ(FieldValue(para1, *f), c.expected) << c.key << " = " << c.value;
    }
}

// Out-of-range values go different ways: some to the default (Power 1001 gives 500), some to a
// bound (Average 257 gives 256, Video-Thd-Fix 5 gives 10), some to a fixed value (Eval-End 0 gives
// 256, Paper-Trigg-Thd 1001 gives 100); the pixel count bounds Eval-End, so 5000 gives 4096 at
// 4096 pixels but 4608 at 4608.
INSTANTIATE_TEST_SUITE_P(
    Table, RangeRules,
    ::testing::Values(
        RuleCase{0, "Power", 1000, 4096, 1000}, RuleCase{0, "Power", 1001, 4096, 500},
        RuleCase{0, "Power-Mode", 2, 4096, 1}, RuleCase{0, "Polarity", 0, 4096, 0},
        RuleCase{0, "Polarity", 7, 4096, 1}, RuleCase{0, "Eval-Mode", 3, 4096, 3},
        RuleCase{0, "Eval-Mode", 4, 4096, 1}, RuleCase{0, "Eval-Begin", 5000, 4096, 1},
        RuleCase{0, "Eval-Begin", 4096, 4096, 4096}, RuleCase{0, "Eval-End", 5000, 4096, 4096},
        RuleCase{0, "Eval-End", 0, 4096, 256}, RuleCase{0, "Eval-End", 5000, 4608, 4608},
        RuleCase{0, "Teach-Value", 65535, 4096, 65535}, RuleCase{0, "Upper-Tolerance", 0, 4096, 1},
        RuleCase{0, "Upper-Tolerance", 5000, 4096, 4096},
        RuleCase{0, "Lower-Tolerance", 0, 4096, 1},
        RuleCase{0, "Lower-Tolerance", 60000, 4096, 60000}, RuleCase{0, "Average", 257, 4096, 256},
        RuleCase{0, "Average", 0, 4096, 0}, RuleCase{0, "Trigger-Mode", 5, 4096, 0},
        RuleCase{0, "Analog-Out-Mode", 7, 4096, 7}, RuleCase{0, "Analog-Out-Mode", 8, 4096, 0},
        RuleCase{0, "Paper-Trigg-Thd", 1001, 4096, 100},
        RuleCase{0, "Paper-Trigg-Mode", 2, 4096, 2}, RuleCase{0, "Paper-Trigg-Mode", 3, 4096, 0},
        RuleCase{0, "Video-Thd-Mode", 2, 4096, 0}, RuleCase{1, "Video-Thd-Fix", 5, 4096, 10},
        RuleCase{1, "Video-Thd-Fix", 1000, 4096, 950},
        RuleCase{1, "Video-Thd-Auto", 951, 4096, 950}, RuleCase{1, "Video-Thd-Auto", 9, 4096, 10},
        RuleCase{1, "RS-232-Mode", 5, 4096, 0}, RuleCase{1, "RS-232-Baudrate", 5, 4096, 1},
        RuleCase{1, "RS-232-Baudrate", 4, 4096, 4}, RuleCase{1, "Filter-Type", 65, 4096, 2},
        RuleCase{1, "Filter-Type", 64, 4096, 64},
        RuleCase{1, "Analog-Zoom-Mode", 60000, 4096, 60000},
        RuleCase{1, "Linear-Correct-Mode", 2, 4096, 0},
        RuleCase{1, "um-Slope", 3000000000u, 4096, 3000000000u}));

}  // namespace
