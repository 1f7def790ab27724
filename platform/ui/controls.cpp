/*
 * Builds the toolkit widget for each kind of control and keeps it in step with the Control's
 * state. BuildControl makes the body through MakeBody, adds a caption label when needed, then
 * applies precision, value, look and geometry, and registers the widget with WatchControlWidget.
 * User actions reach the program through UserCommit, UserSetNumber, UserSetText and UserSetCell,
 * called from widget signal connections. Program writes come in through ShowValue, AppendShown,
 * ApplyPrecision and ApplyEntry, which block widget signals so the write is not sent back as a
 * user action, and through ApplyLook and ApplyGeometry. Indicator numeric, string and text box
 * controls defer their display through a FrameGate held in the Control.
 */
#include "platform/ui/controls.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyleOptionComplex>
#include <QTableWidget>
#include <QTextBlock>
#include <cfloat>
#include <climits>
#include <cmath>

#include "platform/ui/color.h"
#include "platform/ui/events.h"
#include "platform/ui/frame_gate.h"
#include "platform/ui/graph_widget.h"
#include "platform/ui/strip_chart_widget.h"
#include "platform/ui/text.h"
#include "platform/ui/text_box_widget.h"

namespace mirx::ui {

namespace {

// Lamp colours written as 0xRRGGBB, used when the definition gives no on or off colour.
constexpr int kDefaultLedOn = 0x00FF00;
constexpr int kDefaultLedOff = 0x404040;
// The pixel gap between a caption's bottom and the top of its control.
constexpr int kCaptionGap = 1;
constexpr int kBoxMargin = 3;
// A font name that means the application font: ApplyLook leaves the family alone for it.
constexpr const char* kApplicationFont = "NIApp";

QString Q(const std::string& s) {
    return DisplayText(s);
}

// A round lamp in its on or off colour.
class LedWidget : public QWidget {
  public:
    LedWidget(QWidget* parent, int onColor, int offColor)
        : QWidget(parent), onColor_(onColor), offColor_(offColor) {}
    void SetOn(bool on) {
        on_ = on;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The lamp's diameter is the smaller side less 2 pixels, but at least 2, centred in the
        // widget.
        const int d = std::max(2, std::min(width(), height()) - 2);
        const QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
        painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
        painter.setBrush(ToColor(on_ ? onColor_ : offColor_));
        painter.drawEllipse(r);
    }

  private:
    int onColor_;
    int offColor_;
    bool on_ = false;
};

// A password field shows the program's mask character, whatever the style would use.
class MaskStyle : public QProxyStyle {
  public:
    explicit MaskStyle(int mask) : mask_(mask) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        // The mask is answered as the password character, so the field shows the program's
        // character instead of the style's.
        if (hint == SH_LineEdit_PasswordCharacter)
            return mask_;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }

  private:
    int mask_;
};

// A scroll bar whose thumb stands out from its groove: the toolkit's own style draws the thumb
// lighter than the groove, which reads as a thumb at the far end from where the view is.
class ThumbStyle : public QProxyStyle {
  public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        // The scroll bar is drawn normally first, and only the thumb gets an outline and fill on
        // top of it, using the palette's Dark and Mid colours.
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control != CC_ScrollBar)
            return;
        const QRect thumb = subControlRect(control, option, SC_ScrollBarSlider, widget);
        if (thumb.isEmpty())
            return;
        painter->save();
        painter->setPen(option->palette.color(QPalette::Dark));
        painter->setBrush(option->palette.color(QPalette::Mid));
        painter->drawRect(thumb.adjusted(1, 1, -2, -2));
        painter->restore();
    }
};

// Typed or pasted text beyond a text box's limit (UTF-8 bytes) is dropped where it went in:
// the characters just before the cursor, or the end when that is not enough.
void DropOverflow(QPlainTextEdit* t, int maxBytes) {
    // The limit counts UTF-8 bytes, not characters. With a limit of 5 and "hello!!" typed with the
    // cursor at the end, over is 2 and the two "!" are removed. An "é" counts as 2 bytes.
    const QString text = t->toPlainText();
    qsizetype over = text.toUtf8().size() - maxBytes;
    if (over <= 0)
        return;
    QTextCursor cursor = t->textCursor();
    // With the cursor at the start, there is nothing before it, so the trimming starts from the
    // end of the text.
    const int end = cursor.position() > 0 ? cursor.position() : static_cast<int>(text.size());
    int start = end;
    while (start > 0 && over > 0) {
        int step = 1;
        // A surrogate pair is removed as one character, so a character is never split in half.
        if (text[start - 1].isLowSurrogate() && start > 1 && text[start - 2].isHighSurrogate())
            step = 2;
        over -= text.mid(start - step, step).toUtf8().size();
        start -= step;
    }
    // Signals are blocked so that removing text does not run the textChanged handler again in the
    // middle of the trim.
    const QSignalBlocker block(t);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // When the text before the cursor did not hold enough bytes, the rest is cut from the end of
    // the text.
    if (over > 0) {
        cursor.movePosition(QTextCursor::End);
        while (over > 0 && !cursor.atStart()) {
            cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
            const QString gone = cursor.selectedText();  // a line break reads as U+2029 here
            // The line break counts as 1 byte, since in the plain text it is a single newline.
            over -= gone == QChar(QChar::ParagraphSeparator) ? 1 : gone.toUtf8().size();
            cursor.removeSelectedText();
        }
    }
    t->setTextCursor(cursor);
}

// The kinds that get a caption label above them, provided they have a non-empty label.
bool HasCaption(Kind kind) {
    switch (kind) {
        case Kind::Numeric:
        case Kind::Ring:
        case Kind::Slider:
        case Kind::String:
        case Kind::TextBox:
        case Kind::Table:
        case Kind::Led:
            return true;
        default:
            return false;
    }
}

// Sliders move in whole steps, so values are scaled by ten to the precision. At precision 2, the
// value 1.23 becomes position 123.
double SliderScale(const Control& c) {
    return std::pow(10.0, c.definition.precision);
}

// The scaled value is clamped into the int range, so a huge value pins the handle at an end.
int SliderPosition(const Control& c, double v) {
    const double p = std::round(v * SliderScale(c));
    if (std::isnan(p))
        return INT_MIN;  // no number: the handle at the start
    return static_cast<int>(
        std::clamp(p, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

QString CaptionText(const Control& c) {
    QString text = Q(c.definition.label);
    // A slider's caption also shows its current value, formatted with the control's data type and
    // precision.
    if (c.definition.kind == Kind::Slider) {
        text += QStringLiteral(": ") +
                Q(FormatNumber(c.number, c.definition.dataType, c.definition.precision));
    }
    return text;
}

void ShowLineText(QLineEdit* e, const std::string& text) {
    const QString shown = Q(text);
    if (e->text() == shown)
        return;
    e->setText(shown);
    // Shown from its start, as a display shows it: a status padded with blanks would otherwise
    // scroll its first characters out of sight.
    e->setCursorPosition(0);
}

// Creates the body for the control's kind and connects its signals. The lambdas capture the panel
// and id instead of the Control, and look the Control up again whenever they need its definition.
// A kind not handled here gets a plain QWidget.
QWidget* MakeBody(Control& c, QWidget* parent) {
    const int panel = c.panel;
    const int id = c.definition.id;
    const ControlDefinition& s = c.definition;
    switch (s.kind) {
        case Kind::CommandButton:
        case Kind::PictureButton: {
            auto* b = new QPushButton(Q(s.label), parent);
            b->setAutoDefault(false);
            QObject::connect(b, &QPushButton::clicked, b, [panel, id] { UserCommit(panel, id); });
            return b;
        }
        case Kind::ToggleButton: {
            auto* b = new QPushButton(parent);
            b->setCheckable(true);
            b->setAutoDefault(false);
            QObject::connect(b, &QPushButton::clicked, b,
                             [panel, id](bool on) { UserSetNumber(panel, id, on ? 1 : 0, true); });
            return b;
        }
        case Kind::RadioButton:
        case Kind::CheckBox: {
            QAbstractButton* b = nullptr;
            if (s.kind == Kind::RadioButton) {
                auto* r = new QRadioButton(Q(s.label), parent);
                // The program decides which radio buttons exclude each other.
                r->setAutoExclusive(false);
                b = r;
            } else {
                b = new QCheckBox(Q(s.label), parent);
            }
            QObject::connect(b, &QAbstractButton::clicked, b,
                             [panel, id](bool on) { UserSetNumber(panel, id, on ? 1 : 0, true); });
            return b;
        }
        case Kind::Numeric: {
            auto* n = new QDoubleSpinBox(parent);
            // Without keyboard tracking, valueChanged fires when typing ends, not on every
            // keystroke.
            n->setKeyboardTracking(false);
            // A missing min or max leaves that side open to the whole double range.
            n->setRange(c.definition.min.value_or(-DBL_MAX), c.definition.max.value_or(DBL_MAX));
            n->setSingleStep(s.increment);
            n->setAccelerated(true);
            if (s.indicator) {
                n->setReadOnly(true);
                n->setButtonSymbols(QAbstractSpinBox::NoButtons);
            }
            QObject::connect(n, &QDoubleSpinBox::valueChanged, n,
                             [panel, id](double v) { UserSetNumber(panel, id, v, true); });
            return n;
        }
        case Kind::Ring: {
            auto* r = new QComboBox(parent);
            for (const RingItem& item : s.items)
                r->addItem(Q(item.label));
            // activated fires only on a user's choice. The chosen index is turned into that item's
            // value before it is sent on.
            QObject::connect(r, &QComboBox::activated, r, [panel, id](int index) {
                Control* c = FindControl(panel, id);
                if (!c || index < 0 || index >= static_cast<int>(c->definition.items.size()))
                    return;
                UserSetNumber(panel, id, c->definition.items[index].value, true);
            });
            return r;
        }
        case Kind::Slider: {
            // A definition taller than it is wide gives a vertical slider.
            auto* sl = new QSlider(s.height > s.width ? Qt::Vertical : Qt::Horizontal, parent);
            QObject::connect(sl, &QSlider::valueChanged, sl, [panel, id, sl](int pos) {
                Control* c = FindControl(panel, id);
                if (!c)
                    return;
                // While the handle is held down, values go out without committing, and the release
                // commits once. Moves by keyboard or by clicking the groove commit right away.
                UserSetNumber(panel, id, pos / SliderScale(*c), !sl->isSliderDown());
            });
            QObject::connect(sl, &QSlider::sliderReleased, sl,
                             [panel, id] { UserCommit(panel, id); });
            return sl;
        }
        case Kind::String: {
            auto* e = new QLineEdit(parent);
            e->setReadOnly(s.indicator);
            // textEdited fires only for user edits, never for setText, so program writes are not
            // sent back as user text.
            QObject::connect(e, &QLineEdit::textEdited, e, [panel, id](const QString& t) {
                UserSetText(panel, id, t.toStdString().c_str(), false);
            });
            // Leaving the field for another control commits as well: the control filter sees the
            // focus go.
            QObject::connect(e, &QLineEdit::returnPressed, e,
                             [panel, id] { UserCommit(panel, id); });
            // The body is created with no length limit here. BuildControl applies the definition's
            // maxLength afterwards.
            return e;
        }
        case Kind::TextBox: {
            auto* t = new TextBoxWidget(parent, s.indicator);
            t->setReadOnly(s.indicator);
            // Broken at the box's width, a word too long for a line (a run of progress dots, a
            // path) anywhere: every character stays in view without scrolling sideways.
            t->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            // Each scroll bar gets its own ThumbStyle, owned by the bar and freed with it.
            t->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            for (QScrollBar* bar : {t->verticalScrollBar(), t->horizontalScrollBar()}) {
                auto* style = new ThumbStyle;
                style->setParent(bar);
                bar->setStyle(style);
            }
            // The text is trimmed to maxLength bytes first, so the program never receives more
            // than its limit.
            QObject::connect(t, &QPlainTextEdit::textChanged, t, [panel, id, t] {
                if (const Control* c = FindControl(panel, id); c && c->definition.maxLength > 0)
                    DropOverflow(t, c->definition.maxLength);
                UserSetText(panel, id, t->toPlainText().toStdString().c_str(), false);
            });
            return t;
        }
        case Kind::TextMessage: {
            auto* l = new QLabel(parent);
            l->setTextFormat(Qt::PlainText);
            if (s.onTop) {
                // A box laid over other controls: framed, its lines read from the top.
                l->setFrameShape(QFrame::Box);
                l->setMargin(kBoxMargin);
                l->setIndent(0);
                l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            }
            return l;
        }
        case Kind::Led:
            return new LedWidget(parent, s.onColor.value_or(kDefaultLedOn),
                                 s.offColor.value_or(kDefaultLedOff));
        case Kind::Table: {
            auto* t = new QTableWidget(s.rows, s.columns, parent);
            if (s.indicator)
                t->setEditTriggers(QAbstractItemView::NoEditTriggers);
            // Columns share the definition's width less 30 pixels, and each is at least 24 wide. A
            // width of 330 with 3 columns gives 100 per column.
            t->horizontalHeader()->setDefaultSectionSize(
                std::max(24, (s.width - 30) / std::max(1, s.columns)));
            t->verticalHeader()->setDefaultSectionSize(20);
            QObject::connect(t, &QTableWidget::cellChanged, t, [panel, id, t](int row, int col) {
                QTableWidgetItem* item = t->item(row, col);
                bool ok = false;
                // Surrounding spaces are ignored. Text that is not a number, including an empty
                // cell, puts back the cell's earlier content through ShowValue.
                const double v = item ? item->text().trimmed().toDouble(&ok) : 0;
                if (ok) {
                    UserSetCell(panel, id, row, col, v);
                } else if (Control* c = FindControl(panel, id)) {
                    ShowValue(*c);  // not a number: back to what the cell held
                }
            });
            return t;
        }
        case Kind::Picture: {
            auto* f = new QFrame(parent);
            f->setFrameShape(QFrame::StyledPanel);
            return f;
        }
        case Kind::Decoration: {
            auto* f = new QFrame(parent);
            f->setFrameShape(QFrame::Box);
            f->setFrameShadow(QFrame::Sunken);
            f->setAutoFillBackground(true);
            return f;
        }
        case Kind::Graph: {
            GraphSetup g;
            g.title = Q(s.label);
            g.xLabel = Q(s.xLabel);
            g.yLabel = Q(s.yLabel);
            g.xMin = s.xMin;
            g.xMax = s.xMax;
            g.yMin = s.yMin;
            g.yMax = s.yMax;
            g.cursors = s.cursors;
            return new GraphWidget(g, parent);
        }
        case Kind::StripChart: {
            StripSetup st;
            st.title = Q(s.label);
            st.yMin = s.yMin;
            st.yMax = s.yMax;
            st.traces = s.traces;
            st.pointsPerScreen = s.pointsPerScreen;
            return new StripChartWidget(st, parent);
        }
    }
    return new QWidget(parent);
}

}  // namespace

// NaN and infinities get names. Integer types are truncated toward zero, so -2.7 gives "-2". Float
// types use a fixed number of decimals, clamped to 0 to 15. Any other type prints a whole value
// below 1e15 without decimals, and anything else with 15 significant digits, so 3.0 gives "3" and
// 2.5 gives "2.5".
std::string FormatNumber(double value, DataType type, int precision) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Inf" : "-Inf";
    switch (type) {
        case DataType::U16:
        case DataType::Int:
            return std::to_string(static_cast<long long>(value));
        case DataType::Float:
        case DataType::Double:
            return QString::number(value, 'f', std::clamp(precision, 0, 15)).toStdString();
        default:
            if (std::fabs(value) < 1e15 && std::floor(value) == value) {
                return std::to_string(static_cast<long long>(value));
            }
            return QString::number(value, 'g', 15).toStdString();
    }
}

// The cast rests only on the control's kind, which MakeBody pairs with a GraphWidget. StripOf
// works the same way for a StripChartWidget.
GraphWidget* GraphOf(const Control* c) {
    return c && c->definition.kind == Kind::Graph ? static_cast<GraphWidget*>(c->body.data())
                                                  : nullptr;
}

StripChartWidget* StripOf(const Control* c) {
    return c && c->definition.kind == Kind::StripChart
               ? static_cast<StripChartWidget*>(c->body.data())
               : nullptr;
}

void BuildControl(Control& c, QWidget* panelWidget) {
    c.body = MakeBody(c, panelWidget);
    // Display-only kinds take no keyboard focus, so tabbing skips them.
    c.body->setFocusPolicy(
        c.definition.kind == Kind::TextMessage || c.definition.kind == Kind::Decoration ||
                c.definition.kind == Kind::Picture || c.definition.kind == Kind::Led
            ? Qt::NoFocus
            : Qt::StrongFocus);
    if (HasCaption(c.definition.kind) && !c.definition.label.empty()) {
        c.caption = new QLabel(panelWidget);
        c.caption->setTextFormat(Qt::PlainText);
        // The caption lets mouse clicks through to whatever lies under it.
        c.caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (c.definition.kind == Kind::String && c.definition.maxLength > 0) {
        // Applies the length limit at build time. Later changes go through ApplyEntry.
        static_cast<QLineEdit*>(c.body.data())->setMaxLength(c.definition.maxLength);
    }
    // Precision comes before value so the spin box and slider scale are ready. Look comes before
    // geometry so the font is in place when the caption and the size-to-text label are measured.
    ApplyPrecision(c);
    ShowValue(c);
    ApplyLook(c);
    ApplyGeometry(c);
    WatchControlWidget(c.body, c.panel, c.definition.id);
}

void ShowValue(Control& c) {
    QWidget* w = c.body;
    if (!w)
        return;
    // Signals stay blocked for the whole update, so the program's own value is not sent back as a
    // user change.
    const QSignalBlocker block(w);
    const ControlDefinition& s = c.definition;
    switch (s.kind) {
        case Kind::ToggleButton: {
            auto* b = static_cast<QPushButton*>(w);
            const bool on = c.number != 0;
            b->setChecked(on);
            const std::string& t = on ? s.onText : s.offText;
            // An empty on or off text falls back to the control's label.
            b->setText(Q(t.empty() ? s.label : t));
            break;
        }
        case Kind::RadioButton:
        case Kind::CheckBox:
            static_cast<QAbstractButton*>(w)->setChecked(c.number != 0);
            break;
        case Kind::Numeric: {
            auto* n = static_cast<QDoubleSpinBox*>(w);
            if (!s.indicator) {
                n->setValue(c.number);
                break;
            }
            // A spin box lays out and shapes its text for every value: a display a live loop
            // rewrites takes that cost while the loop waits, not between answer and request.
            if (!c.displayGate) {
                // The gate is made once and keeps the Control's address. It draws the latest
                // number whenever it fires, so several writes in a row cost one layout.
                Control* control = &c;
                c.displayGate = std::make_unique<FrameGate>(
                    n,
                    [control, n] {
                        // The gate runs later, outside the blocker above, so it blocks signals
                        // again for its own write.
                        const QSignalBlocker blockLater(n);
                        n->setValue(control->number);
                    },
                    FrameGate::Timing::kAfterTheCall);
            }
            c.displayGate->Update();
            break;
        }
        case Kind::Ring: {
            auto* r = static_cast<QComboBox*>(w);
            // Index -1 leaves no item selected. The combo box then shows its placeholder, which is
            // set to the number itself.
            int index = -1;
            for (std::size_t i = 0; i < s.items.size(); ++i) {
                if (s.items[i].value == c.number) {
                    index = static_cast<int>(i);
                    break;
                }
            }
            // A value no item carries is kept and shown as a number.
            r->setPlaceholderText(Q(FormatNumber(c.number, s.dataType, s.precision)));
            r->setCurrentIndex(index);
            break;
        }
        case Kind::Slider:
            static_cast<QSlider*>(w)->setValue(SliderPosition(c, c.number));
            if (c.caption)
                c.caption->setText(CaptionText(c));
            break;
        case Kind::String: {
            auto* e = static_cast<QLineEdit*>(w);
            if (!s.indicator) {
                ShowLineText(e, c.text);
                break;
            }
            // Indicator strings are drawn through a gate as well, with the gate's default timing.
            if (!c.displayGate) {
                Control* control = &c;
                c.displayGate = std::make_unique<FrameGate>(e, [control, e] {
                    const QSignalBlocker blockLater(e);
                    ShowLineText(e, control->text);
                });
            }
            c.displayGate->Update();
            break;
        }
        case Kind::TextBox: {
            auto* t = static_cast<TextBoxWidget*>(w);
            c.pendingShown.clear();  // the whole text replaces what was still to be added
            const QString text = Q(c.text);
            // The text is replaced only when it differs from what the box holds, so an unchanged
            // rewrite costs no layout.
            if (text != t->HeldText())
                t->ReplaceText(text);
            break;
        }
        case Kind::TextMessage: {
            auto* l = static_cast<QLabel*>(w);
            l->setText(Q(c.text));
            // The label takes the size of its text, and that size is written back to the
            // definition. ApplyGeometry then only moves the label, and GetInt reports the fitted
            // size.
            if (s.sizeToText) {
                l->adjustSize();
                c.definition.width = l->width();
                c.definition.height = l->height();
            }
            break;
        }
        case Kind::Led:
            static_cast<LedWidget*>(w)->SetOn(c.number != 0);
            break;
        case Kind::Table: {
            auto* t = static_cast<QTableWidget*>(w);
            for (int r = 0; r < s.rows; ++r) {
                for (int col = 0; col < s.columns; ++col) {
                    // Cells are stored row by row: with 3 columns, row 1 column 2 is entry 5. An
                    // empty cell shows as blank text.
                    const auto& cell = c.cells[static_cast<std::size_t>(r * s.columns + col)];
                    const QString text =
                        cell ? Q(FormatNumber(*cell, DataType::None, 0)) : QString();
                    QTableWidgetItem* item = t->item(r, col);
                    if (!item) {
                        t->setItem(r, col, new QTableWidgetItem(text));
                    } else if (item->text() != text) {
                        item->setText(text);
                    }
                }
            }
            break;
        }
        default:
            break;
    }
}

namespace {

// Signals are blocked so the text box's textChanged handler does not send the program's own text
// back as user text.
void InsertAtEnd(TextBoxWidget* t, const std::string& text) {
    const QSignalBlocker block(t);
    t->AppendText(Q(text));
}

// Inserts everything gathered since the gate last fired, and then clears it so it is never
// inserted twice.
void ShowPendingText(Control& c) {
    if (c.pendingShown.empty())
        return;
    if (c.definition.kind == Kind::TextBox && c.body)
        InsertAtEnd(static_cast<TextBoxWidget*>(c.body.data()), c.pendingShown);
    c.pendingShown.clear();
}

}  // namespace

void AppendShown(Control& c, const std::string& text) {
    if (c.definition.kind != Kind::TextBox || !c.body || text.empty())
        return;
    auto* t = static_cast<TextBoxWidget*>(c.body.data());
    if (!c.definition.indicator) {
        // A box someone may be typing in shows the program's text at once.
        InsertAtEnd(t, text);
        return;
    }
    // Text gathers here until the gate fires, so many appends in one pass become a single insert.
    c.pendingShown += text;
    // Laid out and drawn while a loop waits for its next answer, not between an answer and the
    // next request: in a window on an X display the repaint costs a round trip to the server.
    if (!c.displayGate) {
        // The gate keeps the Control's address and inserts the pending text when it fires.
        Control* control = &c;
        c.displayGate = std::make_unique<FrameGate>(
            t, [control] { ShowPendingText(*control); }, FrameGate::Timing::kAfterTheCall);
    }
    c.displayGate->Update();
}

// Passes the wait on to the gate, if there is one, and then inserts any text still pending.
void ShowWaiting(Control& c) {
    if (c.displayGate)
        c.displayGate->ShowWaiting();
    ShowPendingText(c);
}

void ApplyPrecision(Control& c) {
    if (!c.body)
        return;
    const QSignalBlocker block(c.body.data());
    if (c.definition.kind == Kind::Numeric) {
        auto* n = static_cast<QDoubleSpinBox*>(c.body.data());
        // Integer data types always show no decimals, whatever precision says.
        const bool whole =
            c.definition.dataType == DataType::U16 || c.definition.dataType == DataType::Int;
        n->setDecimals(whole ? 0 : c.definition.precision);
        // setDecimals rounds the range; put back the exact one and the value.
        n->setRange(c.definition.min.value_or(-DBL_MAX), c.definition.max.value_or(DBL_MAX));
        n->setValue(c.number);
    } else if (c.definition.kind == Kind::Slider) {
        auto* sl = static_cast<QSlider*>(c.body.data());
        // Limits are converted to slider positions with the same scale as values. At precision 1,
        // a range of 0 to 100 becomes 0 to 1000. Without limits, the range is 0 to 65535.
        sl->setRange(SliderPosition(c, c.definition.min.value_or(0)),
                     SliderPosition(c, c.definition.max.value_or(65535)));
        // The step is at least one position. An increment of 0.01 at precision 1 scales to 0, so
        // the step becomes 1.
        sl->setSingleStep(std::max(1, SliderPosition(c, c.definition.increment)));
        // A page is a tenth of the range, but at least 1 position.
        sl->setPageStep(std::max(1, (sl->maximum() - sl->minimum()) / 10));
        sl->setValue(SliderPosition(c, c.number));
        if (c.caption)
            c.caption->setText(CaptionText(c));
    }
}

void ApplyEntry(Control& c, int maxLength, int maskCharacter) {
    // A body that is not a line edit is left as it is, so this acts only on string controls.
    auto* e = qobject_cast<QLineEdit*>(c.body.data());
    if (!e)
        return;
    const QSignalBlocker block(e);
    c.definition.maxLength = maxLength;
    // A limit of 0 means no limit, which here is the toolkit's default maximum length of 32767.
    e->setMaxLength(maxLength > 0 ? maxLength : 32767);
    c.passwordMask = maskCharacter;
    if (maskCharacter) {
        // A new style is made on each call. It is parented to the field, so it is freed along with
        // it.
        auto* style = new MaskStyle(maskCharacter);
        style->setParent(e);
        e->setStyle(style);
        e->setEchoMode(QLineEdit::Password);
    } else {
        e->setEchoMode(QLineEdit::Normal);
    }
}

void ApplyGeometry(Control& c) {
    if (!c.body)
        return;
    const ControlDefinition& s = c.definition;
    if (s.sizeToText) {
        // A control sized to its text keeps the size its text gave it and is only moved.
        c.body->move(s.left, s.top);
    } else {
        c.body->setGeometry(s.left, s.top, s.width, s.height);
    }
    c.body->setVisible(c.visible);
    // A box shown on top is raised every time this runs, so it covers controls that were raised
    // after it.
    if (s.onTop && c.visible)
        c.body->raise();
    if (c.caption) {
        c.caption->setText(CaptionText(c));
        const QFontMetrics fm(c.caption->font());
        const int h = fm.height();
        // The caption is at least as wide as the body, and sits its height plus the gap above the
        // body's top. With top 50 and a 16-pixel line, the caption's top is at 33.
        const int w = std::max(c.body->width(), fm.horizontalAdvance(c.caption->text()) + 2);
        c.caption->setGeometry(s.left, s.top - h - kCaptionGap, w, h);
        c.caption->setVisible(c.visible);
    }
}

void ApplyLook(Control& c) {
    QWidget* w = c.body;
    if (!w)
        return;
    QPalette pal = w->palette();
    if (c.textColorSet) {
        const QColor t = ToColor(c.textColor);
        for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
            pal.setColor(role, t);
        }
    }
    if (c.definition.kind == Kind::Decoration) {
        // A decoration is filled with its frame colour, which shows because MakeBody turned on
        // background filling for it.
        pal.setColor(QPalette::Window, ToColor(c.frameColor));
    } else if (c.backColorSet) {
        const QColor b = ToColor(c.backColor);
        for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button})
            pal.setColor(role, b);
        // A label paints no background of its own until background filling is turned on.
        if (c.definition.kind == Kind::TextMessage)
            w->setAutoFillBackground(true);
    }
    w->setPalette(pal);

    // Each call starts from the application font, so clearing the name or the size brings back the
    // default.
    QFont font = QApplication::font();
    if (!c.fontName.empty() && c.fontName != kApplicationFont)
        font.setFamily(Q(c.fontName));
    // Text sizes are pixel heights, like every other measure of a panel, so a layout that
    // holds its texts on one screen holds them on any.
    if (c.pointSize > 0)
        font.setPixelSize(c.pointSize);
    w->setFont(font);
    // A size-to-text label is resized for its new font, and the new size is written back to the
    // definition.
    if (c.definition.kind == Kind::TextMessage && c.definition.sizeToText) {
        static_cast<QLabel*>(w)->adjustSize();
        c.definition.width = w->width();
        c.definition.height = w->height();
    }

    w->setToolTip(Q(c.tooltip));
    // A dimmed control is disabled, and so is its caption.
    w->setEnabled(!c.dimmed);
    if (c.caption)
        c.caption->setEnabled(!c.dimmed);
}

}  // namespace mirx::ui
