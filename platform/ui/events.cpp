/*
 * Turns toolkit input on a control's widgets into the program's control events, and applies values
 * the user changed. Watch tags each widget with its panel and control ids as properties and
 * installs one shared ControlFilter. The filter finds the control from those tags, reports clicks
 * and keys through RaiseControlEvent, and decides whether the toolkit still gets the event. The
 * UserSet functions store the new value on the Control, then raise EVENT_VAL_CHANGED and, on
 * commit, EVENT_COMMIT, each inside a CallbackScope.
 */
#include "platform/ui/events.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "platform/ui/controls.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/panel_widget.h"
#include "platform/ui/registry.h"
#include "platform/ui/values.h"

namespace mirx::ui {

namespace {

// Property names that carry the ids on every watched widget; the filter reads them back with
// toInt, so an untagged widget fails the lookup and passes through.
constexpr const char* kPanelKey = "mirxPanel";
constexpr const char* kControlKey = "mirxControl";

// A toolkit key and the character code reported for it in place of its text.
struct KeyRow {
    int qtKey;
    int code;
};

// Keys without a printable character that still have a character code.
constexpr KeyRow kKeyCodes[] = {
    {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},    {Qt::Key_Escape, 27},
    {Qt::Key_Tab, 9},     {Qt::Key_Backspace, 8}, {Qt::Key_Delete, 127},
};

// Kinds whose widget does nothing useful with a press, so the press stops at the control and
// does not reach the panel behind it.
bool IsPassive(Kind kind) {
    // The filter swallows left presses and releases on these kinds, while other kinds let them
    // reach their widget.
    switch (kind) {
        case Kind::TextMessage:
        case Kind::Led:
        case Kind::Picture:
        case Kind::Decoration:
        case Kind::Graph:
        case Kind::StripChart:
            return true;
        default:
            return false;
    }
}

// An indicator that the toolkit would let the user change (or, for a button, commit).
bool IndicatorBlocksInput(const Control& c) {
    // A control that is not an indicator never blocks, whatever its kind.
    if (!c.definition.indicator)
        return false;
    switch (c.definition.kind) {
        case Kind::CommandButton:
        case Kind::PictureButton:
        case Kind::ToggleButton:
        case Kind::CheckBox:
        case Kind::RadioButton:
        case Kind::Ring:
        case Kind::Slider:
            return true;
        default:
            return false;
    }
}

bool IsButton(Kind kind) {
    return kind == Kind::CommandButton || kind == Kind::PictureButton ||
           kind == Kind::ToggleButton || kind == Kind::CheckBox || kind == Kind::RadioButton;
}

// A mouse or key event that a child of the control ignored comes again to the control's
// outer widget; it was reported already.
class PropagationGuard {
  public:
    // A repeat is the same event type arriving at an ancestor of the widget seen last. Mouse
    // events are matched by global position and timestamp, other events by the event's address.
    bool IsRepeat(QObject* obj, QEvent* ev) {
        auto* w = static_cast<QWidget*>(obj);
        bool repeat = false;
        if (last_ && last_ != w && w->isAncestorOf(last_) && ev->type() == type_) {
            if (auto* me = dynamic_cast<QMouseEvent*>(ev)) {
                repeat = me->globalPosition() == global_ && me->timestamp() == timestamp_;
            } else {
                repeat = ev == event_;
            }
        }
        // Recorded even for a repeat, so the next ancestor up the chain compares against this
        // widget.
        last_ = w;
        type_ = ev->type();
        event_ = ev;
        if (auto* me = dynamic_cast<QMouseEvent*>(ev)) {
            global_ = me->globalPosition();
            timestamp_ = me->timestamp();
        }
        return repeat;
    }

  private:
    // A QPointer reads as null once the widget is deleted, so isAncestorOf is never given a
    // dangling widget.
    QPointer<QWidget> last_;
    QEvent::Type type_ = QEvent::None;
    const QEvent* event_ = nullptr;
    QPointF global_;
    quint64 timestamp_ = 0;
};

// Maps to the panel widget's coordinates. A widget placed at (10,20) in the panel, clicked at
// (3,4), gives (13,24). Outside the panel the local point is returned unchanged.
QPoint PanelPoint(QWidget* w, QPoint local, int panel) {
    Panel* p = FindPanel(panel);
    if (!p || !p->widget || !p->widget->isAncestorOf(w))
        return local;
    return w->mapTo(p->widget, local);
}

class ControlFilter : public QObject {
  public:
    // Returning true stops the event before the widget sees it; false lets the toolkit handle it
    // as usual.
    bool eventFilter(QObject* obj, QEvent* ev) override {
        switch (ev->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::FocusOut:
                break;
            default:
                return false;
        }
        bool okPanel = false;
        bool okControl = false;
        const int panel = obj->property(kPanelKey).toInt(&okPanel);
        const int id = obj->property(kControlKey).toInt(&okControl);
        if (!okPanel || !okControl || !obj->isWidgetType())
            return false;
        Control* c = FindControl(panel, id);
        if (!c)
            return false;
        auto* w = static_cast<QWidget*>(obj);

        // Focus-out is handled before the dimmed and input checks, so a field can still commit as
        // the user leaves it.
        if (ev->type() == QEvent::FocusOut) {
            // What was typed is committed when the user leaves the field for another control.
            // A window that is closed, hidden or left for another one takes the focus too, but
            // nothing was entered: a half-typed password would go in as a try.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(ev)->reason();
            const bool windowChange =
                reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
            const Kind kind = c->definition.kind;
            if (c->userEdited && !windowChange && (kind == Kind::TextBox || kind == Kind::String))
                UserCommit(panel, id);
            return false;
        }
        // No toolkit menus on controls; a right click is the program's.
        if (ev->type() == QEvent::ContextMenu)
            return true;
        // A dimmed control, or a panel not taking input, swallows every input event without
        // reporting it.
        if (c->dimmed || !PanelTakesInput(panel))
            return true;
        // A repeat goes on to the toolkit unreported, so one click raises one event.
        if (guard_.IsRepeat(obj, ev))
            return false;

        const bool blocked = IndicatorBlocksInput(*c);
        switch (ev->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick: {
                auto* me = static_cast<QMouseEvent*>(ev);
                const QPoint p = PanelPoint(w, me->position().toPoint(), panel);
                const bool press = ev->type() == QEvent::MouseButtonPress;
                const bool passive = IsPassive(c->definition.kind);
                if (me->button() == Qt::LeftButton) {
                    // Note the order: data1 is the vertical position and data2 the horizontal one.
                    RaiseControlEvent(panel, id, press ? EVENT_LEFT_CLICK : EVENT_LEFT_DOUBLE_CLICK,
                                      p.y(), p.x());
                    return blocked || passive;
                }
                if (me->button() == Qt::RightButton) {
                    RaiseControlEvent(panel, id,
                                      press ? EVENT_RIGHT_CLICK : EVENT_RIGHT_DOUBLE_CLICK, p.y(),
                                      p.x());
                }
                // Right and other buttons never reach the widget; only the right one is reported.
                return true;
            }
            case QEvent::MouseButtonRelease: {
                auto* me = static_cast<QMouseEvent*>(ev);
                // Releases follow their presses: only a left release on an active, unblocked
                // control reaches the widget.
                return me->button() != Qt::LeftButton || blocked || IsPassive(c->definition.kind);
            }
            case QEvent::KeyPress: {
                auto* ke = static_cast<QKeyEvent*>(ev);
                const Kind kind = c->definition.kind;
                // Modifier keys alone raise no keypress event.
                if (IsModifierKey(ke->key()))
                    return blocked;
                RaiseControlEvent(panel, id, EVENT_KEYPRESS, KeyCode(*ke), KeyModifiers(*ke));
                const bool focusKey = ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab;
                // Tab and Backtab still pass a blocked indicator so focus can move away from it.
                if (blocked && !focusKey)
                    return true;
                const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
                // The control is looked up again because the keypress callback may have discarded
                // it.
                if (enter && IsButton(kind) && FindControl(panel, id)) {
                    // Enter commits a focused button as Space does.
                    if (auto* b = dynamic_cast<QAbstractButton*>(w))
                        b->click();
                    return true;
                }
                return false;
            }
            case QEvent::KeyRelease: {
                auto* ke = static_cast<QKeyEvent*>(ev);
                // Releases are dropped only where presses were, Tab and Backtab excepted.
                return blocked && ke->key() != Qt::Key_Tab && ke->key() != Qt::Key_Backtab;
            }
            case QEvent::Wheel:
                return blocked;
            default:
                return false;
        }
    }

  private:
    PropagationGuard guard_;
};

ControlFilter& Filter() {
    // Lives as long as the process; deleting it at exit could outlast the application.
    static auto* filter = new ControlFilter;
    return *filter;
}

// Every widget of a control shares the single filter; state such as guard_ is therefore shared
// too.
void Watch(QWidget* w, int panel, int control) {
    w->setProperty(kPanelKey, panel);
    w->setProperty(kControlKey, control);
    w->installEventFilter(&Filter());
}

}  // namespace

void RaiseControlEvent(int panel, int control, int event, int data1, int data2) {
    Control* c = FindControl(panel, control);
    if (!c || !c->callback)
        return;
    const CtrlCallbackPtr callback = c->callback;  // the callback may discard the control
    // While the scope lives, a QuitUserInterface from the callback waits until it returns.
    CallbackScope scope;
    callback(panel, control, event, nullptr, data1, data2);
}

void RaisePanelEvent(int panel, int event, int data1, int data2) {
    Panel* p = FindPanel(panel);
    if (!p || !p->callback)
        return;
    const PanelCallbackPtr callback = p->callback;
    CallbackScope scope;
    callback(panel, event, nullptr, data1, data2);
}

void WatchControlWidget(QWidget* w, int panel, int control) {
    if (!w)
        return;
    Watch(w, panel, control);
    // Only the children present now are tagged; widgets created later stay unwatched.
    for (QWidget* child : w->findChildren<QWidget*>())
        Watch(child, panel, control);
}

void UserSetNumber(int panel, int control, double value, bool commit) {
    Control* c = FindControl(panel, control);
    if (!c)
        return;
    c->number = Coerce(*c, value);
    // Shown before the events, so a callback reading the widget sees the new value.
    ShowValue(*c);
    RaiseControlEvent(panel, control, EVENT_VAL_CHANGED, 0, 0);
    if (commit)
        RaiseControlEvent(panel, control, EVENT_COMMIT, 0, 0);
}

void UserSetText(int panel, int control, const char* text, bool commit) {
    Control* c = FindControl(panel, control);
    if (!c)
        return;
    // A null text becomes empty. userEdited lets a later focus-out commit what was typed.
    c->text = text ? text : "";
    c->userEdited = true;
    RaiseControlEvent(panel, control, EVENT_VAL_CHANGED, 0, 0);
    if (commit)
        UserCommit(panel, control);
}

void UserSetCell(int panel, int control, int row, int column, double value) {
    Control* c = FindControl(panel, control);
    if (!c)
        return;
    // Cells are stored row after row. With 3 columns, row 1 and column 2 give index 5, and the
    // events report row 2, column 3, counting from one.
    const std::size_t index = static_cast<std::size_t>(row * c->definition.columns + column);
    if (index >= c->cells.size())
        return;
    c->cells[index] = value;
    ShowValue(*c);
    RaiseControlEvent(panel, control, EVENT_VAL_CHANGED, row + 1, column + 1);
    RaiseControlEvent(panel, control, EVENT_COMMIT, row + 1, column + 1);
}

void UserCommit(int panel, int control) {
    Control* c = FindControl(panel, control);
    if (!c)
        return;
    // Cleared before the event, so a focus-out after this commit does not commit again.
    c->userEdited = false;
    RaiseControlEvent(panel, control, EVENT_COMMIT, 0, 0);
}

bool IsModifierKey(int key) {
    // Toolkit key codes from Shift to ScrollLock (Shift, Control, Meta, Alt and the lock keys),
    // plus AltGr.
    return (key >= Qt::Key_Shift && key <= Qt::Key_ScrollLock) || key == Qt::Key_AltGr;
}

// The table comes first, then the first printable character of the text. Ctrl+A has the text 0x01,
// below 0x20, so it falls through to Qt::Key_A, 0x41.
int KeyCode(const QKeyEvent& event) {
    for (const KeyRow& row : kKeyCodes) {
        if (event.key() == row.qtKey)
            return row.code;
    }
    const QString text = event.text();
    if (!text.isEmpty() && text.at(0).unicode() >= 0x20)
        return text.at(0).unicode();
    // Letters and digits with Control held: the key itself.
    if (event.key() > 0 && event.key() < 0x01000000)
        return event.key();
    // Keys without a character get the KEY_NO_CHARACTER flag with their low bits kept.
    return KEY_NO_CHARACTER | (event.key() & (KEY_NO_CHARACTER - 1));
}

// Only Shift, Control and Alt are mapped; Meta and keypad flags are dropped.
int KeyModifiers(const QKeyEvent& event) {
    int m = 0;
    if (event.modifiers() & Qt::ShiftModifier)
        m |= KEY_SHIFT;
    if (event.modifiers() & Qt::ControlModifier)
        m |= KEY_CONTROL;
    if (event.modifiers() & Qt::AltModifier)
        m |= KEY_ALT;
    return m;
}

}  // namespace mirx::ui
