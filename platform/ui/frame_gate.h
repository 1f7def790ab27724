// Repaints of a widget whose content may change far more often than a screen shows it: at most
// one a frame, the last change always drawn. Private to platform/ui.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <functional>

class QWidget;

namespace mirx::ui {

class FrameGate {
  public:
    // show puts the widget's content in place when it is due (a text into a line edit); without
    // it the gate asks the widget for a repaint, and the widget's paintEvent calls Painted.
    explicit FrameGate(QWidget* widget, std::function<void()> show = {});

    // In place of widget->update(): now, or when a frame has passed since the last paint.
    void Update();
    void Painted();

  private:
    int FrameMilliseconds() const;
    void Show();

    QWidget* widget_;
    std::function<void()> show_;
    QElapsedTimer lastPaint_;
    QTimer later_;
};

}  // namespace mirx::ui
