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
    // When a change is put in place. kNowOrNextFrame: at once if a frame has passed since the
    // last paint, else when it has. kAfterTheCall: never inside the call that made it, but a
    // frame after the last paint, or a frame from now if that has passed. The second is for what
    // a live loop rewrites between an answer and its next request: the toolkit's work for it
    // then falls into the loop's wait, and not into the pass right after the request's write,
    // when the line's peer on the same processor needs it to take the request in.
    enum class Timing { kNowOrNextFrame, kAfterTheCall };

    // show puts the widget's content in place when it is due (a text into a line edit); without
    // it the gate asks the widget for a repaint, and the widget's paintEvent calls Painted.
    explicit FrameGate(QWidget* widget, std::function<void()> show = {},
                       Timing timing = Timing::kNowOrNextFrame);

    // In place of widget->update(): as the gate's timing says.
    void Update();
    void Painted();
    // A change still waiting is put in place now (for whoever looks at the widget itself).
    void ShowWaiting();

  private:
    int FrameMilliseconds() const;
    void Show();

    QWidget* widget_;
    std::function<void()> show_;
    Timing timing_;
    QElapsedTimer lastPaint_;
    QTimer later_;
};

}  // namespace mirx::ui
