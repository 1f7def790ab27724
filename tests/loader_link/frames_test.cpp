// The frames of the loader's five commands, byte-exact in txBuf, with the cells a frame does not
// write keeping what was there before.
#include "loader/link/frames.h"

#include <cstring>
#include <functional>

#include "loader/state.h"
#include "tests/loader_link/link_fixture.h"

namespace loader_link_test {
namespace {

// Each byte of txBuf is set to 0xEE before the steps, so a word the frame leaves alone reads back
// big-endian as 0xEEEE.
constexpr uint16_t kOld = 0xEEEE;  // what txBuf held before the frame
// The words FillTestPattern writes into rxWords: 0x5555 at even indexes and 0xAAAA at odd ones, as
// the last test checks.
constexpr uint16_t E = 0x5555;     // the test pattern, even and odd words
constexpr uint16_t O = 0xAAAA;

// Image word i holds 0x4000 + i, so that each word says where it came from.
void NumberTheImage() {
    // The write cases expect image word 256 * group + offset. For example, (3, 40) gives 3 * 256 +
    // 40 = 0x328, which holds 0x4328.
    for (int i = 0; i < kEEPROMWords; ++i)
        eepromImage[i] = static_cast<uint16_t>(0x4000 + i);
}

// Each case fills every byte of txBuf with before and runs steps. The first 36 bytes of txBuf must
// then equal the 18 words, packed big-endian.
struct FrameCase {
    const char* name;
    uint8_t before;  // every byte of txBuf before the steps
    std::function<void()> steps;
    std::array<uint16_t, 18> words;
};

// Lets gtest print a case by its name instead of by its bytes.
void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const FrameCase kFrames[] = {
    {"FirmwareTextAfterStart", 0x00,
     [] { BuildTxFrame(CMD_FIRMWARE_TEXT, 0, 0, 0, 0); },
     {0x0055, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"FirmwareTextCarriesTheLastAnswerWords", 0xEE,
     [] {
         // Words 2 to 17 of the frame carry rxWords[0] to rxWords[15]. The four arguments do not
         // show in the frame.
         for (int i = 0; i < 18; ++i)
             rxWords[i] = static_cast<uint16_t>(0x0100 + i);
         BuildTxFrame(CMD_FIRMWARE_TEXT, 1, 2, 3, 4);
     },
     {0x0055, 7, 0x0100, 0x0101, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106, 0x0107, 0x0108,
      0x0109, 0x010A, 0x010B, 0x010C, 0x010D, 0x010E, 0x010F}},
    {"FirmwareTextAfterARestart", 0x00,
     [] {
         // The restart frame picks up the pattern, and the firmware-text frame after it still
         // carries those words.
         FillTestPattern();
         BuildTxFrame(CMD_RESTART, 0, 0, 0, 0);
         BuildTxFrame(CMD_FIRMWARE_TEXT, 0, 0, 0, 0);
     },
     {0x0055, 7, E, O, E, O, E, O, E, O, E, O, E, O, E, O, E, O}},
    {"Restart", 0xEE,
     [] {
         // Command 0xBB carries rxWords[0..15] in words 2 to 17 and writes over every 0xEE byte.
         FillTestPattern();
         BuildTxFrame(CMD_RESTART, 0, 0, 0, 0);
     },
     {0x0055, 0xBB, E, O, E, O, E, O, E, O, E, O, E, O, E, O, E, O}},
    {"PagePrepareClearsWords3To17", 0xEE,
     [] { BuildTxFrame(CMD_PAGE_PREPARE, 7, 9, 0x1900, 8); },
     {0x0055, 0xB4, 0x1900, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"WriteGroup3Block5ToPage9", 0xEE,
     [] {
         NumberTheImage();
         // Command 0xB6 puts the address and the count 8 in words 2 and 3, then eight image words.
         // Words 12 to 17 keep 0xEEEE.
         BuildTxFrame(CMD_WRITE_BLOCK, 3, 40, 0x1928, 8);
     },
     {0x0055, 0xB6, 0x1928, 8, 0x4328, 0x4329, 0x432A, 0x432B, 0x432C, 0x432D, 0x432E, 0x432F,
      kOld, kOld, kOld, kOld, kOld, kOld}},
    {"WriteAfterPrepareHasZerosInWords12To17", 0xEE,
     [] {
         NumberTheImage();
         // The prepare zeroes words 3 to 17. The write then covers only words 2 to 11, so words 12
         // to 17 stay zero.
         BuildTxFrame(CMD_PAGE_PREPARE, 0, 0, 0x1500, 0);
         BuildTxFrame(CMD_WRITE_BLOCK, 3, 8, 0x1508, 8);
     },
     {0x0055, 0xB6, 0x1508, 8, 0x4308, 0x4309, 0x430A, 0x430B, 0x430C, 0x430D, 0x430E, 0x430F,
      0, 0, 0, 0, 0, 0}},
    {"WriteOfFewerWordsLeavesTheRest", 0xEE,
     [] {
         NumberTheImage();
         // With a count of 3, only words 4 to 6 take image data.
         BuildTxFrame(CMD_WRITE_BLOCK, 0, 0, 0x1000, 3);
     },
     {0x0055, 0xB6, 0x1000, 3, 0x4000, 0x4001, 0x4002, kOld, kOld, kOld, kOld, kOld,
      kOld, kOld, kOld, kOld, kOld, kOld}},
    {"ReadLeavesWords4To17", 0xEE,
     [] { BuildTxFrame(CMD_READ_BLOCK, 5, 6, 0x1008, 8); },
     {0x0055, 0xB8, 0x1008, 8, kOld, kOld, kOld, kOld, kOld, kOld, kOld, kOld,
      kOld, kOld, kOld, kOld, kOld, kOld}},
    {"ReadAfterWriteCarriesItsData", 0xEE,
     [] {
         // The read writes only words 0 to 3, so words 4 to 11 still hold what the write put
         // there.
         NumberTheImage();
         BuildTxFrame(CMD_WRITE_BLOCK, 1, 0, 0x1100, 8);
         BuildTxFrame(CMD_READ_BLOCK, 0, 0, 0x1F00, 8);
     },
     {0x0055, 0xB8, 0x1F00, 8, 0x4100, 0x4101, 0x4102, 0x4103, 0x4104, 0x4105, 0x4106, 0x4107,
      kOld, kOld, kOld, kOld, kOld, kOld}},
};
// clang-format on

class FrameTest : public LinkTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameTest, TxBufHoldsTheFrame) {
    const FrameCase& c = GetParam();
    // memset covers the whole buffer, so the bytes past the frame can be checked too.
    std::memset(txBuf, c.before, sizeof txBuf);
    c.steps();
    EXPECT_EQ(TxFrame(), FrameOf(c.words));
    // 36 is the frame length, 18 words of 2 bytes; no byte from there to kComBufBytes may change.
    for (int i = 36; i < kComBufBytes; ++i)
        ASSERT_EQ(txBuf[i], c.before) << "byte " << i << " lies beyond the frame";
}

// The test names come from the case names, so each name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Frames, FrameTest, ::testing::ValuesIn(kFrames),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EEPROMAddress, PageAndBlockGiveTheWordAddress) {
    EXPECT_EQ(EEPROMBlockAddress(0, 0), 0x1000);
    // This case expects 0x1000 + 9 * 0x100 + 5 * 8 = 0x1928; the next one expects 0x1000 + 0xF00 +
    // 0xF8 = 0x1FF8.
    EXPECT_EQ(EEPROMBlockAddress(9, 5), 0x1928);
    EXPECT_EQ(EEPROMBlockAddress(15, 31), 0x1FF8);
}

TEST_F(LinkTest, DecodeRxFrameReadsBigEndianWords) {
    for (int i = 0; i < 36; ++i)
        rxBuf[i] = static_cast<uint8_t>(0x10 + i);
    // Byte 36 lies past the 18 words; none of the three words checked below takes it.
    rxBuf[36] = 0x77;
    DecodeRxFrame();
    // Bytes 0x10 and 0x11 form 0x1011, high byte first; word 17 comes from bytes 34 and 35.
    EXPECT_EQ(rxWords[0], 0x1011);
    EXPECT_EQ(rxWords[1], 0x1213);
    EXPECT_EQ(rxWords[17], 0x3233);
}

TEST_F(LinkTest, FillTestPatternWritesWords0To15Only) {
    // Words 16 and 17 are preset so that any write to them would show.
    rxWords[16] = 0x1234;
    rxWords[17] = 0x5678;
    FillTestPattern();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(rxWords[i], i % 2 == 0 ? 0x5555 : 0xAAAA) << "word " << i;
    EXPECT_EQ(rxWords[16], 0x1234);
    EXPECT_EQ(rxWords[17], 0x5678);
}

}  // namespace
}  // namespace loader_link_test
