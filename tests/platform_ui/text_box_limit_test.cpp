// A text box's longest text ("maxLength", ATTR_MAX_ENTRY_LENGTH), in UTF-8 bytes: whatever puts
// text into it, the program or a person typing, it holds no more.
#include <QPlainTextEdit>
#include <QTest>
#include <string>

#include "ui_fixture.h"

namespace ui_test {
namespace {

// Ids as in the resource text SetUp loads: control 1 is the box limited to 8 bytes, control 2 the
// box without a limit.
constexpr int kLimited = 1;
constexpr int kFree = 2;

class TextBoxLimit : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // The limited box's resource value is ten bytes long, two past its limit, so
        // TheResourcesValueIsCut can see the cut made when the panel loads.
        panel_ = Show({
            R"({"id": 1, "kind": "text_box", "top": 10, "left": 10, "width": 200, "height": 80,
                "maxLength": 8, "value": "0123456789"})",
            R"({"id": 2, "kind": "text_box", "top": 100, "left": 10, "width": 200, "height": 80})",
        });
        ASSERT_GT(panel_, 0);
    }
    // Held is what the control holds, read through GetCtrlVal, and Shown is the text in the widget
    // itself; the tests compare both, so text cut in one place but not the other fails.
    std::string Held(int control) const {
        std::string s;
        GetCtrlVal(panel_, control, &s);
        return s;
    }
    std::string Shown(int control) const {
        // The cast relies on a text_box control being backed by a QPlainTextEdit.
        auto* t = static_cast<QPlainTextEdit*>(ui_inspect::ControlWidget(panel_, control));
        return t->toPlainText().toStdString();
    }
    QPlainTextEdit* Box(int control) const {
        return static_cast<QPlainTextEdit*>(ui_inspect::ControlWidget(panel_, control));
    }
    int panel_ = 0;
};

TEST_F(TextBoxLimit, TheResourcesValueIsCut) {
    EXPECT_EQ(Held(kLimited), "01234567");
    EXPECT_EQ(Shown(kLimited), "01234567");
    int v = -1;
    ASSERT_EQ(GetCtrlAttribute(panel_, kLimited, ATTR_MAX_ENTRY_LENGTH, &v), 0);
    EXPECT_EQ(v, 8);
}

// What the program writes, and what the box then holds and shows.
struct WriteCase {
    const char* name;
    const char* start;  // after ResetTextBox
    const char* appended;
    const char* held;
};

class ProgramWrite : public TextBoxLimit, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ProgramWrite, HoldsNoMoreThanTheLimit) {
    const WriteCase& c = GetParam();
    ASSERT_EQ(ResetTextBox(panel_, kLimited, c.start), 0);
    // An empty appended text skips SetCtrlVal, so the reset-only rows check just the cut that
    // ResetTextBox makes.
    if (*c.appended) {
        ASSERT_EQ(SetCtrlVal(panel_, kLimited, c.appended), 0);
    }
    EXPECT_EQ(Held(kLimited), c.held);
    EXPECT_EQ(Shown(kLimited), c.held);
}

// Worked rows: AppendFills has 3 + 8 = 11 bytes and keeps the first 8; NoSplitCharacter has 7
// bytes plus a 2-byte letter, 9 in all, and keeps 7; WholeCharacterFits has 6 + 2 = 8 bytes, so
// the letter stays and only the z is dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, ProgramWrite,
    ::testing::Values(WriteCase{"ResetCuts", "abcdefghij", "", "abcdefgh"},
                      WriteCase{"ResetThatFits", "abcdefgh", "", "abcdefgh"},
                      WriteCase{"AppendFills", "abc", "defghijk", "abcdefgh"},
                      WriteCase{"AppendToAFullBox", "abcdefgh", "x", "abcdefgh"},
                      // Two-byte letters: one that would be split is left out whole.
                      WriteCase{"NoSplitCharacter", "abcdefg", "\xC3\xBC", "abcdefg"},
                      WriteCase{"WholeCharacterFits", "abcdef", "\xC3\xBCz", "abcdef\xC3\xBC"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextBoxLimit, AReplacedLineIsCutToo) {
    ResetTextBox(panel_, kLimited, "ab\ncd");
    ASSERT_EQ(ReplaceTextBoxLine(panel_, kLimited, 1, "0123456789"), 0);
    // The held text is ab, a newline and the new line: 3 + 10 = 13 bytes, cut to 8, so the newline
    // counts as one byte and five digits remain.
    EXPECT_EQ(Held(kLimited), "ab\n01234");
}

TEST_F(TextBoxLimit, TypingStopsAtTheLimit) {
    ResetTextBox(panel_, kLimited, "");
    Box(kLimited)->setFocus();
    QTest::keyClicks(Box(kLimited), "abcdefghijkl");
    EXPECT_EQ(Held(kLimited), "abcdefgh");
    EXPECT_EQ(Shown(kLimited), "abcdefgh");
}

// Text typed in the middle of a full box is what is dropped; the text after it stays.
TEST_F(TextBoxLimit, TypingInTheMiddleKeepsTheRest) {
    ResetTextBox(panel_, kLimited, "abcdef");
    QPlainTextEdit* box = Box(kLimited);
    box->setFocus();
    QTextCursor cursor = box->textCursor();
    // Position 2 lies between ab and cdef; six bytes leave room for two more, so X and Y go in, Z
    // and W are refused, and cdef stays after them.
    cursor.setPosition(2);
    box->setTextCursor(cursor);
    QTest::keyClicks(box, "XYZW");
    EXPECT_EQ(Held(kLimited), "abXYcdef");
    EXPECT_EQ(Shown(kLimited), "abXYcdef");
}

// Lowering the limit to 3 cuts the held text at once; 0 means no limit, so 3 + 11 = 14 bytes are
// kept; a negative limit is refused.
TEST_F(TextBoxLimit, TheAttributeSetsAndCutsAndZeroLifts) {
    ResetTextBox(panel_, kLimited, "abcdefgh");
    ASSERT_EQ(SetCtrlAttribute(panel_, kLimited, ATTR_MAX_ENTRY_LENGTH, 3), 0);
    EXPECT_EQ(Held(kLimited), "abc");
    EXPECT_EQ(Shown(kLimited), "abc");
    ASSERT_EQ(SetCtrlAttribute(panel_, kLimited, ATTR_MAX_ENTRY_LENGTH, 0), 0);
    SetCtrlVal(panel_, kLimited, "defghijklmn");
    EXPECT_EQ(Held(kLimited), "abcdefghijklmn");
    EXPECT_EQ(SetCtrlAttribute(panel_, kLimited, ATTR_MAX_ENTRY_LENGTH, -1), UIE_INVALID_INDEX);
}

// A 100000-byte write and one more byte are both kept, and the attribute reads 0 for a box that
// never had a limit.
TEST_F(TextBoxLimit, ABoxWithoutALimitTakesEverything) {
    const std::string big(100000, 'z');
    SetCtrlVal(panel_, kFree, big.c_str());
    SetCtrlVal(panel_, kFree, "!");
    EXPECT_EQ(Held(kFree), big + "!");
    int v = -1;
    GetCtrlAttribute(panel_, kFree, ATTR_MAX_ENTRY_LENGTH, &v);
    EXPECT_EQ(v, 0);
}

}  // namespace
}  // namespace ui_test
