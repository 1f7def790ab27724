// Real mouse and key input on real widgets, and the events the callbacks receive from it.
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include "ui_fixture.h"

namespace ui_test {
namespace {

using ::testing::ElementsAre;

// These ids match the "id" fields in kControls; for example, kNumeric 4 is the u16 numeric with
// range 0 to 10, starting at 9.
constexpr int kButton = 2;
constexpr int kToggle = 3;
constexpr int kNumeric = 4;
constexpr int kRing = 5;
constexpr int kCheck = 6;
constexpr int kRadioA = 7;
constexpr int kRadioB = 8;
constexpr int kSlider = 9;
constexpr int kString = 10;
constexpr int kText = 11;
constexpr int kGraph = 12;
constexpr int kIndicatorToggle = 13;
constexpr int kMessage = 14;

// One control of each kind, all bound to the "Record" callback. The layout matters to the tests:
// the button's top and left of 10 feed the click-position test, and no control reaches the point
// (480, 380) used for background clicks, because the graph ends at x 450 and the message ends at y
// 316.
const std::vector<std::string> kControls = {
    R"({"id": 2, "kind": "command_button", "label": "Go", "top": 10, "left": 10, "width": 60,
        "height": 24, "callback": "Record"})",
    R"({"id": 3, "kind": "toggle_button", "label": "T", "top": 10, "left": 80, "width": 60,
        "height": 24, "callback": "Record", "value": 0})",
    R"({"id": 4, "kind": "numeric", "label": "N", "top": 60, "left": 10, "width": 70,
        "height": 22, "callback": "Record", "dataType": "u16", "min": 0, "max": 10,
        "value": 9})",
    R"({"id": 5, "kind": "ring", "label": "R", "top": 60, "left": 90, "width": 90,
        "height": 22, "callback": "Record", "dataType": "u16", "value": 0,
        "items": [{"label": "zero", "value": 0}, {"label": "five", "value": 5}]})",
    R"({"id": 6, "kind": "check_box", "label": "C", "top": 100, "left": 10, "width": 60,
        "height": 20, "callback": "Record"})",
    R"({"id": 7, "kind": "radio_button", "label": "A", "top": 100, "left": 80, "width": 40,
        "height": 20, "callback": "Record"})",
    R"({"id": 8, "kind": "radio_button", "label": "B", "top": 100, "left": 130, "width": 40,
        "height": 20, "callback": "Record"})",
    R"({"id": 9, "kind": "slider", "label": "S", "top": 150, "left": 10, "width": 150,
        "height": 30, "callback": "Record", "dataType": "u16", "min": 0, "max": 100,
        "increment": 5, "value": 50})",
    R"({"id": 10, "kind": "string", "label": "Str", "top": 200, "left": 10, "width": 100,
        "height": 22, "callback": "Record"})",
    R"({"id": 11, "kind": "text_box", "label": "Txt", "top": 240, "left": 10, "width": 100,
        "height": 50, "callback": "Record"})",
    R"({"id": 12, "kind": "graph", "label": "G", "top": 10, "left": 250, "width": 200,
        "height": 120, "callback": "Record"})",
    R"({"id": 13, "kind": "toggle_button", "label": "I", "top": 10, "left": 150, "width": 60,
        "height": 24, "callback": "Record", "indicator": true})",
    R"({"id": 14, "kind": "text_message", "top": 300, "left": 10, "width": 100, "height": 16,
        "value": "msg", "callback": "Record"})",
};

// Shows the panel from kControls before each test; W and C are shortcuts for a control's widget
// and its recorded event codes.
class EventsTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // The second argument binds the panel's own callback, whose events are recorded under
        // control 0 (Codes(panel_, 0)).
        panel_ = Show(kControls, R"(, "callback": "RecordPanel")");
        ASSERT_GT(panel_, 0);
    }
    QWidget* W(int control) { return ui_inspect::ControlWidget(panel_, control); }
    std::vector<int> C(int control) { return Codes(panel_, control); }
    // Returns the value recorded with the first event matching this control and event code. If
    // there is none, it fails the test and returns -1.
    long long ValueAt(int control, int event) {
        for (const Seen& s : Events()) {
            if (s.panel == panel_ && s.control == control && s.event == event)
                return s.value;
        }
        ADD_FAILURE() << "no event " << event << " for control " << control;
        return -1;
    }
    int panel_ = 0;
};

TEST_F(EventsTest, MouseClickOnAButtonGivesLeftClickThenCommit) {
    // A click is a press followed by a release, and the button records left click and then commit.
    QTest::mouseClick(W(kButton), Qt::LeftButton);
    EXPECT_THAT(C(kButton), ElementsAre(EVENT_LEFT_CLICK, EVENT_COMMIT));
    EXPECT_TRUE(Codes(panel_, 0).empty());  // the panel behind it hears nothing
}

TEST_F(EventsTest, LeftClickComesOnPressAndCommitOnRelease) {
    QTest::mousePress(W(kButton), Qt::LeftButton);
    EXPECT_THAT(C(kButton), ElementsAre(EVENT_LEFT_CLICK));
    QTest::mouseRelease(W(kButton), Qt::LeftButton);
    EXPECT_THAT(C(kButton), ElementsAre(EVENT_LEFT_CLICK, EVENT_COMMIT));
}

TEST_F(EventsTest, LeftClickCarriesTheMousePositionInPanelCoordinates) {
    // The click lands at x 5, y 7 inside the button. data1 carries the row (top 10 + 7 = 17) and
    // data2 the column (left 10 + 5 = 15), both in panel coordinates.
    QTest::mouseClick(W(kButton), Qt::LeftButton, Qt::NoModifier, QPoint(5, 7));
    ASSERT_FALSE(Events().empty());
    EXPECT_EQ(Events()[0].data1, 10 + 7);  // top of the control + y
    EXPECT_EQ(Events()[0].data2, 10 + 5);
}

TEST_F(EventsTest, AToggleHoldsItsNewValueWhenTheCommitArrives) {
    // The value flips between the press and the release, so the left click carries 0 and the
    // commit carries 1.
    QTest::mouseClick(W(kToggle), Qt::LeftButton);
    EXPECT_THAT(C(kToggle), ElementsAre(EVENT_LEFT_CLICK, EVENT_VAL_CHANGED, EVENT_COMMIT));
    EXPECT_EQ(ValueAt(kToggle, EVENT_LEFT_CLICK), 0);  // mouse down: not yet flipped
    EXPECT_EQ(ValueAt(kToggle, EVENT_COMMIT), 1);
    // Clearing the log makes ValueAt find the second click's commit rather than the first one's.
    Events().clear();
    QTest::mouseClick(W(kToggle), Qt::LeftButton);
    EXPECT_EQ(ValueAt(kToggle, EVENT_COMMIT), 0);
}

struct KeyCommitCase {
    const char* name;
    Qt::Key key;
};

class KeyboardCommit : public EventsTest, public ::testing::WithParamInterface<KeyCommitCase> {};

TEST_P(KeyboardCommit, ComesWithoutALeftClick) {
    // Focus is set so the key reaches the button the way real typing would; only the keypress and
    // the commit must appear, with no left click.
    W(kButton)->setFocus();
    QTest::keyClick(W(kButton), GetParam().key);
    EXPECT_THAT(C(kButton), ElementsAre(EVENT_KEYPRESS, EVENT_COMMIT));

    // The toggle flips from 0 to 1 on the key, with a value change between the keypress and the
    // commit.
    QTest::keyClick(W(kToggle), GetParam().key);
    EXPECT_THAT(C(kToggle), ElementsAre(EVENT_KEYPRESS, EVENT_VAL_CHANGED, EVENT_COMMIT));
    EXPECT_EQ(ValueAt(kToggle, EVENT_COMMIT), 1);
}

// Space, Return and keypad Enter must each commit a button and a toggle.
INSTANTIATE_TEST_SUITE_P(Keys, KeyboardCommit,
                         ::testing::Values(KeyCommitCase{"Space", Qt::Key_Space},
                                           KeyCommitCase{"Return", Qt::Key_Return},
                                           KeyCommitCase{"Enter", Qt::Key_Enter}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MouseCase {
    const char* name;
    int control;
    bool doubleClick;
    Qt::MouseButton button;
    int expected;
};

class MouseEvents : public EventsTest, public ::testing::WithParamInterface<MouseCase> {};

// Each case checks only the first code in general; right clicks must produce that code alone.
TEST_P(MouseEvents, ReachTheCallbackWithTheirCode) {
    const MouseCase& c = GetParam();
    if (c.doubleClick) {
        QTest::mouseDClick(W(c.control), c.button);
    } else {
        QTest::mouseClick(W(c.control), c.button);
    }
    const std::vector<int> codes = C(c.control);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), c.expected);
    if (c.button == Qt::RightButton) {
        // A right click does nothing else: no commit, no value change.
        EXPECT_THAT(codes, ElementsAre(c.expected));
    }
}

// Right clicks are tried on most kinds, including a text message, while left double clicks go to a
// button and to the graph.
INSTANTIATE_TEST_SUITE_P(
    Clicks, MouseEvents,
    ::testing::Values(
        MouseCase{"RightClickButton", kButton, false, Qt::RightButton, EVENT_RIGHT_CLICK},
        MouseCase{"RightClickToggle", kToggle, false, Qt::RightButton, EVENT_RIGHT_CLICK},
        MouseCase{"RightClickNumeric", kNumeric, false, Qt::RightButton, EVENT_RIGHT_CLICK},
        MouseCase{"RightClickRing", kRing, false, Qt::RightButton, EVENT_RIGHT_CLICK},
        MouseCase{"RightClickString", kString, false, Qt::RightButton, EVENT_RIGHT_CLICK},
        MouseCase{"RightClickGraph", kGraph, false, Qt::RightButton, EVENT_RIGHT_CLICK},
        MouseCase{"RightClickTextMessage", kMessage, false, Qt::RightButton, EVENT_RIGHT_CLICK},
        MouseCase{"LeftClickGraph", kGraph, false, Qt::LeftButton, EVENT_LEFT_CLICK},
        MouseCase{"LeftDoubleClickButton", kButton, true, Qt::LeftButton, EVENT_LEFT_DOUBLE_CLICK},
        MouseCase{"LeftDoubleClickGraph", kGraph, true, Qt::LeftButton, EVENT_LEFT_DOUBLE_CLICK},
        MouseCase{"RightDoubleClickButton", kButton, true, Qt::RightButton,
                  EVENT_RIGHT_DOUBLE_CLICK},
        MouseCase{"RightDoubleClickText", kText, true, Qt::RightButton, EVENT_RIGHT_DOUBLE_CLICK}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventsTest, RightClickLeavesAToggleAsItWas) {
    QTest::mouseClick(W(kToggle), Qt::RightButton);
    long long v = -1;
    // After a right click the toggle still reads 0, its starting value.
    GetCtrlVal(panel_, kToggle, &v);
    EXPECT_EQ(v, 0);
}

struct KeyCase {
    const char* name;
    // When ascii is nonzero the character is typed, with key ignored; otherwise key is sent.
    Qt::Key key;  // a key without a character, or
    char ascii;   // the character a key types
    Qt::KeyboardModifiers modifiers;
    // code is the expected data1 and modifierBits the expected data2 of the keypress.
    int code;
    int modifierBits;
};

class KeyPress : public EventsTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyPress, ReachesTheFocusedControlWithItsKeyCode) {
    const KeyCase& k = GetParam();
    // The string field is focused so that it receives the key.
    W(kString)->setFocus();
    if (k.ascii) {
        QTest::keyClick(W(kString), k.ascii, k.modifiers);
    } else {
        QTest::keyClick(W(kString), k.key, k.modifiers);
    }
    ASSERT_FALSE(Events().empty());
    // Only the first event is checked, because typing a character into a string also raises a
    // value change after the keypress.
    const Seen& s = Events().front();
    EXPECT_EQ(s.control, kString);
    EXPECT_EQ(s.event, EVENT_KEYPRESS);
    EXPECT_EQ(s.data1, k.code);
    EXPECT_EQ(s.data2, k.modifierBits);
}

// Characters report their own code, and Escape and Return report 27 and 13. A key without a
// character reports the KEY_NO_CHARACTER flag combined with the Qt key's bits below that flag's
// value.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyPress,
    ::testing::Values(KeyCase{"Letter", Qt::Key_unknown, 'a', Qt::NoModifier, 'a', 0},
                      KeyCase{"ShiftLetter", Qt::Key_unknown, 'A', Qt::ShiftModifier, 'A',
                              KEY_SHIFT},
                      KeyCase{"Digit", Qt::Key_unknown, '7', Qt::NoModifier, '7', 0},
                      KeyCase{"Escape", Qt::Key_Escape, 0, Qt::NoModifier, 27, 0},
                      KeyCase{"Return", Qt::Key_Return, 0, Qt::NoModifier, 13, 0},
                      KeyCase{"ArrowLeft", Qt::Key_Left, 0, Qt::NoModifier,
                              KEY_NO_CHARACTER | (Qt::Key_Left & (KEY_NO_CHARACTER - 1)), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventsTest, TypingIntoAStringGivesValueChangedAndEnterCommits) {
    W(kString)->setFocus();
    // Each typed character gives a keypress and then a value change, and nothing commits before
    // Return.
    QTest::keyClicks(W(kString), "ab");
    EXPECT_THAT(C(kString),
                ElementsAre(EVENT_KEYPRESS, EVENT_VAL_CHANGED, EVENT_KEYPRESS, EVENT_VAL_CHANGED));
    Events().clear();
    // Return gives a keypress and then a commit, and the text "ab" is kept.
    QTest::keyClick(W(kString), Qt::Key_Return);
    EXPECT_THAT(C(kString), ElementsAre(EVENT_KEYPRESS, EVENT_COMMIT));
    std::string s;
    GetCtrlVal(panel_, kString, &s);
    EXPECT_EQ(s, "ab");
}

struct FieldCase {
    const char* name;
    int control;
};

// A field typed into without Return, in the panel's active window.
class LeavingATypedField : public EventsTest, public ::testing::WithParamInterface<FieldCase> {
  protected:
    // Window activation is asynchronous, so the fixture waits for it before focusing the field and
    // typing "ab". It then clears the log so that each test sees only what leaving the field
    // raises.
    void SetUp() override {
        EventsTest::SetUp();
        window_ = ui_inspect::PanelWidget(panel_)->window();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window_->isActiveWindow(); }));
        W(GetParam().control)->setFocus();
        ASSERT_TRUE(W(GetParam().control)->hasFocus());
        QTest::keyClicks(W(GetParam().control), "ab");
        Events().clear();
    }
    // The extra window is hidden before the base fixture tears the panel down.
    void TearDown() override {
        other_.hide();
        EventsTest::TearDown();
    }
    std::string Value() {
        std::string s;
        GetCtrlVal(panel_, GetParam().control, &s);
        return s;
    }
    QWidget* window_ = nullptr;
    // A bare top-level widget that serves as the other window taking activation.
    QWidget other_;
};

// Another window taking the focus enters nothing; leaving the field for another control of the
// panel then commits what was typed, once.
TEST_P(LeavingATypedField, ForAnotherWindowCommitsNothingForAnotherControlOnce) {
    // Activating another window must raise nothing for the field.
    other_.show();
    other_.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other_.isActiveWindow(); }));
    EXPECT_THAT(C(GetParam().control), ::testing::IsEmpty());

    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->isActiveWindow(); }));
    // The field gets focus back first, so that moving focus to the button with a Tab reason is
    // what leaves it; this yields exactly one commit.
    W(GetParam().control)->setFocus();
    W(kButton)->setFocus(Qt::TabFocusReason);
    EXPECT_THAT(C(GetParam().control), ElementsAre(EVENT_COMMIT));
    EXPECT_EQ(Value(), "ab");
}

// A window hidden, as a popup that is removed, enters nothing either; the text stays.
TEST_P(LeavingATypedField, ByItsWindowBeingHiddenCommitsNothing) {
    // Hiding the panel deactivates its window; the field neither commits nor loses its text.
    HidePanel(panel_);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->isActiveWindow(); }));
    EXPECT_THAT(C(GetParam().control), ::testing::IsEmpty());
    EXPECT_EQ(Value(), "ab");
}

INSTANTIATE_TEST_SUITE_P(Fields, LeavingATypedField,
                         ::testing::Values(FieldCase{"String", kString},
                                           FieldCase{"TextBox", kText}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ValueChangeCase {
    const char* name;
    int control;
    Qt::Key key;
    long long expected;
};

class UserValueChange : public EventsTest, public ::testing::WithParamInterface<ValueChangeCase> {};

// A key that changes the value gives a keypress, a value change and a commit, and both later
// events carry the new value.
TEST_P(UserValueChange, GivesValueChangedThenCommitWithTheNewValue) {
    const ValueChangeCase& c = GetParam();
    W(c.control)->setFocus();
    QTest::keyClick(W(c.control), c.key);
    EXPECT_THAT(C(c.control), ElementsAre(EVENT_KEYPRESS, EVENT_VAL_CHANGED, EVENT_COMMIT));
    EXPECT_EQ(ValueAt(c.control, EVENT_VAL_CHANGED), c.expected);
    EXPECT_EQ(ValueAt(c.control, EVENT_COMMIT), c.expected);
}

// The expected values come from kControls: the numeric goes from 9 to 10 or 8, Down moves the ring
// to its next item with value 5, the slider goes from 50 by an increment of 5 to 55, and Space
// checks the box to 1.
INSTANTIATE_TEST_SUITE_P(
    Controls, UserValueChange,
    ::testing::Values(ValueChangeCase{"NumericUp", kNumeric, Qt::Key_Up, 10},
                      ValueChangeCase{"NumericDown", kNumeric, Qt::Key_Down, 8},
                      ValueChangeCase{"RingNext", kRing, Qt::Key_Down, 5},
                      ValueChangeCase{"SliderStep", kSlider, Qt::Key_Right, 55},
                      ValueChangeCase{"CheckBoxSpace", kCheck, Qt::Key_Space, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventsTest, ANumericTakesNoValueBeyondItsRangeFromTheUser) {
    W(kNumeric)->setFocus();
    QTest::keyClick(W(kNumeric), Qt::Key_Up);  // 9 -> 10, the maximum
    Events().clear();
    // At the maximum of 10, Up gives only the keypress: no value change, no commit, and the value
    // stays 10.
    QTest::keyClick(W(kNumeric), Qt::Key_Up);
    EXPECT_THAT(C(kNumeric), ElementsAre(EVENT_KEYPRESS));  // nothing changed
    long long v = 0;
    GetCtrlVal(panel_, kNumeric, &v);
    EXPECT_EQ(v, 10);
}

// As with the toggle, the box is already flipped when the commit arrives.
TEST_F(EventsTest, MouseClickOnACheckBoxFlipsItBeforeTheCommit) {
    QTest::mouseClick(W(kCheck), Qt::LeftButton);
    EXPECT_THAT(C(kCheck), ElementsAre(EVENT_LEFT_CLICK, EVENT_VAL_CHANGED, EVENT_COMMIT));
    EXPECT_EQ(ValueAt(kCheck, EVENT_COMMIT), 1);
}

// Both radio buttons end up at 1 after their clicks, so the second click does not clear the first.
TEST_F(EventsTest, RadioButtonsDoNotExcludeEachOther) {
    QTest::mouseClick(W(kRadioA), Qt::LeftButton);
    QTest::mouseClick(W(kRadioB), Qt::LeftButton);
    long long a = 0;
    long long b = 0;
    GetCtrlVal(panel_, kRadioA, &a);
    GetCtrlVal(panel_, kRadioB, &b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(ValueAt(kRadioB, EVENT_COMMIT), 1);
}

// Programmatic writes of every kind, including a text-box append, reset and line replace and an
// attribute change, must raise nothing.
TEST_F(EventsTest, ValuesWrittenByTheProgramRaiseNoEvent) {
    SetCtrlVal(panel_, kToggle, 1);
    SetCtrlVal(panel_, kNumeric, 3);
    SetCtrlVal(panel_, kRing, 5);
    SetCtrlVal(panel_, kCheck, 1);
    SetCtrlVal(panel_, kRadioA, 1);
    SetCtrlVal(panel_, kSlider, 20);
    SetCtrlVal(panel_, kString, "typed by the program");
    SetCtrlVal(panel_, kText, "appended\n");
    ResetTextBox(panel_, kText, "replaced");
    ReplaceTextBoxLine(panel_, kText, 0, "line");
    SetCtrlAttribute(panel_, kNumeric, ATTR_PRECISION, 0);
    // Processing events several times lets any queued notification arrive before the log is
    // checked.
    for (int i = 0; i < 5; ++i)
        ProcessSystemEvents();
    EXPECT_TRUE(Events().empty());

    // The widgets show what was written.
    EXPECT_EQ(static_cast<QComboBox*>(W(kRing))->currentText().toStdString(), "five");
    EXPECT_EQ(static_cast<QSlider*>(W(kSlider))->value(), 20);
    EXPECT_EQ(static_cast<QLineEdit*>(W(kString))->text().toStdString(), "typed by the program");
}

TEST_F(EventsTest, ADimmedControlTakesNoInputAndRaisesNoEvent) {
    // While the toggle is dimmed, none of the four inputs raise an event and the value stays 0.
    // After undimming, a click gives the full sequence again.
    ASSERT_EQ(SetCtrlAttribute(panel_, kToggle, ATTR_DIMMED, 1), 0);
    QTest::mouseClick(W(kToggle), Qt::LeftButton);
    QTest::mouseClick(W(kToggle), Qt::RightButton);
    QTest::mouseDClick(W(kToggle), Qt::LeftButton);
    QTest::keyClick(W(kToggle), Qt::Key_Space);
    EXPECT_TRUE(Events().empty());
    long long v = -1;
    GetCtrlVal(panel_, kToggle, &v);
    EXPECT_EQ(v, 0);

    ASSERT_EQ(SetCtrlAttribute(panel_, kToggle, ATTR_DIMMED, 0), 0);
    QTest::mouseClick(W(kToggle), Qt::LeftButton);
    EXPECT_THAT(C(kToggle), ElementsAre(EVENT_LEFT_CLICK, EVENT_VAL_CHANGED, EVENT_COMMIT));
}

// An indicator reports the click and the keypress but never changes its value or commits.
TEST_F(EventsTest, AnIndicatorReportsClicksButKeepsItsValue) {
    QTest::mouseClick(W(kIndicatorToggle), Qt::LeftButton);
    QTest::keyClick(W(kIndicatorToggle), Qt::Key_Space);
    EXPECT_THAT(C(kIndicatorToggle), ElementsAre(EVENT_LEFT_CLICK, EVENT_KEYPRESS));
    long long v = -1;
    GetCtrlVal(panel_, kIndicatorToggle, &v);
    EXPECT_EQ(v, 0);
}

TEST_F(EventsTest, ClosingThePanelWindowGivesCloseAndLeavesItOpen) {
    QWidget* w = ui_inspect::PanelWidget(panel_);
    // close() is refused, so it returns false: the panel callback gets EVENT_CLOSE and the window
    // stays visible.
    EXPECT_FALSE(w->close());
    EXPECT_THAT(Codes(panel_, 0), ElementsAre(EVENT_CLOSE));
    EXPECT_TRUE(w->isVisible());

    // A close event sent directly is also left unaccepted and raises a second EVENT_CLOSE.
    QCloseEvent close;
    QApplication::sendEvent(w, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_THAT(Codes(panel_, 0), ElementsAre(EVENT_CLOSE, EVENT_CLOSE));
    EXPECT_TRUE(w->isVisible());
}

TEST_F(EventsTest, ClicksOnThePanelBackgroundGoToThePanelCallback) {
    QWidget* w = ui_inspect::PanelWidget(panel_);
    // No control covers this point, so each click goes to the panel callback.
    const QPoint empty(480, 380);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, empty);
    QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, empty);
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, empty);
    QTest::mouseDClick(w, Qt::RightButton, Qt::NoModifier, empty);
    EXPECT_THAT(Codes(panel_, 0), ElementsAre(EVENT_LEFT_CLICK, EVENT_RIGHT_CLICK,
                                              EVENT_LEFT_DOUBLE_CLICK, EVENT_RIGHT_DOUBLE_CLICK));
    // The last event, a right double click, carries the row 380 in data1 and the column 480 in
    // data2.
    EXPECT_EQ(Events().back().data1, 380);
    EXPECT_EQ(Events().back().data2, 480);
}

TEST_F(EventsTest, AnInstalledPopupIsTheOnlyPanelThatTakesInput) {
    const int popup =
        Load(PanelFile({R"({"id": 2, "kind": "command_button", "label": "OK", "top": 10, "left": 10,
             "width": 60, "height": 24, "callback": "Record"})"},
                       1, R"(, "callback": "RecordPanel")"));
    // Once the popup is installed it is modal, visible and the only installed popup; clicks and a
    // close on the main panel reach nothing.
    ASSERT_EQ(InstallPopup(popup), 0);
    EXPECT_TRUE(ui_inspect::PanelIsModal(popup));
    EXPECT_EQ(ui_inspect::InstalledPopups(), std::vector<int>{popup});
    EXPECT_TRUE(ui_inspect::PanelWidget(popup)->isVisible());

    QTest::mouseClick(W(kButton), Qt::LeftButton);
    ui_inspect::PanelWidget(panel_)->close();
    EXPECT_TRUE(Codes(panel_, kButton).empty());
    EXPECT_TRUE(Codes(panel_, 0).empty());

    QTest::mouseClick(ui_inspect::ControlWidget(popup, 2), Qt::LeftButton);
    EXPECT_THAT(Codes(popup, 2), ElementsAre(EVENT_LEFT_CLICK, EVENT_COMMIT));

    // After RemovePopup(0) returns 0, the popup is hidden, no longer modal and no popups remain,
    // and the main panel takes clicks again.
    ASSERT_EQ(RemovePopup(0), 0);
    EXPECT_FALSE(ui_inspect::PanelIsModal(popup));
    EXPECT_TRUE(ui_inspect::InstalledPopups().empty());
    EXPECT_FALSE(ui_inspect::PanelWidget(popup)->isVisible());
    QTest::mouseClick(W(kButton), Qt::LeftButton);
    EXPECT_THAT(C(kButton), ElementsAre(EVENT_LEFT_CLICK, EVENT_COMMIT));
}

// The tests' way to an event without its input: the callback bound by the resource file, with the
// event's data, and nothing for what has no callback.
TEST_F(EventsTest, ARaisedEventReachesTheBoundCallbackWithItsData) {
    Events().clear();
    // The bound callback receives the given 7 and 3 as data1 and data2; value 9 is the numeric's
    // current value from kControls.
    EXPECT_TRUE(ui_inspect::RaiseControlEvent(panel_, kNumeric, EVENT_RIGHT_DOUBLE_CLICK, 7, 3));
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].control, kNumeric);
    EXPECT_EQ(Events()[0].event, EVENT_RIGHT_DOUBLE_CLICK);
    EXPECT_EQ(Events()[0].data1, 7);
    EXPECT_EQ(Events()[0].data2, 3);
    EXPECT_EQ(Events()[0].value, 9);
    EXPECT_TRUE(ui_inspect::RaisePanelEvent(panel_, EVENT_CLOSE));
    EXPECT_THAT(Codes(panel_, 0), ElementsAre(EVENT_CLOSE));

    // This panel and its button have no callbacks, so raising events on them returns false, as
    // does raising one on the unknown control 99. The log stays at the 2 events recorded above.
    const int bare = Load(PanelFile({R"({"id": 2, "kind": "command_button", "top": 1, "left": 1,
                                         "width": 50, "height": 20})"}));
    EXPECT_FALSE(ui_inspect::RaiseControlEvent(bare, 2, EVENT_COMMIT));
    EXPECT_FALSE(ui_inspect::RaisePanelEvent(bare, EVENT_CLOSE));
    EXPECT_FALSE(ui_inspect::RaiseControlEvent(panel_, 99, EVENT_COMMIT));
    EXPECT_EQ(Events().size(), 2u);
}

// A callback may discard the very panel whose control it serves.
int DiscardOwnPanel(int panel, int, int event, void*, int, int) {
    // The panel is discarded while its own control's commit is being handled.
    if (event == EVENT_COMMIT)
        DiscardPanel(panel);
    return 0;
}

TEST_F(EventsTest, ACallbackCanDiscardItsOwnPanel) {
    RegisterCtrlCallback("DiscardOwn", DiscardOwnPanel);
    const int p = Load(PanelFile({R"({"id": 2, "kind": "command_button", "top": 1, "left": 1,
                                      "width": 50, "height": 20, "callback": "DiscardOwn"})"}));
    // QPointer becomes null once the widget is destroyed, so the test can check this without
    // touching freed memory.
    QPointer<QWidget> w = ui_inspect::PanelWidget(p);
    QTest::mouseClick(ui_inspect::ControlWidget(p, 2), Qt::LeftButton);
    Forget(p);
    // After the discard, the panel handle is rejected.
    EXPECT_EQ(SetPanelPos(p, 1, 1), UIE_INVALID_PANEL);
    // Deferred deletions are flushed first, so that any deletion postponed by the discard has run
    // before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

}  // namespace
}  // namespace ui_test
