// The word and number scans the calibration and parameter files are read with, on real files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "platform/formatio/formatio.h"
#include "tests/support/fifo.h"
#include "tests/support/process.h"

namespace {

struct ScanCase {
    const char* name;
    std::string text;  // one word, zero bytes allowed
    bool integer;      // ScanInteger takes it
    long long value;
    bool real;  // ScanReal takes it
};

void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const ScanCase kScanCases[] = {
    {"Plain",            "1234",                     true,  1234,  true},
    {"Signed",           "-17",                      true,  -17,   true},
    {"Fraction",         "15.875",                   false, 0,     true},
    {"Letters",          "12ab",                     false, 0,     false},
    {"ZeroInside",       std::string("3\0" "9", 3),  false, 0,     false},
    {"ZeroAtTheEnd",     std::string("42\0", 3),     false, 0,     false},
    {"ZeroFirst",        std::string("\0" "5", 2),   false, 0,     false},
    {"TooLarge",         "99999999999999999999",     false, 0,     true},
};
// clang-format on

class Scan : public ::testing::TestWithParam<ScanCase> {
  protected:
    void SetUp() override {
        // The word between two others, so that each scan is seen to take exactly one word.
        path = dir.Write("values.dat", "first " + std::string(GetParam().text) + "\r\n7\r\n");
    }

    mirx_test::TempDir dir{"scan-test"};
    std::string path;
};

TEST_P(Scan, ANumberIsTheWholeWordAndTheWordIsUsedUp) {
    const ScanCase& c = GetParam();
    for (const bool asInteger : {true, false}) {
        SCOPED_TRACE(asInteger ? "integer" : "real");
        ScanFileHandle* file = OpenScanFile(path.c_str());
        ASSERT_NE(file, nullptr);
        char word[16];
        ASSERT_TRUE(ScanWord(file, word, sizeof word));
        EXPECT_STREQ(word, "first");
        if (asInteger) {
            long long value = -1;
            EXPECT_EQ(ScanInteger(file, &value), c.integer);
            EXPECT_EQ(value, c.integer ? c.value : -1);
        } else {
            double value = -1;
            EXPECT_EQ(ScanReal(file, &value), c.real);
        }
        long long next = 0;
        EXPECT_TRUE(ScanInteger(file, &next));
        EXPECT_EQ(next, 7);
        CloseScanFile(file);
    }
}

INSTANTIATE_TEST_SUITE_P(Words, Scan, ::testing::ValuesIn(kScanCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The calibration and plain parameter files are chosen by the user: a FIFO or a device there must
// be refused at once, not wait for a writer or read for ever.
TEST(ScanFile, OnlyARegularFileIsOpenedAndAFifoDoesNotHoldTheOpen) {
    mirx_test::TempDir dir{"scan-test"};
    mirx_test::WriterlessFifo fifo((dir.path() / "XF-LINEAR.DAT").string());
    ASSERT_TRUE(fifo.Made());
    EXPECT_EQ(OpenScanFile(fifo.path().c_str()), nullptr);
    uint16_t values[2] = {11, 22};
    EXPECT_NE(FileToArrayU16(fifo.path().c_str(), values, 2), 0);
    EXPECT_FALSE(fifo.Rescued()) << "the open waited for a writer";
    EXPECT_EQ(OpenScanFile("/dev/zero"), nullptr) << "a device";
    EXPECT_EQ(OpenScanFile(dir.path().c_str()), nullptr) << "a directory";
    EXPECT_EQ(values[0], 11);
    EXPECT_EQ(values[1], 22);
    // A regular file behind a symbolic link is a regular file.
    const std::string real = dir.Write("values.dat", "5 6\r\n");
    std::filesystem::create_symlink(real, dir.path() / "link.dat");
    EXPECT_EQ(FileToArrayU16((dir.path() / "link.dat").c_str(), values, 2), 0);
    EXPECT_EQ(values[0], 5);
    EXPECT_EQ(values[1], 6);
}

}  // namespace
