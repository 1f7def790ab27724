#include "platform/ui/frame_gate.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace mirx::ui {

namespace {

// A screen that reports no rate, or a strange one, is taken as one of these bounds.
constexpr double kSlowestRate = 24;
constexpr double kFastestRate = 240;
constexpr double kUsualRate = 60;

}  // namespace

FrameGate::FrameGate(QWidget* widget, std::function<void()> show, Timing timing)
    : widget_(widget), show_(std::move(show)), timing_(timing) {
    later_.setSingleShot(true);
    // Due no later than a change made after it: the last change is always drawn last.
    later_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&later_, &QTimer::timeout, widget_, [this] { Show(); });
}

int FrameGate::FrameMilliseconds() const {
    const QScreen* screen = widget_->screen();
    double rate = screen ? screen->refreshRate() : kUsualRate;
    if (!(rate > 0))
        rate = kUsualRate;
    rate = std::clamp(rate, kSlowestRate, kFastestRate);
    return static_cast<int>(std::ceil(1000.0 / rate));
}

void FrameGate::Update() {
    if (later_.isActive())
        return;  // the change is drawn with the repaint already on its way
    const int frame = FrameMilliseconds();
    const bool due =
        !lastPaint_.isValid() || !widget_->isVisible() || lastPaint_.elapsed() >= frame;
    if (timing_ == Timing::kAfterTheCall) {
        later_.start(due ? frame : static_cast<int>(frame - lastPaint_.elapsed()));
        return;
    }
    if (due) {
        Show();
        return;
    }
    later_.start(static_cast<int>(frame - lastPaint_.elapsed()));
}

void FrameGate::ShowWaiting() {
    if (!later_.isActive())
        return;
    later_.stop();
    Show();
}

void FrameGate::Show() {
    if (!show_) {
        widget_->update();
        return;
    }
    show_();
    Painted();
}

void FrameGate::Painted() {
    lastPaint_.start();
}

}  // namespace mirx::ui
