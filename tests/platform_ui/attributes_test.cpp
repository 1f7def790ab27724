// Control and panel attributes: set, read back, and seen on the widgets.
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <climits>

#include "platform/toolbox/toolbox.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

// The values match the "id" fields of kControls, starting from kNumeric = 1.
enum Ctrl { kNumeric = 1, kButton, kGraph, kStrip, kMessage, kBox, kCover, kEntry };

// kBox and kCover share the same rectangle at left 10, top 250, size 100x60. Because the cover
// comes later, it starts out on top.
const std::vector<std::string> kControls = {
    R"({"id": 1, "kind": "numeric", "label": "N", "top": 40, "left": 10, "width": 80,
        "height": 22, "dataType": "double", "precision": 2, "value": 1.23456})",
    R"({"id": 2, "kind": "command_button", "label": "B", "top": 80, "left": 10, "width": 60,
        "height": 24})",
    R"({"id": 3, "kind": "graph", "top": 10, "left": 200, "width": 200, "height": 100})",
    R"({"id": 4, "kind": "strip_chart", "top": 120, "left": 200, "width": 200, "height": 100})",
    R"({"id": 5, "kind": "text_message", "top": 120, "left": 10, "width": 80, "height": 16,
        "value": "m"})",
    R"({"id": 6, "kind": "text_box", "top": 250, "left": 10, "width": 100, "height": 60})",
    R"({"id": 7, "kind": "decoration", "top": 250, "left": 10, "width": 100, "height": 60})",
    R"({"id": 8, "kind": "string", "top": 330, "left": 10, "width": 100, "height": 22})",
};

class AttributesTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        panel_ = Show(kControls);
        ASSERT_GT(panel_, 0);
    }
    // W looks up a control's widget on panel_, so the tests can check effects directly on the
    // widgets.
    QWidget* W(int control) { return ui_inspect::ControlWidget(panel_, control); }
    int panel_ = 0;
};

struct IntAttributeCase {
    const char* name;
    int control;
    int attribute;
    int value;
};

class IntAttribute : public AttributesTest,
                     public ::testing::WithParamInterface<IntAttributeCase> {};

// -12345 is a sentinel, so an int that is never written fails the check. The double read must also
// give the same value, because integer attributes read back as doubles too.
TEST_P(IntAttribute, ReadsBackWhatWasSet) {
    const IntAttributeCase& c = GetParam();
    ASSERT_EQ(SetCtrlAttribute(panel_, c.control, c.attribute, c.value), 0);
    int v = -12345;
    ASSERT_EQ(GetCtrlAttribute(panel_, c.control, c.attribute, &v), 0);
    EXPECT_EQ(v, c.value);
    double d = 0;
    ASSERT_EQ(GetCtrlAttribute(panel_, c.control, c.attribute, &d), 0);
    EXPECT_EQ(d, c.value);
}

// Each case's name field becomes the test name.
INSTANTIATE_TEST_SUITE_P(
    Table, IntAttribute,
    ::testing::Values(IntAttributeCase{"Dimmed", kButton, ATTR_DIMMED, 1},
                      IntAttributeCase{"Undimmed", kButton, ATTR_DIMMED, 0},
                      IntAttributeCase{"Hidden", kNumeric, ATTR_VISIBLE, 0},
                      IntAttributeCase{"Left", kBox, ATTR_LEFT, 77},
                      IntAttributeCase{"Top", kBox, ATTR_TOP, 33},
                      IntAttributeCase{"Width", kBox, ATTR_WIDTH, 90},
                      IntAttributeCase{"Height", kBox, ATTR_HEIGHT, 31},
                      IntAttributeCase{"FrameColor", kMessage, ATTR_FRAME_COLOR, 0x123456},
                      IntAttributeCase{"DecorationColor", kCover, ATTR_FRAME_COLOR, 0xFFFFFF},
                      IntAttributeCase{"ZPlaneFront", kBox, ATTR_ZPLANE_POSITION, 0},
                      IntAttributeCase{"TextColor", kMessage, ATTR_TEXT_COLOR, 0xFF0000},
                      IntAttributeCase{"PointSize", kMessage, ATTR_TEXT_POINT_SIZE, 18},
                      IntAttributeCase{"TextBackground", kNumeric, ATTR_TEXT_BGCOLOR, 0x008000},
                      IntAttributeCase{"Precision", kNumeric, ATTR_PRECISION, 3},
                      IntAttributeCase{"StripScroll", kStrip, ATTR_STRIP_CHART_SCROLL, 1},
                      IntAttributeCase{"GraphRefreshOff", kGraph, ATTR_REFRESH_GRAPH, 0},
                      IntAttributeCase{"GraphRefreshOn", kGraph, ATTR_REFRESH_GRAPH, 1},
                      IntAttributeCase{"Traces", kStrip, ATTR_NUM_TRACES, 6},
                      IntAttributeCase{"PointsPerScreen", kStrip, ATTR_POINTS_PER_SCREEN, 101}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedAttributeCase {
    const char* name;
    int control;
    int attribute;
    int result;
};

class RefusedAttribute : public AttributesTest,
                         public ::testing::WithParamInterface<RefusedAttributeCase> {};

// Set and Get must both return the same negative code for the same control and attribute.
TEST_P(RefusedAttribute, GivesANegativeCode) {
    const RefusedAttributeCase& c = GetParam();
    EXPECT_EQ(SetCtrlAttribute(panel_, c.control, c.attribute, 1), c.result);
    int v = 0;
    EXPECT_EQ(GetCtrlAttribute(panel_, c.control, c.attribute, &v), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedAttribute,
    ::testing::Values(
        RefusedAttributeCase{"Unknown", kNumeric, 9999, UIE_INVALID_ATTRIBUTE},
        RefusedAttributeCase{"PrecisionOfAButton", kButton, ATTR_PRECISION, UIE_INVALID_ATTRIBUTE},
        RefusedAttributeCase{"RefreshOfANumeric", kNumeric, ATTR_REFRESH_GRAPH,
                             UIE_INVALID_ATTRIBUTE},
        RefusedAttributeCase{"TracesOfAGraph", kGraph, ATTR_NUM_TRACES, UIE_INVALID_ATTRIBUTE},
        RefusedAttributeCase{"TraceColourIsPerTrace", kStrip, ATTR_TRACE_COLOR,
                             UIE_INVALID_ATTRIBUTE},
        RefusedAttributeCase{"FontTakesText", kMessage, ATTR_TEXT_FONT, UIE_TYPE_MISMATCH},
        RefusedAttributeCase{"TooltipTakesText", kMessage, ATTR_TOOLTIP_TEXT, UIE_TYPE_MISMATCH},
        RefusedAttributeCase{"UnknownControl", 99, ATTR_VISIBLE, UIE_INVALID_CONTROL}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks the default font "NIApp", that a new font reaches the widget's family, and that a text
// value given to the integer attribute ATTR_VISIBLE is refused as a type mismatch.
TEST_F(AttributesTest, TextAttributesReadBack) {
    std::string s;
    ASSERT_EQ(GetCtrlAttribute(panel_, kMessage, ATTR_TEXT_FONT, &s), 0);
    EXPECT_EQ(s, "NIApp");
    ASSERT_EQ(SetCtrlAttribute(panel_, kMessage, ATTR_TEXT_FONT, "Monospace"), 0);
    GetCtrlAttribute(panel_, kMessage, ATTR_TEXT_FONT, &s);
    EXPECT_EQ(s, "Monospace");
    EXPECT_EQ(W(kMessage)->font().family().toStdString(), "Monospace");
    EXPECT_EQ(SetCtrlAttribute(panel_, kMessage, ATTR_VISIBLE, "1"), UIE_TYPE_MISMATCH);
}

TEST_F(AttributesTest, TheToolboxTooltipIsTheWidgetsTooltip) {
    ASSERT_EQ(SetCtrlToolTipAttribute(panel_, kButton, ATTR_TOOLTIP_TEXT, "Start transfer..."), 0);
    EXPECT_EQ(W(kButton)->toolTip().toStdString(), "Start transfer...");
    std::string s;
    ASSERT_EQ(GetCtrlAttribute(panel_, kButton, ATTR_TOOLTIP_TEXT, &s), 0);
    EXPECT_EQ(s, "Start transfer...");
    // Only ATTR_TOOLTIP_TEXT is accepted here. Adding 1000 to the handle gives a panel that does
    // not exist.
    EXPECT_EQ(SetCtrlToolTipAttribute(panel_, kButton, ATTR_VISIBLE, "x"), UIE_INVALID_ATTRIBUTE);
    EXPECT_EQ(SetCtrlToolTipAttribute(panel_ + 1000, kButton, ATTR_TOOLTIP_TEXT, "x"),
              UIE_INVALID_PANEL);
}

// Return codes are not checked here, only what each setting does to its widget.
TEST_F(AttributesTest, AttributesTakeEffectOnTheWidgets) {
    SetCtrlAttribute(panel_, kButton, ATTR_DIMMED, 1);
    EXPECT_FALSE(W(kButton)->isEnabled());
    SetCtrlAttribute(panel_, kNumeric, ATTR_VISIBLE, 0);
    EXPECT_TRUE(W(kNumeric)->isHidden());
    SetCtrlAttribute(panel_, kNumeric, ATTR_VISIBLE, 1);
    EXPECT_FALSE(W(kNumeric)->isHidden());
    SetCtrlAttribute(panel_, kBox, ATTR_LEFT, 77);
    SetCtrlAttribute(panel_, kBox, ATTR_TOP, 33);
    EXPECT_EQ(W(kBox)->pos(), QPoint(77, 33));
    SetCtrlAttribute(panel_, kMessage, ATTR_TEXT_POINT_SIZE, 18);
    // A point size of 18 becomes a pixel height of 18, not a point height.
    EXPECT_EQ(W(kMessage)->font().pixelSize(), 18);  // sizes are pixel heights
    SetCtrlAttribute(panel_, kMessage, ATTR_TEXT_COLOR, 0xFF0000);
    EXPECT_EQ(W(kMessage)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    SetCtrlAttribute(panel_, kNumeric, ATTR_TEXT_BGCOLOR, 0x008000);
    EXPECT_EQ(W(kNumeric)->palette().color(QPalette::Base), QColor(0, 0x80, 0));
    SetCtrlAttribute(panel_, kNumeric, ATTR_PRECISION, 3);
    // Precision 3 rounds the shown text of 1.23456 to "1.235", while the stored value stays
    // 1.23456.
    EXPECT_EQ(static_cast<QDoubleSpinBox*>(W(kNumeric))->text().toStdString(), "1.235");
    double v = 0;
    GetCtrlVal(panel_, kNumeric, &v);
    EXPECT_EQ(v, 1.23456);  // precision is how it shows, not what it holds
}

TEST_F(AttributesTest, ZPlaneZeroBringsAControlToTheFront) {
    QWidget* panel = ui_inspect::PanelWidget(panel_);
    // The point (20, 260) lies inside both kBox and kCover, since both cover x 10 to 110 and y 250
    // to 310.
    const QPoint inBoth(20, 260);
    EXPECT_EQ(panel->childAt(inBoth), W(kCover));  // built later, so in front
    ASSERT_EQ(SetCtrlAttribute(panel_, kBox, ATTR_ZPLANE_POSITION, 0), 0);
    QWidget* hit = panel->childAt(inBoth);
    // The hit widget may be a child of the box rather than the box itself.
    EXPECT_TRUE(hit == W(kBox) || W(kBox)->isAncestorOf(hit));
}

// The password field: masked, at most so many characters, the typed text as its value.
TEST_F(AttributesTest, AStringBecomesAMaskedFieldOfLimitedLength) {
    // The limit of 5 cuts both typed text ("secret7" becomes "secre") and set values ("abcdefgh"
    // becomes "abcde"). A mask character of 0 switches the field back to normal echo.
    ASSERT_EQ(SetCtrlAttribute(panel_, kEntry, ATTR_MAX_ENTRY_LENGTH, 5), 0);
    ASSERT_EQ(SetCtrlAttribute(panel_, kEntry, ATTR_PASSWORD_MASK_CHARACTER, '*'), 0);
    auto* e = static_cast<QLineEdit*>(W(kEntry));
    EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    EXPECT_EQ(e->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, e), '*');
    e->setFocus();
    QTest::keyClicks(e, "secret7");
    std::string typed;
    GetCtrlVal(panel_, kEntry, &typed);
    EXPECT_EQ(typed, "secre");
    SetCtrlVal(panel_, kEntry, "abcdefgh");
    GetCtrlVal(panel_, kEntry, &typed);
    EXPECT_EQ(typed, "abcde");
    int v = 0;
    GetCtrlAttribute(panel_, kEntry, ATTR_MAX_ENTRY_LENGTH, &v);
    EXPECT_EQ(v, 5);
    ASSERT_EQ(SetCtrlAttribute(panel_, kEntry, ATTR_PASSWORD_MASK_CHARACTER, 0), 0);
    EXPECT_EQ(e->echoMode(), QLineEdit::Normal);
    // A numeric control refuses a length limit.
    EXPECT_EQ(SetCtrlAttribute(panel_, kNumeric, ATTR_MAX_ENTRY_LENGTH, 5), UIE_INVALID_ATTRIBUTE);
}

TEST_F(AttributesTest, BoundingRectIsInPanelCoordinates) {
    SetCtrlAttribute(panel_, kBox, ATTR_LEFT, 15);
    SetCtrlAttribute(panel_, kBox, ATTR_TOP, 25);
    int top = 0;
    int left = 0;
    int height = 0;
    int width = 0;
    // Arguments are ordered top, left, height, width. Height 60 and width 100 come from kControls,
    // and the place comes from the two settings above.
    ASSERT_EQ(GetCtrlBoundingRect(panel_, kBox, &top, &left, &height, &width), 0);
    EXPECT_EQ(top, 25);
    EXPECT_EQ(left, 15);
    EXPECT_EQ(height, 60);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(GetCtrlBoundingRect(panel_, 99, &top, &left, &height, &width), UIE_INVALID_CONTROL);
}

TEST_F(AttributesTest, PanelTitlePlaceAndSizeReadBack) {
    ASSERT_EQ(SetPanelAttribute(panel_, ATTR_TITLE, "Quillet V4.1"), 0);
    std::string title;
    ASSERT_EQ(GetPanelAttribute(panel_, ATTR_TITLE, &title), 0);
    EXPECT_EQ(title, "Quillet V4.1");
    EXPECT_EQ(ui_inspect::PanelWidget(panel_)->windowTitle().toStdString(), "Quillet V4.1");

    // SetPanelPos takes top then left, and SetPanelSize takes height then width. The ATTR_LEFT of
    // 130 then replaces the left of 120.
    ASSERT_EQ(SetPanelPos(panel_, 80, 120), 0);
    ASSERT_EQ(SetPanelSize(panel_, 548, 780), 0);
    ASSERT_EQ(SetPanelAttribute(panel_, ATTR_LEFT, 130), 0);
    int v = 0;
    GetPanelAttribute(panel_, ATTR_LEFT, &v);
    EXPECT_EQ(v, 130);
    GetPanelAttribute(panel_, ATTR_TOP, &v);
    EXPECT_EQ(v, 80);
    GetPanelAttribute(panel_, ATTR_WIDTH, &v);
    EXPECT_EQ(v, 780);
    GetPanelAttribute(panel_, ATTR_HEIGHT, &v);
    EXPECT_EQ(v, 548);
    GetPanelAttribute(panel_, ATTR_VISIBLE, &v);
    EXPECT_EQ(v, 1);

    EXPECT_EQ(SetPanelAttribute(panel_, 9999, 1), UIE_INVALID_ATTRIBUTE);
    EXPECT_EQ(GetPanelAttribute(panel_, 9999, &v), UIE_INVALID_ATTRIBUTE);
    EXPECT_EQ(SetPanelAttribute(panel_, ATTR_TITLE, 1), UIE_TYPE_MISMATCH);
    // Adding 1000 to the handle gives a panel that does not exist.
    EXPECT_EQ(GetPanelAttribute(panel_ + 1000, ATTR_TOP, &v), UIE_INVALID_PANEL);
}

TEST_F(AttributesTest, AutoCenterCentresThePanelOnTheScreen) {
    ASSERT_EQ(SetPanelSize(panel_, 200, 300), 0);
    // The centres are compared within 1 pixel, to allow for rounding when the panel is centred.
    ASSERT_EQ(SetPanelPos(panel_, VAL_AUTO_CENTER, VAL_AUTO_CENTER), 0);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect g = ui_inspect::PanelWidget(panel_)->geometry();
    EXPECT_NEAR(g.center().x(), screen.center().x(), 1);
    EXPECT_NEAR(g.center().y(), screen.center().y(), 1);
}

// Values near the integer limits, as a settings file may hold them, are held within +-100000 and
// never overflow the window's geometry.
TEST_F(AttributesTest, PlacesAndSizesAreHeldWithinTheirLimits) {
    // One top-level panel is loaded and never shown. A second is loaded with panel_ as its third
    // argument, the one the trace names the child panel.
    const int hidden = Load(PanelFile({}));
    const int child = Load(PanelFile({}, 2), 2, panel_);
    auto Geometry = [](int panel) {
        std::vector<int> v(4);
        GetPanelAttribute(panel, ATTR_TOP, &v[0]);
        GetPanelAttribute(panel, ATTR_LEFT, &v[1]);
        GetPanelAttribute(panel, ATTR_HEIGHT, &v[2]);
        GetPanelAttribute(panel, ATTR_WIDTH, &v[3]);
        return v;
    };
    for (int panel : {hidden, child}) {
        SCOPED_TRACE(panel == child ? "child panel" : "top-level panel");
        ASSERT_EQ(SetPanelSize(panel, INT_MAX, INT_MAX), 0);
        ASSERT_EQ(SetPanelPos(panel, INT_MAX, INT_MIN), 0);
        // Top INT_MAX becomes 100000, left INT_MIN becomes -100000, and both sizes become 100000.
        EXPECT_EQ(Geometry(panel), (std::vector<int>{100000, -100000, 100000, 100000}));
        ASSERT_EQ(SetPanelSize(panel, 50, 60), 0);
        ASSERT_EQ(SetPanelAttribute(panel, ATTR_TOP, INT_MIN), 0);
        ASSERT_EQ(SetPanelAttribute(panel, ATTR_LEFT, INT_MAX), 0);
        ASSERT_EQ(SetPanelAttribute(panel, ATTR_HEIGHT, INT_MAX), 0);
        // After a size of 50x60, top becomes -100000, left 100000 and height 100000, while the
        // width stays 60.
        EXPECT_EQ(Geometry(panel), (std::vector<int>{-100000, 100000, 100000, 60}));
        // A negative width is refused with UIE_INVALID_INDEX rather than being clamped.
        EXPECT_EQ(SetPanelAttribute(panel, ATTR_WIDTH, INT_MIN), UIE_INVALID_INDEX);
        ASSERT_EQ(SetPanelSize(panel, 50, 60), 0);
    }
    ASSERT_EQ(SetCtrlAttribute(panel_, kBox, ATTR_LEFT, INT_MAX), 0);
    ASSERT_EQ(SetCtrlAttribute(panel_, kBox, ATTR_TOP, INT_MIN), 0);
    ASSERT_EQ(SetCtrlAttribute(panel_, kBox, ATTR_WIDTH, INT_MAX), 0);
    // QRect takes x, y, width, height here. The height stays 60 from kControls.
    EXPECT_EQ(W(kBox)->geometry(), QRect(100000, -100000, 100000, 60));
    ASSERT_EQ(SetCtrlAttribute(panel_, kNumeric, ATTR_TOP, INT_MAX), 0);  // with its label
    int numericTop = 0;
    GetCtrlAttribute(panel_, kNumeric, ATTR_TOP, &numericTop);
    EXPECT_EQ(numericTop, 100000);
    // NewCtrl takes top then left, so the label lands at x 100000 and y -100000.
    const int label = NewCtrl(panel_, CTRL_TEXT_MSG, "far", INT_MIN, INT_MAX);
    ASSERT_GT(label, 0);
    EXPECT_EQ(ui_inspect::ControlWidget(panel_, label)->pos(), QPoint(100000, -100000));
}

// A top-level panel whose top edge no screen holds is put where it can be seen and grabbed; one
// that can be reached is left exactly where it is.
TEST_F(AttributesTest, KeepPanelOnScreenMovesOnlyALostPanel) {
    ASSERT_GE(GetScreenCount(), 1);
    int top = 0, left = 0, height = 0, width = 0;
    // Arguments are ordered top, left, height, width. Screen 0 must equal the primary screen's
    // available area, and an index equal to the screen count is refused.
    ASSERT_EQ(GetScreenArea(0, &top, &left, &height, &width), 0);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(QRect(left, top, width, height), screen);
    EXPECT_EQ(GetScreenArea(GetScreenCount(), &top, &left, &height, &width), UIE_INVALID_INDEX);

    const int h = screen.height() / 2, w = screen.width() / 2;
    // kept means KeepPanelOnScreen returns 0 and leaves the geometry as set. Otherwise it returns
    // 1 and the whole panel must then lie within the screen.
    struct Case {
        const char* name;
        QRect place;
        bool kept;
    };
    // A panel mostly off to the left is kept, because its top edge is on the screen. One whose top
    // edge sits 5 pixels above the screen's bottom still counts as lost. A panel larger than the
    // screen must be shrunk to fit.
    const Case cases[] = {
        {"inside", QRect(screen.left() + 5, screen.top() + 5, w, h), true},
        {"mostly off to the left", QRect(screen.left() - w + 100, screen.top(), w, h), true},
        {"only its bottom on the screen", QRect(screen.left(), screen.top() - h / 2, w, h), false},
        {"just below", QRect(screen.left(), screen.bottom() - 5, w, h), false},
        {"far off", QRect(100000, 100000, w, h), false},
        {"larger than the screen", QRect(screen.left(), screen.top(), 100000, 100000), false},
    };
    const int panel = Load(PanelFile({}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Height and width come first, then top and left, in the argument order the two calls
        // take.
        SetPanelSize(panel, c.place.height(), c.place.width());
        SetPanelPos(panel, c.place.top(), c.place.left());
        EXPECT_EQ(KeepPanelOnScreen(panel), c.kept ? 0 : 1);
        const QRect g = ui_inspect::PanelWidget(panel)->geometry();
        if (c.kept) {
            EXPECT_EQ(g, c.place);
        } else {
            EXPECT_TRUE(screen.contains(g))
                << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
        }
    }
    SetPanelPos(panel, 100000, 100000);
    SetPanelAttribute(panel, ATTR_WINDOW_ZOOM, VAL_MAXIMIZE);
    // A maximised panel is left alone, even though its stored position is far off.
    EXPECT_EQ(KeepPanelOnScreen(panel), 0);  // the window system places it
    const int child = Load(PanelFile({}, 2), 2, panel_);
    SetPanelPos(child, 100000, 100000);
    // A child panel far off the screen is left where it is, and the call returns 0.
    EXPECT_EQ(KeepPanelOnScreen(child), 0);
    EXPECT_EQ(KeepPanelOnScreen(panel + 1000), UIE_INVALID_PANEL);
}

TEST_F(AttributesTest, WindowZoomMaximisesAndReportsTheWindowsState) {
    int zoom = -1;
    ASSERT_EQ(GetPanelAttribute(panel_, ATTR_WINDOW_ZOOM, &zoom), 0);
    EXPECT_EQ(zoom, VAL_NO_ZOOM);
    ASSERT_EQ(SetPanelAttribute(panel_, ATTR_WINDOW_ZOOM, VAL_MAXIMIZE), 0);
    EXPECT_TRUE(ui_inspect::PanelWidget(panel_)->isMaximized());
    GetPanelAttribute(panel_, ATTR_WINDOW_ZOOM, &zoom);
    EXPECT_EQ(zoom, VAL_MAXIMIZE);
    ASSERT_EQ(SetPanelAttribute(panel_, ATTR_WINDOW_ZOOM, VAL_NO_ZOOM), 0);
    GetPanelAttribute(panel_, ATTR_WINDOW_ZOOM, &zoom);
    EXPECT_EQ(zoom, VAL_NO_ZOOM);
    // 7 is not a zoom state, so it is refused with UIE_INVALID_INDEX.
    EXPECT_EQ(SetPanelAttribute(panel_, ATTR_WINDOW_ZOOM, 7), UIE_INVALID_INDEX);
}

TEST_F(AttributesTest, ChildPanelsHaveNoWindowZoom) {
    const int child = Load(
        R"({"format": "mirx-uir", "version": 1, "panels": [{"resource": 2, "top": 5, "left": 7,
            "width": 100, "height": 100}]})",
        2, panel_);
    int zoom = 0;
    // Child panels refuse both reading and setting the zoom state, but still accept visibility, as
    // the lines below show.
    EXPECT_EQ(GetPanelAttribute(child, ATTR_WINDOW_ZOOM, &zoom), UIE_INVALID_ATTRIBUTE);
    EXPECT_EQ(SetPanelAttribute(child, ATTR_WINDOW_ZOOM, VAL_MAXIMIZE), UIE_INVALID_ATTRIBUTE);
    int v = 0;
    ASSERT_EQ(SetPanelAttribute(child, ATTR_VISIBLE, 1), 0);
    GetPanelAttribute(child, ATTR_VISIBLE, &v);
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(ui_inspect::PanelWidget(child)->isVisible());
}

}  // namespace
}  // namespace ui_test
