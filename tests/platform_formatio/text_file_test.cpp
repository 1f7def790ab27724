// Text files read line by line from real files: line ends, a last line without one, lines longer
// than the buffer, and handles that cannot be used.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/formatio/formatio.h"
#include "tests/support/fifo.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary directory and a lines.txt path inside it.
class TextFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = tempDir.path().string();
        path = dir + "/lines.txt";
    }

    // Binary mode writes the exact bytes, so each case controls its own line ends.
    void Put(const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }
    std::string Get() const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Every ReadLine result until the end of the file, a line as its text, the end as "<end>".
    std::vector<std::string> ReadAll(int type, int max) const {
        // The handle is opened with the case's type, which decides whether "\r\n" or only "\n"
        // ends a line.
        const int handle = CVI_OpenFile(path.c_str(), VAL_READ_ONLY, VAL_OPEN_AS_IS, type);
        EXPECT_GE(handle, 0);
        std::vector<std::string> seen;
        // The buffer has one byte beyond max for the terminator. The '#' fill ensures the '\0'
        // seen at index n was written by ReadLine.
        std::vector<char> buffer(static_cast<std::size_t>(max) + 1, '#');
        // The guard stops after 100 lines, so a reader that never reports the end cannot loop for
        // ever.
        for (int guard = 0; guard < 100; ++guard) {
            const int n = ReadLine(handle, buffer.data(), max);
            if (n == READLINE_END_OF_FILE) {
                seen.push_back("<end>");
                break;
            }
            EXPECT_GE(n, 0);
            EXPECT_EQ(buffer[static_cast<std::size_t>(n)], '\0') << "terminated after " << n;
            seen.emplace_back(buffer.data(), static_cast<std::size_t>(n));
        }
        // One more read after the end must still report the end.
        EXPECT_EQ(ReadLine(handle, buffer.data(), max), READLINE_END_OF_FILE) << "stays at the end";
        EXPECT_EQ(CVI_CloseFile(handle), 0);
        return seen;
    }

    mirx_test::TempDir tempDir{"text-file-test"};
    std::string dir;
    std::string path;
};

// lines lists every ReadLine result in order, ending with "<end>".
struct LineCase {
    const char* name;
    std::string text;
    int type;
    int max;
    std::vector<std::string> lines;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const LineCase kLineCases[] = {
    {"CrLf",            "S00600004844521B\r\nS9030000FC\r\n", VAL_ASCII,  1000, {"S00600004844521B", "S9030000FC", "<end>"}},
    {"Lf",              "one\ntwo\n",                        VAL_ASCII,  1000, {"one", "two", "<end>"}},
    {"NoFinalLineEnd",  "one\r\ntwo",                        VAL_ASCII,  1000, {"one", "two", "<end>"}},
    {"EmptyLines",      "\r\n\nx\n",                         VAL_ASCII,  1000, {"", "", "x", "<end>"}},
    {"EmptyFile",       "",                                  VAL_ASCII,  1000, {"<end>"}},
    {"LoneCrKept",      "a\rb\r\n",                          VAL_ASCII,  1000, {"a\rb", "<end>"}},
    {"BinaryKeepsCr",   "a\r\nb\n",                          VAL_BINARY, 1000, {"a\r", "b", "<end>"}},
    {"LongLineCut",     "abcdefgh\r\nnext\r\n",              VAL_ASCII,  5,    {"abcde", "next", "<end>"}},
    {"ExactlyMax",      "abcde\r\nnext\n",                   VAL_ASCII,  5,    {"abcde", "next", "<end>"}},
    {"CrAtTheLimit",    "abcd\r\n",                          VAL_ASCII,  5,    {"abcd", "<end>"}},
    {"LongLastLine",    "abcdefgh",                          VAL_ASCII,  3,    {"abc", "<end>"}},
};
// clang-format on

class LineTable : public TextFileTest, public ::testing::WithParamInterface<LineCase> {};

// In ASCII mode, "\r\n" and "\n" end a line, but a lone "\r" stays in the text. In binary mode
// only "\n" does, so "a\r\n" reads as "a\r". A line longer than max is cut to max characters, and
// the rest is skipped up to the next line. With max 5, "abcdefgh" gives "abcde", then "next".
TEST_P(LineTable, ReadsTheLinesWithoutTheirLineEnds) {
    Put(GetParam().text);
    EXPECT_EQ(ReadAll(GetParam().type, GetParam().max), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Files, LineTable, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 5000 digits read with max 1001 give exactly 1001. The rest of that line is dropped, and the next
// ReadLine returns the S9 record. The third entry is "<end>".
TEST_F(TextFileTest, ALineOfThousandsOfCharactersIsCutAndTheNextLineFollows) {
    const std::string longLine(5000, '7');
    Put(longLine + "\r\nS9030000FC\r\n");
    const auto seen = ReadAll(VAL_ASCII, 1001);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::string(1001, '7'));
    EXPECT_EQ(seen[1], "S9030000FC");
}

TEST_F(TextFileTest, FilesThatCannotBeOpenedGiveNoHandle) {
    // A missing file, a directory, a null path and a read-write open all return -1. The refused
    // read-write open must leave the file's contents unchanged.
    EXPECT_EQ(
        CVI_OpenFile((dir + "/missing.txt").c_str(), VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII), -1);
    EXPECT_EQ(CVI_OpenFile(dir.c_str(), VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII), -1)
        << "a directory";
    EXPECT_EQ(CVI_OpenFile(nullptr, VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII), -1);
    Put("x\n");
    EXPECT_EQ(CVI_OpenFile(path.c_str(), VAL_READ_WRITE, VAL_OPEN_AS_IS, VAL_ASCII), -1)
        << "only reading is implemented";
    EXPECT_EQ(Get(), "x\n") << "the refused open left the file alone";
}

// A FIFO without a writer would hold an ordinary open for ever, and a device would never end.
TEST_F(TextFileTest, OnlyARegularFileIsOpenedAndAFifoDoesNotHoldTheOpen) {
    // The FIFO has no writer. The failure message treats Rescued() being true as the open having
    // waited for one.
    mirx_test::WriterlessFifo fifo(dir + "/fifo.s19");
    ASSERT_TRUE(fifo.Made());
    EXPECT_EQ(CVI_OpenFile(fifo.path().c_str(), VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII), -1);
    EXPECT_FALSE(fifo.Rescued()) << "the open waited for a writer";
    // /dev/zero never ends, so a device is refused as well.
    EXPECT_EQ(CVI_OpenFile("/dev/zero", VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII), -1);
    Put("x\n");
    // A link to a regular file opens like the file itself.
    fs::create_symlink(path, dir + "/link.s19");
    const int handle =
        CVI_OpenFile((dir + "/link.s19").c_str(), VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII);
    EXPECT_GE(handle, 0) << "a regular file behind a link";
    CVI_CloseFile(handle);
}

// The text is "first\r\nsecond\r\n", 15 bytes, with "second" starting at offset 7.
TEST_F(TextFileTest, SetFilePtrReadsTheFileAgainFromWhereItIsPut) {
    Put("first\r\nsecond\r\n");
    const int handle = CVI_OpenFile(path.c_str(), VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII);
    ASSERT_GE(handle, 0);
    char buffer[16];
    // The loop reads until the end result, so the next SetFilePtr starts from the end of the file.
    while (ReadLine(handle, buffer, 15) >= 0) {
    }
    EXPECT_EQ(SetFilePtr(handle, 0, 0), 0);
    ASSERT_EQ(ReadLine(handle, buffer, 15), 5);
    EXPECT_STREQ(buffer, "first");
    // After "first" is read, the position is 7. One byte forward gives 8, so the next line reads
    // "econd".
    EXPECT_EQ(SetFilePtr(handle, 1, 1), 8) << "from the current position";
    ASSERT_EQ(ReadLine(handle, buffer, 15), 5);
    EXPECT_STREQ(buffer, "econd");
    // 15 - 8 = 7 counted from the end, which puts the position back at the start of "second".
    EXPECT_EQ(SetFilePtr(handle, -8, 2), 7) << "from the end";
    ASSERT_EQ(ReadLine(handle, buffer, 15), 6);
    EXPECT_STREQ(buffer, "second");
    EXPECT_EQ(SetFilePtr(handle, 0, 3), -1) << "no such origin";
    EXPECT_EQ(SetFilePtr(handle, -1, 0), -1) << "before the start";
    EXPECT_EQ(CVI_CloseFile(handle), 0);
    EXPECT_EQ(SetFilePtr(handle, 0, 0), -1) << "closed";
}

TEST_F(TextFileTest, HandlesThatAreNotOpenAreRefused) {
    char buffer[16];
    // -1 and kMaxOpenTextFiles fall outside the handle range, and handle 3 was never opened.
    EXPECT_EQ(ReadLine(-1, buffer, 10), READLINE_ERROR);
    EXPECT_EQ(ReadLine(kMaxOpenTextFiles, buffer, 10), READLINE_ERROR);
    EXPECT_EQ(CVI_CloseFile(3), -1);
    Put("line\n");
    const int handle = CVI_OpenFile(path.c_str(), VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(CVI_CloseFile(handle), 0);
    // A closed handle is refused both for reading and for a second close.
    EXPECT_EQ(ReadLine(handle, buffer, 10), READLINE_ERROR) << "closed";
    EXPECT_EQ(CVI_CloseFile(handle), -1) << "closed twice";
}

TEST_F(TextFileTest, HandlesAreIndependentAndRunOutAtTheLimit) {
    Put("first\nsecond\n");
    std::vector<int> handles;
    // All kMaxOpenTextFiles handles open, and the next open fails. After they are closed, a handle
    // is given out again.
    for (int i = 0; i < kMaxOpenTextFiles; ++i) {
        const int h = CVI_OpenFile(path.c_str(), VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII);
        ASSERT_GE(h, 0) << "handle " << i;
        handles.push_back(h);
    }
    EXPECT_EQ(CVI_OpenFile(path.c_str(), VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII), -1);
    char buffer[16];
    // Handle 0 reads "first", and handle 1 then also reads "first". Reading through one handle
    // does not move the other.
    ASSERT_EQ(ReadLine(handles[0], buffer, 15), 5);
    ASSERT_EQ(ReadLine(handles[1], buffer, 15), 5);
    EXPECT_STREQ(buffer, "first") << "each handle reads from its own position";
    ASSERT_EQ(ReadLine(handles[0], buffer, 15), 6);
    EXPECT_STREQ(buffer, "second");
    for (int h : handles)
        EXPECT_EQ(CVI_CloseFile(h), 0);
    const int again = CVI_OpenFile(path.c_str(), VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII);
    EXPECT_GE(again, 0) << "closed handles are given out again";
    CVI_CloseFile(again);
}

}  // namespace
