#include "platform/ui/text_box_widget.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <vector>

#include "platform/ui/wrap_breaks.h"

namespace mirx::ui {

namespace {

// Lines of a piece: an append lays out and repaints the last piece again, so at most about this
// many.
constexpr int kLinesPerPiece = 2;
// Characters of a piece while the box has no width yet (a panel not shown): it is broken again
// where it wraps once it has one.
constexpr int kCharsPerUnwrappedPiece = 1024;
// A line at least this wide is one the box does not wrap (yet).
constexpr qreal kNoWrapWidth = 1e8;

}  // namespace

TextBoxWidget::TextBoxWidget(QWidget* parent, bool display)
    : QPlainTextEdit(parent), display_(display) {
    // Nobody undoes a status text; its history would only grow with every append.
    if (display)
        setUndoRedoEnabled(false);
}

qreal TextBoxWidget::WrapWidth() const {
    const QTextBlock last = document()->lastBlock();
    document()->documentLayout()->blockBoundingRect(last);  // lays it out if it is not
    const QTextLayout* lines = last.layout();
    return lines->lineCount() > 0 ? lines->lineAt(0).width() : 0;
}

bool TextBoxWidget::PiecesAreStale() const {
    return display_ && hasBreaks_ && WrapWidth() != brokenAt_;
}

void TextBoxWidget::AppendText(const QString& text) {
    if (PiecesAreStale())
        Rewrap();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const int first = cursor.blockNumber();
    cursor.insertText(text);
    if (display_)
        BreakLongBlocks(first);
    // The newest text in view, as a status box should show it. The last block is laid out
    // first: the scroll range counts the lines it wraps into only once it has been.
    document()->documentLayout()->blockBoundingRect(document()->lastBlock());
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TextBoxWidget::ReplaceText(const QString& text) {
    setPlainText(text);
    hasBreaks_ = false;
    if (display_)
        BreakLongBlocks(0);
}

QString TextBoxWidget::HeldText() const {
    return mirx::ui::HeldText(document());
}

void TextBoxWidget::BreakLongBlocks(int first) {
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    std::vector<int> breaks;
    for (QTextBlock b = document()->findBlockByNumber(first); b.isValid(); b = b.next()) {
        layout->blockBoundingRect(b);  // lays the block out at the box's width
        const QTextLayout* lines = b.layout();
        if (lines->lineCount() == 0)
            continue;
        brokenAt_ = lines->lineAt(0).width();
        if (brokenAt_ >= kNoWrapWidth) {
            if (b.length() <= kCharsPerUnwrappedPiece)
                continue;
            const QString text = b.text();
            for (int at = kCharsPerUnwrappedPiece; at < text.size();
                 at += kCharsPerUnwrappedPiece) {
                breaks.push_back(b.position() + (text[at].isLowSurrogate() ? at - 1 : at));
            }
            continue;
        }
        for (int i = kLinesPerPiece; i < lines->lineCount(); i += kLinesPerPiece)
            breaks.push_back(b.position() + lines->lineAt(i).textStart());
    }
    if (breaks.empty())
        return;
    // From the last back to the first, so that the positions before each stay as they were. A
    // new break only clears the layouts it touches; what is drawn is laid out again when drawn.
    QTextCursor cursor(document());
    for (auto at = breaks.rbegin(); at != breaks.rend(); ++at) {
        cursor.setPosition(*at);
        const int ownEnd = cursor.block().userState();
        cursor.insertBlock();
        cursor.block().setUserState(ownEnd);  // the rest ends as the whole block did
        cursor.block().previous().setUserState(kWrapBreakState);
    }
    hasBreaks_ = true;
}

void TextBoxWidget::Rewrap() {
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    const int value = bar->value();
    ReplaceText(HeldText());
    document()->documentLayout()->blockBoundingRect(document()->lastBlock());
    bar->setValue(atEnd ? bar->maximum() : value);
}

void TextBoxWidget::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    if (PiecesAreStale())
        Rewrap();
}

void TextBoxWidget::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    const bool newFont =
        event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange;
    if (newFont && display_ && hasBreaks_)
        Rewrap();
}

QMimeData* TextBoxWidget::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(mirx::ui::HeldText(document(), cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

}  // namespace mirx::ui
