#include "platform/ui/text_box_widget.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimerEvent>
#include <algorithm>
#include <tuple>
#include <utility>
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

bool EndsAtBreak(const QTextBlock& b) {
    return b.isValid() && b.userState() == kWrapBreakState && b.next().isValid();
}

// The first piece of the paragraph the block is a piece of.
QTextBlock FirstPiece(QTextBlock b) {
    while (EndsAtBreak(b.previous()))
        b = b.previous();
    return b;
}

// Where a selection of whole paragraphs that reaches up to at ends: past the end of the
// paragraph it reaches into (at lies just past a piece's or a paragraph's end, or at the end).
int ParagraphEnd(const QTextDocument* document, int at) {
    QTextBlock b = document->findBlock(at);
    if (at == b.position() && b.previous().isValid())
        b = b.previous();
    while (EndsAtBreak(b))
        b = b.next();
    return std::min(b.position() + b.length(), document->characterCount() - 1);
}

// The word a double click at a position selects, over the pieces it runs across: the toolkit's
// own choice of the word, made in the text of the pieces joined. The pieces looked at double
// until the word ends inside them, so a run of dots costs a few passes, not one a piece.
std::pair<int, int> WordAt(const QTextDocument* document, int at) {
    QTextBlock first = document->findBlock(at);
    QTextBlock last = first;
    for (int more = 1;; more *= 2) {
        QString text;
        for (QTextBlock b = first;; b = b.next()) {
            text += b.text();
            if (b == last)
                break;
        }
        QTextDocument joined;
        joined.setPlainText(text);
        QTextCursor word(&joined);
        word.setPosition(at - first.position());
        word.select(QTextCursor::WordUnderCursor);
        const bool cutBefore = word.selectionStart() == 0 && EndsAtBreak(first.previous());
        const bool cutAfter = word.selectionEnd() == text.size() && EndsAtBreak(last);
        if (!cutBefore && !cutAfter) {
            // Back to the document's positions; an end at a piece's break lies past it.
            auto place = [&](int offset) {
                QTextBlock b = first;
                while (b != last && offset >= b.length() - 1) {
                    offset -= b.length() - 1;
                    b = b.next();
                }
                return b.position() + offset;
            };
            return {place(word.selectionStart()), place(word.selectionEnd())};
        }
        for (int i = 0; i < more && cutBefore && EndsAtBreak(first.previous()); ++i)
            first = first.previous();
        for (int i = 0; i < more && cutAfter && EndsAtBreak(last); ++i)
            last = last.next();
    }
}

// The place before the last character of a piece, from its end.
int Landed(const QTextDocument* document, int at) {
    const QTextBlock b = document->findBlock(at);
    if (!EndsAtBreak(b) || at != b.position() + b.length() - 1 || b.length() < 2)
        return at;
    const QString text = b.text();
    return at - (text.size() >= 2 && text.back().isLowSurrogate() ? 2 : 1);
}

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
        Rewrap(AtEnd());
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

bool TextBoxWidget::AtEnd() const {
    const QScrollBar* bar = verticalScrollBar();
    return bar->value() == bar->maximum();
}

void TextBoxWidget::Rewrap(bool atEnd) {
    // Laid out anew, not edited: this happens outside any call of the program (a resize, the
    // scroll bar the text comes to need, a new font), and what the control holds stays as the
    // program wrote it, without the pieces' breaks.
    const QSignalBlocker block(this);
    QScrollBar* bar = verticalScrollBar();
    const int value = bar->value();
    ReplaceText(HeldText());
    document()->documentLayout()->blockBoundingRect(document()->lastBlock());
    bar->setValue(atEnd ? bar->maximum() : value);
}

void TextBoxWidget::resizeEvent(QResizeEvent* event) {
    // Read before the toolkit's own resize, which may squeeze the scroll range so that a box at
    // its end no longer reads as one.
    const bool atEnd = AtEnd();
    QPlainTextEdit::resizeEvent(event);
    if (PiecesAreStale())
        Rewrap(atEnd);
}

void TextBoxWidget::changeEvent(QEvent* event) {
    const bool atEnd = AtEnd();
    QPlainTextEdit::changeEvent(event);
    const bool newFont =
        event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange;
    if (newFont && display_ && hasBreaks_)
        Rewrap(atEnd);
}

void TextBoxWidget::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    const QTextCursor selection = textCursor();
    if (!display_ || !hasBreaks_ || !selection.hasSelection())
        return;
    // The toolkit marks a selected paragraph end with a narrow block right of the paragraph's
    // last line, and marks the blanks that end it. A piece's end is none: as in a line that wraps
    // on, the selection ends where the line's text does, before its blanks.
    const QBrush background = viewport()->palette().brush(viewport()->backgroundRole());
    QPainter painter(viewport());
    painter.setClipRect(event->rect());
    QPointF offset = contentOffset();
    for (QTextBlock b = firstVisibleBlock(); b.isValid() && offset.y() <= viewport()->height();
         b = b.next()) {
        const QTextLayout* layout = b.layout();
        if (!b.isVisible() || !EndsAtBreak(b) || layout->lineCount() == 0) {
            offset.ry() += blockBoundingRect(b).height();
            continue;
        }
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        const QString text = b.text();
        const int lineEnd = last.textStart() + last.textLength();
        int textEnd = lineEnd;
        while (textEnd > last.textStart() && text[textEnd - 1].isSpace())
            --textEnd;
        const QRectF line = last.naturalTextRect().translated(offset + layout->position());
        // Selected on past its end, a line that wraps on is drawn selected up to its text's end,
        // not over its blanks, and with no block for a paragraph end. So is one selected from
        // before it up to its text's end or into its blanks.
        const int start = selection.selectionStart();
        const int stop = selection.selectionEnd();
        const bool pastItsEnd = stop > b.position() + b.length() - 1;
        const bool fromBefore = start < b.position() + last.textStart();
        if (start <= b.position() + lineEnd && stop >= b.position() + textEnd &&
            (pastItsEnd || fromBefore)) {
            const qreal from = line.right() - (last.cursorToX(lineEnd) - last.cursorToX(textEnd));
            painter.fillRect(
                QRectF(from, line.top(), line.right() + line.height() / 4 - from, line.height()),
                background);
        }
        offset.ry() += blockBoundingRect(b).height();
    }
}

int TextBoxWidget::Hit(QPoint mouse) const {
    // Right of a line that wraps on, a point lands before its last character; right of a piece's
    // last line the toolkit puts it at the piece's end, a place one paragraph does not have.
    QTextCursor at = cursorForPosition(mouse);
    if (mouse.x() > cursorRect(at).left())
        return Landed(document(), at.position());
    return at.position();
}

void TextBoxWidget::MendSelection(QPoint mouse) {
    if (!display_ || !hasBreaks_)
        return;
    const QTextDocument* doc = document();
    QTextCursor cursor = textCursor();
    int anchor = cursor.anchor();
    int position = cursor.position();
    switch (unit_) {
        case Unit::kCharacter: {
            // The anchor was mended where it was set; only the end under the mouse moves.
            const int raw = cursorForPosition(mouse).position();
            if (position == raw) {
                if (anchor == position)
                    anchor = Hit(mouse);
                position = Hit(mouse);
            }
            break;
        }
        case Unit::kWord: {
            // The toolkit's words end at the pieces' breaks. Its choice is made again over the
            // words as they run on: the word clicked first, and the end, start or end, of the
            // word under the mouse that is nearer to it.
            const int under = Hit(mouse);
            if (under >= wordFrom_ && under <= wordTo_) {
                anchor = wordFrom_;
                position = wordTo_;
                break;
            }
            const auto [from, to] = WordAt(doc, under);
            QTextCursor start(document());
            start.setPosition(from);
            QTextCursor end(document());
            end.setPosition(to);
            const QRect left = cursorRect(start);
            const QRect right = cursorRect(end);
            if (from == to || left.top() != right.top()) {
                // A word that wraps leaves the selection as it was.
                anchor = wordAnchor_;
                position = wordPosition_;
                break;
            }
            anchor = under < wordFrom_ ? wordTo_ : wordFrom_;
            position = mouse.x() - left.x() < right.x() - mouse.x() ? from : to;
            break;
        }
        case Unit::kParagraph: {
            const bool forward = anchor <= position;
            int& low = forward ? anchor : position;
            int& high = forward ? position : anchor;
            low = FirstPiece(doc->findBlock(low)).position();
            high = ParagraphEnd(doc, high);
            break;
        }
    }
    wordAnchor_ = anchor;
    wordPosition_ = position;
    if (anchor == cursor.anchor() && position == cursor.position())
        return;
    Select(anchor, position);
}

void TextBoxWidget::Select(int anchor, int position) {
    QTextCursor cursor = textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    // As the toolkit's own selection would, a mended one leaves the view where it is.
    const int across = horizontalScrollBar()->value();
    const int down = verticalScrollBar()->value();
    setTextCursor(cursor);
    horizontalScrollBar()->setValue(across);
    verticalScrollBar()->setValue(down);
}

void TextBoxWidget::mousePressEvent(QMouseEvent* event) {
    const bool third = tripleClick_.isActive() &&
                       (event->position().toPoint() - doubleClickedAt_).manhattanLength() <
                           QApplication::startDragDistance();
    tripleClick_.stop();
    QPlainTextEdit::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // The toolkit takes a third click as one only if its own timer still ran: it then selected
    // the piece under the mouse, its end included.
    const QTextCursor cursor = textCursor();
    const QTextBlock b = document()->findBlock(cursor.selectionStart());
    const bool pieceSelected = cursor.hasSelection() && cursor.selectionStart() == b.position() &&
                               cursor.selectionEnd() == std::min(b.position() + b.length(),
                                                                 document()->characterCount() - 1);
    unit_ = third && pieceSelected ? Unit::kParagraph : Unit::kCharacter;
    MendSelection(event->position().toPoint());
}

void TextBoxWidget::mouseMoveEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseMoveEvent(event);
    if (event->buttons() & Qt::LeftButton)
        MendSelection(event->position().toPoint());
}

void TextBoxWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    tripleClick_.start(QApplication::doubleClickInterval(), this);
    doubleClickedAt_ = event->position().toPoint();
    unit_ = Unit::kWord;
    if (display_ && hasBreaks_) {
        // The word under the mouse as one paragraph has it, wherever the pieces cut it (the
        // toolkit finds none at a piece's end).
        std::tie(wordFrom_, wordTo_) = WordAt(document(), Hit(doubleClickedAt_));
        wordAnchor_ = wordFrom_;
        wordPosition_ = wordTo_;
        Select(wordFrom_, wordTo_);
    }
}

void TextBoxWidget::keyPressEvent(QKeyEvent* event) {
    const int before = textCursor().position();
    QPlainTextEdit::keyPressEvent(event);
    QTextCursor cursor = textCursor();
    const int at = cursor.position();
    const QTextBlock b = cursor.block();
    if (!display_ || !hasBreaks_ || at == before || !EndsAtBreak(b) || b.length() < 2 ||
        at != b.position() + b.length() - 1)
        return;
    // A piece's end is no place of its own in one paragraph: the cursor goes on to the next
    // piece's start, the place after the line's last character, or back before that character,
    // as the toolkit puts it at the end of a line that wraps on.
    int to = at + 1;
    const bool down = event->matches(QKeySequence::MoveToNextLine) ||
                      event->matches(QKeySequence::SelectNextLine) ||
                      event->matches(QKeySequence::MoveToNextPage) ||
                      event->matches(QKeySequence::SelectNextPage);
    const bool lineEnd = event->matches(QKeySequence::MoveToEndOfLine) ||
                         event->matches(QKeySequence::SelectEndOfLine);
    if (at < before || down || (lineEnd && b.text().back().isSpace()))
        to = Landed(document(), at);
    const int x = cursor.verticalMovementX();
    cursor.setPosition(to,
                       cursor.hasSelection() ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    cursor.setVerticalMovementX(x);
    setTextCursor(cursor);
}

void TextBoxWidget::timerEvent(QTimerEvent* event) {
    if (event->timerId() == tripleClick_.timerId()) {
        tripleClick_.stop();
        return;
    }
    QPlainTextEdit::timerEvent(event);
}

QMimeData* TextBoxWidget::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(mirx::ui::HeldText(document(), cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

}  // namespace mirx::ui
