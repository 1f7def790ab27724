// Layout and text measures for tests, taken from the widgets and their styles as Qt draws them.
#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <climits>

#include "platform/ui/panel_widget.h"
#include "platform/ui/registry.h"
#include "platform/ui/resource.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_measure.h"

namespace ui_inspect {

using namespace mirx::ui;

namespace {

// Qt keeps this much room between a line edit's frame and its text on either side.
constexpr int kLineEditMargin = 2;
// Points sampled along each side of a control when looking for what covers it.
constexpr int kSampleStep = 3;

// Copies Qt's rectangle into the plain Rect of the layout report, as x, y, width, height.
Rect ToRect(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

// Only the top left corner is mapped from w's coordinates into panelWidget's, and the size is
// kept. Mapping between widgets is a shift, so the size does not change. mapTo needs panelWidget
// to be an ancestor of w.
QRect InPanel(const QWidget* w, const QRect& local, const QWidget* panelWidget) {
    return QRect(w->mapTo(panelWidget, local.topLeft()), local.size());
}

// These kinds draw their label inside the body widget itself, on a button face, beside a check or
// radio indicator, or as the message. LabelRect then reports the body's whole geometry instead of
// a separate caption.
bool ShowsLabelAsText(Kind kind) {
    switch (kind) {
        case Kind::CommandButton:
        case Kind::PictureButton:
        case Kind::ToggleButton:
        case Kind::CheckBox:
        case Kind::RadioButton:
        case Kind::TextMessage:
            return true;
        default:
            return false;
    }
}

// The area a line edit scrolls its text in, in its own coordinates.
QRect LineEditRoom(const QLineEdit* e) {
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    // The frame width comes from the style only when the edit has a frame. A frameless edit gets
    // zero, so SE_LineEditContents is not shrunk by a frame it does not draw.
    opt.lineWidth =
        e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    // The edit's own text margins narrow the room, and then kLineEditMargin comes off each side.
    // For example, a 100 px wide contents rect with no text margins leaves 96 px.
    r = r.marginsRemoved(e->textMargins());
    return r.adjusted(kLineEditMargin, 0, -kLineEditMargin, 0);
}

QRect SpinBoxRoom(const QDoubleSpinBox* n) {
    QStyleOptionSpinBox opt;
    opt.initFrom(n);
    opt.rect = n->rect();
    opt.frame = n->hasFrame();
    opt.buttonSymbols = n->buttonSymbols();
    // The frame and the edit field are always asked for. Up and down buttons are added only when
    // they are shown, so with NoButtons the edit field may take their space.
    opt.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
    if (n->buttonSymbols() != QAbstractSpinBox::NoButtons)
        opt.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    const QRect edit =
        n->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, n);
    // The edit field holds a line edit without a frame.
    return edit.adjusted(kLineEditMargin, 0, -kLineEditMargin, 0);
}

QRect ComboRoom(const QComboBox* r) {
    QStyleOptionComboBox opt;
    opt.initFrom(r);
    opt.rect = r->rect();
    // Whether the box is editable or framed changes where the style puts the edit field, so both
    // are taken from the widget.
    opt.editable = r->isEditable();
    opt.frame = r->hasFrame();
    opt.subControls = QStyle::SC_All;
    const QRect edit =
        r->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, r);
    return edit.adjusted(1, 0, -1, 0);  // as the style draws the current item's text
}

// A push button's text room leaves the style's button margin free, as its size hint does.
QRect ButtonRoom(const QPushButton* b) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.rect = b->rect();
    opt.text = b->text();
    const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    // Half the metric comes off each side. For example, a PM_ButtonMargin of 6 takes 3 px off the
    // left and 3 px off the right of the contents rect.
    const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, b) / 2;
    return contents.adjusted(margin, 0, -margin, 0);
}

// The contents sub-element is the area beside the indicator where the text is drawn. radio picks
// the radio-button element; otherwise the check-box one is used.
QRect CheckRoom(const QAbstractButton* b, bool radio) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.rect = b->rect();
    opt.text = b->text();
    return b->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b);
}

// Inside the frame and margin, and after the indent that a framed label keeps on the side its
// text is aligned to.
QRect LabelRoom(const QLabel* l) {
    const int m = l->margin();
    QRect r = l->contentsRect().adjusted(m, m, -m, -m);
    // A negative indent means automatic: half the advance of an 'x' in the label's font when the
    // label has a frame, and none when it has no frame.
    int indent = l->indent();
    if (indent < 0)
        indent = l->frameWidth() > 0
                     ? QFontMetrics(l->font()).horizontalAdvance(QLatin1Char('x')) / 2
                     : 0;
    // Right alignment takes the indent off the right edge and left alignment off the left. Centred
    // text has neither flag and keeps its full width. Right is tested first, so it wins if both
    // flags are set.
    if (l->alignment() & Qt::AlignRight) {
        r.setRight(r.right() - indent);
    } else if (l->alignment() & Qt::AlignLeft) {
        r.setLeft(r.left() + indent);
    }
    return r;
}

QRect TextBoxRoom(const QPlainTextEdit* t) {
    // The document margin is a floating value, truncated here to whole pixels and taken off all
    // four sides. For example, a margin of 4 on a 200×100 contents rect leaves 192×92.
    const int margin = static_cast<int>(t->document()->documentMargin());
    return t->contentsRect().adjusted(margin, margin, -margin, -margin);
}

// Where the control draws its text, in its widget's coordinates; empty for kinds without text.
QRect LocalTextRoom(const Control& c) {
    QWidget* w = c.body;
    // Each static_cast takes it that body is the widget class paired with the kind in this switch.
    // The kind alone chooses the cast, and nothing checks the widget's actual class.
    switch (c.definition.kind) {
        case Kind::TextMessage:
            return LabelRoom(static_cast<QLabel*>(w));
        case Kind::String:
            return LineEditRoom(static_cast<QLineEdit*>(w));
        case Kind::Numeric:
            return SpinBoxRoom(static_cast<QDoubleSpinBox*>(w));
        case Kind::Ring:
            return ComboRoom(static_cast<QComboBox*>(w));
        case Kind::CommandButton:
        case Kind::PictureButton:
        case Kind::ToggleButton:
            return ButtonRoom(static_cast<QPushButton*>(w));
        case Kind::CheckBox:
        case Kind::RadioButton:
            return CheckRoom(static_cast<QAbstractButton*>(w),
                             c.definition.kind == Kind::RadioButton);
        case Kind::TextBox:
            return TextBoxRoom(static_cast<QPlainTextEdit*>(w));
        default:
            return {};
    }
}

// Only String controls are checked; every other kind counts as showing the start of its text. A
// line edit shows its start when the cursor is at 0, or when the text before the cursor is
// narrower than its text room. For example, text before the cursor measuring 30 px in a 96 px room
// gives true.
bool ShowsTextStart(const Control& c) {
    if (c.definition.kind != Kind::String)
        return true;
    auto* e = static_cast<QLineEdit*>(c.body.data());
    const QFontMetrics fm(e->font());
    const int cursorAt = fm.horizontalAdvance(e->text().left(e->cursorPosition()));
    return e->cursorPosition() == 0 || cursorAt < LineEditRoom(e).width();
}

// Only word-wrapping labels, and text boxes in any mode other than NoWrap, wrap. MeasureText lays
// out such text against the width of the text room.
bool Wraps(const Control& c) {
    if (c.definition.kind == Kind::TextMessage)
        return static_cast<QLabel*>(c.body.data())->wordWrap();
    if (c.definition.kind == Kind::TextBox) {
        return static_cast<QPlainTextEdit*>(c.body.data())->lineWrapMode() !=
               QPlainTextEdit::NoWrap;
    }
    return false;
}

// The strings the control itself displays, by kind. Buttons, check boxes and radio buttons give
// their label, rings give every item, and messages and string fields give their current text.
// Other kinds give an empty list.
std::vector<std::string> OwnTexts(const Control& c) {
    const ControlDefinition& s = c.definition;
    std::vector<std::string> texts;
    switch (s.kind) {
        case Kind::CommandButton:
        case Kind::PictureButton:
        case Kind::CheckBox:
        case Kind::RadioButton:
            texts.push_back(s.label);
            break;
        case Kind::ToggleButton:
            // Both the on and the off text are added, in that order, and an empty one is replaced
            // by the label. A toggle therefore always yields exactly two entries.
            for (const std::string& t : {s.onText, s.offText})
                texts.push_back(t.empty() ? s.label : t);
            break;
        case Kind::Ring:
            for (const RingItem& item : s.items)
                texts.push_back(item.label);
            break;
        case Kind::TextMessage:
        case Kind::String:
            texts.push_back(c.text);
            break;
        default:
            break;
    }
    return texts;
}

// The result is in panel coordinates. The body's geometry is in its parent's coordinates, which
// equal the panel's here because PanelLayout only passes bodies that are direct children of the
// panel. For a caption, the result is its top left corner with the size of its text on one line in
// its font, not the caption widget's own size. Without a caption the result is empty.
QRect LabelRect(const Control& c, const QWidget* panelWidget) {
    if (ShowsLabelAsText(c.definition.kind))
        return c.body->geometry();
    if (!c.caption)
        return {};
    const QFontMetrics fm(c.caption->font());
    const QRect g = c.caption->geometry();
    return QRect(InPanel(c.caption->parentWidget(), g, panelWidget).topLeft(),
                 QSize(fm.horizontalAdvance(c.caption->text()), fm.height()));
}

// The widget drawn at p (in parent's coordinates): the last shown child in stacking order that
// holds p, followed down to the deepest. Unlike QWidget::childAt it also finds widgets that let
// mouse input through, which are drawn all the same.
QWidget* DrawnAt(QWidget* parent, const QPoint& p) {
    const QObjectList& children = parent->children();
    // The children list runs from bottom to top of the stacking order, so walking it in reverse
    // meets the topmost child first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* child = qobject_cast<QWidget*>(*it);
        // Top-level windows are separate surfaces, and hidden widgets draw nothing, so neither can
        // be what is drawn at p.
        if (!child || child->isWindow() || child->isHidden())
            continue;
        if (child->geometry().contains(p))
            return DrawnAt(child, p - child->pos());
    }
    return parent;
}

// 0, kSampleStep, 2 kSampleStep, ... and the last pixel of a side of the given length.
std::vector<int> Samples(int length) {
    std::vector<int> at;
    // For length 8 this gives 0, 3, 6 and then 7. The loop stops before length - 1, so the last
    // pixel is never added twice. Length 1 gives only 0, and a length of 0 or less gives nothing.
    for (int v = 0; v < length - 1; v += kSampleStep)
        at.push_back(v);
    if (length > 0)
        at.push_back(length - 1);
    return at;
}

// "panel 3 control 12", "panel 3", or the widget's class: what a test reports as the cover.
std::string Describe(const QWidget* w) {
    // Every panel is searched, and a widget anywhere inside a control's body is named after that
    // control. A panel's controls are checked before the panel's own widget, and panels are
    // checked in PanelHandles order, so the first match wins.
    for (int handle : PanelHandles()) {
        Panel* p = FindPanel(handle);
        if (!p)
            continue;
        for (const auto& [id, c] : p->controls) {
            if (c->body && (c->body == w || c->body->isAncestorOf(w)))
                return "panel " + std::to_string(handle) + " control " + std::to_string(id);
            if (c->caption == w)
                return "label of panel " + std::to_string(handle) + " control " +
                       std::to_string(id);
        }
        if (p->widget == w)
            return "panel " + std::to_string(handle);
    }
    // A widget that no panel knows is named by its Qt class.
    return w->metaObject()->className();
}

}  // namespace

// Reports each control whose body is a direct child of the panel widget. The list follows the
// children list, bottom of the stacking order first, so its order shows what overlaps what.
// Controls with no body, or with a body nested deeper, are left out. An unknown panel, or one
// without a widget, gives an empty list.
std::vector<ControlLayout> PanelLayout(int panel) {
    std::vector<ControlLayout> out;
    Panel* p = FindPanel(panel);
    if (!p || !p->widget)
        return out;
    QWidget* pw = p->widget;
    for (QObject* o : pw->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // Scanning all controls for each child keeps the output in stacking order rather than in
        // id order.
        for (const auto& [id, c] : p->controls) {
            if (!w || c->body != w)
                continue;
            ControlLayout l;
            l.control = id;
            l.kind = KindName(c->definition.kind);
            l.visible = c->visible;
            l.onTop = c->definition.onTop;
            l.body = ToRect(w->geometry());
            l.label = ToRect(LabelRect(*c, pw));
            const QRect room = LocalTextRoom(*c);
            // Kinds without a text room leave textRoom at its default. Otherwise the local room is
            // shifted into panel coordinates.
            if (!room.isEmpty())
                l.textRoom = ToRect(InPanel(w, room, pw));
            l.wraps = Wraps(*c);
            l.showsTextStart = ShowsTextStart(*c);
            l.ownTexts = OwnTexts(*c);
            out.push_back(std::move(l));
        }
    }
    return out;
}

Rect PanelRect(int panel) {
    Panel* p = FindPanel(panel);
    if (!p || !p->widget)
        return {};
    const QWidget* w = p->widget;
    // A top-level panel is a window, so it is reported at 0,0 with its own size. A child panel's
    // geometry is already in its parent panel's coordinates.
    return p->parent == 0 ? Rect{0, 0, w->width(), w->height()} : ToRect(w->geometry());
}

TextSize MeasureText(int panel, int control, const std::string& text) {
    Control* c = FindControl(panel, control);
    if (!c || !c->body)
        return {};
    // Text is measured in the body's font, after DisplayText has converted it. An unknown control,
    // or one without a body, gives an empty size.
    const QFontMetrics fm(c->body->font());
    QString t = DisplayText(text);
    // Trailing spaces are dropped for string fields only. For example, "ab  " is measured as "ab".
    if (c->definition.kind == Kind::String) {
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
    }
    QSize size;
    if (Wraps(*c)) {
        const QRect room = LocalTextRoom(*c);
        // Wrapping text is laid out in a box as wide as the text room, with a height no text
        // reaches, so only the width limits the layout.
        size = fm.boundingRect(QRect(0, 0, room.width(), INT_MAX / 2),
                               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, t)
                   .size();
    } else {
        // With no flags, newlines still break lines, so the height grows with each line.
        size = fm.size(0, t);
    }
    return {size.width(), size.height()};
}

// Tells whether the control's body is shown whole, and stores in *why the first reason it is not,
// or an empty string when it is. The checks run in this order: the control exists, it is visible,
// each widget up to its window lies wholly inside its parent, and no other widget is topmost at
// any point of a grid over the body. The grid has a point every kSampleStep pixels, plus the last
// row and column.
bool DrawnWhole(int panel, int control, std::string* why) {
    std::string reason;
    Control* c = FindControl(panel, control);
    QWidget* w = c ? c->body.data() : nullptr;
    if (!w) {
        reason = "no such control";
    } else if (!w->isVisible()) {
        reason = "not shown";
    } else {
        // The walk stops at the window, because a window's geometry is in screen coordinates, not
        // in its parent's.
        for (QWidget* a = w; a->parentWidget() && reason.empty(); a = a->parentWidget()) {
            if (a->isWindow())
                break;
            // The child's whole rectangle must lie inside the parent's. For example, a 50 px wide
            // child at x 60 in a 100 px wide parent reaches beyond it.
            if (!a->parentWidget()->rect().contains(a->geometry())) {
                reason = Describe(a) + " reaches beyond " + Describe(a->parentWidget());
            }
        }
        QWidget* root = w->window();
        const std::vector<int> xs = Samples(w->width());
        const std::vector<int> ys = Samples(w->height());
        for (std::size_t i = 0; i < ys.size() && reason.empty(); ++i) {
            for (std::size_t k = 0; k < xs.size() && reason.empty(); ++k) {
                const QPoint at(xs[k], ys[i]);
                // Each point is mapped into the window, and the topmost drawn widget there is
                // found. The body itself, or any widget inside it, counts as drawing the control.
                QWidget* top = DrawnAt(root, w->mapTo(root, at));
                if (top != w && !w->isAncestorOf(top)) {
                    reason = Describe(top) + " covers (" + std::to_string(at.x()) + ", " +
                             std::to_string(at.y()) + ")";
                }
            }
        }
    }
    // why may be null when only the yes or no answer is wanted.
    if (why)
        *why = reason;
    return reason.empty();
}

}  // namespace ui_inspect
