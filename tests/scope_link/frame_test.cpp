// Frames as the sensor and the program see them: request layout and the decoding of answers.
#include "scope/link/frame.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>

#include "scope/link/payload.h"
#include "scope/paraset.h"

namespace {

// An answer frame whose word i is base + i, with the given type in word 1.
void PutAnswer(uint16_t type, uint16_t base = 0x1000) {
    // Every word is set to base + i first, and then words 0 and 1 are overwritten with the
    // sensor's sync and the type. Word 2 and later keep base + i, so with base 0x1000 word 3 is
    // 0x1003. A PP word's value then tells which answer word it came from.
    for (int i = 0; i < kFrameWords; ++i)
        PutFrameWord(rxBuf, i, static_cast<uint16_t>(base + i));
    PutFrameWord(rxBuf, 0, kSyncFromSensor);
    PutFrameWord(rxBuf, 1, type);
}

void FillPP(uint16_t value) {
    for (auto& w : PP)
        w = value;
}

// The expected decoding of one answer type: the kind GetRxBuf36 returns and the run of answer
// words it copies into PP.
struct AnswerCase {
    uint16_t type;
    int kind;
    int firstAnswerWord;  // PP word 0 comes from this answer word; 0 = PP untouched
    int wordsTaken;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << "type " << c.type << ", kind " << c.kind;
}

class AnswerKinds : public ::testing::TestWithParam<AnswerCase> {};

// PP starts as 0xEEEE, so any word the decoder does not write keeps that value. Type 20 gives
// PP[0] = answer word 3 = 0x1003 through PP[14] = word 17, and PP[15] stays 0xEEEE.
TEST_P(AnswerKinds, DecodeIntoPayloadWords) {
    const AnswerCase c = GetParam();
    FillPP(0xEEEE);
    PutAnswer(c.type);
    EXPECT_EQ(GetRxBuf36(), c.kind);
    for (int i = 0; i < kPPWords; ++i) {
        if (c.firstAnswerWord != 0 && i < c.wordsTaken) {
            EXPECT_EQ(PP[i], FrameWord(rxBuf, c.firstAnswerWord + i)) << "PP word " << i;
        } else {
            EXPECT_EQ(PP[i], 0xEEEE) << "PP word " << i << " must keep its value";
        }
    }
}

// Types 18 and 19 copy 16 words from word 2, the same as type 8. Types from 20 up to 0x7FFF, and
// 2, 4 and 10, copy 15 words from word 3. Types 0, 0x8000 and 0xFFFF still report a measurement
// but copy nothing.
INSTANTIATE_TEST_SUITE_P(
    ByType, AnswerKinds,
    ::testing::Values(AnswerCase{8, ANSWER_MEASUREMENT, 2, 16},  // measurement answer
                      AnswerCase{18, ANSWER_SHORT, 2, 16},       //
                      AnswerCase{19, ANSWER_SHORT, 2, 16},       //
                      AnswerCase{20, ANSWER_DATA, 3, 15},        // above 19: data answer
                      AnswerCase{2, ANSWER_DATA, 3, 15},         // GET from RAM
                      AnswerCase{4, ANSWER_DATA, 3, 15},         // GET from EEPROM
                      AnswerCase{10, ANSWER_DATA, 3, 15},        // hardware information
                      AnswerCase{0x7FFF, ANSWER_DATA, 3, 15},    // largest positive type
                      AnswerCase{0x0000, ANSWER_MEASUREMENT, 0, 0},
                      AnswerCase{0x8000, ANSWER_MEASUREMENT, 0, 0},
                      AnswerCase{0xFFFF, ANSWER_MEASUREMENT, 0, 0}));

// Only word 1 decides the kind, so a foreign sync word in word 0 still decodes as data.
TEST(AnswerKinds, SyncWordIsNotLookedAt) {
    PutAnswer(2);
    PutFrameWord(rxBuf, 0, 0x1234);
    EXPECT_EQ(GetRxBuf36(), ANSWER_DATA);
}

// For type 19 GetRxBuf18 returns 0 and leaves PP alone. For type 18 it returns 1 and copies answer
// words 2 to 9 into PP[0] to PP[7].
TEST(ShortAnswer, TakesEightWordsOnlyForType18) {
    FillPP(0xEEEE);
    PutAnswer(19);
    EXPECT_EQ(GetRxBuf18(), 0);
    for (auto w : PP)
        EXPECT_EQ(w, 0xEEEE);

    PutAnswer(18);
    EXPECT_EQ(GetRxBuf18(), 1);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(PP[i], FrameWord(rxBuf, i + 2));
    for (int i = 8; i < kPPWords; ++i)
        EXPECT_EQ(PP[i], 0xEEEE);
}

// Payload word i is 0x0101 * (i + 1), so both of its bytes equal i + 1; word 0 gives bytes 6 and 7
// both 1. The 0x77 fill shows whether anything is written past byte 35.
TEST(Request, BaudChangeFrameBytes) {
    std::array<uint16_t, kPayloadWords> payload{};
    for (int i = 0; i < kPayloadWords; ++i)
        payload[i] = static_cast<uint16_t>(0x0101 * (i + 1));
    std::memset(txBuf, 0x77, sizeof txBuf);
    // This proves the builder ignores frameSync; the value is reset afterwards so later tests see
    // the default.
    frameSync = 0x1234;  // the builder's sync is a constant, not frameSync
    FillTxBuf(CMD_BAUD_CHANGE, 4, payload.data());
    frameSync = kSyncFromPC;

    const unsigned char head[] = {0x00, 0x55, 0x00, 0xBE, 0x00, 0x04};
    EXPECT_EQ(std::memcmp(txBuf, head, sizeof head), 0);
    for (int i = 0; i < kPayloadWords; ++i) {
        EXPECT_EQ(txBuf[6 + 2 * i], i + 1);
        EXPECT_EQ(txBuf[7 + 2 * i], i + 1);
    }
    // The builder writes exactly the 36 frame bytes.
    for (int i = kFrameBytes; i < kLinkBufferBytes; ++i)
        ASSERT_EQ(txBuf[i], 0x77) << i;
}

// Word 1 occupies bytes 2 and 3, high byte first, and FrameWord reads the same layout back.
TEST(Request, WordsAreBigEndian) {
    unsigned char b[4] = {};
    PutFrameWord(b, 1, 0xA1B2);
    EXPECT_EQ(b[2], 0xA1);
    EXPECT_EQ(b[3], 0xB2);
    EXPECT_EQ(FrameWord(b, 1), 0xA1B2);
}

// All four cases fit 0x1000 + 0x100 * page, so page 11 gives 0x1B00.
TEST(DataMemory, PageAddresses) {
    EXPECT_EQ(DataMemoryPageAddress(0), 0x1000);
    EXPECT_EQ(DataMemoryPageAddress(8), 0x1800);
    EXPECT_EQ(DataMemoryPageAddress(11), 0x1B00);
    EXPECT_EQ(DataMemoryPageAddress(15), 0x1F00);
}

}  // namespace
