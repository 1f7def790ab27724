// The widget of a text box. Private to platform/ui.
#pragma once

#include <QBasicTimer>
#include <QPlainTextEdit>
#include <QPoint>
#include <QString>

class QKeyEvent;
class QMimeData;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;

namespace mirx::ui {

class TextBoxWidget : public QPlainTextEdit {
  public:
    // A display box (one the program writes and the user only reads) keeps its long paragraphs in
    // pieces: the toolkit lays out a changed paragraph whole, so a paragraph that grows by a dot a
    // record would cost every append the length of all the dots before it. The pieces break
    // exactly where the box wraps the paragraph, so it looks and reads as one.
    TextBoxWidget(QWidget* parent, bool display);

    // At the end, with the newest text in view.
    void AppendText(const QString& text);
    // All of it, in place of what the box showed.
    void ReplaceText(const QString& text);
    // What the box shows, as one text: the pieces' breaks left out.
    QString HeldText() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    // A new font wraps the text elsewhere: the pieces are made again, as for a new width.
    void changeEvent(QEvent* event) override;
    // A copied selection holds the text as it reads, not the pieces' breaks.
    QMimeData* createMimeDataFromSelection() const override;
    // A selection is drawn as over one paragraph: a piece's break is not marked selected.
    void paintEvent(QPaintEvent* event) override;
    // What a click, a double click (a word), a triple click (a paragraph) or a drag selects is
    // what it selects in one paragraph: the toolkit's own selection stops at a piece's break.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    // Where the keyboard is let select, it steps over a piece's break as over a wrapped line's.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The width the box breaks its lines at now (very large while it has none).
    qreal WrapWidth() const;
    // The pieces were made for another width: they would break lines short at this one.
    bool PiecesAreStale() const;
    // Breaks the blocks from block number first on into pieces of at most a few lines.
    void BreakLongBlocks(int first);
    // Whether the scroll bar is at its end.
    bool AtEnd() const;
    // Breaks the whole text again where the box wraps it now; a box that was at its end (atEnd)
    // is scrolled to its new end, any other stays where it was.
    void Rewrap(bool atEnd);
    // The selection the toolkit made, as it would be over one paragraph: the point a click
    // right of a piece's last line lands on, the words and paragraphs the pieces cut.
    void MendSelection(QPoint mouse);
    // Selects from anchor to position, the view left where it is.
    void Select(int anchor, int position);
    // Where a point of the box lands as it would in one paragraph.
    int Hit(QPoint mouse) const;

    bool display_;
    bool hasBreaks_ = false;
    qreal brokenAt_ = -1;  // the wrap width the pieces were made for
    // How the mouse selects while its button is held since the last press.
    enum class Unit { kCharacter, kWord, kParagraph } unit_ = Unit::kCharacter;
    // Runs from a double click for as long as a further press makes it a triple click.
    QBasicTimer tripleClick_;
    QPoint doubleClickedAt_;
    int wordFrom_ = 0;  // the word the double click selected
    int wordTo_ = 0;
    int wordAnchor_ = 0;  // the selection the last move left
    int wordPosition_ = 0;
};

}  // namespace mirx::ui
