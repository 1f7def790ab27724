// The 16-page data memory: page clear, 8-word writes and 8-word reads.
#include "tests/sensor/fixture.h"

namespace mirx::sensor::testing {
namespace {

// Word 0 of the payload is left to Payload{8}; the tests overwrite it to set the word count, as
// the shorter write and the bad cases do. Words 1 to 8 carry first, first+1 … first+7, so a
// read-back shows at once where a block landed.
Payload Block(uint16_t first) {
    Payload payload{8};
    for (int i = 0; i < 8; ++i) {
        payload[1 + i] = static_cast<uint16_t>(first + i);
    }
    return payload;
}

TEST_F(SensorTest, WritesReadBackBlockByBlock) {
    // The first block of memory, the last block of page 7, a block inside page 9 and the very last
    // block: 0x1FF8 + 7 is 0x1FFF, the top word.
    const uint16_t addresses[] = {0x1000, 0x17F8, 0x1928, 0x1FF8};
    for (uint16_t address : addresses) {
        const Bytes ack = client->Exchange(Request(0xB6, address, Block(address)), 36);
        ASSERT_EQ(ack.size(), 36u);
        // Bytes 0 and 1 of the ack are the same 0x00AA status that the later checks read as word 0
        // with WordAt.
        EXPECT_EQ(ack[0], 0x00);
        EXPECT_EQ(ack[1], 0xAA);
    }
    // The snapshot is taken once, after every write, so the loop below checks both what the line
    // answers and what the sensor holds.
    const DataMemory memory = sensor->Memory();
    for (uint16_t address : addresses) {
        const Bytes answer = client->Exchange(Request(0xB8, address, Payload{8}), 36);
        ASSERT_EQ(answer.size(), 36u);
        EXPECT_EQ(WordAt(answer, 0), 0x00AA);
        // Word 1 of each answer echoes the command; the eight data words start at word 4.
        EXPECT_EQ(WordAt(answer, 1), 0x00B8);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(WordAt(answer, 4 + i), address + i) << std::hex << address << " word " << i;
            // Memory is indexed from its first address: 0x17F8 is index 0x7F8.
            EXPECT_EQ(memory[address - 0x1000 + i], address + i);
        }
    }
}

TEST_F(SensorTest, AWriteOfFewerWordsLeavesTheRestOfTheBlock) {
    const DataMemory before = sensor->Memory();
    Payload payload = Block(0x4000);
    // A count of 3 writes only 0x4000, 0x4001 and 0x4002 at 0x1200 to 0x1202, index 0x200 onwards;
    // the fourth word of the block must keep its old value.
    payload[0] = 3;
    ASSERT_EQ(client->Exchange(Request(0xB6, 0x1200, payload), 36).size(), 36u);
    const DataMemory after = sensor->Memory();
    EXPECT_EQ(after[0x200], 0x4000);
    EXPECT_EQ(after[0x202], 0x4002);
    EXPECT_EQ(after[0x203], before[0x203]);
}

TEST_F(SensorTest, PageClearErasesOnlyItsPage) {
    DataMemory memory{};
    // Every word starts as 0x1234 so that erased words, read as 0xFFFF, stand out from untouched
    // ones.
    memory.fill(0x1234);
    sensor->SetMemory(memory);
    const Bytes ack = client->Exchange(Request(0xB4, 0x1300), 36);
    ASSERT_EQ(ack.size(), 36u);
    EXPECT_EQ(WordAt(ack, 0), 0x00AA);
    EXPECT_EQ(WordAt(ack, 1), 0x00B4);
    const DataMemory after = sensor->Memory();
    for (int i = 0; i < kMemoryWords; ++i) {
        // Address 0x1300 is page 3; a page is 0x100 words, so the erased range is index 0x300 to
        // 0x3FF.
        const bool page3 = i >= 0x300 && i < 0x400;
        ASSERT_EQ(after[i], page3 ? 0xFFFF : 0x1234) << "word " << i;
    }
}

TEST_F(SensorTest, ARestoredPageReadsBackAsWritten) {
    // The loader's restore: prepare the page, write its 32 blocks; then its backup reads them.
    ASSERT_EQ(client->Exchange(Request(0xB4, 0x1500), 36).size(), 36u);
    // 32 blocks of 8 words fill the 256 words of page 5. Block(b * 8) makes each word hold its
    // offset within the page, 0 to 255.
    for (int b = 0; b < 32; ++b) {
        const uint16_t address = static_cast<uint16_t>(0x1500 + 8 * b);
        ASSERT_EQ(client->Exchange(Request(0xB6, address, Block(static_cast<uint16_t>(b * 8))), 36)
                      .size(),
                  36u);
    }
    for (int b = 0; b < 32; ++b) {
        const Bytes answer =
            client->Exchange(Request(0xB8, static_cast<uint16_t>(0x1500 + 8 * b), Payload{8}), 36);
        ASSERT_EQ(answer.size(), 36u);
        for (int i = 0; i < 8; ++i) {
            ASSERT_EQ(WordAt(answer, 4 + i), b * 8 + i) << "block " << b;
        }
    }
}

struct BadAddressCase {
    const char* name;
    uint16_t command;
    uint16_t address;
    uint16_t count;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const BadAddressCase& c, std::ostream* os) {
    *os << c.name;
}

class BadAddressTest : public SensorTest, public ::testing::WithParamInterface<BadAddressCase> {};

TEST_P(BadAddressTest, IsAnsweredWithAnErrorStatusAndChangesNothing) {
    const BadAddressCase& c = GetParam();
    const DataMemory before = sensor->Memory();
    Payload payload = Block(0x7777);
    // The count goes into word 0 for every case; the clear cases carry 0.
    payload[0] = c.count;
    const Bytes answer = client->Exchange(Request(c.command, c.address, payload), 36);
    ASSERT_EQ(answer.size(), 36u);
    EXPECT_EQ(WordAt(answer, 0), 0x0000) << "status word";
    EXPECT_EQ(WordAt(answer, 1), c.command);
    EXPECT_EQ(sensor->Memory(), before);
}

// Clear needs an address that is a page start between 0x1000 and 0x1F00. A write of 8 at 0x1FFC
// would run to 0x2003. Writes of 9 or 0 words are refused even at a valid address, and a read at
// 0x2000 lies past the top word 0x1FFF.
INSTANTIATE_TEST_SUITE_P(Addresses, BadAddressTest,
                         ::testing::Values(BadAddressCase{"ClearNotAPageStart", 0xB4, 0x1310, 0},
                                           BadAddressCase{"ClearBeyondPage15", 0xB4, 0x2000, 0},
                                           BadAddressCase{"ClearBelowPage0", 0xB4, 0x0F00, 0},
                                           BadAddressCase{"WriteBelowMemory", 0xB6, 0x0FF8, 8},
                                           BadAddressCase{"WriteOverTheEnd", 0xB6, 0x1FFC, 8},
                                           BadAddressCase{"WriteNineWords", 0xB6, 0x1000, 9},
                                           BadAddressCase{"WriteNoWords", 0xB6, 0x1000, 0},
                                           BadAddressCase{"ReadBeyondMemory", 0xB8, 0x2000, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mirx::sensor::testing
