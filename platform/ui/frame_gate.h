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
    // last paint, else when it has. kAfterTheCall: never inside the call that made it, but on the
    // next frame tick, which every gate of this timing shares: a frame after the last tick, or a
    // frame from now if that has passed. The second is for what a live loop rewrites between an
    // answer and its next request: the toolkit's work for it then falls into the loop's wait,
    // and not into the pass right after the request's write, when the line's peer on the same
    // processor needs it to take the request in. Sharing the tick draws all that one loop
    // changed in one repaint of the window, and one flush to the display, a frame.
    enum class Timing { kNowOrNextFrame, kAfterTheCall };

    // show puts the widget's content in place when it is due (a text into a line edit); without
    // it the gate asks the widget for a repaint, and the widget's paintEvent calls Painted.
    explicit FrameGate(QWidget* widget, std::function<void()> show = {},
                       Timing timing = Timing::kNowOrNextFrame);
    ~FrameGate();
    FrameGate(const FrameGate&) = delete;
    FrameGate& operator=(const FrameGate&) = delete;

    // In place of widget->update(): as the gate's timing says.
    void Update();
    void Painted();
    // A change still waiting is put in place now (for whoever looks at the widget itself).
    void ShowWaiting();

  private:
    friend class FrameTick;

    int FrameMilliseconds() const;
    void Show();

    QWidget* widget_;
    std::function<void()> show_;
    Timing timing_;
    QElapsedTimer lastPaint_;
    QTimer later_;         // kNowOrNextFrame
    bool onTick_ = false;  // kAfterTheCall: waiting for the shared tick
};

}  // namespace mirx::ui
