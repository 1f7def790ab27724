// SetCtrlVal / GetCtrlVal by data type, text boxes, tables and NewCtrl.
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <cfloat>
#include <climits>
#include <cmath>
#include <set>

#include "ui_fixture.h"

namespace ui_test {
namespace {

// Each value is the id of one control in Controls(): the five numerics take 1 to 5 in order and
// the literal controls take 6 to 16, so an entry added here needs the same id there.
enum Ctrl {
    kU16 = 1,
    kU16Ranged,
    kInt,
    kFloat,
    kDouble,
    kRingU16,
    kRingDouble,
    kToggle,
    kLed,
    kString,
    kShortString,
    kTextBox,
    kMessage,
    kButton,
    kTable,
    kSlider,
};

// The top follows the id as 20 + 25 * id, so kInt (3) sits at 95; range is spliced in before the
// closing brace and so must start with a comma.
std::string Numeric(int id, const char* type, const char* range = "") {
    return R"({"id": )" + std::to_string(id) + R"(, "kind": "numeric", "top": )" +
           std::to_string(20 + 25 * id) + R"(, "left": 10, "width": 80, "height": 20,
              "precision": 3, "dataType": ")" +
           type + "\"" + range + "}";
}

std::vector<std::string> Controls() {
    return {
        Numeric(kU16, "u16"),
        Numeric(kU16Ranged, "u16", R"(, "min": 1, "max": 6143)"),
        Numeric(kInt, "int"),
        Numeric(kFloat, "float"),
        Numeric(kDouble, "double"),
        R"({"id": 6, "kind": "ring", "top": 10, "left": 200, "width": 90, "height": 20,
            "dataType": "u16", "items": [{"label": "zero", "value": 0}, {"label": "one", "value": 1}]})",
        R"({"id": 7, "kind": "ring", "top": 40, "left": 200, "width": 90, "height": 20,
            "dataType": "double", "items": [{"label": "half", "value": 0.5}]})",
        R"({"id": 8, "kind": "toggle_button", "top": 70, "left": 200, "width": 60, "height": 20})",
        R"({"id": 9, "kind": "led", "top": 100, "left": 200, "width": 16, "height": 16})",
        R"({"id": 10, "kind": "string", "top": 130, "left": 200, "width": 90, "height": 20})",
        R"({"id": 11, "kind": "string", "top": 160, "left": 200, "width": 90, "height": 20,
            "maxLength": 4})",
        R"({"id": 12, "kind": "text_box", "top": 190, "left": 200, "width": 150, "height": 80})",
        R"({"id": 13, "kind": "text_message", "top": 280, "left": 200, "width": 90, "height": 16})",
        R"({"id": 14, "kind": "command_button", "top": 300, "left": 200, "width": 60, "height": 20})",
        R"({"id": 15, "kind": "table", "top": 330, "left": 10, "width": 300, "height": 60,
            "rows": 2, "columns": 16})",
        R"({"id": 16, "kind": "slider", "top": 300, "left": 300, "width": 150, "height": 30,
            "dataType": "u16", "min": 10, "max": 950})",
    };
}

class ValuesTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // Loaded but never displayed, unlike the fixtures further down that call Show.
        panel_ = Load(PanelFile(Controls()));
        ASSERT_GT(panel_, 0);
    }
    int panel_ = 0;
};

// A number written, and what the control then holds.
struct NumberCase {
    const char* name;
    int control;
    double written;
    double held;
};

class NumberConversion : public ValuesTest, public ::testing::WithParamInterface<NumberCase> {};

// Both the write and the read use double, so any difference between written and held comes from
// the control's data type or range.
TEST_P(NumberConversion, HoldsTheValueInTheControlsDataType) {
    const NumberCase& c = GetParam();
    ASSERT_EQ(SetCtrlVal(panel_, c.control, c.written), 0);
    double held = -1;
    ASSERT_EQ(GetCtrlVal(panel_, c.control, &held), 0);
    EXPECT_EQ(held, c.held);
}

// Worked rows: 70000 into u16 gives 65535, not the wrapped 4464; 12.9 gives 12 and -3.7 into int
// gives -3, both cut toward zero; kU16Ranged keeps to its min 1 and max 6143; 0.1 into a float
// comes back as the nearest float, not as 0.1; the u16 ring keeps 7 though no item has that value;
// the toggle and the LED hold 1 for any non-zero value, -2 included; the slider keeps to 10
// through 950.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberConversion,
    ::testing::Values(
        NumberCase{"U16Keeps", kU16, 4095, 4095}, NumberCase{"U16ClampsAbove", kU16, 70000, 65535},
        NumberCase{"U16ClampsBelow", kU16, -5, 0}, NumberCase{"U16CutsFraction", kU16, 12.9, 12},
        NumberCase{"U16RangeClampsAbove", kU16Ranged, 7000, 6143},
        NumberCase{"U16RangeClampsBelow", kU16Ranged, 0, 1},
        NumberCase{"IntClampsAbove", kInt, 3e9, INT_MAX},
        NumberCase{"IntClampsBelow", kInt, -3e9, INT_MIN},
        NumberCase{"IntCutsTowardsZero", kInt, -3.7, -3},
        NumberCase{"FloatRoundsToFloat", kFloat, 0.1, static_cast<double>(0.1f)},
        NumberCase{"FloatClampsToItsRange", kFloat, 1e300, static_cast<double>(FLT_MAX)},
        NumberCase{"DoubleKeepsAll", kDouble, 0.1, 0.1},
        NumberCase{"RingKeepsAnUnlistedValue", kRingU16, 7, 7},
        NumberCase{"RingClampsToItsType", kRingU16, 70000, 65535},
        NumberCase{"RingDoubleKeepsFraction", kRingDouble, 0.25, 0.25},
        NumberCase{"ToggleHoldsOneForNonZero", kToggle, 5, 1},
        NumberCase{"ToggleHoldsZero", kToggle, 0, 0}, NumberCase{"LedHoldsOne", kLed, -2, 1},
        NumberCase{"SliderClampsToItsRange", kSlider, 1000, 950},
        NumberCase{"SliderClampsBelow", kSlider, 3, 10}),
    [](const auto& info) { return std::string(info.param.name); });

struct IntegerCase {
    const char* name;
    int control;
    long long written;
    long long held;
};

class IntegerConversion : public ValuesTest, public ::testing::WithParamInterface<IntegerCase> {};

// The value is read twice, as long long and as unsigned short, and both reads must agree with the
// clamped value.
TEST_P(IntegerConversion, ClampsIntoTheDataType) {
    const IntegerCase& c = GetParam();
    ASSERT_EQ(SetCtrlVal(panel_, c.control, c.written), 0);
    long long held = -1;
    ASSERT_EQ(GetCtrlVal(panel_, c.control, &held), 0);
    EXPECT_EQ(held, c.held);
    unsigned short word = 0;
    ASSERT_EQ(GetCtrlVal(panel_, c.control, &word), 0);
    EXPECT_EQ(word, static_cast<unsigned short>(c.held));
}

// Truncated, 0x10001 would become 1 and -1 would become 0xFFFF; both are clamped instead. 0xBEEF
// fits a u16, so the ring keeps it though no item lists it.
INSTANTIATE_TEST_SUITE_P(Table, IntegerConversion,
                         ::testing::Values(IntegerCase{"U16Word", kU16, 0xFFFF, 0xFFFF},
                                           IntegerCase{"U16NoWrapAbove", kU16, 0x10001, 0xFFFF},
                                           IntegerCase{"U16NoWrapBelow", kU16, -1, 0},
                                           IntegerCase{"IntNoWrap", kInt, 1LL << 40, INT_MAX},
                                           IntegerCase{"RingUnlistedWordSurvives", kRingU16, 0xBEEF,
                                                       0xBEEF}),
                         [](const auto& info) { return std::string(info.param.name); });

// An unlisted value selects no item (index -1) and is shown as its decimal text through the
// placeholder.
TEST_F(ValuesTest, ARingShowsAnUnlistedValueAsANumber) {
    auto* ring = static_cast<QComboBox*>(ui_inspect::ControlWidget(panel_, kRingU16));
    SetCtrlVal(panel_, kRingU16, 1);
    EXPECT_EQ(ring->currentText().toStdString(), "one");
    SetCtrlVal(panel_, kRingU16, 7);
    EXPECT_EQ(ring->currentIndex(), -1);
    EXPECT_EQ(ring->placeholderText().toStdString(), "7");
}

// A double slider keeps a value that is no number; its handle goes to the start.
TEST_F(ValuesTest, ASliderHoldsNoNumberWithItsHandleAtTheStart) {
    const int panel = Load(PanelFile({R"({"id": 1, "kind": "slider", "top": 10, "left": 10,
        "width": 150, "height": 30, "dataType": "double", "precision": 2, "min": -5, "max": 5})"}));
    ASSERT_EQ(SetCtrlVal(panel, 1, std::nan("")), 0);
    double held = 0;
    ASSERT_EQ(GetCtrlVal(panel, 1, &held), 0);
    EXPECT_TRUE(std::isnan(held));
    auto* slider = static_cast<QSlider*>(ui_inspect::ControlWidget(panel, 1));
    EXPECT_EQ(slider->value(), slider->minimum());
}

// Numeric gives every numeric precision 3, so 1.23456 is drawn rounded as 1.235 while GetCtrlVal
// still returns every digit.
TEST_F(ValuesTest, ANumericShowsItsValueWithItsPrecisionButKeepsItWhole) {
    auto* n = static_cast<QDoubleSpinBox*>(ui_inspect::ControlWidget(panel_, kDouble));
    SetCtrlVal(panel_, kDouble, 1.23456);
    EXPECT_EQ(n->text().toStdString(), "1.235");
    double v = 0;
    GetCtrlVal(panel_, kDouble, &v);
    EXPECT_EQ(v, 1.23456);
}

struct TextCase {
    const char* name;
    int control;
    std::string written;
    int result;
    std::string held;
};

class TextConversion : public ValuesTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextConversion, ConvertsOrRefusesText) {
    const TextCase& c = GetParam();
    // Each control first holds 3, so a refused write shows up as the old value, read back as the
    // text 3.
    SetCtrlVal(panel_, c.control, 3);
    EXPECT_EQ(SetCtrlVal(panel_, c.control, c.written.c_str()), c.result);
    std::string held;
    ASSERT_EQ(GetCtrlVal(panel_, c.control, &held), 0);
    EXPECT_EQ(held, c.held);
}

// Spaces around a number are dropped; text that is no number leaves the u16 at 3 and returns
// UIE_TYPE_MISMATCH; the string with maxLength 4 keeps abcd of abcdef.
INSTANTIATE_TEST_SUITE_P(
    Table, TextConversion,
    ::testing::Values(TextCase{"NumberIntoU16", kU16, "123", 0, "123"},
                      TextCase{"SpacesAroundNumber", kInt, "  -42 ", 0, "-42"},
                      TextCase{"NotANumberRefused", kU16, "abc", UIE_TYPE_MISMATCH, "3"},
                      TextCase{"StringTakesText", kString, "abc", 0, "abc"},
                      TextCase{"StringCutToMaxLength", kShortString, "abcdef", 0, "abcd"},
                      TextCase{"MessageTakesText", kMessage, "hello", 0, "hello"}),
    [](const auto& info) { return std::string(info.param.name); });

// A string holding a number's text can be read back as a double; text that does not parse, such as
// x1, is refused when read as a number.
TEST_F(ValuesTest, NumbersWrittenToStringsBecomeTheirDecimalText) {
    std::string s;
    SetCtrlVal(panel_, kString, 42);
    GetCtrlVal(panel_, kString, &s);
    EXPECT_EQ(s, "42");
    SetCtrlVal(panel_, kString, 2.5);
    GetCtrlVal(panel_, kString, &s);
    EXPECT_EQ(s, "2.5");
    double d = 0;
    EXPECT_EQ(GetCtrlVal(panel_, kString, &d), 0);
    EXPECT_EQ(d, 2.5);
    SetCtrlVal(panel_, kString, "x1");
    EXPECT_EQ(GetCtrlVal(panel_, kString, &d), UIE_TYPE_MISMATCH);
}

// A command button and a table have no single value, so writes and reads are refused by type; an
// unknown control and an unknown panel each get their own code.
TEST_F(ValuesTest, ControlsWithoutAValueAndUnknownOnesAreRefused) {
    EXPECT_EQ(SetCtrlVal(panel_, kButton, 1), UIE_TYPE_MISMATCH);
    EXPECT_EQ(SetCtrlVal(panel_, kTable, "1"), UIE_TYPE_MISMATCH);
    long long v = 0;
    EXPECT_EQ(GetCtrlVal(panel_, kButton, &v), UIE_TYPE_MISMATCH);
    EXPECT_EQ(SetCtrlVal(panel_, 999, 1), UIE_INVALID_CONTROL);
    EXPECT_EQ(SetCtrlVal(panel_ + 1000, kU16, 1), UIE_INVALID_PANEL);
    EXPECT_EQ(GetCtrlVal(panel_ + 1000, kU16, &v), UIE_INVALID_PANEL);
}

// The 4-byte array receives three characters and the terminator; the 1-byte array has room only
// for the terminator, so it reads as empty.
TEST_F(ValuesTest, ACharacterBufferGetsATerminatedPrefix) {
    SetCtrlVal(panel_, kString, "abcdef");
    char buffer[4] = {'x', 'x', 'x', 'x'};
    ASSERT_EQ(GetCtrlVal(panel_, kString, buffer), 0);
    EXPECT_STREQ(buffer, "abc");
    char one[1] = {'x'};
    ASSERT_EQ(GetCtrlVal(panel_, kString, one), 0);
    EXPECT_STREQ(one, "");
}

// SetCtrlVal appends without a separator of its own, so the newlines come from the texts; the
// trailing newline does not make a third counted line.
TEST_F(ValuesTest, ATextBoxAppendsOnSetAndReplacesOnReset) {
    auto* box = static_cast<QPlainTextEdit*>(ui_inspect::ControlWidget(panel_, kTextBox));
    SetCtrlVal(panel_, kTextBox, "first\n");
    SetCtrlVal(panel_, kTextBox, "second\n");
    std::string all;
    GetCtrlVal(panel_, kTextBox, &all);
    EXPECT_EQ(all, "first\nsecond\n");
    EXPECT_EQ(box->toPlainText().toStdString(), "first\nsecond\n");
    int lines = 0;
    GetNumTextBoxLines(panel_, kTextBox, &lines);
    EXPECT_EQ(lines, 2);

    ResetTextBox(panel_, kTextBox, "only");
    GetCtrlVal(panel_, kTextBox, &all);
    EXPECT_EQ(all, "only");
    EXPECT_EQ(box->toPlainText().toStdString(), "only");
}

// A display box (a status box a download writes a dot per record into) lays its text out at most
// once a frame, after the call that added it and never inside it, and in the end shows all that
// it holds and nothing that a reset took away.
class StatusBox : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        panel_ = Show({R"({"id": 1, "kind": "text_box", "top": 10, "left": 10, "width": 200,
                           "height": 80, "indicator": true})"});
        ASSERT_GT(panel_, 0);
        // Looked at once: a later look through the inspector would put the pending text in place.
        box_ = static_cast<QPlainTextEdit*>(ui_inspect::ControlWidget(panel_, 1));
        ASSERT_TRUE(box_->isVisible());
        // contentsChange fires for each change of the document, so layouts_ counts how often
        // pending text was put into the widget.
        QObject::connect(box_->document(), &QTextDocument::contentsChange, box_,
                         [this] { ++layouts_; });
    }
    std::string Shown() const { return box_->toPlainText().toStdString(); }
    int panel_ = 0;
    QPlainTextEdit* box_ = nullptr;
    int layouts_ = 0;
};

TEST_F(StatusBox, ManyAppendsAreLaidOutInFewChangesAndAllShown) {
    std::string held;
    // 500 dots, with a newline after every 64th (i = 63, 127, ... 447), seven newlines in all;
    // held is built the same way for the comparison.
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(SetCtrlVal(panel_, 1, i % 64 == 63 ? ".\n" : "."), 0);
        held += i % 64 == 63 ? ".\n" : ".";
    }
    std::string all;
    GetCtrlVal(panel_, 1, &all);
    EXPECT_EQ(all, held);  // the control holds every dot at once
    // Fewer than 50 document changes for 500 appends: the text is put in place in batches, not
    // once per call.
    EXPECT_LT(layouts_, 50);
    // qWaitFor runs the event loop for up to 10 seconds until the widget shows everything the
    // control holds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Shown() == held; }, 10000)) << Shown();
}

// The dot a backup writes between an answer and its next request: the toolkit's work for it
// comes after the call, also when the box has been idle for long, and the dot is shown then.
TEST_F(StatusBox, AnAppendIsShownAfterTheCallNotInsideIt) {
    ASSERT_EQ(SetCtrlVal(panel_, 1, "Reading"), 0);
    // Empty so far: the text is held but not put into the widget until events are processed.
    EXPECT_EQ(Shown(), "") << "shown inside the call";
    EXPECT_TRUE(QTest::qWaitFor([&] { return Shown() == "Reading"; }, 10000)) << Shown();
}

TEST_F(StatusBox, AResetDropsTextThatWasStillToBeShown) {
    SetCtrlVal(panel_, 1, "first ");
    SetCtrlVal(panel_, 1, "pending ");
    // first and pending are both dropped, whether or not they had been shown; only the reset text
    // and the append after it remain.
    ResetTextBox(panel_, 1, "only ");
    SetCtrlVal(panel_, 1, "then");
    // Waiting for the end of the text and then checking the whole of it catches dropped text that
    // still shows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Shown().ends_with("then"); }, 10000)) << Shown();
    EXPECT_EQ(Shown(), "only then");
}

// A numeric display, as a live loop rewrites it between an answer and its next request: the
// toolkit shows it after the writes, never inside one, and many writes as one show of the last.
// A numeric the user edits shows the program's value at once.
class NumericDisplay : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // Only the first is an indicator; the entry is a plain numeric, so the two tests can show
        // how they differ.
        panel_ = Show(
            {Numeric(kDisplay, "double", R"(, "indicator": true)"), Numeric(kEntry, "double")});
        ASSERT_GT(panel_, 0);
        // Looked at once: a later look through the inspector would put a waiting value in place.
        display_ = static_cast<QDoubleSpinBox*>(ui_inspect::ControlWidget(panel_, kDisplay));
        entry_ = static_cast<QDoubleSpinBox*>(ui_inspect::ControlWidget(panel_, kEntry));
        ASSERT_TRUE(display_->isVisible());
    }
    static constexpr int kDisplay = 1;
    static constexpr int kEntry = 2;
    int panel_ = 0;
    QDoubleSpinBox* display_ = nullptr;
    QDoubleSpinBox* entry_ = nullptr;
};

TEST_F(NumericDisplay, ManyWritesAreShownOnceAfterTheCallsWithTheLastValue) {
    for (int i = 1; i <= 200; ++i)
        ASSERT_EQ(SetCtrlVal(panel_, kDisplay, i * 0.5), 0);
    double held = 0;
    GetCtrlVal(panel_, kDisplay, &held);
    EXPECT_EQ(held, 100.0);  // the control holds the newest value at once
    // Right after 200 writes of 0.5 up to 100, the display still shows its initial 0.
    EXPECT_EQ(display_->value(), 0.0) << "shown inside a write";
    // Every value the display passes through on its way, looked at after each event pass.
    std::set<double> shown{display_->value()};
    const QDeadlineTimer limit(10000);
    while (display_->value() != 100.0 && !limit.hasExpired()) {
        ProcessSystemEvents();
        shown.insert(display_->value());
    }
    // Only the first value and the last may ever be seen; the writes in between must not reach the
    // widget one by one.
    EXPECT_EQ(shown, (std::set<double>{0.0, 100.0}));
}

TEST_F(NumericDisplay, AnEntryAndALookAtTheDisplayItselfShowTheValueAtOnce) {
    ASSERT_EQ(SetCtrlVal(panel_, kEntry, 7.25), 0);
    EXPECT_EQ(entry_->value(), 7.25);
    ASSERT_EQ(SetCtrlVal(panel_, kDisplay, 9.5), 0);
    // The display does not show 9.5 right after the write; looking it up through ControlWidget
    // returns the same widget and puts the waiting value in place.
    EXPECT_EQ(display_->value(), 0.0);
    EXPECT_EQ(ui_inspect::ControlWidget(panel_, kDisplay), display_);
    EXPECT_EQ(display_->value(), 9.5);
}

// Two displays a loop rewrites at different moments of one frame are drawn on the same tick, in
// one repaint of the window, and not each on a phase of its own: one was changed right after it
// was shown, the other half a frame later.
TEST_F(UiTest, DisplaysChangedApartInOneFrameAreShownTogether) {
    const int panel = Show({Numeric(1, "double", R"(, "indicator": true)"),
                            Numeric(2, "double", R"(, "indicator": true)")});
    ASSERT_GT(panel, 0);
    auto* first = static_cast<QDoubleSpinBox*>(ui_inspect::ControlWidget(panel, 1));
    auto* second = static_cast<QDoubleSpinBox*>(ui_inspect::ControlWidget(panel, 2));
    // A rate that isn't positive falls back to 60 Hz; at 60 Hz half a frame is 500 / 60 = 8.33,
    // cut to 8 ms.
    const qreal rate = first->screen()->refreshRate();
    const int halfFrameMs = static_cast<int>(500.0 / (rate > 0 ? rate : 60.0));
    // A loaded machine may show the first before the second has changed at all; that try tells
    // nothing, and the next one starts from the new values.
    bool tried = false;
    // Stops after the first attempt that counts, or after 20; each attempt uses its own values,
    // attempt * 10 and attempt * 10 + 1.
    for (int attempt = 1; attempt <= 20 && !tried; ++attempt) {
        ASSERT_EQ(SetCtrlVal(panel, 1, attempt * 10.0), 0);
        // Looked at after every pass, so that the frame is timed from the tick that showed it.
        const QDeadlineTimer shown(10000);
        while (first->value() != attempt * 10.0 && !shown.hasExpired())
            ProcessSystemEvents();
        ASSERT_EQ(first->value(), attempt * 10.0);
        // This second write comes straight after the tick that showed the first; the attempt
        // counts only if, half a frame later, the first still shows the old value.
        ASSERT_EQ(SetCtrlVal(panel, 1, attempt * 10.0 + 1), 0);
        ProcessFor(halfFrameMs);
        if (first->value() != attempt * 10.0)
            continue;  // the first was shown within half a frame
        // The second display changes half a frame after the first; from here on both must switch
        // on the same event pass.
        ASSERT_EQ(SetCtrlVal(panel, 2, attempt * 10.0 + 1), 0);
        tried = true;
        const QDeadlineTimer limit(10000);
        while (second->value() != attempt * 10.0 + 1 && !limit.hasExpired()) {
            ProcessSystemEvents();
            // After every pass the two displays either both show the new value or both still show
            // the old one.
            ASSERT_EQ(first->value() == attempt * 10.0 + 1, second->value() == attempt * 10.0 + 1)
                << "shown apart: " << first->value() << " and " << second->value();
        }
        EXPECT_EQ(first->value(), attempt * 10.0 + 1);
        EXPECT_EQ(second->value(), attempt * 10.0 + 1);
    }
    EXPECT_TRUE(tried) << "the first display was always shown within half a frame";
}

TEST_F(ValuesTest, TextBoxLinesAreReadAndReplacedOneAtATime) {
    // Lines are numbered from 0; this text has three, 0 to 2, and the trailing newline adds no
    // fourth, so index 3 is refused like -1.
    ResetTextBox(panel_, kTextBox, "zero\none\ntwo\n");
    std::string line;
    ASSERT_EQ(GetTextBoxLine(panel_, kTextBox, 1, &line), 0);
    EXPECT_EQ(line, "one");
    EXPECT_EQ(GetTextBoxLine(panel_, kTextBox, 3, &line), UIE_INVALID_INDEX);
    EXPECT_EQ(GetTextBoxLine(panel_, kTextBox, -1, &line), UIE_INVALID_INDEX);

    ASSERT_EQ(ReplaceTextBoxLine(panel_, kTextBox, 1, "ONE"), 0);
    std::string all;
    GetCtrlVal(panel_, kTextBox, &all);
    EXPECT_EQ(all, "zero\nONE\ntwo\n");
}

TEST_F(ValuesTest, ReplacingLinesOfAnEmptyTextBoxFillsItLineByLine) {
    for (int i = 0; i < 4; ++i) {
        // Each index is one past the last line, so each call adds a line; the lines are joined by
        // newlines, with none at the end.
        ASSERT_EQ(ReplaceTextBoxLine(panel_, kTextBox, i, ("line " + std::to_string(i)).c_str()),
                  0);
    }
    std::string all;
    GetCtrlVal(panel_, kTextBox, &all);
    EXPECT_EQ(all, "line 0\nline 1\nline 2\nline 3");
    ASSERT_EQ(ReplaceTextBoxLine(panel_, kTextBox, 6, "six"), 0);
    int lines = 0;
    GetNumTextBoxLines(panel_, kTextBox, &lines);
    EXPECT_EQ(lines, 7);
    // Lines can be replaced only in a text box; a string control is refused.
    EXPECT_EQ(ReplaceTextBoxLine(panel_, kString, 0, "x"), UIE_TYPE_MISMATCH);
}

TEST_F(ValuesTest, ALineNumberFarBeyondAnyTextIsRefused) {
    // An index of two billion is refused outright and the box is left untouched; all is preset so
    // the read below must overwrite it with the empty text.
    EXPECT_EQ(ReplaceTextBoxLine(panel_, kTextBox, 2000000000, "x"), UIE_INVALID_INDEX);
    std::string all = "unchanged";
    GetCtrlVal(panel_, kTextBox, &all);
    EXPECT_EQ(all, "");
}

// Texts of the programs' 8-bit character set: "\xB5m" is the micro sign before "m".
TEST_F(ValuesTest, EightBitTextsAreKeptAsBytesAndShownWithoutReplacementMarks) {
    const std::string micro = "um-Slope [\xB5m/px]";
    // The 8-bit bytes go in unchanged, and GetCtrlVal returns the same bytes, not a UTF-8 form.
    ASSERT_EQ(SetCtrlVal(panel_, kTextBox, micro.c_str()), 0);
    ASSERT_EQ(SetCtrlVal(panel_, kMessage, micro.c_str()), 0);
    std::string held;
    GetCtrlVal(panel_, kTextBox, &held);
    EXPECT_EQ(held, micro);
    // Both widgets must show the micro sign U+00B5, not a replacement mark.
    const QString shown = QString::fromUtf8("um-Slope [\u00B5m/px]");
    EXPECT_EQ(
        static_cast<QPlainTextEdit*>(ui_inspect::ControlWidget(panel_, kTextBox))->toPlainText(),
        shown);
    EXPECT_EQ(static_cast<QLabel*>(ui_inspect::ControlWidget(panel_, kMessage))->text(), shown);

    const std::string utf8 = "um-Slope [\xC2\xB5m/px]";  // the same text in UTF-8
    // The message shows the UTF-8 form of the text the same way as the 8-bit form.
    SetCtrlVal(panel_, kMessage, utf8.c_str());
    EXPECT_EQ(static_cast<QLabel*>(ui_inspect::ControlWidget(panel_, kMessage))->text(), shown);
}

TEST_F(ValuesTest, TableCellsHoldNumbersByColumnAndRow) {
    // MakePoint takes the column, then the row, both counted from 1: row 1 gets 0 to 15 from left
    // to right and row 2 the reverse, so column 8 of row 2 holds 15 - 7 = 8 and column 3 of row 1
    // holds 2.
    for (int c = 1; c <= 16; ++c) {
        ASSERT_EQ(SetTableCellVal(panel_, kTable, MakePoint(c, 1), c - 1), 0);
        ASSERT_EQ(SetTableCellVal(panel_, kTable, MakePoint(c, 2), 15 - (c - 1)), 0);
    }
    int v = -1;
    ASSERT_EQ(GetTableCellVal(panel_, kTable, MakePoint(8, 2), &v), 0);
    EXPECT_EQ(v, 8);
    std::string text;
    ASSERT_EQ(GetTableCellVal(panel_, kTable, MakePoint(3, 1), &text), 0);
    EXPECT_EQ(text, "2");
    auto* table = static_cast<QTableWidget*>(ui_inspect::ControlWidget(panel_, kTable));
    EXPECT_EQ(table->item(1, 7)->text().toStdString(), "8");  // row 2, column 8

    // The table has 16 columns and counts rows from 1, so column 17 and row 0 are out of range; a
    // cell here takes numbers, not text; a numeric isn't a table.
    EXPECT_EQ(SetTableCellVal(panel_, kTable, MakePoint(17, 1), 1), UIE_INVALID_INDEX);
    EXPECT_EQ(SetTableCellVal(panel_, kTable, MakePoint(1, 0), 1), UIE_INVALID_INDEX);
    EXPECT_EQ(SetTableCellVal(panel_, kTable, MakePoint(1, 1), "x"), UIE_TYPE_MISMATCH);
    EXPECT_EQ(GetTableCellVal(panel_, kU16, MakePoint(1, 1), &v), UIE_TYPE_MISMATCH);
}

TEST_F(ValuesTest, NewCtrlAddsATextMessageWithoutLabel) {
    // An empty label at top 26, left 140; the returned id is new, above every id of the loaded
    // panel.
    const int id = NewCtrl(panel_, CTRL_TEXT_MSG, "", 26, 140);
    ASSERT_GT(id, kSlider);
    ASSERT_EQ(SetCtrlAttribute(panel_, id, ATTR_TEXT_FONT, "NIApp"), 0);
    ASSERT_EQ(SetCtrlAttribute(panel_, id, ATTR_TEXT_BGCOLOR, 0xFFFFFF), 0);
    ASSERT_EQ(SetCtrlAttribute(panel_, id, ATTR_TEXT_COLOR, 0x808080), 0);
    ASSERT_EQ(SetCtrlAttribute(panel_, id, ATTR_TEXT_POINT_SIZE, 11), 0);
    ASSERT_EQ(SetCtrlVal(panel_, id, "Version 3.24"), 0);

    auto* label = static_cast<QLabel*>(ui_inspect::ControlWidget(panel_, id));
    EXPECT_EQ(label->text().toStdString(), "Version 3.24");
    // The size set through ATTR_TEXT_POINT_SIZE as 11 is read back from the font as 11 pixels.
    EXPECT_EQ(label->font().pixelSize(), 11);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0x80));
    int top = 0;
    int left = 0;
    int width = 0;
    // nullptr is passed for the height, which the test doesn't need; the width must be at least
    // the drawn width of the text.
    GetCtrlBoundingRect(panel_, id, &top, &left, nullptr, &width);
    EXPECT_EQ(top, 26);
    EXPECT_EQ(left, 140);
    EXPECT_GE(width, label->fontMetrics().horizontalAdvance("Version 3.24"));

    const int second = NewCtrl(panel_, CTRL_TEXT_MSG, "", 20, 20);
    EXPECT_GT(second, id);
    // An unknown control type and an unknown panel are refused with their own codes.
    EXPECT_EQ(NewCtrl(panel_, 12345, "", 0, 0), UIE_INVALID_CONTROL);
    EXPECT_EQ(NewCtrl(panel_ + 1000, CTRL_TEXT_MSG, "", 0, 0), UIE_INVALID_PANEL);
}

}  // namespace
}  // namespace ui_test
