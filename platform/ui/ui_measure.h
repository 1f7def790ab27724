// Where the controls of a panel lie, how much room their texts have and take in the fonts the
// widgets draw with, and whether a control is drawn whole: for tests that check that every text
// fits and that nothing hides what is shown.
#pragma once

#include <string>
#include <vector>

namespace ui_inspect {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int Right() const { return left + width; }
    int Bottom() const { return top + height; }
    bool Empty() const { return width <= 0 || height <= 0; }
};

struct TextSize {
    int width = 0;
    int height = 0;
};

// One control as drawn. Rectangles are in its panel's coordinates.
struct ControlLayout {
    int control = 0;
    std::string kind;      // the resource file's name of the kind
    bool visible = false;  // as the program left it
    bool onTop = false;    // kept above the panel's child panels
    Rect body;             // the control's widget
    // The label's text: the caption above the control, or the control itself where it shows its
    // label as its own text (buttons, check boxes, radio buttons, text messages). Empty: none.
    Rect label;
    Rect textRoom;       // where it draws the text it shows; empty for kinds that show none
    bool wraps = false;  // its text is broken into lines at the room's width
    // A one-line entry shows its text from the first character (it scrolls to keep its cursor
    // in sight: false when the cursor lies past the end of the room).
    bool showsTextStart = true;
    // Texts it can show from its own definition: button and toggle texts, ring items, the
    // current text of a text message or string.
    std::vector<std::string> ownTexts;
};

// Every control of the panel, in stacking order, the lowest first.
std::vector<ControlLayout> PanelLayout(int panel);
// The panel's rectangle in its parent panel (a top-level panel: its size at 0, 0).
Rect PanelRect(int panel);

// The room text takes in the font the control draws its text in; broken into lines at the text
// room's width where the control wraps. Lines end at "\n". Blanks at the end of a one-line
// entry's text take no room while the entry shows its text from the start.
TextSize MeasureText(int panel, int control, const std::string& text);

// True when every point of the control is drawn: it is shown, lies inside its panel (and the
// panel inside its parents), and no other widget or panel is stacked above any part of it.
// Otherwise *why says what is wrong.
bool DrawnWhole(int panel, int control, std::string* why);

}  // namespace ui_inspect
