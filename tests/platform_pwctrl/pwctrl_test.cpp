// The password field: a string control turned into masked entry, driven by real key presses.
#include "platform/pwctrl/pwctrl.h"

#include <QLineEdit>
#include <QTest>
#include <string>

#include "ui_fixture.h"

namespace ui_test {
namespace {

// Ids matching the "id" fields of kControls, so kPlain is 2 and kNumber is 3.
enum Ctrl { kField = 1, kPlain, kNumber };

// Panel with a string control that has a callback and becomes the password field, a plain string
// control with a preset value, and a numeric control for the type-mismatch case.
const std::vector<std::string> kControls = {
    R"({"id": 1, "kind": "string", "label": "Password", "top": 40, "left": 10, "width": 200,
        "height": 24, "callback": "Record"})",
    R"({"id": 2, "kind": "string", "label": "Plain", "top": 100, "left": 10, "width": 200,
        "height": 24, "value": "shown"})",
    R"({"id": 3, "kind": "numeric", "label": "N", "top": 160, "left": 10, "width": 80,
        "height": 24})",
};

class PasswordField : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        panel_ = Show(kControls);
        ASSERT_GT(panel_, 0);
        // Each test starts with control 1 already converted; a successful conversion returns the
        // control's id.
        ASSERT_EQ(PasswordCtrl_ConvertFromString(panel_, kField), kField);
    }
    QLineEdit* Edit() {
        // qobject_cast gives null when the control's widget is not a QLineEdit.
        return qobject_cast<QLineEdit*>(ui_inspect::ControlWidget(panel_, kField));
    }
    void Type(const char* keys) {
        Edit()->setFocus();
        // Sends each Latin-1 character as a key press and release to the edit after giving it
        // focus.
        QTest::keyClicks(Edit(), QString::fromLatin1(keys));
    }
    // Reads the typed text through the attribute, since the widget only shows the mask.
    std::string Text() {
        char text[64] = {};
        EXPECT_EQ(PasswordCtrl_GetAttribute(panel_, kField, PASSWORD_ATTR_TEXT, text), 0);
        return text;
    }
    std::string Shown() { return Edit()->displayText().toStdString(); }
    int panel_ = 0;
};

TEST_F(PasswordField, ShowsTheMaskForEveryKeyAndKeepsTheTypedText) {
    EXPECT_EQ(Edit()->echoMode(), QLineEdit::Password);
    int mask = 0;
    ASSERT_EQ(PasswordCtrl_GetAttribute(panel_, kField, PASSWORD_ATTR_MASK_CHARACTER, &mask), 0);
    EXPECT_EQ(mask, '*');
    Type("Tiger 9!");
    EXPECT_EQ(Shown(), "********");
    EXPECT_EQ(Text(), "Tiger 9!");
    // The text is the control's value: a commit by Enter reaches the callback.
    Events().clear();
    // With the list cleared, the last recorded code comes from this Enter press.
    QTest::keyClick(Edit(), Qt::Key_Return);
    EXPECT_EQ(Codes(panel_, kField).back(), EVENT_COMMIT);
}

TEST_F(PasswordField, TakesAtMostItsMaximumLength) {
    ASSERT_EQ(PasswordCtrl_SetAttribute(panel_, kField, PASSWORD_ATTR_MAX_LENGTH, 20), 0);
    // 26 letters against a limit of 20: the rest are dropped from both the text and the shown
    // masks.
    Type("abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(Text(), "abcdefghijklmnopqrst");
    EXPECT_EQ(Shown(), std::string(20, '*'));
    int length = 0;
    ASSERT_EQ(PasswordCtrl_GetAttribute(panel_, kField, PASSWORD_ATTR_MAX_LENGTH, &length), 0);
    EXPECT_EQ(length, 20);
    // A text set by the program is held to the same length.
    ASSERT_EQ(
        PasswordCtrl_SetAttribute(panel_, kField, PASSWORD_ATTR_TEXT, "0123456789012345678901234"),
        0);
    EXPECT_EQ(Text(), "01234567890123456789");
}

TEST_F(PasswordField, TheTextAttributeEmptiesTheField) {
    Type("secret");
    ASSERT_EQ(PasswordCtrl_SetAttribute(panel_, kField, PASSWORD_ATTR_TEXT, ""), 0);
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(Shown(), "");
    Type("ab");
    EXPECT_EQ(Text(), "ab");
}

TEST_F(PasswordField, AnotherMaskCharacterShowsInstead) {
    ASSERT_EQ(PasswordCtrl_SetAttribute(panel_, kField, PASSWORD_ATTR_MASK_CHARACTER, '#'), 0);
    Type("abc");
    EXPECT_EQ(Shown(), "###");
}

TEST_F(PasswordField, TheTextIsCopiedCutToTheBuffer) {
    Type("abcdefgh");
    char small[4] = {'x', 'x', 'x', 'x'};
    ASSERT_EQ(PasswordCtrl_GetAttribute(panel_, kField, PASSWORD_ATTR_TEXT, small), 0);
    EXPECT_STREQ(small, "abc");
}

TEST_F(PasswordField, RefusedCalls) {
    struct Case {
        const char* name;
        int result;
        int expected;
    };
    int v = 0;
    char text[16] = {};
    // The calls run in order while the array is built, so each one sees the effects of the earlier
    // refused calls; the results are compared afterwards.
    const Case cases[] = {
        {"numeric is no string", PasswordCtrl_ConvertFromString(panel_, kNumber),
         UIE_TYPE_MISMATCH},
        {"unknown control", PasswordCtrl_ConvertFromString(panel_, 99), UIE_INVALID_CONTROL},
        {"unknown panel", PasswordCtrl_ConvertFromString(panel_ + 1000, kField), UIE_INVALID_PANEL},
        // A plain string control is no password field: its text is not handed out here.
        {"plain field text", PasswordCtrl_GetAttribute(panel_, kPlain, PASSWORD_ATTR_TEXT, text),
         UIE_INVALID_CONTROL},
        {"plain field length",
         PasswordCtrl_SetAttribute(panel_, kPlain, PASSWORD_ATTR_MAX_LENGTH, 5),
         UIE_INVALID_CONTROL},
        {"unknown attribute", PasswordCtrl_SetAttribute(panel_, kField, 1003, 1),
         UIE_INVALID_ATTRIBUTE},
        {"text as a number", PasswordCtrl_SetAttribute(panel_, kField, PASSWORD_ATTR_TEXT, 1),
         UIE_TYPE_MISMATCH},
        {"length as text", PasswordCtrl_SetAttribute(panel_, kField, PASSWORD_ATTR_MAX_LENGTH, "5"),
         UIE_TYPE_MISMATCH},
        {"read text as number", PasswordCtrl_GetAttribute(panel_, kField, PASSWORD_ATTR_TEXT, &v),
         UIE_TYPE_MISMATCH},
        {"negative length", PasswordCtrl_SetAttribute(panel_, kField, PASSWORD_ATTR_MAX_LENGTH, -1),
         UIE_INVALID_INDEX},
        {"no mask", PasswordCtrl_SetAttribute(panel_, kField, PASSWORD_ATTR_MASK_CHARACTER, 0),
         UIE_INVALID_INDEX},
        {"control character as mask",
         PasswordCtrl_SetAttribute(panel_, kField, PASSWORD_ATTR_MASK_CHARACTER, '\n'),
         UIE_INVALID_INDEX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
    // The refused mask changes left the field masked.
    EXPECT_EQ(Edit()->echoMode(), QLineEdit::Password);
    std::string plain;
    // The plain control's value must be untouched by the refused calls.
    GetCtrlVal(panel_, kPlain, &plain);
    EXPECT_EQ(plain, "shown");
}

TEST_F(PasswordField, ConvertingTwiceKeepsTheMaskChosen) {
    ASSERT_EQ(PasswordCtrl_SetAttribute(panel_, kField, PASSWORD_ATTR_MASK_CHARACTER, '#'), 0);
    // Converting a field again still returns its id and keeps '#' instead of going back to '*'.
    EXPECT_EQ(PasswordCtrl_ConvertFromString(panel_, kField), kField);
    int mask = 0;
    PasswordCtrl_GetAttribute(panel_, kField, PASSWORD_ATTR_MASK_CHARACTER, &mask);
    EXPECT_EQ(mask, '#');
}

}  // namespace
}  // namespace ui_test
