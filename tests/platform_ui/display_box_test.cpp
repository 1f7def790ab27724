// A display box's scroll position across what rebuilds its pieces and what must not: a box
// scrolled to its end and wrapped anew at another width still shows the newest text, one
// scrolled to the top stays there; the text it already shows, set again, rebuilds nothing and
// leaves the box where the reader scrolled it (the calibration panel's information box when the
// same file is loaded again).
#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <string>

#include "platform/ui/wrap_breaks.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

constexpr int kBox = 1;
constexpr int kWaitMs = 10000;

// Text a download writes into its status box: long dotted paragraphs between lines of words.
std::string DownloadText() {
    std::string text = "Download of new firmware.\n";
    for (int record = 0; record < 5000; ++record)
        text += '.';
    text += "\nrecord 0x1F40 programmed, record 0x1F80 programmed, record 0x1FC0 programmed\n";
    for (int record = 0; record < 3000; ++record)
        text += '.';
    text += "\nFirmeware Update successful!";
    return text;
}

class DisplayBox : public UiTest {
  protected:
    // extra: more of the box's definition, each item beginning with a comma.
    void Open(int height, const std::string& extra = "") {
        panel_ = Show({R"({"id": 1, "kind": "text_box", "top": 10, "left": 10, "width": 260,
                           "indicator": true, "callback": "Record", "height": )" +
                       std::to_string(height) + extra + "}"});
        ASSERT_GT(panel_, 0);
    }
    std::string Held() {
        std::string text;
        EXPECT_EQ(GetCtrlVal(panel_, kBox, &text), 0);
        return text;
    }
    // A look through the inspector puts what is still to be shown in place.
    QPlainTextEdit* Box() {
        return static_cast<QPlainTextEdit*>(ui_inspect::ControlWidget(panel_, kBox));
    }
    QScrollBar* Bar() { return Box()->verticalScrollBar(); }
    // The newest character lies inside what the box shows.
    bool NewestInView() {
        QPlainTextEdit* box = Box();
        QTextCursor end(box->document());
        end.movePosition(QTextCursor::End);
        return box->viewport()->rect().contains(box->cursorRect(end));
    }
    // Every block is laid out at the width the box wraps at now.
    bool LaidOutAt(qreal width) {
        QTextDocument* doc = Box()->document();
        for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
            doc->documentLayout()->blockBoundingRect(b);
            if (b.layout()->lineCount() > 0 && b.layout()->lineAt(0).width() != width)
                return false;
        }
        return true;
    }
    // Where in the text the top line the box shows begins. The scroll bar counts lines, which
    // change as the toolkit lays out blocks it had only estimated; this stays.
    int TopPosition() { return Box()->cursorForPosition(QPoint(0, 0)).position(); }
    // How many dots a line holds at a width, with the scroll bar a long text needs; the box is
    // left empty at its first width.
    int DotsPerLineAt(int width) {
        const int first = Box()->width();
        EXPECT_EQ(ResetTextBox(panel_, kBox, std::string(4000, '.').c_str()), 0);
        EXPECT_EQ(SetCtrlAttribute(panel_, kBox, ATTR_WIDTH, width), 0);
        int dots = 0;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                if (!Bar()->isVisible() || !LaidOutAt(WrapWidth()))
                    return false;
                dots = Box()->document()->firstBlock().layout()->lineAt(0).textLength();
                return true;
            },
            kWaitMs));
        EXPECT_EQ(ResetTextBox(panel_, kBox, ""), 0);
        EXPECT_EQ(SetCtrlAttribute(panel_, kBox, ATTR_WIDTH, first), 0);
        return dots;
    }
    qreal WrapWidth() {
        QTextDocument* doc = Box()->document();
        doc->documentLayout()->blockBoundingRect(doc->firstBlock());
        return doc->firstBlock().layout()->lineAt(0).width();
    }
    int panel_ = 0;
};

enum class Scrolled { kToTheEnd, kToTheTop };

struct ResizeCase {
    const char* name;
    Scrolled scrolled;
    int width;
};

class DisplayBoxResize : public DisplayBox, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(DisplayBoxResize, WrappedAnewItStaysAtTheEndOrTheTopItWasScrolledTo) {
    const ResizeCase& c = GetParam();
    Open(120);
    // A download still running: its last paragraph dots whose last piece, at the new width,
    // wraps into two lines, which the scroll range counts only once that piece is laid out.
    const int perLine = DotsPerLineAt(c.width);
    ASSERT_GT(perLine, 4);
    const std::string text =
        DownloadText() + "\n" + std::string(6 * perLine + perLine + perLine / 2, '.');
    // Appended as a download writes it, some of it drawn on the way.
    for (std::size_t at = 0; at < text.size(); at += 97) {
        ASSERT_EQ(SetCtrlVal(panel_, kBox, text.substr(at, 97).c_str()), 0);
        if (at % (97 * 8) == 0)
            ProcessSystemEvents();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return NewestInView(); }, kWaitMs))
        << "the newest text is not in view before the box is resized";
    ASSERT_EQ(Bar()->value(), Bar()->maximum());
    ASSERT_GT(Bar()->maximum(), 100) << "the text should fill many screens of the box";
    ASSERT_GT(Box()->document()->blockCount(), 20) << "the dots should be in pieces";
    if (c.scrolled == Scrolled::kToTheTop)
        Bar()->setValue(0);
    const qreal before = WrapWidth();

    ASSERT_EQ(SetCtrlAttribute(panel_, kBox, ATTR_WIDTH, c.width), 0);
    // Once the box wraps at its new width and its pieces were made again for it.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return WrapWidth() != before && LaidOutAt(WrapWidth()); }, kWaitMs))
        << "not wrapped anew at width " << c.width;

    EXPECT_EQ(mirx::ui::HeldText(Box()->document()).toStdString(), text);
    if (c.scrolled == Scrolled::kToTheEnd) {
        EXPECT_EQ(Bar()->value(), Bar()->maximum())
            << "the scroll bar at " << Bar()->value() << " of " << Bar()->maximum();
        EXPECT_TRUE(NewestInView()) << "the newest text is out of view";
    } else {
        EXPECT_EQ(Bar()->value(), 0) << "a box read from the top was scrolled away";
        EXPECT_FALSE(NewestInView());
    }
    // And the next append is shown at the end, in view.
    ASSERT_EQ(SetCtrlVal(panel_, kBox, "\nnext"), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return NewestInView(); }, kWaitMs));
    EXPECT_EQ(Bar()->value(), Bar()->maximum());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, DisplayBoxResize, ::testing::Values(
    ResizeCase{"AtTheEndNarrower", Scrolled::kToTheEnd, 173},
    ResizeCase{"AtTheEndMuchNarrower", Scrolled::kToTheEnd, 90},
    ResizeCase{"AtTheEndWider", Scrolled::kToTheEnd, 420},
    ResizeCase{"AtTheTopNarrower", Scrolled::kToTheTop, 173},
    ResizeCase{"AtTheTopWider", Scrolled::kToTheTop, 420}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// What makes a display box wrap its text anew, and how the text came in.
enum class Rewrapped { kByItsScrollBar, kByAResize };

struct RewrapCase {
    const char* name;
    Rewrapped by;
    bool appended;  // piece by piece, as a download writes it; else set whole
    bool limited;   // a longest text exactly as long as the text
};

class DisplayBoxRewrap : public DisplayBox, public ::testing::WithParamInterface<RewrapCase> {};

// The pieces are the box's own: the control holds the program's text, whole and without their
// breaks, and wrapping it anew is no change of the value (no event, nothing cut at the limit).
TEST_P(DisplayBoxRewrap, HoldsTheProgramsTextAndRaisesNoEvent) {
    const RewrapCase& c = GetParam();
    const std::string text = DownloadText();
    Open(120, c.limited ? R"(, "maxLength": )" + std::to_string(text.size()) : "");
    if (c.appended) {
        for (std::size_t at = 0; at < text.size(); at += 97) {
            ASSERT_EQ(SetCtrlVal(panel_, kBox, text.substr(at, 97).c_str()), 0);
            if (at % (97 * 8) == 0)
                ProcessSystemEvents();
        }
    } else {
        ASSERT_EQ(ResetTextBox(panel_, kBox, text.c_str()), 0);
    }
    // The scroll bar the text needs narrows the box: the pieces are made again at that width.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Bar()->isVisible() && LaidOutAt(WrapWidth()); }, kWaitMs));
    if (c.by == Rewrapped::kByAResize) {
        const qreal before = WrapWidth();
        ASSERT_EQ(SetCtrlAttribute(panel_, kBox, ATTR_WIDTH, 173), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return WrapWidth() != before && LaidOutAt(WrapWidth()); },
                                    kWaitMs));
    }
    ASSERT_GT(Box()->document()->blockCount(), 20) << "the dots should be in pieces";

    EXPECT_TRUE(Held() == text) << "the control holds " << Held().size() << " bytes of the "
                                << text.size() << " the program wrote";
    int lines = 0;
    ASSERT_EQ(GetNumTextBoxLines(panel_, kBox, &lines), 0);
    EXPECT_EQ(lines, 5);
    std::string last;
    ASSERT_EQ(GetTextBoxLine(panel_, kBox, 4, &last), 0);
    EXPECT_EQ(last, "Firmeware Update successful!");
    EXPECT_EQ(mirx::ui::HeldText(Box()->document()).toStdString(), text);
    EXPECT_THAT(Codes(panel_, kBox), ::testing::IsEmpty()) << "the program's text raised events";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, DisplayBoxRewrap, ::testing::Values(
    RewrapCase{"SetWholeThenItsScrollBar", Rewrapped::kByItsScrollBar, false, false},
    RewrapCase{"SetWholeThenResized", Rewrapped::kByAResize, false, false},
    RewrapCase{"AppendedThenResized", Rewrapped::kByAResize, true, false},
    RewrapCase{"AtItsLimitThenItsScrollBar", Rewrapped::kByItsScrollBar, false, true},
    RewrapCase{"AppendedToItsLimitThenResized", Rewrapped::kByAResize, true, true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Ways a program sets a box to the text it holds.
enum class SetBy { kReset, kReplaceEveryLine };

struct SameTextCase {
    const char* name;
    std::string text;
    int height;  // small enough that the text scrolls
    SetBy by;
};

class DisplayBoxSameText : public DisplayBox, public ::testing::WithParamInterface<SameTextCase> {};

TEST_P(DisplayBoxSameText, RebuildsNothingAndStaysWhereItWasScrolled) {
    const SameTextCase& c = GetParam();
    Open(c.height);
    ASSERT_EQ(ResetTextBox(panel_, kBox, c.text.c_str()), 0);
    ASSERT_EQ(mirx::ui::HeldText(Box()->document()).toStdString(), c.text);
    // Settled: with the scroll bar the text needs, the pieces made at the width it leaves.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Bar()->isVisible() && Bar()->maximum() >= 2 && LaidOutAt(WrapWidth()); },
        kWaitMs))
        << "the text should not fit the box";
    // Scrolled by the reader to somewhere in the middle.
    Bar()->setValue(Bar()->maximum() / 2);
    const int top = TopPosition();
    ASSERT_GT(top, 0);
    const int blocks = Box()->document()->blockCount();

    QSignalSpy edits(Box()->document(), &QTextDocument::contentsChange);
    ASSERT_TRUE(edits.isValid());
    for (int round = 0; round < 2; ++round) {
        if (c.by == SetBy::kReset) {
            ASSERT_EQ(ResetTextBox(panel_, kBox, c.text.c_str()), 0);
        } else {
            int lines = 0;
            ASSERT_EQ(GetNumTextBoxLines(panel_, kBox, &lines), 0);
            for (int line = 0; line < lines; ++line) {
                std::string held;
                ASSERT_EQ(GetTextBoxLine(panel_, kBox, line, &held), 0);
                ASSERT_EQ(ReplaceTextBoxLine(panel_, kBox, line, held.c_str()), 0);
            }
        }
        ProcessSystemEvents();
    }
    std::string held;
    ASSERT_EQ(GetCtrlVal(panel_, kBox, &held), 0);
    EXPECT_EQ(held, c.text);
    EXPECT_EQ(edits.count(), 0) << "the box was rebuilt for the text it showed";
    EXPECT_EQ(Box()->document()->blockCount(), blocks);
    EXPECT_EQ(TopPosition(), top) << "scrolled away from where the reader left it";

    // Another text is put in place, so the spy above sees what a rebuild does.
    ASSERT_EQ(ResetTextBox(panel_, kBox, (c.text + "!").c_str()), 0);
    EXPECT_GT(edits.count(), 0);
    EXPECT_EQ(mirx::ui::HeldText(Box()->document()).toStdString(), c.text + "!");
}

const std::string kCalibrationInfo =
    "MIRX 75 sensor\nPixel pitch 4.608 mm\nRange 73 mm\nResolution 0.01 mm\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, DisplayBoxSameText, ::testing::Values(
    SameTextCase{"CalibrationInfoReset", kCalibrationInfo, 40, SetBy::kReset},
    SameTextCase{"CalibrationInfoLineByLine", kCalibrationInfo, 40, SetBy::kReplaceEveryLine},
    SameTextCase{"ADownloadInPiecesReset", DownloadText(), 120, SetBy::kReset},
    SameTextCase{"ADownloadInPiecesLineByLine", DownloadText(), 120, SetBy::kReplaceEveryLine}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace ui_test
