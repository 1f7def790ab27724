// The written text, byte for byte, and what reads back from it.
#include <ostream>
#include <string>
#include <vector>

#include "tests/platform_inifile/ini_fixture.h"

namespace {

using Layout = IniFileTest;

TEST_F(Layout, SettingsFileOfTheScopeProgram) {
    IniPtr ini = NewIni();
    ASSERT_EQ(Ini_PutInt(ini.get(), "CONNECTION", "COM Port", 3), 0);
    ASSERT_EQ(Ini_PutInt(ini.get(), "CONNECTION", "BAUDRATE", 4), 0);
    ASSERT_EQ(Ini_PutInt(ini.get(), "APPLICATION", "Panel max", 0), 0);
    ASSERT_EQ(Ini_PutInt(ini.get(), "APPLICATION", "Panel pos. x", 120), 0);
    ASSERT_EQ(Ini_PutInt(ini.get(), "APPLICATION", "Panel pos. y", 80), 0);
    // The trailing blank in this tag is written as it stands, which is why the expected line has
    // two blanks before the equals sign.
    ASSERT_EQ(Ini_PutInt(ini.get(), "APPLICATION", "Panel width ", 780), 0);
    ASSERT_EQ(Ini_PutInt(ini.get(), "APPLICATION", "Panel height", 548), 0);
    ASSERT_EQ(Ini_PutInt(ini.get(), "HARDWAREINFO", "Hardware-Type", 1), 0);

    // Expected layout: sections in the order first put, items in put order, "tag = value" lines
    // ending in CR LF, and an empty CR LF line closing every section, the last one included.
    EXPECT_EQ(WriteText(ini.get()),
              "[CONNECTION]\r\n"
              "COM Port = 3\r\n"
              "BAUDRATE = 4\r\n"
              "\r\n"
              "[APPLICATION]\r\n"
              "Panel max = 0\r\n"
              "Panel pos. x = 120\r\n"
              "Panel pos. y = 80\r\n"
              "Panel width  = 780\r\n"
              "Panel height = 548\r\n"
              "\r\n"
              "[HARDWAREINFO]\r\n"
              "Hardware-Type = 1\r\n"
              "\r\n");

    IniPtr read = ReadBack(ini.get());
    int width = 0;
    EXPECT_EQ(Ini_GetInt(read.get(), "APPLICATION", "Panel width ", &width), 1);
    EXPECT_EQ(width, 780);
    int port = 0;
    EXPECT_EQ(Ini_GetInt(read.get(), "CONNECTION", "COM Port", &port), 1);
    EXPECT_EQ(port, 3);
}

TEST_F(Layout, ParameterFileBeginsWithPowerPowerModeAndPolarity) {
    IniPtr ini = NewIni();
    Ini_PutInt(ini.get(), "PARA0", "Power", 500);
    Ini_PutInt(ini.get(), "PARA0", "Power-Mode", 1);
    Ini_PutInt(ini.get(), "PARA0", "Polarity", 1);
    Ini_PutInt(ini.get(), "PARA1", "um-Slope", -1);  // a 32-bit pattern with every bit set
    Ini_PutInt(ini.get(), "PARA1", "um-Offset", -2147483647L - 1);

    // Integers are written unquoted in plain decimal, so -1 stays -1 and the smallest 32-bit value
    // appears with all its digits.
    EXPECT_EQ(WriteText(ini.get()),
              "[PARA0]\r\n"
              "Power = 500\r\n"
              "Power-Mode = 1\r\n"
              "Polarity = 1\r\n"
              "\r\n"
              "[PARA1]\r\n"
              "um-Slope = -1\r\n"
              "um-Offset = -2147483648\r\n"
              "\r\n");
}

TEST_F(Layout, SettingsFileOfTheLoaderWithStrings) {
    IniPtr ini = NewIni();
    Ini_PutString(ini.get(), "GENERAL INFO", "FILE TYPE:", "Panel Settings");
    Ini_PutString(ini.get(), "GENERAL INFO", "SCOPE VERSION:", "Quillet V4.1");
    Ini_PutInt(ini.get(), "PANEL POSITION", "MAINPANEL LEFT", 10);
    Ini_PutString(ini.get(), "DIRECTORIES", "INI FILE", "C:\\Quillet\\IniFile.ini");

    // String values go inside double quotes with each backslash doubled, so every single backslash
    // of the value shows as four in this C++ literal.
    EXPECT_EQ(WriteText(ini.get()),
              "[GENERAL INFO]\r\n"
              "FILE TYPE: = \"Panel Settings\"\r\n"
              "SCOPE VERSION: = \"Quillet V4.1\"\r\n"
              "\r\n"
              "[PANEL POSITION]\r\n"
              "MAINPANEL LEFT = 10\r\n"
              "\r\n"
              "[DIRECTORIES]\r\n"
              "INI FILE = \"C:\\\\Quillet\\\\IniFile.ini\"\r\n"
              "\r\n");

    // Reading back undoes the doubling and returns the single backslashes.
    IniPtr read = ReadBack(ini.get());
    EXPECT_EQ(StringOf(read.get(), "GENERAL INFO", "FILE TYPE:"), "Panel Settings");
    EXPECT_EQ(StringOf(read.get(), "DIRECTORIES", "INI FILE"), "C:\\Quillet\\IniFile.ini");
}

// With no sections there is nothing to write, not even a blank line.
TEST_F(Layout, AnEmptyObjectWritesAnEmptyFile) {
    IniPtr ini = NewIni();
    EXPECT_EQ(WriteText(ini.get()), "");
}

// One escaping case: value is put as a string, and written is the expected file text between the
// quotes.
struct EscapeCase {
    const char* name;
    std::string value;
    std::string written;  // between the quotes
};

// gtest uses this overload to name the parameter in messages instead of printing its bytes.
void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.name;
}

class Escapes : public IniFileTest, public ::testing::WithParamInterface<EscapeCase> {};

// Each case checks both directions: the exact escaped text in the file, and the original bytes
// after reading that file back.
TEST_P(Escapes, AreWrittenAndUndone) {
    const EscapeCase& c = GetParam();
    IniPtr ini = NewIni();
    ASSERT_EQ(Ini_PutString(ini.get(), "S", "Text", c.value.c_str()), 0);
    EXPECT_EQ(WriteText(ini.get()), "[S]\r\nText = \"" + c.written + "\"\r\n\r\n");
    IniPtr read = ReadBack(ini.get());
    EXPECT_EQ(StringOf(read.get(), "S", "Text"), c.value);
}

// Expected escapes: tab, LF, CR, quote and backslash get a backslash form; other bytes below 0x20
// and 0x7f become \x with two lowercase hex digits; semicolons, equals signs, brackets,
// surrounding blanks and bytes of 0x80 and above are written unchanged.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, Escapes,
    ::testing::Values(EscapeCase{"Plain", "No Comment", "No Comment"},
                      EscapeCase{"Tab", "a\tb", "a\\tb"},
                      EscapeCase{"LineFeed", "line 1\nline 2", "line 1\\nline 2"},
                      EscapeCase{"CarriageReturn", "a\rb", "a\\rb"},
                      EscapeCase{"Quote", "say \"hi\"", "say \\\"hi\\\""},
                      EscapeCase{"Backslash", "C:\\dir\\", "C:\\\\dir\\\\"},
                      EscapeCase{"OtherControls", "\x01\x1b\x1f\x7f", "\\x01\\x1b\\x1f\\x7f"},
                      EscapeCase{"Empty", "", ""},
                      EscapeCase{"SemicolonAndEquals", "; a = [b]", "; a = [b]"},
                      EscapeCase{"SurroundingBlanksKept", "  x  ", "  x  "},
                      EscapeCase{"EightBitBytesAsTheyAre", "\xc3\xa9t\xe9", "\xc3\xa9t\xe9"},
                      EscapeCase{"AllTogether", "\"\\\t\n\r\x02", "\\\"\\\\\\t\\n\\r\\x02"}),
    [](const auto& info) { return std::string(info.param.name); });

// The NUL enters by reading the \x00 escape from a file; the stored value keeps it, and writing
// the object escapes it again.
TEST_F(Layout, NulByteReadFromAFileIsWrittenBackEscaped) {
    IniPtr read = ReadText("[S]\r\nText = \"a\\x00b\"\r\n");
    // Pre-filled with 'z' so the check shows that the NUL after 'b' was written by the copy and
    // not left over.
    char buffer[8] = "zzzzzzz";
    ASSERT_EQ(Ini_GetStringIntoBuffer(read.get(), "S", "Text", buffer, sizeof buffer), 1);
    EXPECT_EQ(std::string(buffer, 4), std::string("a\0b\0", 4));
    EXPECT_EQ(WriteText(read.get()), "[S]\r\nText = \"a\\x00b\"\r\n\r\n");
}

// tags holds the tag of each written line, one line per piece of at most 80 characters.
struct LongCase {
    std::size_t length;
    std::vector<std::string> tags;  // the items written
};

void PrintTo(const LongCase& c, std::ostream* os) {
    *os << c.length << " characters, " << c.tags.size() << " items";
}

class LongStrings : public IniFileTest, public ::testing::WithParamInterface<LongCase> {};

// Digits cycling 0 to 9, so a misplaced piece boundary shows in the compared text; a length of 12
// gives 012345678901.
std::string Counting(std::size_t length) {
    std::string s;
    for (std::size_t i = 0; i < length; ++i)
        s += static_cast<char>('0' + i % 10);
    return s;
}

TEST_P(LongStrings, AreSplitInPiecesOf80AndJoinedOnReading) {
    const LongCase& c = GetParam();
    const std::string value = Counting(c.length);
    IniPtr ini = NewIni();
    ASSERT_EQ(Ini_PutString(ini.get(), "Comment", "Comment", value.c_str()), 0);
    Ini_PutInt(ini.get(), "Comment", "After", 7);

    std::string expected = "[Comment]\r\n";
    // Piece n holds characters n*80 to n*80+79, and substr clips the last one, so 81 characters
    // give pieces of 80 and 1.
    for (std::size_t n = 0; n < c.tags.size(); ++n)
        expected += c.tags[n] + " = \"" + value.substr(n * 80, 80) + "\"\r\n";
    expected += "After = 7\r\n\r\n";
    EXPECT_EQ(WriteText(ini.get()), expected);

    IniPtr read = ReadBack(ini.get());
    EXPECT_EQ(StringOf(read.get(), "Comment", "Comment"), value);
    // Lookup with other case and surrounding blanks still finds the joined value.
    EXPECT_EQ(StringOf(read.get(), "comment", " COMMENT "), value);
    EXPECT_EQ(StringOf(read.get(), "Comment", "After"), "7");
    // The read object must split the joined value again at the same places.
    EXPECT_EQ(WriteText(read.get()), expected) << "read back, the object writes the same text";
}

// A value of exactly 80 characters stays on one line under its own tag; longer values are written
// only as pieces named "tag LineNNNN" from 0001, with no line under the bare tag, so 200
// characters make pieces of 80, 80 and 40.
INSTANTIATE_TEST_SUITE_P(
    Lengths, LongStrings,
    ::testing::Values(LongCase{80, {"Comment"}},
                      LongCase{81, {"Comment Line0001", "Comment Line0002"}},
                      LongCase{160, {"Comment Line0001", "Comment Line0002"}},
                      LongCase{200, {"Comment Line0001", "Comment Line0002", "Comment Line0003"}}),
    [](const auto& info) { return std::to_string(info.param.length) + "Characters"; });

TEST_F(Layout, PiecesAreCountedInCharactersOfTheStringNotOfItsEscapes) {
    const std::string value(81, '"');
    IniPtr ini = NewIni();
    Ini_PutString(ini.get(), "S", "Q", value.c_str());
    std::string escaped80;
    // Each of the 81 quotes is written as backslash-quote, so the first line carries 160 written
    // characters yet holds 80 of the value, leaving one quote for the second piece.
    for (int i = 0; i < 80; ++i)
        escaped80 += "\\\"";
    EXPECT_EQ(WriteText(ini.get()),
              "[S]\r\nQ Line0001 = \"" + escaped80 + "\"\r\nQ Line0002 = \"\\\"\"\r\n\r\n");
    EXPECT_EQ(StringOf(ReadBack(ini.get()).get(), "S", "Q"), value);
}

TEST_F(Layout, ATenThousandthPieceCannotBeNumberedAndFailsTheWrite) {
    // Piece numbers have four digits, so 9999 pieces of 80 is the largest value that can be
    // written; this one needs a 10000th piece.
    const std::string value(9999 * 80 + 1, 'a');
    IniPtr ini = NewIni();
    ASSERT_EQ(Ini_PutString(ini.get(), "S", "Big", value.c_str()), 0);
    const std::string path = MakeFile("kept.ini", "old");
    EXPECT_EQ(Ini_WriteToFile(ini.get(), path.c_str()), INI_ERR_VALUE_TOO_LONG);
    // The refused write leaves the existing file with its old bytes.
    EXPECT_EQ(Contents(path), "old");

    const std::string largest(9999 * 80, 'b');
    Ini_PutString(ini.get(), "S", "Big", largest.c_str());
    IniPtr read = ReadBack(ini.get());
    // One byte beyond the value leaves room for the terminator, which pop_back removes before
    // comparing.
    std::string back(largest.size() + 1, '\0');
    ASSERT_EQ(Ini_GetStringIntoBuffer(read.get(), "S", "Big", back.data(), back.size()), 1);
    back.pop_back();
    EXPECT_EQ(back, largest);
}

TEST_F(Layout, PuttingAgainReplacesInPlaceRegardlessOfCaseAndBlanks) {
    IniPtr ini = NewIni();
    Ini_PutInt(ini.get(), "First", "A", 1);
    Ini_PutInt(ini.get(), "First", "B", 2);
    Ini_PutInt(ini.get(), "Second", "C", 3);
    // Section and tag match ignoring case and surrounding blanks, so this replaces the value of A
    // in its place.
    Ini_PutInt(ini.get(), "first", " a ", 10);            // same section, same tag
    Ini_PutString(ini.get(), " FIRST", "b", "now text");  // an integer item becomes a string
    Ini_PutInt(ini.get(), "First", "D", 4);               // new tags still go last

    // The first spellings of section and tags are kept; only the values change.
    EXPECT_EQ(WriteText(ini.get()),
              "[First]\r\n"
              "A = 10\r\n"
              "B = \"now text\"\r\n"
              "D = 4\r\n"
              "\r\n"
              "[Second]\r\n"
              "C = 3\r\n"
              "\r\n");
}

TEST_F(Layout, AutomaticSortingOrdersSectionsAndItemsByName) {
    // Ini_New(1) turns sorting on: names compare ignoring case, so Alpha comes before beta and a
    // before Z.
    IniPtr ini(Ini_New(1));
    Ini_PutInt(ini.get(), "beta", "Z", 1);
    Ini_PutInt(ini.get(), "beta", "a", 2);
    Ini_PutInt(ini.get(), "Alpha", "M", 3);
    EXPECT_EQ(WriteText(ini.get()), "[Alpha]\r\nM = 3\r\n\r\n[beta]\r\na = 2\r\nZ = 1\r\n\r\n");
}

struct BadName {
    const char* name;
    const char* section;
    const char* tag;
};

void PrintTo(const BadName& c, std::ostream* os) {
    *os << c.name;
}

class UnwritableNames : public IniFileTest, public ::testing::WithParamInterface<BadName> {};

// Both put calls must refuse the name before creating anything, so the object still writes an
// empty file.
TEST_P(UnwritableNames, AreRefusedAndNothingIsPut) {
    const BadName& c = GetParam();
    IniPtr ini = NewIni();
    EXPECT_EQ(Ini_PutInt(ini.get(), c.section, c.tag, 1), INI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Ini_PutString(ini.get(), c.section, c.tag, "x"), INI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(WriteText(ini.get()), "") << "not even the section was made";
}

// Refused names: null or blank ones, section names holding ']' or a line end, and tags holding '='
// or a line end, or that would read back as a comment (';' after blanks) or a section line
// (leading '[').
INSTANTIATE_TEST_SUITE_P(Names, UnwritableNames,
                         ::testing::Values(BadName{"NullSection", nullptr, "t"},
                                           BadName{"NullTag", "s", nullptr},
                                           BadName{"BlankSection", "  ", "t"},
                                           BadName{"BlankTag", "s", " \t"},
                                           BadName{"SectionWithBracket", "a]b", "t"},
                                           BadName{"SectionWithLineFeed", "a\nb", "t"},
                                           BadName{"TagWithEquals", "s", "a=b"},
                                           BadName{"TagWithCarriageReturn", "s", "a\rb"},
                                           BadName{"TagLikeAComment", "s", " ;t"},
                                           BadName{"TagLikeASection", "s", "[t]"}),
                         [](const auto& info) { return std::string(info.param.name); });

// With a null object, path, value or output pointer, or an empty path for writing, the calls
// return INI_ERR_BAD_ARGUMENT and leave value and buffer untouched; Ini_Dispose(nullptr) is
// expected to return without effect.
TEST(NullArguments, GiveBadArgumentAndNoCrash) {
    int value = 3;
    char buffer[4] = "abc";
    EXPECT_EQ(Ini_PutInt(nullptr, "s", "t", 1), INI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Ini_PutString(nullptr, "s", "t", "v"), INI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Ini_GetInt(nullptr, "s", "t", &value), INI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Ini_GetStringIntoBuffer(nullptr, "s", "t", buffer, sizeof buffer),
              INI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Ini_ReadFromFile(nullptr, "/tmp/x.ini"), INI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Ini_WriteToFile(nullptr, "/tmp/x.ini"), INI_ERR_BAD_ARGUMENT);
    IniPtr ini = NewIni();
    EXPECT_EQ(Ini_PutString(ini.get(), "s", "t", nullptr), INI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Ini_GetInt(ini.get(), "s", "t", nullptr), INI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Ini_ReadFromFile(ini.get(), nullptr), INI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Ini_WriteToFile(ini.get(), nullptr), INI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Ini_WriteToFile(ini.get(), ""), INI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(value, 3);
    EXPECT_STREQ(buffer, "abc");
    Ini_Dispose(nullptr);
}

}  // namespace
