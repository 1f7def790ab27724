// The widget of a panel: a window of its own at top level, or a child area inside its parent
// panel. It turns clicks on its background and the window's close button into panel events.
#pragma once

#include <QWidget>

namespace mirx::ui {

class PanelWidget : public QWidget {
  public:
    PanelWidget(int handle, QWidget* parent);
    int Handle() const { return handle_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    int handle_;
};

}  // namespace mirx::ui
