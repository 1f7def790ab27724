#include "platform/ui/frame_gate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/utility/line_activity.h"
#include "platform/utility/utility.h"

namespace mirx::ui {

namespace {

// A screen that reports no rate, or a strange one, is taken as one of these bounds.
constexpr double kSlowestRate = 24;
constexpr double kFastestRate = 240;
constexpr double kUsualRate = 60;

}  // namespace

// The tick the kAfterTheCall gates share. Each gate with a timer of its own fell due on a phase
// of its own, so a loop that rewrites a dozen displays had the window repainted and flushed to
// the display several times a frame; on an X server every flush costs a round trip.
//
// A tick that falls due while a line is in use (a request went out within the last frame and is
// no longer on its way) waits for the next request, and draws a moment after it: while the line
// carries a request no answer can come, so the drawing does not hold the answer's reader, and the
// moment lets a peer on the same processor take the request in first. It waits one frame at
// most, so a line that falls quiet is drawn all the same.
class FrameTick {
  public:
    static FrameTick& Get() {
        // Never deleted: gates may outlive the application's own objects at exit.
        static auto* tick = new FrameTick;
        return *tick;
    }

    // Puts gate on the next tick: a frame after the last one, or a frame from now if that has
    // passed.
    void Add(FrameGate* gate, int frameMs) {
        gate->onTick_ = true;
        waiting_.push_back(gate);
        if (Timer().isActive())
            return;
        frameMs_ = frameMs;
        const bool due = !lastTick_.isValid() || lastTick_.elapsed() >= frameMs;
        Timer().start(due ? frameMs : static_cast<int>(frameMs - lastTick_.elapsed()));
    }

    void Remove(FrameGate* gate) {
        gate->onTick_ = false;
        std::erase(waiting_, gate);
        std::replace(showing_.begin(), showing_.end(), gate, static_cast<FrameGate*>(nullptr));
        if (waiting_.empty() && timer_) {
            timer_->stop();
            if (held_ == Held::kAfterWrite)
                line_activity::DropHeldDraw();
            held_ = Held::kNo;
        }
    }

  private:
    enum class Held { kNo, kForWrite, kAfterWrite };

    FrameTick() {
        line_activity::SetWriteListener([] { Get().LineWritten(); });
    }

    QTimer& Timer() {
        if (!timer_) {
            timer_ = new QTimer(QCoreApplication::instance());
            timer_->setSingleShot(true);
            // Due no later than a change made after it: the last change is always drawn last.
            timer_->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer_, &QTimer::timeout, timer_, [this] { Due(); });
        }
        return *timer_;
    }

    void Due() {
        if (held_ == Held::kNo && LineInUse()) {
            held_ = Held::kForWrite;
            Timer().start(frameMs_);
            return;
        }
        Fire();
    }

    bool LineInUse() const {
        const line_activity::Write w = line_activity::LastWrite();
        if (!w.any)
            return false;
        const double since = ::Timer() - w.at;
        return since >= w.carried && since < frameMs_ / 1000.0;
    }

    void LineWritten() {
        if (held_ != Held::kForWrite || !timer_ || !timer_->isActive() ||
            timer_->thread() != QThread::currentThread()) {
            return;
        }
        held_ = Held::kAfterWrite;
        timer_->start(kAfterWriteMs);
        // A loop that waits for the request to go out and for its answer without processing
        // events would let the timer run only after the answer: such a wait draws it instead.
        line_activity::HoldDraw(::Timer() + kAfterWriteMs / 1000.0, [] { Get().DrawHeld(); });
    }

    // From inside a wait that processes no events: shows what waits, and puts it on the screen
    // now, since no event will until the wait ends.
    void DrawHeld() {
        if (held_ != Held::kAfterWrite)
            return;
        std::vector<QPointer<QWidget>> windows;
        for (FrameGate* g : waiting_) {
            QWidget* w = g->widget_->window();
            if (std::find(windows.begin(), windows.end(), w) == windows.end())
                windows.emplace_back(w);
        }
        timer_->stop();
        Fire();
        for (const QPointer<QWidget>& w : windows) {
            if (w && w->isVisible()) {
                QEvent paint(QEvent::UpdateRequest);
                QCoreApplication::sendEvent(w, &paint);
            }
        }
    }

    void Fire() {
        held_ = Held::kNo;
        line_activity::DropHeldDraw();
        lastTick_.start();
        // A show may change another gate (which then waits for the next tick) or remove one.
        showing_.swap(waiting_);
        waiting_.clear();
        for (FrameGate* g : showing_) {
            if (g)
                g->onTick_ = false;
        }
        for (std::size_t i = 0; i < showing_.size(); ++i) {
            if (FrameGate* g = showing_[i])
                g->Show();
        }
        showing_.clear();
    }

    // How long after a request the held tick draws.
    static constexpr int kAfterWriteMs = 1;

    QPointer<QTimer> timer_;  // owned by the application, made once it exists
    QElapsedTimer lastTick_;
    int frameMs_ = 0;
    Held held_ = Held::kNo;
    std::vector<FrameGate*> waiting_;
    std::vector<FrameGate*> showing_;
};

FrameGate::FrameGate(QWidget* widget, std::function<void()> show, Timing timing)
    : widget_(widget), show_(std::move(show)), timing_(timing) {
    later_.setSingleShot(true);
    // Due no later than a change made after it: the last change is always drawn last.
    later_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&later_, &QTimer::timeout, widget_, [this] { Show(); });
}

FrameGate::~FrameGate() {
    // Also while the tick is showing it, when it no longer counts as waiting.
    if (timing_ == Timing::kAfterTheCall)
        FrameTick::Get().Remove(this);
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
    if (timing_ == Timing::kAfterTheCall) {
        if (!onTick_)
            FrameTick::Get().Add(this, FrameMilliseconds());
        return;
    }
    if (later_.isActive())
        return;  // the change is drawn with the repaint already on its way
    const int frame = FrameMilliseconds();
    const bool due =
        !lastPaint_.isValid() || !widget_->isVisible() || lastPaint_.elapsed() >= frame;
    if (due) {
        Show();
        return;
    }
    later_.start(static_cast<int>(frame - lastPaint_.elapsed()));
}

void FrameGate::ShowWaiting() {
    if (onTick_) {
        FrameTick::Get().Remove(this);
    } else if (later_.isActive()) {
        later_.stop();
    } else {
        return;
    }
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
