// Reading rules, lookup and the results of Ini_GetInt and Ini_GetStringIntoBuffer.
#include <climits>
#include <ostream>
#include <string>

#include "tests/platform_inifile/ini_fixture.h"

namespace {

using Reading = IniFileTest;

// Blanks around the bracketed section name, the tag and the value are dropped on reading; lookup
// names are trimmed and compared ignoring case, but inner blanks must match.
TEST_F(Reading, LookupIgnoresCaseAndSurroundingBlanks) {
    IniPtr ini = ReadText(
        "  [ Connection ]  \r\n"
        "\tcom port   =   7  \r\n"
        "BaudRate=2\r\n");
    int value = 0;
    EXPECT_EQ(Ini_GetInt(ini.get(), "CONNECTION", "COM Port", &value), 1);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(Ini_GetInt(ini.get(), " connection\t", "  COM PORT ", &value), 1);
    EXPECT_EQ(Ini_GetInt(ini.get(), "CONNECTION", "baudrate", &value), 1);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(Ini_GetInt(ini.get(), "CONNECTION", "COMPort", &value), 0) << "inner blanks count";
}

TEST_F(Reading, CommentsIgnoredLinesAndItemsBeforeTheFirstSection) {
    // Dropped on reading: items before any section, lines whose first non-blank character is ';',
    // lines without '=', an empty tag and a blank value. The value is split at the first '=' and a
    // ';' inside a value is kept.
    IniPtr ini = ReadText(
        "Early = 1\n"
        "; a comment = 2\n"
        "[S]\n"
        "   ; indented comment = 3\n"
        "no equals sign here\n"
        " = 4\n"
        "Empty =   \n"
        "Kept = a = b\n"
        "Semicolon = x ; not a comment\n"
        "\n"
        "Last = 5");  // no line end at all
    EXPECT_EQ(StringOf(ini.get(), "S", "Early"), "<missing>");
    EXPECT_EQ(StringOf(ini.get(), "S", "; a comment"), "<missing>");
    EXPECT_EQ(StringOf(ini.get(), "S", "; indented comment"), "<missing>");
    EXPECT_EQ(StringOf(ini.get(), "S", "no equals sign here"), "<missing>");
    EXPECT_EQ(StringOf(ini.get(), "S", ""), "<missing>");
    EXPECT_EQ(StringOf(ini.get(), "S", "Empty"), "<missing>");
    EXPECT_EQ(StringOf(ini.get(), "S", "Kept"), "a = b") << "split at the first equals sign";
    EXPECT_EQ(StringOf(ini.get(), "S", "Semicolon"), "x ; not a comment");
    // The last line is read even without a line end.
    EXPECT_EQ(StringOf(ini.get(), "S", "Last"), "5");
    // Only the kept items are written, in the order they were read.
    EXPECT_EQ(WriteText(ini.get()),
              "[S]\r\nKept = a = b\r\nSemicolon = x ; not a comment\r\nLast = 5\r\n\r\n");
}

TEST_F(Reading, LineFeedAndCarriageReturnLineFeedEndsReadTheSame) {
    const std::string crlf = "[A]\r\nX = 1\r\nY = \"two\"\r\n\r\n[B]\r\nZ = 3\r\n";
    std::string lf;
    // Removing every CR gives the same file with LF-only line ends.
    for (char c : crlf) {
        if (c != '\r')
            lf += c;
    }
    IniPtr fromCrlf = ReadText(crlf);
    const std::string rewritten = WriteText(fromCrlf.get());
    IniPtr fromLf = ReadText(lf);
    // Both inputs must give the same object, compared through the text each one writes.
    EXPECT_EQ(WriteText(fromLf.get()), rewritten);
    EXPECT_EQ(StringOf(fromLf.get(), "A", "Y"), "two");
}

TEST_F(Reading, ASectionOrTagSeenTwiceIsPutTwice) {
    // [a] matches [A] ignoring case, so its items join the first section: x replaces the value of
    // X in place under the first spelling, and W is appended.
    IniPtr ini = ReadText("[A]\nX = 1\nY = 2\n[B]\nZ = 3\n[a]\nx = 9\nW = 4\n");
    EXPECT_EQ(WriteText(ini.get()), "[A]\r\nX = 9\r\nY = 2\r\nW = 4\r\n\r\n[B]\r\nZ = 3\r\n\r\n");
}

// Reading does not clear the object: a matching tag gets the file's value, other items stay, and
// new sections follow the existing ones.
TEST_F(Reading, ReadingAddsToWhatTheObjectHolds) {
    IniPtr ini = NewIni();
    Ini_PutInt(ini.get(), "A", "Mine", 1);
    Ini_PutInt(ini.get(), "A", "X", 2);
    const std::string path = MakeFile("more.ini", "[A]\r\nX = 20\r\n[B]\r\nY = 3\r\n");
    ASSERT_EQ(Ini_ReadFromFile(ini.get(), path.c_str()), 0);
    EXPECT_EQ(WriteText(ini.get()), "[A]\r\nMine = 1\r\nX = 20\r\n\r\n[B]\r\nY = 3\r\n\r\n");
}

struct IntCase {
    const char* name;
    const char* line;  // the item line in section [S], tag "V"; null: no item
    int result;
    int stored;  // meaningful when result is 1
};

void PrintTo(const IntCase& c, std::ostream* os) {
    *os << c.name;
}

class GetInt : public IniFileTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(GetInt, ResultAndTargetUnchangedUnlessFound) {
    const IntCase& c = GetParam();
    // For a null line an unrelated item is put in [S], so the section exists but V does not.
    IniPtr ini = ReadText(std::string("[S]\r\n") + (c.line ? c.line : "Other = 1") + "\r\n");
    // A value none of the cases expects, showing whether the call wrote to the target.
    constexpr int kUntouched = -12345;
    int value = kUntouched;
    EXPECT_EQ(Ini_GetInt(ini.get(), "S", "V", &value), c.result);
    // The target changes only on result 1; error and not-found results leave it as it was.
    EXPECT_EQ(value, c.result == 1 ? c.stored : kUntouched);
}

// Integers are an optional sign and decimal digits within the 32-bit range, leading zeros allowed;
// anything else, quoted digits included, gives INI_ERR_NOT_AN_INTEGER. An empty quoted value and a
// blank value both count as no item and give 0.
INSTANTIATE_TEST_SUITE_P(
    Values, GetInt,
    ::testing::Values(IntCase{"Positive", "V = 42", 1, 42}, IntCase{"Negative", "V = -7", 1, -7},
                      IntCase{"PlusSign", "V = +5", 1, 5}, IntCase{"LeadingZeros", "V = 007", 1, 7},
                      IntCase{"Largest", "V = 2147483647", 1, INT_MAX},
                      IntCase{"Smallest", "V = -2147483648", 1, INT_MIN},
                      IntCase{"AboveRange", "V = 2147483648", INI_ERR_NOT_AN_INTEGER, 0},
                      IntCase{"BelowRange", "V = -2147483649", INI_ERR_NOT_AN_INTEGER, 0},
                      IntCase{"Huge", "V = 99999999999999999999999", INI_ERR_NOT_AN_INTEGER, 0},
                      IntCase{"Letters", "V = abc", INI_ERR_NOT_AN_INTEGER, 0},
                      IntCase{"TrailingLetters", "V = 12abc", INI_ERR_NOT_AN_INTEGER, 0},
                      IntCase{"InnerBlank", "V = 1 2", INI_ERR_NOT_AN_INTEGER, 0},
                      IntCase{"Fraction", "V = 1.5", INI_ERR_NOT_AN_INTEGER, 0},
                      IntCase{"Hex", "V = 0x10", INI_ERR_NOT_AN_INTEGER, 0},
                      IntCase{"SignAlone", "V = -", INI_ERR_NOT_AN_INTEGER, 0},
                      IntCase{"QuotedDigits", "V = \"12\"", INI_ERR_NOT_AN_INTEGER, 0},
                      IntCase{"QuotedBlank", "V = \"\"", 0, 0},
                      IntCase{"BlankValueIsNoItem", "V =   ", 0, 0},
                      IntCase{"Missing", nullptr, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Reading, GetIntOfAMissingSectionIsZero) {
    IniPtr ini = ReadText("[S]\r\nV = 1\r\n");
    int value = 9;
    // A missing section gives 0, as a missing tag does, and leaves the target alone.
    EXPECT_EQ(Ini_GetInt(ini.get(), "T", "V", &value), 0);
    EXPECT_EQ(value, 9);
}

TEST_F(Reading, PutIntBeyond32BitsIsWrittenButDoesNotReadAsAnInteger) {
    IniPtr ini = NewIni();
    // Ini_PutInt writes 4294967296 in full, but Ini_GetInt refuses it and keeps the target at 1.
    Ini_PutInt(ini.get(), "S", "Big", 4294967296L);
    EXPECT_EQ(WriteText(ini.get()), "[S]\r\nBig = 4294967296\r\n\r\n");
    int value = 1;
    EXPECT_EQ(Ini_GetInt(ReadBack(ini.get()).get(), "S", "Big", &value), INI_ERR_NOT_AN_INTEGER);
    EXPECT_EQ(value, 1);
}

// size is passed to the call as the buffer length; expected is the terminated text it should hold.
struct BufferCase {
    const char* name;
    std::size_t size;
    const char* expected;
};

void PrintTo(const BufferCase& c, std::ostream* os) {
    *os << c.name;
}

class StringBuffer : public IniFileTest, public ::testing::WithParamInterface<BufferCase> {};

TEST_P(StringBuffer, CopiesAtMostSizeMinusOneAndTerminates) {
    const BufferCase& c = GetParam();
    IniPtr ini = NewIni();
    Ini_PutString(ini.get(), "S", "T", "abcdefgh");
    char buffer[16];
    // Filled with '#' so buffer[size] shows whether the call wrote past the size it was given; the
    // largest size is 15, so that index stays inside the 16 bytes.
    std::fill(std::begin(buffer), std::end(buffer), '#');
    EXPECT_EQ(Ini_GetStringIntoBuffer(ini.get(), "S", "T", buffer, c.size), 1);
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(buffer[c.size], '#') << "nothing written past the buffer";
}

// The value has 8 characters: size 8 gives 7 and a terminator, 9 fits all of them, and 1 gives an
// empty string. The result is 1 even when the text is cut.
INSTANTIATE_TEST_SUITE_P(Sizes, StringBuffer,
                         ::testing::Values(BufferCase{"One", 1, ""}, BufferCase{"Five", 5, "abcd"},
                                           BufferCase{"JustShort", 8, "abcdefg"},
                                           BufferCase{"ExactFit", 9, "abcdefgh"},
                                           BufferCase{"Larger", 15, "abcdefgh"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Reading, MissingStringEmptiesTheBufferAndSizeZeroLeavesItAlone) {
    IniPtr ini = NewIni();
    Ini_PutString(ini.get(), "S", "T", "x");
    char buffer[8] = "old";
    // A missing item writes an empty string into the buffer.
    EXPECT_EQ(Ini_GetStringIntoBuffer(ini.get(), "S", "Nope", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    // Restores the three letters only; the terminator from the initial fill is still at index 3.
    std::string_view("old").copy(buffer, 3);
    // Size 0 still reports whether the item exists but writes nothing, not even a terminator.
    EXPECT_EQ(Ini_GetStringIntoBuffer(ini.get(), "S", "T", buffer, 0), 1);
    EXPECT_EQ(Ini_GetStringIntoBuffer(ini.get(), "S", "Nope", buffer, 0), 0);
    EXPECT_STREQ(buffer, "old");
}

TEST_F(Reading, AStringReadFromAnIntegerItemIsItsRawText) {
    IniPtr ini = ReadText("[S]\r\nN = -0042\r\nW = some words\r\n");
    // A value read from a file keeps its text, so the leading zeros survive, while an integer that
    // was put reads as its plain decimal form.
    EXPECT_EQ(StringOf(ini.get(), "S", "N"), "-0042");
    EXPECT_EQ(StringOf(ini.get(), "S", "W"), "some words");
    IniPtr put = NewIni();
    Ini_PutInt(put.get(), "S", "N", -42);
    EXPECT_EQ(StringOf(put.get(), "S", "N"), "-42");
}

struct QuotedCase {
    const char* name;
    const char* value;  // as written after "T = "
    std::string read;
};

void PrintTo(const QuotedCase& c, std::ostream* os) {
    *os << c.name;
}

class QuotedValues : public IniFileTest, public ::testing::WithParamInterface<QuotedCase> {};

TEST_P(QuotedValues, ReadAsDecided) {
    const QuotedCase& c = GetParam();
    IniPtr ini = ReadText(std::string("[S]\r\nT = ") + c.value + "\r\n");
    char buffer[64];
    ASSERT_EQ(Ini_GetStringIntoBuffer(ini.get(), "S", "T", buffer, sizeof buffer), 1);
    // Compares by length so that an embedded NUL is checked, then requires a terminator right
    // after.
    EXPECT_EQ(std::string(buffer, c.read.size()), c.read);
    EXPECT_EQ(buffer[c.read.size()], '\0');
}

// Inside quotes, an unknown escape keeps the character after the backslash; \x needs two hex
// digits of either case, otherwise only the backslash is dropped; a trailing backslash, a missing
// closing quote and text after the closing quote are ignored; a quote that does not open the value
// is plain text.
INSTANTIATE_TEST_SUITE_P(
    Escapes, QuotedValues,
    ::testing::Values(QuotedCase{"UnknownEscapeKeepsTheCharacter", "\"a\\qb\"", "aqb"},
                      QuotedCase{"HexWithoutDigitsKeepsTheText", "\"\\xZZ\"", "xZZ"},
                      QuotedCase{"HexWithOneDigitKeepsTheText", "\"\\x4g\"", "x4g"},
                      QuotedCase{"HexAtTheEnd", "\"\\x4", "x4"},
                      QuotedCase{"UpperCaseHexAccepted", "\"\\x4A\\x4a\"", "JJ"},
                      QuotedCase{"HexNul", "\"a\\x00\"", std::string("a\0", 2)},
                      QuotedCase{"BackslashEndingTheValueIsDropped", "\"abc\\", "abc"},
                      QuotedCase{"EscapedQuoteWithoutClosingQuote", "\"abc\\\"", "abc\""},
                      QuotedCase{"NoClosingQuote", "\"abc", "abc"},
                      QuotedCase{"TextAfterTheClosingQuoteIgnored", "\"abc\" junk", "abc"},
                      QuotedCase{"LoneQuote", "\"", ""},
                      QuotedCase{"BlanksInsideTheQuotesKept", "\"  a  \"", "  a  "},
                      QuotedCase{"QuoteInsideAnUnquotedValue", "a\"b\"", "a\"b\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Reading, ContinuationItemsAreJoinedOnlyWhenNumberedInARow) {
    // Pieces join under a tag followed by one blank and "LineNNNN" in any case, numbered from 0001
    // without gaps and within one section; quoted and unquoted pieces join alike.
    IniPtr ini = ReadText(
        "[S]\r\n"
        "x line0001 = \"ab\"\r\n"
        "X LINE0002 = \"cd\"\r\n"
        "X Line0003 = ef\r\n"  // unquoted pieces join as text
        "Y Line0002 = \"stray\"\r\n"
        "Z Line0001 = \"z1\"\r\n"
        "Z Line0003 = \"z3\"\r\n"
        "W Line0000 = \"w\"\r\n"
        "Line0001 = \"no base\"\r\n"
        "VLine0001 = \"no blank\"\r\n"
        "[T]\r\n"
        "X Line0004 = \"other section\"\r\n");
    EXPECT_EQ(StringOf(ini.get(), "S", "X"), "abcdef");
    // A run that does not start at 0001 stays an ordinary item under its full tag.
    EXPECT_EQ(StringOf(ini.get(), "S", "Y"), "<missing>");
    EXPECT_EQ(StringOf(ini.get(), "S", "Y Line0002"), "stray");
    // Z stops after 0001 because 0002 is missing, so Z Line0003 stays a separate item.
    EXPECT_EQ(StringOf(ini.get(), "S", "Z"), "z1");
    EXPECT_EQ(StringOf(ini.get(), "S", "Z Line0003"), "z3");
    EXPECT_EQ(StringOf(ini.get(), "S", "W Line0000"), "w");
    // Without a base tag and a blank before "Line", the whole text is the tag.
    EXPECT_EQ(StringOf(ini.get(), "S", "Line0001"), "no base");
    EXPECT_EQ(StringOf(ini.get(), "S", "VLine0001"), "no blank");
    // Numbering does not carry over from [S], so this piece stays an item of [T].
    EXPECT_EQ(StringOf(ini.get(), "T", "X Line0004"), "other section");
}

TEST_F(Reading, AQuotedPieceMakesTheJoinedValueAStringThatWritesBackSafely) {
    IniPtr ini = ReadText("[S]\r\nX Line0001 = abc\r\nX Line0002 = \"\\n;\"\r\n");
    // One quoted piece makes the joined value a string, so the \n escape becomes a line feed, and
    // on writing the value is quoted and escaped again.
    EXPECT_EQ(StringOf(ini.get(), "S", "X"), "abc\n;");
    const std::string written = WriteText(ini.get());
    // Five characters fit in one line, so the joined value is written under the bare tag X.
    EXPECT_EQ(written, "[S]\r\nX = \"abc\\n;\"\r\n\r\n");
    EXPECT_EQ(StringOf(ReadText(written).get(), "S", "X"), "abc\n;");
}

TEST_F(Reading, AContinuationOfAnExistingTagReplacesItsValue) {
    IniPtr ini =
        ReadText("[S]\r\nC = \"old\"\r\nD = 1\r\nC Line0001 = \"new\"\r\nC Line0002 = \"er\"\r\n");
    // The pieces replace the value "old" of C, which keeps its place before D.
    EXPECT_EQ(StringOf(ini.get(), "S", "C"), "newer");
    EXPECT_EQ(WriteText(ini.get()), "[S]\r\nC = \"newer\"\r\nD = 1\r\n\r\n");
}

TEST_F(Reading, MalformedBytesAreReadWithoutHarm) {
    // Malformed input: a section line without ']', a lone '[', text after ']', a NUL inside a
    // value, a 1 MiB tag, a 1 MiB value, bytes above 0x7f, and a line of NULs.
    std::string bytes = "[S\r\nA = 1\r\n[\r\nB = 2\r\n[T]tail\r\nC = x";
    bytes += '\0';
    bytes += "y\r\n";
    bytes += std::string(1 << 20, 'k') + " = long tag\r\n";
    bytes += "D = " + std::string(1 << 20, 'v') + "\r\n";
    bytes += "\xff\xfe = \x80\r\n";
    bytes += std::string("\0\0\0\n", 4);
    IniPtr ini = ReadText(bytes);
    EXPECT_EQ(StringOf(ini.get(), "S", "A"), "1") << "a missing ']' names up to the line end";
    // A lone '[' opens a section with an empty name.
    EXPECT_EQ(StringOf(ini.get(), "", "B"), "2");
    char buffer[8];
    ASSERT_EQ(Ini_GetStringIntoBuffer(ini.get(), "T", "C", buffer, sizeof buffer), 1);
    // The NUL stays inside the value, and the text after it is kept.
    EXPECT_EQ(std::string(buffer, 4), std::string("x\0y\0", 4));
    EXPECT_EQ(StringOf(ini.get(), "T", std::string(1 << 20, 'k').c_str()), "long tag");
    // Only the 4095 characters that the 4096-byte buffer of StringOf holds come back.
    EXPECT_EQ(StringOf(ini.get(), "T", "D").size(), 4095u);
    EXPECT_EQ(StringOf(ini.get(), "T", "\xff\xfe"), "\x80");
    // What was read can be written and read again to the same object text.
    const std::string once = WriteText(ini.get());
    // A second round trip must reproduce the first written text exactly.
    EXPECT_EQ(WriteText(ReadText(once).get()), once);
}

}  // namespace
