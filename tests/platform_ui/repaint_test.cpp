// A value or attribute set to what the control already holds repaints nothing; a change is
// drawn. Paint events are counted on the real widgets, offscreen.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QTest>
#include <QWidget>
#include <functional>

#include "ui_fixture.h"

namespace ui_test {
namespace {

enum Ctrl {
    kNumeric = 1,
    kRing,
    kToggle,
    kLed,
    kString,
    kMessage,
    kCheckBox,
    kSlider,
    kButton,
    kStrip,
    kGraph,
    kSentinel,  // a strip chart that is changed to mark the end of an event pass
    kEntry,
};

std::vector<std::string> Controls() {
    return {
        R"({"id": 1, "kind": "numeric", "top": 20, "left": 10, "width": 80, "height": 20,
            "dataType": "u16", "value": 7, "indicator": true})",
        R"({"id": 2, "kind": "ring", "top": 20, "left": 100, "width": 90, "height": 20,
            "dataType": "u16", "items": [{"label": "zero", "value": 0}, {"label": "one", "value": 1}]})",
        R"({"id": 3, "kind": "toggle_button", "top": 20, "left": 200, "width": 60, "height": 20,
            "onText": "on", "offText": "off"})",
        R"({"id": 4, "kind": "led", "top": 20, "left": 270, "width": 16, "height": 16})",
        R"({"id": 5, "kind": "string", "top": 50, "left": 10, "width": 120, "height": 20,
            "value": "Line Ok!", "indicator": true})",
        R"({"id": 6, "kind": "text_message", "top": 50, "left": 140, "width": 120, "height": 20,
            "value": "ready"})",
        R"({"id": 7, "kind": "check_box", "label": "bit", "top": 50, "left": 270, "width": 60,
            "height": 20})",
        R"({"id": 8, "kind": "slider", "top": 80, "left": 10, "width": 150, "height": 30,
            "dataType": "u16", "min": 10, "max": 950, "value": 40})",
        R"({"id": 9, "kind": "command_button", "label": "RUN", "top": 80, "left": 200,
            "width": 60, "height": 24})",
        R"({"id": 10, "kind": "strip_chart", "top": 120, "left": 10, "width": 220, "height": 120,
            "yMin": 0, "yMax": 4096, "traces": 2, "pointsPerScreen": 101})",
        R"({"id": 11, "kind": "graph", "top": 120, "left": 240, "width": 220, "height": 120,
            "xMin": 1, "xMax": 4096, "yMin": 0, "yMax": 1, "cursors": 3})",
        R"({"id": 12, "kind": "strip_chart", "top": 260, "left": 10, "width": 220, "height": 100,
            "yMin": 0, "yMax": 10})",
        R"({"id": 13, "kind": "numeric", "top": 80, "left": 280, "width": 80, "height": 20,
            "dataType": "u16", "value": 1})",
    };
}

struct Case {
    const char* name;
    int control;
    std::function<int(int panel)> setSame;  // to what the control holds after SetUp
    std::function<int(int panel)> setNew;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const Case kCases[] = {
    {"NumericValue", kNumeric, [](int p) { return SetCtrlVal(p, kNumeric, 7); },
     [](int p) { return SetCtrlVal(p, kNumeric, 8); }},
    {"NumericValueAsText", kNumeric, [](int p) { return SetCtrlVal(p, kNumeric, "7"); },
     [](int p) { return SetCtrlVal(p, kNumeric, "9"); }},
    {"RingValue", kRing, [](int p) { return SetCtrlVal(p, kRing, 0); },
     [](int p) { return SetCtrlVal(p, kRing, 1); }},
    {"ToggleValue", kToggle, [](int p) { return SetCtrlVal(p, kToggle, 0); },
     [](int p) { return SetCtrlVal(p, kToggle, 1); }},
    {"LedValue", kLed, [](int p) { return SetCtrlVal(p, kLed, 0); },
     [](int p) { return SetCtrlVal(p, kLed, 1); }},
    {"StringText", kString, [](int p) { return SetCtrlVal(p, kString, "Line Ok!"); },
     [](int p) { return SetCtrlVal(p, kString, "Timeout RS232-Line!"); }},
    {"MessageText", kMessage, [](int p) { return SetCtrlVal(p, kMessage, "ready"); },
     [](int p) { return SetCtrlVal(p, kMessage, "not activated"); }},
    {"CheckBoxValue", kCheckBox, [](int p) { return SetCtrlVal(p, kCheckBox, 0); },
     [](int p) { return SetCtrlVal(p, kCheckBox, 1); }},
    {"SliderValue", kSlider, [](int p) { return SetCtrlVal(p, kSlider, 40); },
     [](int p) { return SetCtrlVal(p, kSlider, 400); }},
    {"Dimming", kButton, [](int p) { return SetCtrlAttribute(p, kButton, ATTR_DIMMED, 0); },
     [](int p) { return SetCtrlAttribute(p, kButton, ATTR_DIMMED, 1); }},
    {"TextBackground", kNumeric,
     [](int p) { return SetCtrlAttribute(p, kNumeric, ATTR_TEXT_BGCOLOR, 0x008000); },
     [](int p) { return SetCtrlAttribute(p, kNumeric, ATTR_TEXT_BGCOLOR, 0xFF0000); }},
    {"TextColour", kMessage,
     [](int p) { return SetCtrlAttribute(p, kMessage, ATTR_TEXT_COLOR, 0x000000); },
     [](int p) { return SetCtrlAttribute(p, kMessage, ATTR_TEXT_COLOR, 0xFF0000); }},
    {"StripTraceColour", kStrip,
     [](int p) { return SetTraceAttribute(p, kStrip, 1, ATTR_TRACE_COLOR, 0x008000); },
     [](int p) { return SetTraceAttribute(p, kStrip, 1, ATTR_TRACE_COLOR, 0xFF0000); }},
    {"StripTraceCount", kStrip,
     [](int p) { return SetCtrlAttribute(p, kStrip, ATTR_NUM_TRACES, 2); },
     [](int p) { return SetCtrlAttribute(p, kStrip, ATTR_NUM_TRACES, 1); }},
    {"StripPointsPerScreen", kStrip,
     [](int p) { return SetCtrlAttribute(p, kStrip, ATTR_POINTS_PER_SCREEN, 101); },
     [](int p) { return SetCtrlAttribute(p, kStrip, ATTR_POINTS_PER_SCREEN, 50); }},
    {"StripAxis", kStrip,
     [](int p) { return SetAxisScalingMode(p, kStrip, VAL_LEFT_YAXIS, VAL_MANUAL, 0.0, 4096.0); },
     [](int p) { return SetAxisScalingMode(p, kStrip, VAL_LEFT_YAXIS, VAL_MANUAL, 460, 540); }},
    {"GraphAxis", kGraph,
     [](int p) { return SetAxisScalingMode(p, kGraph, VAL_XAXIS, VAL_MANUAL, 1.0, 4096.0); },
     [](int p) { return SetAxisScalingMode(p, kGraph, VAL_XAXIS, VAL_MANUAL, 1.0, 1024.0); }},
    {"GraphCursor", kGraph, [](int p) { return SetGraphCursor(p, kGraph, 2, 1.0, 0.75); },
     [](int p) { return SetGraphCursor(p, kGraph, 2, 900.0, 0.75); }},
};

class RepaintTest : public UiTest, public ::testing::WithParamInterface<Case> {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        panel_ = Show(Controls());
        ASSERT_GT(panel_, 0);
        SetTraceAttribute(panel_, kStrip, 1, ATTR_TRACE_COLOR, 0x008000);
        SetCtrlAttribute(panel_, kNumeric, ATTR_TEXT_BGCOLOR, 0x008000);
        SetCtrlAttribute(panel_, kMessage, ATTR_TEXT_COLOR, 0x000000);
        SetGraphCursor(panel_, kGraph, 2, 1.0, 0.75);
        // The focus on a button, whose look stays put: an entry with the focus blinks.
        SetActiveCtrl(panel_, kButton);
        // Whatever the set-up and the first showing asked for is drawn before the test starts.
        ASSERT_TRUE(MarkDrawn());
        ASSERT_TRUE(MarkDrawn());
    }

    QWidget* W(int control) { return ui_inspect::ControlWidget(panel_, control); }

    // Changes the sentinel and processes events until it has been painted. The sentinel's
    // repaint is held to the screen's rate like the charts' own, and it was painted last, so
    // any repaint the test asked for before this is painted by the time it returns.
    bool MarkDrawn() {
        const int before = paints_.Of(W(kSentinel));
        const double point = ++sentinelValue_ % 10;
        PlotStripChart(panel_, kSentinel, &point, 1, 0, 0, VAL_DOUBLE);
        return ProcessUntil([&] { return paints_.Of(W(kSentinel)) > before; });
    }

    template <typename Condition>
    bool ProcessUntil(Condition done) {
        const QDeadlineTimer limit(10000);
        while (!done()) {
            if (limit.hasExpired())
                return false;
            ProcessSystemEvents();
        }
        return true;
    }

    int panel_ = 0;
    int sentinelValue_ = 0;
    PaintCounter paints_;
};

TEST_P(RepaintTest, TheCurrentValueRepaintsNothingAndANewOneIsDrawn) {
    const Case& c = GetParam();
    QWidget* target = W(c.control);
    ASSERT_NE(target, nullptr);

    // The sentinel is painted after the target's last paint, so its frame ends no earlier.
    paints_.Reset();
    ASSERT_TRUE(MarkDrawn());
    paints_.Reset();
    ASSERT_EQ(c.setSame(panel_), 0);
    ASSERT_TRUE(MarkDrawn());
    EXPECT_EQ(paints_.Of(target), 0) << "set to the value it holds";

    paints_.Reset();
    ASSERT_EQ(c.setNew(panel_), 0);
    EXPECT_TRUE(ProcessUntil([&] { return paints_.Of(target) > 0; })) << "set to a new value";
}

// An entry the user is typing into shows the program's value again, even an unchanged one.
TEST_F(RepaintTest, AHalfTypedEntryTakesTheProgramsValueAgain) {
    auto* entry = static_cast<QAbstractSpinBox*>(W(kEntry));
    ASSERT_EQ(SetActiveCtrl(panel_, kEntry), 0);
    ASSERT_TRUE(ProcessUntil([&] { return entry->hasFocus(); }));
    QTest::keyClick(entry, Qt::Key_End);
    QTest::keyClicks(entry, "23");
    ASSERT_EQ(entry->text().toStdString(), "123");

    ASSERT_EQ(SetCtrlVal(panel_, kEntry, 1), 0);
    EXPECT_EQ(entry->text().toStdString(), "1");
}

// The measurement graph's pattern on every answer: all plots deleted for a delayed draw, new
// ones added at once. The graph is drawn once for the pair, not again when the delayed draw
// comes due.
TEST_F(RepaintTest, ADelayedDeleteFollowedByANewPlotIsDrawnOnce) {
    QWidget* graph = W(kGraph);
    paints_.Reset();
    ASSERT_EQ(DeleteGraphPlot(panel_, kGraph, VAL_DELETE_ALL_PLOTS, VAL_DELAYED_DRAW), 0);
    ASSERT_GT(PlotRectangle(panel_, kGraph, 300, 0.25, 700, 1.0, 0xFF0000, 0xFF0000), 0);
    ASSERT_TRUE(ProcessUntil([&] { return paints_.Of(graph) > 0; }));
    // Twice: the second time the sentinel was painted after the graph.
    ASSERT_TRUE(MarkDrawn());
    ASSERT_TRUE(MarkDrawn());
    EXPECT_EQ(paints_.Of(graph), 1);
    EXPECT_EQ(ui_inspect::DrawnPlots(panel_, kGraph).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Controls, RepaintTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A text box appends what the program writes: the same text again is new text.
TEST_F(UiTest, ATextBoxTakesTheSameTextAgain) {
    const int panel = Show({R"({"id": 1, "kind": "text_box", "top": 20, "left": 10,
                                "width": 200, "height": 80})"});
    ASSERT_GT(panel, 0);
    ASSERT_EQ(SetCtrlVal(panel, 1, "Data-Transfer Stopped!\n"), 0);
    ASSERT_EQ(SetCtrlVal(panel, 1, "Data-Transfer Stopped!\n"), 0);
    std::string text;
    ASSERT_EQ(GetCtrlVal(panel, 1, &text), 0);
    EXPECT_EQ(text, "Data-Transfer Stopped!\nData-Transfer Stopped!\n");
}

}  // namespace
}  // namespace ui_test
