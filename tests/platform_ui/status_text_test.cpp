// A status box that a long download writes a dot per record into: every character is shown,
// wrapped at the box's width as one paragraph would be, the newest in view, while what an append
// lays out again stays a few lines whatever came before it.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/wrap_breaks.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

enum Box { kStatus = 1, kReference };

// The lines the box draws, top to bottom; a line that ends a paragraph of the text ends in '|'.
std::vector<QString> DrawnLines(QPlainTextEdit* box) {
    std::vector<QString> lines;
    QTextDocument* doc = box->document();
    for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
        doc->documentLayout()->blockBoundingRect(b);
        const QTextLayout* layout = b.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines.push_back(b.text().mid(line.textStart(), line.textLength()));
        }
        if (b.userState() != mirx::ui::kWrapBreakState && !lines.empty())
            lines.back() += QLatin1Char('|');
    }
    return lines;
}

int MostLinesOfABlock(QPlainTextEdit* box) {
    int most = 0;
    QTextDocument* doc = box->document();
    for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
        doc->documentLayout()->blockBoundingRect(b);
        most = std::max(most, b.layout()->lineCount());
    }
    return most;
}

struct LongTextCase {
    const char* name;
    std::string piece;  // appended piece by piece, as a download writes it
    int pieces;
    bool shownFirst;  // false: written while the panel is hidden, shown afterwards
};

// The status box and, beside it with the same size, an input box of the same kind that is given
// the whole text at once: the toolkit's own wrapping of it is what the status box must show.
class StatusAndReference : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        panel_ = Load(PanelFile({
            R"({"id": 1, "kind": "text_box", "top": 10, "left": 10, "width": 260,
                "height": 120, "indicator": true})",
            R"({"id": 2, "kind": "text_box", "top": 140, "left": 10, "width": 260,
                "height": 120})",
        }));
        ASSERT_GT(panel_, 0);
    }
    QPlainTextEdit* Widget(int box) {
        // A look through the inspector puts what is still to be shown in place.
        return static_cast<QPlainTextEdit*>(ui_inspect::ControlWidget(panel_, box));
    }
    std::string Held(int box) {
        std::string text;
        EXPECT_EQ(GetCtrlVal(panel_, box, &text), 0);
        return text;
    }
    void ExpectDrawnAsTheReference() {
        QPlainTextEdit* status = Widget(kStatus);
        QPlainTextEdit* reference = Widget(kReference);
        const QString text = mirx::ui::HeldText(status->document());
        EXPECT_TRUE(text == reference->toPlainText())
            << "the box reads as " << text.size() << " characters, its text has "
            << reference->toPlainText().size();
        // Once both have settled at their width, with the scroll bars they need.
        std::vector<QString> drawn;
        std::vector<QString> wanted;
        (void)QTest::qWaitFor(
            [&] {
                drawn = DrawnLines(status);
                wanted = DrawnLines(reference);
                return drawn == wanted;
            },
            10000);
        ASSERT_GT(wanted.size(), 40u) << "the text should wrap into many lines";
        const auto apart = std::mismatch(drawn.begin(), drawn.end(), wanted.begin(), wanted.end());
        EXPECT_TRUE(apart.first == drawn.end() && apart.second == wanted.end())
            << "line " << (apart.first - drawn.begin()) << " of " << drawn.size() << " drawn as \""
            << (apart.first == drawn.end() ? QString() : *apart.first).toStdString()
            << "\", one paragraph wraps it as \""
            << (apart.second == wanted.end() ? QString() : *apart.second).toStdString() << "\" ("
            << wanted.size() << " lines)";
        // An append lays out the last block again: that stays a few lines long.
        EXPECT_LE(MostLinesOfABlock(status), 8);
    }
    int panel_ = 0;
};

class LongStatusText : public StatusAndReference,
                       public ::testing::WithParamInterface<LongTextCase> {};

TEST_P(LongStatusText, IsShownWholeWrappedAsOneParagraphAndInPiecesOfAFewLines) {
    const LongTextCase& c = GetParam();
    if (c.shownFirst) {
        ASSERT_EQ(DisplayPanel(panel_), 0);
    }
    std::string held;
    for (int i = 0; i < c.pieces; ++i) {
        ASSERT_EQ(SetCtrlVal(panel_, kStatus, c.piece.c_str()), 0);
        held += c.piece;
        if (i % 97 == 0)
            QApplication::processEvents();  // some appends are drawn apart, as in a download
    }
    EXPECT_TRUE(Held(kStatus) == held);  // the control holds every character, without breaks
    ASSERT_EQ(ResetTextBox(panel_, kReference, held.c_str()), 0);
    if (!c.shownFirst) {
        ASSERT_EQ(DisplayPanel(panel_), 0);
    }
    ExpectDrawnAsTheReference();

    // The newest character is in view, the scroll bar at its end.
    QPlainTextEdit* status = Widget(kStatus);
    QTextCursor end(status->document());
    end.movePosition(QTextCursor::End);
    EXPECT_TRUE(status->viewport()->rect().contains(status->cursorRect(end)));
    EXPECT_EQ(status->verticalScrollBar()->value(), status->verticalScrollBar()->maximum());

    // At another width the text is wrapped anew, as one paragraph again.
    for (int box : {kStatus, kReference})
        ASSERT_EQ(SetCtrlAttribute(panel_, box, ATTR_WIDTH, 173), 0);
    ExpectDrawnAsTheReference();
    ASSERT_EQ(SetCtrlVal(panel_, kStatus, c.piece.c_str()), 0);
    held += c.piece;
    ASSERT_EQ(ResetTextBox(panel_, kReference, held.c_str()), 0);
    ExpectDrawnAsTheReference();

    // "Clear window" empties it, and what follows starts afresh.
    ASSERT_EQ(ResetTextBox(panel_, kStatus, ""), 0);
    EXPECT_EQ(Held(kStatus), "");
    EXPECT_EQ(Widget(kStatus)->document()->blockCount(), 1);
    EXPECT_EQ(mirx::ui::HeldText(Widget(kStatus)->document()), QString());
    ASSERT_EQ(SetCtrlVal(panel_, kStatus, "next"), 0);
    EXPECT_EQ(mirx::ui::HeldText(Widget(kStatus)->document()), QStringLiteral("next"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, LongStatusText, ::testing::Values(
    LongTextCase{"DotsOfADownload", ".", 20000, true},
    LongTextCase{"DotsWrittenWhileHidden", ".", 6000, false},
    LongTextCase{"WordsAndBlanks", "record 0x1F40 programmed, ", 700, true},
    LongTextCase{"LinesBetweenTheDots", "........................................\n", 300, true},
    LongTextCase{"PathsWithoutBlanks", "/home/technician/firmware/MIRX-Firmware.s19", 400, true},
    LongTextCase{"EightBitText", "\xB5m\xB5m\xB5m ", 2000, true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

enum class FontChange { kTextSizeAttribute, kStyleSheet, kSetFont };

struct FontCase {
    const char* name;
    FontChange how;
};

// A box given another font while it holds a long paragraph wraps it anew, as one paragraph.
class StatusBoxNewFont : public StatusAndReference,
                         public ::testing::WithParamInterface<FontCase> {};

TEST_P(StatusBoxNewFont, WrapsTheTextAnewAsOneParagraph) {
    ASSERT_EQ(DisplayPanel(panel_), 0);
    // Scroll bars that come and go would resize the boxes: the font alone changes here.
    for (int box : {kStatus, kReference})
        Widget(box)->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    std::string held = "Download of new firmware.\n";
    ASSERT_EQ(SetCtrlVal(panel_, kStatus, held.c_str()), 0);
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(SetCtrlVal(panel_, kStatus, "."), 0);
        held += '.';
        if (i % 97 == 0)
            QApplication::processEvents();
    }
    ASSERT_EQ(ResetTextBox(panel_, kReference, held.c_str()), 0);
    ExpectDrawnAsTheReference();
    ASSERT_GT(Widget(kStatus)->document()->blockCount(), 3) << "the dots should be in pieces";

    for (int box : {kStatus, kReference}) {
        switch (GetParam().how) {
            case FontChange::kTextSizeAttribute:
                ASSERT_EQ(SetCtrlAttribute(panel_, box, ATTR_TEXT_POINT_SIZE, 17), 0);
                break;
            case FontChange::kStyleSheet:
                Widget(box)->setStyleSheet(QStringLiteral("font-size: 17px"));
                break;
            case FontChange::kSetFont: {
                QFont bold = Widget(box)->font();
                bold.setBold(true);
                Widget(box)->setFont(bold);
                break;
            }
        }
    }
    ExpectDrawnAsTheReference();
    // What follows is broken at the new font's lines as well.
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(SetCtrlVal(panel_, kStatus, "."), 0);
        held += '.';
    }
    ASSERT_EQ(ResetTextBox(panel_, kReference, held.c_str()), 0);
    ExpectDrawnAsTheReference();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, StatusBoxNewFont, ::testing::Values(
    FontCase{"TextSizeAttribute", FontChange::kTextSizeAttribute},
    FontCase{"StyleSheet", FontChange::kStyleSheet},
    FontCase{"SetFont", FontChange::kSetFont}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

class StatusBoxCopy : public UiTest {};

// What a technician copies out of the box reads as the box shows it, without the pieces' breaks.
TEST_F(StatusBoxCopy, ASelectionReadsAsTheText) {
    const int panel = Show({R"({"id": 1, "kind": "text_box", "top": 10, "left": 10,
                                "width": 200, "height": 80, "indicator": true})"});
    ASSERT_GT(panel, 0);
    std::string held = "Download of new firmware.\n";
    for (int i = 0; i < 3000; ++i)
        held += '.';
    held += "\nFirmeware Update successful!";
    ASSERT_EQ(SetCtrlVal(panel, 1, held.c_str()), 0);
    auto* box = static_cast<QPlainTextEdit*>(ui_inspect::ControlWidget(panel, 1));
    ASSERT_GT(box->document()->blockCount(), 3) << "the dots should be in pieces";

    box->selectAll();
    box->copy();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), held);

    // A part of it: from inside the dots to inside the last line.
    QTextCursor part = box->textCursor();
    part.setPosition(30);
    part.setPosition(box->document()->characterCount() - 9, QTextCursor::KeepAnchor);
    box->setTextCursor(part);
    box->copy();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              held.substr(30, held.size() - 30 - 8));
}

}  // namespace
}  // namespace ui_test
