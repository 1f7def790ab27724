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
#include <map>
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

namespace ui_test {
namespace {

// A mouse event as the window system delivers it, with the buttons held after it.
void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void Click(QWidget* w, QPoint at) {
    Mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void DoubleClick(QWidget* w, QPoint at) {
    Click(w, at);
    Mouse(w, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

enum class Gesture {
    kTripleClick,
    kTripleClickAndDrag,
    kDoubleClick,
    kDoubleClickAndDrag,
    kDrag,
    kSelectAll,
    kKeys
};

struct SelectionCase {
    const char* name;
    std::string piece;  // the paragraph, appended piece by piece as a download writes it
    int pieces;
    Gesture gesture;
    // Where the gesture starts and ends: a line of the paragraph, counted from its top, and a
    // share of the line's width (above 1: right of its end).
    int fromLine;  // -1: the closing line
    double fromX;
    int toLine;
    double toX;
    const char* keys = "";  // kKeys: pressed with Shift, E(nd) H(ome) D(own) U(p) R(ight) L(eft)
};

// The status box, and a plain box of the same size, font and settings given the same text at
// once: what a technician selects in the status box, sees selected and copies out of it must be
// what the plain box gives for the same gesture.
class StatusBoxSelection : public UiTest, public ::testing::WithParamInterface<SelectionCase> {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        panel_ = Show({R"({"id": 1, "kind": "text_box", "top": 10, "left": 10, "width": 260,
                           "height": 300, "indicator": true})"});
        ASSERT_GT(panel_, 0);
        status_ = static_cast<QPlainTextEdit*>(ui_inspect::ControlWidget(panel_, 1));
    }
    // The heading, the paragraph written piece by piece, a closing line; the plain box beside it.
    void Fill(const SelectionCase& c) {
        held_ = "Download of new firmware.\n";
        ASSERT_EQ(SetCtrlVal(panel_, 1, held_.c_str()), 0);
        for (int i = 0; i < c.pieces; ++i) {
            ASSERT_EQ(SetCtrlVal(panel_, 1, c.piece.c_str()), 0);
            held_ += c.piece;
            if (i % 97 == 0)
                QApplication::processEvents();
        }
        const std::string last = "\nFirmware Update successful!";
        ASSERT_EQ(SetCtrlVal(panel_, 1, last.c_str()), 0);
        held_ += last;
        MakePlain();
    }
    void MakePlain() {
        plain_ = new QPlainTextEdit(status_->parentWidget());
        plain_->setReadOnly(status_->isReadOnly());
        plain_->setTextInteractionFlags(status_->textInteractionFlags());
        plain_->setLineWrapMode(status_->lineWrapMode());
        plain_->setWordWrapMode(status_->wordWrapMode());
        plain_->setFont(status_->font());
        plain_->setFrameStyle(status_->frameStyle());
        plain_->verticalScrollBar()->setStyle(status_->verticalScrollBar()->style());
        plain_->setGeometry(status_->geometry().translated(status_->width() + 10, 0));
        plain_->setPlainText(QString::fromLatin1(held_));
        plain_->show();
    }
    // Both laid out alike, the paragraph's first line at the top of both.
    void Settle() {
        const bool alike = QTest::qWaitFor(
            [&] {
                return DrawnLines(status_) == DrawnLines(plain_) &&
                       plain_->viewport()->size() == status_->viewport()->size();
            },
            10000);
        ASSERT_TRUE(alike) << "the boxes should show the same lines";
        for (QPlainTextEdit* box : {status_, plain_})
            box->verticalScrollBar()->setValue(1);
    }
    // The point on a line of the paragraph in the plain box; the same point in the status box.
    // Line -1 is the closing line.
    QPoint At(int line, double share) {
        QTextBlock paragraph = plain_->document()->findBlockByNumber(line < 0 ? 2 : 1);
        plain_->document()->documentLayout()->blockBoundingRect(paragraph);
        line = std::max(line, 0);
        const QTextLine l = paragraph.layout()->lineAt(line);
        EXPECT_TRUE(l.isValid()) << "the paragraph has no line " << line;
        QTextCursor start(paragraph);
        start.setPosition(paragraph.position() + l.textStart());
        const QRect caret = plain_->cursorRect(start);
        return QPoint(caret.left() + static_cast<int>(l.naturalTextWidth() * share),
                      caret.center().y());
    }
    void Perform(QPlainTextEdit* box, const SelectionCase& c) {
        QWidget* v = box->viewport();
        const QPoint from = At(c.fromLine, c.fromX);
        const QPoint to = At(c.toLine, c.toX);
        switch (c.gesture) {
            case Gesture::kTripleClick:
            case Gesture::kTripleClickAndDrag:
                DoubleClick(v, from);
                Mouse(v, QEvent::MouseButtonPress, from, Qt::LeftButton);
                if (c.gesture == Gesture::kTripleClickAndDrag)
                    Mouse(v, QEvent::MouseMove, to, Qt::LeftButton);
                Mouse(v, QEvent::MouseButtonRelease, to, Qt::NoButton);
                break;
            case Gesture::kDoubleClick:
                DoubleClick(v, from);
                break;
            case Gesture::kDrag:
                Mouse(v, QEvent::MouseButtonPress, from, Qt::LeftButton);
                Mouse(v, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
                Mouse(v, QEvent::MouseMove, to, Qt::LeftButton);
                Mouse(v, QEvent::MouseButtonRelease, to, Qt::NoButton);
                break;
            case Gesture::kSelectAll:
                box->selectAll();
                break;
            case Gesture::kDoubleClickAndDrag:
                Click(v, from);
                Mouse(v, QEvent::MouseButtonDblClick, from, Qt::LeftButton);
                Mouse(v, QEvent::MouseMove, to, Qt::LeftButton);
                Mouse(v, QEvent::MouseButtonRelease, to, Qt::NoButton);
                break;
            case Gesture::kKeys:
                // A status box lets only the mouse select; where a box lets the keyboard
                // select as well, the keys step over the pieces' breaks as over wrapped lines.
                box->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                             Qt::TextSelectableByKeyboard);
                Click(v, from);
                box->setFocus();
                for (const char* k = c.keys; *k; ++k) {
                    static const std::map<char, Qt::Key> keys = {
                        {'E', Qt::Key_End}, {'H', Qt::Key_Home},  {'D', Qt::Key_Down},
                        {'U', Qt::Key_Up},  {'R', Qt::Key_Right}, {'L', Qt::Key_Left}};
                    QTest::keyClick(box, keys.at(*k), Qt::ShiftModifier);
                }
                break;
        }
    }
    static std::string Copied(QPlainTextEdit* box) {
        QApplication::clipboard()->clear();
        box->copy();
        return QApplication::clipboard()->text().toStdString();
    }
    int panel_ = 0;
    QPlainTextEdit* status_ = nullptr;
    QPlainTextEdit* plain_ = nullptr;
    std::string held_;
};

TEST_P(StatusBoxSelection, SelectsCopiesAndDrawsAsAPlainBox) {
    const SelectionCase& c = GetParam();
    Fill(c);
    Settle();
    ASSERT_GT(status_->document()->blockCount(), 6) << "the paragraph should be in pieces";
    for (QPlainTextEdit* box : {status_, plain_}) {
        Perform(box, c);
        box->clearFocus();  // both drawn without focus
    }
    const std::string wanted = Copied(plain_);
    ASSERT_FALSE(wanted.empty()) << "the gesture should select something";
    const std::string copied = Copied(status_);
    auto lineEnds = [](const std::string& t) { return std::count(t.begin(), t.end(), '\n'); };
    auto ends = [](const std::string& t) {
        return t.size() <= 40 ? t : t.substr(0, 20) + "..." + t.substr(t.size() - 20);
    };
    EXPECT_TRUE(copied == wanted) << "copied " << copied.size() << " characters ("
                                  << lineEnds(copied) << " line ends) \"" << ends(copied)
                                  << "\", a plain box " << wanted.size() << " (" << lineEnds(wanted)
                                  << ") \"" << ends(wanted) << "\"";
    // The selection as drawn, once both have drawn it.
    QImage drawn;
    QImage shown;
    (void)QTest::qWaitFor(
        [&] {
            drawn = status_->viewport()->grab().toImage();
            shown = plain_->viewport()->grab().toImage();
            return drawn == shown;
        },
        5000);
    ASSERT_EQ(drawn.size(), shown.size());
    int apart = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (drawn.pixel(x, y) != shown.pixel(x, y)) {
                if (apart++ == 0)
                    first = QPoint(x, y);
            }
        }
    }
    EXPECT_EQ(apart, 0) << "pixels drawn otherwise than in a plain box, the first at (" << first.x()
                        << ", " << first.y() << ")";
}

const std::string kDot = ".";
const std::string kWords = "record 0x1F40 programmed, ";
const std::string kPath = "/home/technician/firmware/MIRX-Firmware.s19";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, StatusBoxSelection, ::testing::Values(
    SelectionCase{"TripleClickOnDots", kDot, 5000, Gesture::kTripleClick, 5, 0.5, 5, 0.5},
    SelectionCase{"TripleClickOnWords", kWords, 400, Gesture::kTripleClick, 3, 0.3, 3, 0.3},
    SelectionCase{"TripleClickAndDragToTheNextLine", kDot, 700, Gesture::kTripleClickAndDrag, 2, 0.5, -1, 0.5},
    SelectionCase{"DoubleClickOnAPathAcrossABreak", kPath, 200, Gesture::kDoubleClick, 1, 0.99, 1, 0.99},
    SelectionCase{"DoubleClickOnDots", kDot, 3000, Gesture::kDoubleClick, 3, 0.5, 3, 0.5},
    SelectionCase{"DragAcrossBreaks", kDot, 3000, Gesture::kDrag, 2, 0.3, 9, 0.6},
    SelectionCase{"DragToRightOfALineEnd", kWords, 400, Gesture::kDrag, 0, 0.5, 5, 1.5},
    SelectionCase{"DragFromRightOfALineEnd", kDot, 3000, Gesture::kDrag, 1, 1.5, 6, 0.2},
    SelectionCase{"DragFromRightOfALineEndOfWords", kWords, 400, Gesture::kDrag, 1, 1.5, 6, 0.2},
    SelectionCase{"DragToAPieceStart", kDot, 3000, Gesture::kDrag, 0, 0.5, 4, 0.0},
    SelectionCase{"SelectAllOfDots", kDot, 5000, Gesture::kSelectAll, 0, 0, 0, 0},
    SelectionCase{"SelectAllOfWords", kWords, 400, Gesture::kSelectAll, 0, 0, 0, 0},
    SelectionCase{"DoubleClickAndDragOverAPath", kPath, 200, Gesture::kDoubleClickAndDrag, 1, 0.5, 6, 0.3},
    SelectionCase{"DoubleClickAndDragToAWordAcrossABreak", kPath, 200, Gesture::kDoubleClickAndDrag, 1, 0.5, 3, 0.99},
    SelectionCase{"ShiftEndAndDownOnDots", kDot, 3000, Gesture::kKeys, 2, 0.5, 2, 0.5, "EDD"},
    SelectionCase{"ShiftEndOnAPieceEndOfWords", kWords, 400, Gesture::kKeys, 1, 0.5, 1, 0.5, "E"},
    SelectionCase{"ShiftHomeOnAPieceStart", kDot, 3000, Gesture::kKeys, 4, 0.5, 4, 0.5, "HUH"},
    SelectionCase{"ShiftRightOverABreak", kDot, 3000, Gesture::kKeys, 1, 0.97, 1, 0.97, "RRR"},
    SelectionCase{"ShiftLeftOverABreak", kDot, 3000, Gesture::kKeys, 2, 0.01, 2, 0.01, "LLL"},
    SelectionCase{"ShiftDownFromRightOfAPieceEnd", kWords, 400, Gesture::kKeys, 1, 1.5, 1, 1.5, "DD"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace ui_test
