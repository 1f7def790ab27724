// What a resource file says about panels and controls, and what this layer keeps about each
// control while it lives. Private to platform/ui.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mirx::ui {

enum class Kind {
    CommandButton,
    ToggleButton,
    PictureButton,
    Numeric,
    Ring,
    Slider,
    RadioButton,
    CheckBox,
    String,
    TextBox,
    TextMessage,
    Led,
    Table,
    Picture,
    Decoration,
    Graph,
    StripChart,
};

enum class DataType { None, U16, Int, Float, Double, String };

// Positions and sizes of panels and controls, read from a resource file or set as attributes,
// are held within this: far beyond any screen, and far from overflowing when added up.
inline constexpr int kMaxCoordinate = 100000;

struct RingItem {
    std::string label;
    double value = 0;
};

// One control as the resource file (or NewCtrl) describes it.
struct ControlDefinition {
    int id = 0;
    std::string name;
    Kind kind = Kind::TextMessage;
    std::string label;
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    std::string callback;
    bool dimmed = false;
    bool visible = true;
    bool indicator = false;
    bool onTop = false;  // drawn above the panel's child panels while shown (help boxes)
    std::string tooltip;
    std::optional<int> textColor;
    std::optional<int> backColor;
    std::optional<int> pointSize;

    DataType dataType = DataType::None;
    double number = 0;  // initial value of numeric kinds
    std::string text;   // initial value of string kinds
    std::optional<double> min;
    std::optional<double> max;
    double increment = 1;
    int precision = 0;
    std::vector<RingItem> items;
    std::string onText;
    std::string offText;
    int maxLength = 0;
    std::optional<int> onColor;
    std::optional<int> offColor;
    std::optional<int> color;
    int rows = 1;
    int columns = 1;
    double xMin = 0;
    double xMax = 10;
    double yMin = 0;
    double yMax = 10;
    std::string xLabel;
    std::string yLabel;
    int cursors = 0;
    int traces = 1;
    int pointsPerScreen = 100;
    bool sizeToText = false;  // NewCtrl text messages grow with their text
};

struct PanelDefinition {
    int resource = 0;
    std::string name;
    std::string title;
    int top = 0;
    int left = 0;
    int width = 400;
    int height = 300;
    std::string callback;
    bool visible = false;
    std::optional<int> color;
    std::vector<ControlDefinition> controls;
};

// Which kinds hold which kind of value.
bool HoldsNoValue(Kind kind);
bool IsBinary(Kind kind);  // toggle, check box, radio button, LED: 0 or 1
bool IsStringKind(Kind kind);

}  // namespace mirx::ui
