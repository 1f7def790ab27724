// Packing the parameter sets into the payload words and unpacking answers out of them.
#include "scope/link/payload.h"

#include <gtest/gtest.h>

#include "scope/paraset.h"

namespace {

// Defaults in both sets and 0xEEEE in every PP word let each test see exactly which words packing
// wrote.
class Payload : public ::testing::Test {
  protected:
    void SetUp() override {
        SetParaDefaults();
        for (auto& w : PP)
            w = 0xEEEE;
    }
};

// A 32-bit field goes out low word first. umSlope 0x12345 becomes PP[11] = 0x2345 and PP[12] =
// 0x0001, and umOffset 32767 becomes 0x7FFF and 0. Set 1 fills PP[0] to PP[14] only.
TEST_F(Payload, SetOnePacksThirtyTwoBitFieldsLowWordFirst) {
    para1.umSlope = 0x12345;
    para1.umOffset = 32767;
    CopyVarsToPP(1);
    EXPECT_EQ(PP[0], para1.videoThdFix);
    EXPECT_EQ(PP[10], para1.para11);
    EXPECT_EQ(PP[11], 0x2345);
    EXPECT_EQ(PP[12], 0x0001);
    EXPECT_EQ(PP[13], 0x7FFF);
    EXPECT_EQ(PP[14], 0x0000);
    EXPECT_EQ(PP[15], 0xEEEE);
}

TEST_F(Payload, SetZeroPacksFieldsInOrder) {
    para0.power = 901;
    para0.teachValue = 777;
    para0.videoThdMode = 1;
    CopyVarsToPP(0);
    EXPECT_EQ(PP[0], 901);
    EXPECT_EQ(PP[1], para0.powerMode);
    EXPECT_EQ(PP[6], 777);
    EXPECT_EQ(PP[14], 1);
    EXPECT_EQ(PP[15], 0xEEEE);
}

// Every set number other than 0 means set 1 in both directions: 2 packs para1, and 7 unpacks into
// para1 while para0.power keeps 0.
TEST_F(Payload, AnySetOtherThanZeroIsSetOne) {
    para1.videoThdFix = 123;
    CopyVarsToPP(2);
    EXPECT_EQ(PP[0], 123);
    para0.power = 0;
    PP[0] = 444;
    CopyPPtoVars(7);
    EXPECT_EQ(para1.videoThdFix, 444);
    EXPECT_EQ(para0.power, 0);
}

// Unpacking set 0 reads PP[0] to PP[14] into para0 only, leaving para1 and the PP words themselves
// unchanged.
TEST_F(Payload, UnpackingOneSetLeavesTheOtherAlone) {
    const ParaSet<1> before = para1;
    for (int i = 0; i < kPPWords; ++i)
        PP[i] = static_cast<uint16_t>(100 + i);
    CopyPPtoVars(0);
    EXPECT_EQ(para0.power, 100);
    EXPECT_EQ(para0.videoThdMode, 114);
    EXPECT_EQ(para1.videoThdFix, before.videoThdFix);
    EXPECT_EQ(para1.umSlope, before.umSlope);
    EXPECT_EQ(PP[15], 115);
}

// Values above 2^31, and a high word of 0xFFFF, survive the split into two words and the rejoin.
// SetParaDefaults in between proves the values come back from PP.
TEST_F(Payload, RoundTripOfSetOne) {
    para1.umSlope = 3000000000u;
    para1.umOffset = 0xFFFF0001u;
    para1.diagnosticsMode = 3;
    const ParaSet<1> sent = para1;
    CopyVarsToPP(1);
    SetParaDefaults();
    CopyPPtoVars(1);
    EXPECT_EQ(para1.umSlope, sent.umSlope);
    EXPECT_EQ(para1.umOffset, sent.umOffset);
    EXPECT_EQ(para1.diagnosticsMode, 3);
}

// PP[3] is the low word and PP[4] the high one: 0x86A0 + 0x0001 * 65536 = 100000. PP[5] lands in
// para0.teachValue, and PP[6] to PP[15] fill the remaining fields in order, 16 to 25.
TEST_F(Payload, MeasurementAnswer) {
    for (int i = 0; i < kPPWords; ++i)
        PP[i] = static_cast<uint16_t>(10 + i);
    PP[3] = 0x86A0;
    PP[4] = 0x0001;
    PP[5] = 2048;
    CopyPPtoRAW36();
    EXPECT_EQ(edgePos1, 10);
    EXPECT_EQ(edgePos2, 11);
    EXPECT_EQ(evalValue, 12);
    EXPECT_EQ(evalValueUm, 100000u);
    EXPECT_EQ(para0.teachValue, 2048);
    EXPECT_EQ(diagStatus, 16);
    EXPECT_EQ(edgeCount, 17);
    EXPECT_EQ(edgeSide1, 18);
    EXPECT_EQ(edgeSide2, 19);
    EXPECT_EQ(paperAnalog, 20);
    EXPECT_EQ(analogMax, 21);
    EXPECT_EQ(analogMin, 22);
    EXPECT_EQ(outputState, 23);
    EXPECT_EQ(videoHeight, 24);
    EXPECT_EQ(paperAutoThd, 25);
}

// The short answer puts the two-word value in PP[3] (low) and PP[4] (high), in a different field
// order from the full measurement.
TEST_F(Payload, ShortMeasurementAnswer) {
    for (int i = 0; i < kPPWords; ++i)
        PP[i] = static_cast<uint16_t>(30 + i);
    CopyPPtoRAW18();
    EXPECT_EQ(evalValue, 30);
    EXPECT_EQ(edgePos1, 31);
    EXPECT_EQ(edgePos2, 32);
    EXPECT_EQ(evalValueUm, 33u + 65536u * 34u);
    EXPECT_EQ(edgeCount, 35);
    EXPECT_EQ(diagStatus, 36);
}

}  // namespace
