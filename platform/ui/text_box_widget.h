// The widget of a text box. Private to platform/ui.
#pragma once

#include <QPlainTextEdit>
#include <QString>

class QMimeData;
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

  private:
    // The width the box breaks its lines at now (very large while it has none).
    qreal WrapWidth() const;
    // The pieces were made for another width: they would break lines short at this one.
    bool PiecesAreStale() const;
    // Breaks the blocks from block number first on into pieces of at most a few lines.
    void BreakLongBlocks(int first);
    // Breaks the whole text again where the box wraps it now.
    void Rewrap();

    bool display_;
    bool hasBreaks_ = false;
    qreal brokenAt_ = -1;  // the wrap width the pieces were made for
};

}  // namespace mirx::ui
