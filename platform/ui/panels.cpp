// Panels: loading from the resource file, showing, placing, attributes, modal popups, NewCtrl.
#include <QApplication>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <climits>

#include "platform/ui/color.h"
#include "platform/ui/controls.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/panel_widget.h"
#include "platform/ui/registry.h"
#include "platform/ui/resource.h"
#include "platform/ui/text.h"
#include "platform/ui/values.h"

namespace mirx::ui {

namespace {

// Font name stored on every control that MakeControl builds.
constexpr const char* kApplicationFont = "NIApp";
// Frame colour for decorations whose definition sets none.
constexpr int kDecorationColor = 0xC0C0C0;

std::string& LoadError() {
    // Holds the message of the latest LoadPanel call. LoadPanel clears it on success, and
    // LoadPanelErrorText returns it.
    static std::string error;
    return error;
}

// Every callback name the panel uses must be one the program registered.
int CheckCallbacks(const PanelDefinition& definition, std::string* error) {
    PanelCallbackPtr p = nullptr;
    // Stops at the first unregistered name. The panel's own callback is checked before any
    // control's, and controls are checked in file order.
    if (!definition.callback.empty() && !FindPanelCallback(definition.callback, &p)) {
        *error = "panel " + std::to_string(definition.resource) + ": panel callback \"" +
                 definition.callback + "\" is not registered";
        return UIE_UNKNOWN_CALLBACK;
    }
    for (const ControlDefinition& c : definition.controls) {
        CtrlCallbackPtr f = nullptr;
        if (!c.callback.empty() && !FindCtrlCallback(c.callback, &f)) {
            *error = "panel " + std::to_string(definition.resource) + ": control " +
                     std::to_string(c.id) + ": callback \"" + c.callback + "\" is not registered";
            return UIE_UNKNOWN_CALLBACK;
        }
    }
    return 0;
}

// Builds the run-time state of one control from its definition, before any widget exists;
// BuildControl makes the widget afterwards. Unset colours fall back to black text on white, and a
// missing frame colour depends on whether the kind is a decoration.
std::unique_ptr<Control> MakeControl(const ControlDefinition& definition) {
    auto c = std::make_unique<Control>();
    c->definition = definition;
    if (!definition.callback.empty())
        FindCtrlCallback(definition.callback, &c->callback);
    c->number = Coerce(*c, definition.number);
    c->text = definition.text;
    // String fields are cut to maxLength bytes. For example, with maxLength 4, "abcdef" becomes
    // "abcd". A maxLength of 0 means no limit.
    if (definition.kind == Kind::String && definition.maxLength > 0 &&
        c->text.size() > static_cast<std::size_t>(definition.maxLength)) {
        c->text.resize(static_cast<std::size_t>(definition.maxLength));
    }
    c->text = FitTextBox(*c, c->text);
    if (definition.kind == Kind::Table) {
        // One empty cell for each row and column. For example, 3 rows by 4 columns gives 12 cells.
        c->cells.assign(static_cast<std::size_t>(definition.rows * definition.columns),
                        std::nullopt);
    }
    c->dimmed = definition.dimmed;
    c->visible = definition.visible;
    // Whether a colour was given is kept apart from the colour itself, so a fallback black or
    // white can be told from one that was set on purpose.
    c->textColorSet = definition.textColor.has_value();
    c->textColor = definition.textColor.value_or(kBlack);
    c->backColorSet = definition.backColor.has_value();
    c->backColor = definition.backColor.value_or(kWhite);
    c->frameColor = definition.color.value_or(
        definition.kind == Kind::Decoration ? kDecorationColor : kDefaultFrameColor);
    // Without a point size, the pixel size of the application font is used.
    c->pointSize = definition.pointSize.value_or(QFontInfo(QApplication::font()).pixelSize());
    c->fontName = kApplicationFont;
    c->tooltip = definition.tooltip;
    return c;
}

// Fails for an unknown handle and also for a panel without a widget. *out is set in both cases, so
// callers test the result, not the pointer.
int Lookup(int panel, Panel** out) {
    *out = FindPanel(panel);
    return *out && (*out)->widget ? 0 : UIE_INVALID_PANEL;
}

bool IsTopLevel(const Panel& p) {
    // A parent handle of 0 means the panel is a window of its own.
    return p.parent == 0;
}

QRect ScreenArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Falls back to 1024×768 at the origin when there is no primary screen.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// What windows may cover of each screen, the primary screen first.
std::vector<QRect> ScreenAreas() {
    std::vector<QRect> areas;
    // Starts the toolkit if needed. If that fails there are no areas, and GetScreenCount gives 0.
    if (!EnsureToolkit())
        return areas;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        areas.push_back(primary->availableGeometry());
    for (QScreen* s : QGuiApplication::screens()) {
        if (s != primary)
            areas.push_back(s->availableGeometry());
    }
    return areas;
}

// How much of a panel's top edge must lie on a screen for its window to be grabbed there: this
// much of its width (all of a narrower panel) and this much height below the edge.
constexpr int kGripWidth = 100;
constexpr int kGripHeight = 20;

// Example: a 400 px wide panel at left 900, on an area spanning 0 to 1024, overlaps it by 124 px.
// That is enough, because the need is min(400, 100) = 100. At left 950 the overlap is 74 and the
// test fails. The panel's top must also lie on the area, with 20 px of the area below it.
bool Grabbable(const QRect& panel, const QRect& area) {
    const int overlap = std::min(panel.left() + panel.width(), area.left() + area.width()) -
                        std::max(panel.left(), area.left());
    return panel.top() >= area.top() && panel.top() + kGripHeight <= area.top() + area.height() &&
           overlap >= std::min(panel.width(), kGripWidth);
}

// Positions out of range are pulled in to ±kMaxCoordinate, not refused.
int Coordinate(int v) {
    return std::clamp(v, -kMaxCoordinate, kMaxCoordinate);
}

// VAL_AUTO_CENTER centres that axis in the screen's available area for a window, or in the parent
// panel for a child. For example, a 300 px high window on an area with top 0 and height 1000 gets
// top 350. Other values are clamped. The current size is kept, so the size must be set before
// placing.
void Place(Panel& p, int top, int left) {
    PanelWidget* w = p.widget;
    const QRect area = IsTopLevel(p) ? ScreenArea() : w->parentWidget()->rect();
    top = top == VAL_AUTO_CENTER ? area.top() + (area.height() - w->height()) / 2 : Coordinate(top);
    left =
        left == VAL_AUTO_CENTER ? area.left() + (area.width() - w->width()) / 2 : Coordinate(left);
    if (IsTopLevel(p)) {
        w->setGeometry(left, top, w->width(), w->height());
    } else {
        w->move(left, top);
    }
}

// A child panel that comes to the front still lies below the controls of its parent that are
// kept on top (help boxes): they explain what lies beneath them.
void KeepOnTopControlsAbove(const Panel& child) {
    Panel* parent = FindPanel(child.parent);
    if (!parent)
        return;
    for (auto& [id, c] : parent->controls) {
        // Hidden on-top controls, and those without a body widget, are left where they are.
        if (c->definition.onTop && c->visible && c->body)
            c->body->raise();
    }
}

void DeleteWidget(QWidget* w) {
    if (!w)
        return;
    // Hidden first, so the widget vanishes at once even when its deletion waits for the event
    // loop.
    w->hide();
    // Inside a callback the widget may be the one whose event is being handled.
    if (CallbackDepth() > 0) {
        w->deleteLater();
    } else {
        delete w;
    }
}

}  // namespace

}  // namespace mirx::ui

using namespace mirx::ui;

const char* LoadPanelErrorText() {
    // The pointer stays valid until the next LoadPanel changes the message.
    return LoadError().c_str();
}

// Returns the new panel's handle, or a negative error with its reason kept for LoadPanelErrorText.
// The toolkit, parent, file name, definition and callbacks are all checked before anything is
// made. Only then is the panel registered, its widget made inside the parent panel's widget,
// sized, placed and filled with controls.
int LoadPanel(int parent, const char* fileName, int resourceId) {
    std::string& error = LoadError();
    if (!EnsureToolkit()) {
        error = "the run time is not started";
        return UIE_NOT_ENOUGH_MEMORY;
    }
    Panel* parentPanel = nullptr;
    // A parent of 0 asks for a top-level window.
    if (parent != 0 && Lookup(parent, &parentPanel) < 0) {
        error = "parent panel " + std::to_string(parent) + " does not exist";
        return UIE_INVALID_PANEL;
    }
    if (!fileName || !*fileName) {
        error = "no resource file named";
        return UIE_FILE_NOT_FOUND;
    }
    PanelDefinition definition;
    if (int r = ReadPanelDefinition(ResolveResourcePath(fileName), resourceId, &definition, &error);
        r < 0) {
        return r;
    }
    if (int r = CheckCallbacks(definition, &error); r < 0) {
        error = std::string(fileName) + ": " + error;
        return r;
    }
    error.clear();

    auto panel = std::make_unique<Panel>();
    panel->parent = parent;
    panel->resource = resourceId;
    if (!definition.callback.empty())
        FindPanelCallback(definition.callback, &panel->callback);
    for (const ControlDefinition& c : definition.controls)
        panel->controls[c.id] = MakeControl(c);
    Panel* p = panel.get();
    // The panel gets its handle before its widget exists, because the widget carries the handle
    // into its events. AddPanel now owns the panel, and p still points at it.
    const int handle = AddPanel(std::move(panel));

    auto* w = new PanelWidget(handle, parentPanel ? parentPanel->widget.data() : nullptr);
    p->widget = w;
    w->setWindowTitle(DisplayText(definition.title));
    if (definition.color) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, ToColor(*definition.color));
        w->setPalette(pal);
    }
    // The widget is resized before Place, which centres it using its current size.
    w->resize(definition.width, definition.height);
    Place(*p, definition.top, definition.left);
    // In the file's order, which is also the order in which they overlap.
    for (const ControlDefinition& c : definition.controls)
        BuildControl(*p->controls[c.id], w);
    if (definition.visible) {
        w->show();
        // Raising the new child panel is followed by raising its parent's on-top controls above it
        // again.
        KeepOnTopControlsAbove(*p);
    } else {
        w->hide();
    }
    return handle;
}

int DisplayPanel(int panel) {
    Panel* p = nullptr;
    if (int r = Lookup(panel, &p); r < 0)
        return r;
    p->widget->show();
    // A window is also activated. A child panel instead raises its parent's on-top controls again,
    // since raise put the panel over them.
    p->widget->raise();
    if (IsTopLevel(*p)) {
        p->widget->activateWindow();
    } else {
        KeepOnTopControlsAbove(*p);
    }
    return 0;
}

int HidePanel(int panel) {
    Panel* p = nullptr;
    if (int r = Lookup(panel, &p); r < 0)
        return r;
    p->widget->hide();
    return 0;
}

int DiscardPanel(int panel) {
    Panel* p = nullptr;
    if (int r = Lookup(panel, &p); r < 0)
        return r;
    // The guarded pointer is taken before RemovePanel. If removing the panel destroys the widget,
    // the pointer becomes null, and DeleteWidget then does nothing.
    QPointer<PanelWidget> w = p->widget;
    RemovePanel(panel);  // children too; their widgets live inside w
    DeleteWidget(w);
    return 0;
}

int SetPanelPos(int panel, int top, int left) {
    Panel* p = nullptr;
    if (int r = Lookup(panel, &p); r < 0)
        return r;
    Place(*p, top, left);
    return 0;
}

int SetPanelSize(int panel, int height, int width) {
    Panel* p = nullptr;
    if (int r = Lookup(panel, &p); r < 0)
        return r;
    QWidget* w = p->widget;
    // VAL_AUTO_CENTER keeps that dimension. A value below 1 is refused, and larger ones are capped
    // at kMaxCoordinate. For example, a height of VAL_AUTO_CENTER with a width of 500 keeps the
    // height and sets the width to 500. The position does not change.
    const int h = height == VAL_AUTO_CENTER ? w->height() : height;
    const int wd = width == VAL_AUTO_CENTER ? w->width() : width;
    if (h < 1 || wd < 1)
        return UIE_INVALID_INDEX;
    w->resize(std::min(wd, kMaxCoordinate), std::min(h, kMaxCoordinate));
    return 0;
}

int GetScreenCount() {
    return static_cast<int>(ScreenAreas().size());
}

int GetScreenArea(int screen, int* top, int* left, int* height, int* width) {
    const std::vector<QRect> areas = ScreenAreas();
    // Index 0 is the primary screen, and the others follow in Qt's order. Any out-parameter may be
    // null to skip it.
    if (screen < 0 || screen >= static_cast<int>(areas.size()))
        return UIE_INVALID_INDEX;
    const QRect& a = areas[static_cast<std::size_t>(screen)];
    if (top)
        *top = a.top();
    if (left)
        *left = a.left();
    if (height)
        *height = a.height();
    if (width)
        *width = a.width();
    return 0;
}

// Returns 1 when it moved or shrank the window, and 0 when it left the window alone.
int KeepPanelOnScreen(int panel) {
    Panel* p = nullptr;
    if (int r = Lookup(panel, &p); r < 0)
        return r;
    QWidget* w = p->widget;
    const std::vector<QRect> areas = ScreenAreas();
    // A maximised or minimised window is the window system's to place.
    if (!IsTopLevel(*p) || areas.empty() || w->windowState() != Qt::WindowNoState)
        return 0;
    QRect all;
    for (const QRect& a : areas)
        all = all.united(a);
    // The size is first cut to the bounding box of all screens, and the position is kept.
    QRect place(w->geometry().topLeft(), w->size().boundedTo(all.size()));
    const bool reachable = std::any_of(areas.begin(), areas.end(),
                                       [&](const QRect& a) { return Grabbable(place, a); });
    // A window that is reachable but was shrunk keeps its position and only gets the smaller size.
    if (reachable && place.size() == w->size())
        return 0;
    if (!reachable) {
        // Centred on the primary screen; a panel larger than it keeps its top left corner there.
        const QRect& primary = areas.front();
        // For example, a 600×400 window on a 1920×1040 primary screen at 0,0 moves to left 660,
        // top 320.
        place.moveTo(primary.left() + std::max(0, (primary.width() - place.width()) / 2),
                     primary.top() + std::max(0, (primary.height() - place.height()) / 2));
    }
    w->setGeometry(place);
    return 1;
}

int SetActivePanel(int panel) {
    Panel* p = nullptr;
    if (int r = Lookup(panel, &p); r < 0)
        return r;
    p->widget->raise();
    if (IsTopLevel(*p)) {
        p->widget->activateWindow();
    } else {
        KeepOnTopControlsAbove(*p);
        // For a child panel, the window that holds it is activated.
        p->widget->window()->activateWindow();
    }
    return 0;
}

int SetActiveCtrl(int panel, int control) {
    Panel* p = nullptr;
    // The panel is checked first, so an unknown panel reports UIE_INVALID_PANEL rather than an
    // invalid control.
    if (int r = Lookup(panel, &p); r < 0)
        return r;
    Control* c = FindControl(panel, control);
    if (!c || !c->body)
        return UIE_INVALID_CONTROL;
    c->body->setFocus(Qt::OtherFocusReason);
    return 0;
}

int InstallPopup(int panel) {
    Panel* p = nullptr;
    if (int r = Lookup(panel, &p); r < 0)
        return r;
    // The program is ending: nobody is to answer the popup.
    if (StopRequested())
        return 0;
    std::vector<int>& stack = PopupStack();
    // Any earlier entry is removed first, so each panel is on the stack only once, and installing
    // it again moves it to the top.
    stack.erase(std::remove(stack.begin(), stack.end(), panel), stack.end());
    stack.push_back(panel);
    QWidget* w = p->widget;
    // Modality can change only while the window is hidden.
    w->hide();
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    w->raise();
    w->activateWindow();
    return 0;
}

// Pops only the top popup, or all of them when removeAll is nonzero, hiding each one before making
// it non-modal again. Handles whose panel is gone are popped with no other effect. Always returns
// 0.
int RemovePopup(int removeAll) {
    std::vector<int>& stack = PopupStack();
    while (!stack.empty()) {
        const int handle = stack.back();
        stack.pop_back();
        if (Panel* p = FindPanel(handle); p && p->widget) {
            p->widget->hide();
            p->widget->setWindowModality(Qt::NonModal);
        }
        if (!removeAll)
            break;
    }
    return 0;
}

int SetPanelAttribute(int panel, int attribute, int value) {
    Panel* p = nullptr;
    if (int r = Lookup(panel, &p); r < 0)
        return r;
    QWidget* w = p->widget;
    switch (attribute) {
        case ATTR_LEFT:
            // Each of these changes one coordinate and passes the current value of the other, so
            // the checks and limits of SetPanelPos and SetPanelSize apply.
            return SetPanelPos(panel, w->geometry().y(), value);
        case ATTR_TOP:
            return SetPanelPos(panel, value, w->geometry().x());
        case ATTR_WIDTH:
            return SetPanelSize(panel, w->height(), value);
        case ATTR_HEIGHT:
            return SetPanelSize(panel, value, w->width());
        case ATTR_VISIBLE:
            return value ? DisplayPanel(panel) : HidePanel(panel);
        // Only windows can be zoomed, and any value other than the three zoom constants is
        // refused.
        case ATTR_WINDOW_ZOOM: {
            if (!IsTopLevel(*p))
                return UIE_INVALID_ATTRIBUTE;
            Qt::WindowStates state = Qt::WindowNoState;
            if (value == VAL_MAXIMIZE) {
                state = Qt::WindowMaximized;
            } else if (value == VAL_MINIMIZE) {
                state = Qt::WindowMinimized;
            } else if (value != VAL_NO_ZOOM) {
                return UIE_INVALID_INDEX;
            }
            w->setWindowState(state);
            return 0;
        }
        case ATTR_TITLE:
            // The title is a string attribute, set through the string overload.
            return UIE_TYPE_MISMATCH;
        default:
            return UIE_INVALID_ATTRIBUTE;
    }
}

int SetPanelAttribute(int panel, int attribute, const char* value) {
    Panel* p = nullptr;
    if (int r = Lookup(panel, &p); r < 0)
        return r;
    // Attributes that exist but are not the title give a type mismatch, and unknown ones an
    // invalid attribute, the same split as in the int overload.
    if (attribute != ATTR_TITLE) {
        switch (attribute) {
            case ATTR_LEFT:
            case ATTR_TOP:
            case ATTR_WIDTH:
            case ATTR_HEIGHT:
            case ATTR_VISIBLE:
            case ATTR_WINDOW_ZOOM:
                return UIE_TYPE_MISMATCH;
            default:
                return UIE_INVALID_ATTRIBUTE;
        }
    }
    p->widget->setWindowTitle(DisplayText(value));
    return 0;
}

int GetPanelAttribute(int panel, int attribute, int* value) {
    Panel* p = nullptr;
    if (int r = Lookup(panel, &p); r < 0)
        return r;
    if (!value)
        return UIE_INVALID_INDEX;
    QWidget* w = p->widget;
    switch (attribute) {
        // The window's inside, without its frame: what SetPanelPos placed.
        case ATTR_LEFT:
            *value = w->geometry().x();
            return 0;
        case ATTR_TOP:
            *value = w->geometry().y();
            return 0;
        case ATTR_WIDTH:
            *value = w->width();
            return 0;
        case ATTR_HEIGHT:
            *value = w->height();
            return 0;
        case ATTR_VISIBLE:
            *value = w->isHidden() ? 0 : 1;
            return 0;
        case ATTR_WINDOW_ZOOM: {
            if (!IsTopLevel(*p))
                return UIE_INVALID_ATTRIBUTE;
            const Qt::WindowStates s = w->windowState();
            *value = s & Qt::WindowMinimized   ? VAL_MINIMIZE
                     : s & Qt::WindowMaximized ? VAL_MAXIMIZE
                                               : VAL_NO_ZOOM;
            return 0;
        }
        case ATTR_TITLE:
            return UIE_TYPE_MISMATCH;
        default:
            return UIE_INVALID_ATTRIBUTE;
    }
}

int GetPanelAttribute(int panel, int attribute, std::string* value) {
    Panel* p = nullptr;
    if (int r = Lookup(panel, &p); r < 0)
        return r;
    if (attribute != ATTR_TITLE) {
        int v = 0;
        // For any other attribute the int getter decides: its own error when the attribute is
        // unknown, otherwise a type mismatch.
        const int r = GetPanelAttribute(panel, attribute, &v);
        return r < 0 ? r : UIE_TYPE_MISMATCH;
    }
    if (!value)
        return UIE_INVALID_INDEX;
    *value = p->widget->windowTitle().toStdString();
    return 0;
}

int NewCtrl(int panel, int style, const char* label, int top, int left) {
    Panel* p = nullptr;
    if (int r = Lookup(panel, &p); r < 0)
        return r;
    if (style != CTRL_TEXT_MSG)
        return UIE_INVALID_CONTROL;
    // One more than the highest id in use, since controls are kept in id order; an empty panel
    // starts at 1. An id that is not positive is refused.
    const int id = p->controls.empty() ? 1 : p->controls.rbegin()->first + 1;
    if (id <= 0)
        return UIE_NOT_ENOUGH_MEMORY;
    ControlDefinition definition;
    definition.id = id;
    definition.kind = Kind::TextMessage;
    definition.dataType = DataType::String;
    // The label becomes the message's initial text, and sizeToText lets the message grow with that
    // text.
    definition.text = label ? label : "";
    definition.top = Coordinate(top);
    definition.left = Coordinate(left);
    definition.sizeToText = true;
    auto control = MakeControl(definition);
    control->panel = panel;
    Control& c = *control;
    p->controls[id] = std::move(control);
    BuildControl(c, p->widget);
    return id;
}
