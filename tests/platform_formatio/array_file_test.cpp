// Array files on real files: the layout written, the faults the reader names, and the file
// replaced whole or not at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/formatio/formatio.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

// 4096 words in 16 groups gives 256 words per line.
constexpr int kWords = 4096;
constexpr int kGroups = 16;
using Words = std::array<uint16_t, kWords>;

// Each test gets its own temporary directory, with path pointing at backup.dat inside it.
class ArrayFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = tempDir.path().string();
        path = dir + "/backup.dat";
    }

    // Write and Read use one fixed layout: 16-bit words, groups as rows, tab separators and ASCII.
    // VAL_TRUNCATE is passed as the write's last setting.
    static int Write(const std::string& p, const Words& w) {
        return ArrayToFile(p.c_str(), w.data(), VAL_UNSIGNED_SHORT_INTEGER, kWords, kGroups,
                           VAL_GROUPS_TOGETHER, VAL_GROUPS_AS_ROWS, VAL_SEP_BY_TAB, 10, VAL_ASCII,
                           VAL_TRUNCATE);
    }
    static int Read(const std::string& p, Words* w) {
        return FileToArray(p.c_str(), w->data(), VAL_UNSIGNED_SHORT_INTEGER, kWords, kGroups,
                           VAL_GROUPS_TOGETHER, VAL_GROUPS_AS_ROWS, VAL_ASCII);
    }
    // The text is written in binary mode so its line ends reach the file byte for byte.
    void Put(const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }
    std::string Get(const std::string& p) const {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    mirx_test::TempDir tempDir{"array-file-test"};
    std::string dir;
    std::string path;
};

// i * 17 is truncated to 16 bits. For example, i = 4000 gives 68000, stored as 2464. The last word
// is set to 65535 so the largest value is written and read back.
Words Counting() {
    Words w{};
    for (int i = 0; i < kWords; ++i)
        w[i] = static_cast<uint16_t>(i * 17);
    w[kWords - 1] = 65535;
    return w;
}

// n values 0, 1, 2, ... 256 to a line, then the tail as it is.
std::string Values(int n, const std::string& tail = "", const std::string& eol = "\r\n") {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += std::to_string(i) + ((i + 1) % 256 == 0 ? eol : "\t");
    return text + tail;
}

TEST_F(ArrayFile, SixteenLinesOfTabSeparatedWordsThatReadBack) {
    const Words w = Counting();
    ASSERT_EQ(Write(path, w), 0);
    const std::string text = Get(path);
    std::string expected;
    // The expected text mirrors the layout: word 256 * g + k sits at column k of line g. Every
    // line ends in "\r\n", including the last.
    for (int g = 0; g < kGroups; ++g) {
        for (int k = 0; k < 256; ++k)
            expected += std::to_string(w[256 * g + k]) + (k == 255 ? "\r\n" : "\t");
    }
    EXPECT_EQ(text, expected);
    Words back{};
    ASSERT_EQ(Read(path, &back), 0);
    EXPECT_EQ(back, w);
}

// Values writes each index as its value, so a successful read ends in 4095 unless the tail gives
// another last word.
struct ReadCase {
    const char* name;
    std::string text;
    int result;
    int last = 4095;  // the last value, when read
};

// PrintTo makes gtest show the case name instead of the raw struct.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

// Values(4095, tail) makes the tail the 4096th word. "1,2" after 4094 values must fail as one bad
// word, not pass as two. "-1" is out of range rather than not a number. "-0" reads as 0.
const ReadCase kReadCases[] = {
    {"Empty", "", FMTIO_ERR_TOO_FEW},
    {"OnlyBlanks", " \r\n\t\r\n", FMTIO_ERR_TOO_FEW},
    {"OneShort", Values(4095), FMTIO_ERR_TOO_FEW},
    {"OneMore", Values(4097), FMTIO_ERR_TOO_MANY},
    {"TrailingWord", Values(4096, "end"), FMTIO_ERR_TOO_MANY},
    {"Letters", Values(4095, "12a"), FMTIO_ERR_NOT_A_NUMBER},
    {"Hex", Values(4095, "0x1F"), FMTIO_ERR_NOT_A_NUMBER},
    {"SignAlone", Values(4095, "-"), FMTIO_ERR_NOT_A_NUMBER},
    {"Comma", Values(4094, "1,2"), FMTIO_ERR_NOT_A_NUMBER},
    {"Binary", std::string("\0\x01\x02\xff", 4), FMTIO_ERR_NOT_A_NUMBER},
    {"Above", Values(4095, "65536"), FMTIO_ERR_OUT_OF_RANGE},
    {"FarAbove", Values(4095, "99999999999999999999999"), FMTIO_ERR_OUT_OF_RANGE},
    {"Negative", Values(4095, "-1"), FMTIO_ERR_OUT_OF_RANGE},
    // What any writer may vary: line ends, blanks, signs and leading zeros.
    {"LineFeedsOnly", Values(4096, "", "\n"), 0},
    {"OneLine", Values(4096, "", "\t"), 0},
    {"PlusAndZeros", Values(4095, "+000000000000000000000000004095\r\n"), 0},
    {"MinusZero", Values(4095, "-0"), 0, 0},
};

class ArrayFileRead : public ArrayFile, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ArrayFileRead, ReadsWholeOrNamesTheFaultAndLeavesTheArray) {
    const ReadCase& c = GetParam();
    Put(c.text);
    Words w;
    // Filling the array first shows that a failed read writes none of it.
    w.fill(0xBEEF);
    EXPECT_EQ(Read(path, &w), c.result);
    if (c.result != 0) {
        for (uint16_t v : w)
            ASSERT_EQ(v, 0xBEEF);
    } else {
        // The first 4095 words must equal their index; only the last word differs by case.
        for (int i = 0; i < kWords - 1; ++i)
            ASSERT_EQ(w[i], i) << i;
        EXPECT_EQ(w[kWords - 1], c.last);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ArrayFileRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArrayFile, WhatCannotBeReadIsNamed) {
    Words w{};
    // A missing file cannot be opened. A directory and a writerless FIFO both give a read failure,
    // and the FIFO read must return rather than wait.
    EXPECT_EQ(Read(dir + "/missing.dat", &w), FMTIO_ERR_CANNOT_OPEN);
    EXPECT_EQ(Read(dir, &w), FMTIO_ERR_READ_FAILED);
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Read(fifo, &w), FMTIO_ERR_READ_FAILED);  // and does not hang
}

TEST_F(ArrayFile, SettingsOtherThanTheOneLayoutAreRefused) {
    Words w = Counting();
    const char* p = path.c_str();
    const int u16 = VAL_UNSIGNED_SHORT_INTEGER;
    EXPECT_EQ(ArrayToFile(p, w.data(), 4, kWords, kGroups, 0, 1, 2, 10, 1, 0), FMTIO_ERR_ARGUMENT);
    EXPECT_EQ(ArrayToFile(p, w.data(), u16, kWords, kGroups, 1, 1, 2, 10, 1, 0),
              FMTIO_ERR_ARGUMENT);
    EXPECT_EQ(ArrayToFile(p, w.data(), u16, kWords, kGroups, 0, 0, 2, 10, 1, 0),
              FMTIO_ERR_ARGUMENT);
    EXPECT_EQ(ArrayToFile(p, w.data(), u16, kWords, kGroups, 0, 1, 1, 10, 1, 0),
              FMTIO_ERR_ARGUMENT);
    EXPECT_EQ(ArrayToFile(p, w.data(), u16, kWords, kGroups, 0, 1, 2, 10, 0, 0),
              FMTIO_ERR_ARGUMENT);
    EXPECT_EQ(ArrayToFile(p, w.data(), u16, kWords, kGroups, 0, 1, 2, 10, 1, 1),
              FMTIO_ERR_ARGUMENT);
    EXPECT_EQ(ArrayToFile(p, w.data(), u16, kWords, 15, 0, 1, 2, 10, 1, 0), FMTIO_ERR_ARGUMENT);
    EXPECT_EQ(ArrayToFile(p, nullptr, u16, kWords, kGroups, 0, 1, 2, 10, 1, 0), FMTIO_ERR_ARGUMENT);
    EXPECT_EQ(ArrayToFile(nullptr, w.data(), u16, kWords, kGroups, 0, 1, 2, 10, 1, 0),
              FMTIO_ERR_ARGUMENT);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(FileToArray(p, w.data(), u16, kWords, kGroups, 1, 1, 1), FMTIO_ERR_ARGUMENT);
    EXPECT_EQ(FileToArray(p, w.data(), u16, kWords, kGroups, 0, 1, 0), FMTIO_ERR_ARGUMENT);
    EXPECT_EQ(FileToArray(nullptr, w.data(), u16, kWords, kGroups, 0, 1, 1), FMTIO_ERR_ARGUMENT);
}

// The target has mode 0640 and is written through a symbolic link. The link must survive, the file
// must read back, and its mode must stay 0640.
TEST_F(ArrayFile, ReplacingKeepsTheModeAndWritesThroughALink) {
    Put("old\n");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const std::string link = dir + "/link.dat";
    fs::create_symlink(path, link);
    ASSERT_EQ(Write(link, Counting()), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    Words back{};
    ASSERT_EQ(Read(path, &back), 0);
    EXPECT_EQ(back, Counting());
    struct stat info{};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Nothing but the file and the link is left in the directory.
    int entries = 0;
    // Exactly two entries means no temporary file is left beside the target.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 2);
}

TEST_F(ArrayFile, ADirectoryInTheWayIsNotReplaced) {
    fs::create_directory(path);
    // An existing directory at the path is refused and left as it is. A path whose directory is
    // missing fails to open the same way.
    EXPECT_EQ(Write(path, Counting()), FMTIO_ERR_CANNOT_OPEN);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(Write(dir + "/nodir/backup.dat", Counting()), FMTIO_ERR_CANNOT_OPEN);
}

}  // namespace
