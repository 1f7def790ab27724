// Panels, controls, events, graphs, strip charts, popups and the event loop, on Qt 6 Widgets.
//
// One thread. Callbacks run only while events are processed: in RunUserInterface or in
// ProcessSystemEvents, which may be called from inside a callback (nesting).
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

#include "platform/utility/data_types.h"

// The number types the value and attribute calls take besides their own.
template <typename T>
concept UiNumber = std::is_arithmetic_v<T>;
// A char array or pointer is a text buffer, not a number.
template <typename T>
concept UiNumberOut = std::is_arithmetic_v<T> && !std::is_same_v<std::remove_cv_t<T>, char>;
// Integer types other than int (unsigned colours, bool, 16-bit words) go as an int.
template <typename T>
concept UiOtherInteger = std::is_integral_v<T> && !std::is_same_v<T, int>;

// ---- Events ---------------------------------------------------------------------------------

inline constexpr int EVENT_COMMIT = 1;
inline constexpr int EVENT_VAL_CHANGED = 2;
inline constexpr int EVENT_LEFT_CLICK = 3;
inline constexpr int EVENT_LEFT_DOUBLE_CLICK = 4;
inline constexpr int EVENT_RIGHT_CLICK = 5;
inline constexpr int EVENT_RIGHT_DOUBLE_CLICK = 6;
inline constexpr int EVENT_KEYPRESS = 7;
inline constexpr int EVENT_CLOSE = 11;

// Order: a left mouse press gives left click (3) at once, its release the commit (1) of a button;
// a change of value by the user gives value changed (2) and then commit (1), the control
// already holding the new value (a toggle, check box or radio button flips before both; a
// slider being dragged gives value changed only, and the commit on release; typing into a
// string or text box gives value changed per key, the commit on Enter or on leaving it).
// Event data of the mouse events (3 to 6): eventData1 is the mouse's top and eventData2 its
// left, in the coordinates of the panel that holds the control. EVENT_KEYPRESS: eventData1 is
// the character the key types (Enter 13, Escape 27, Tab 9, Backspace 8), or for a key without a
// character (arrows, function keys) KEY_NO_CHARACTER plus the toolkit's key number; eventData2
// holds the modifiers (KEY_SHIFT, KEY_CONTROL, KEY_ALT).
inline constexpr int KEY_NO_CHARACTER = 0x40000000;
inline constexpr int KEY_SHIFT = 0x1;
inline constexpr int KEY_CONTROL = 0x2;
inline constexpr int KEY_ALT = 0x4;

using CtrlCallbackPtr = int (*)(int panel, int control, int event, void* callbackData,
                                int eventData1, int eventData2);
using PanelCallbackPtr = int (*)(int panel, int event, void* callbackData, int eventData1,
                                 int eventData2);

// ---- Attributes, by the numbers the programs use --------------------------------------------

inline constexpr int ATTR_DIMMED = 500;
inline constexpr int ATTR_VISIBLE = 530;
inline constexpr int ATTR_LEFT = 531;
inline constexpr int ATTR_TOP = 532;
inline constexpr int ATTR_WIDTH = 533;
inline constexpr int ATTR_HEIGHT = 540;
inline constexpr int ATTR_FRAME_COLOR = 550;
inline constexpr int ATTR_TITLE = 573;
inline constexpr int ATTR_WINDOW_ZOOM = 597;
inline constexpr int ATTR_ZPLANE_POSITION = 610;
inline constexpr int ATTR_TEXT_COLOR = 680;
inline constexpr int ATTR_TEXT_FONT = 682;
inline constexpr int ATTR_TEXT_POINT_SIZE = 686;
inline constexpr int ATTR_TEXT_BGCOLOR = 690;
inline constexpr int ATTR_PRECISION = 735;
inline constexpr int ATTR_STRIP_CHART_SCROLL = 1088;
inline constexpr int ATTR_REFRESH_GRAPH = 1147;
inline constexpr int ATTR_NUM_TRACES = 1170;
inline constexpr int ATTR_POINTS_PER_SCREEN = 1171;
inline constexpr int ATTR_TRACE_COLOR = 1230;
inline constexpr int ATTR_TOOLTIP_TEXT = 25000;
// String controls: longest text taken (0 = no limit), and the character that masks the text of a
// password field (0 = shown plainly). This layer's own numbers, for the password field. Text
// boxes take the longest text too, counted in UTF-8 bytes.
inline constexpr int ATTR_MAX_ENTRY_LENGTH = 1004;
inline constexpr int ATTR_PASSWORD_MASK_CHARACTER = 1005;

// Values of ATTR_WINDOW_ZOOM.
inline constexpr int VAL_NO_ZOOM = 0;
inline constexpr int VAL_MINIMIZE = 1;
inline constexpr int VAL_MAXIMIZE = 2;

// SetPanelPos / SetPanelSize value that centres the panel.
inline constexpr int VAL_AUTO_CENTER = -32768;

// ---- Run time ---------------------------------------------------------------------------------

// Starts the toolkit (once per process). Returns 1, or 0 when it cannot start.
// From then on SIGINT and SIGTERM (where they are at their default, not ignored) ask the program
// to end as closing its windows would: every top-level panel with a callback gets EVENT_CLOSE
// (also while a popup holds the input), installed popup panels are removed and an open modal
// dialog is cancelled. From then until the event loop has ended every popup answers at once as
// cancelled without being shown (MessagePopup returns, ConfirmPopup 0, FileSelectPopup
// VAL_NO_FILE_SELECTED, InstallPopup installs nothing), however the popups nest. A signal that
// finds no such panel, or that comes after a close was delivered and before the event loop
// ended, takes its default action.
int InitRuntime(int argc, char* argv[]);

// Binds a callback name used in resource files to a function. Either function may be null.
// Registering a name again replaces it. Returns 0.
int RegisterCtrlCallback(const char* name, CtrlCallbackPtr function);
int RegisterPanelCallback(const char* name, PanelCallbackPtr function);

struct CallbackEntry {
    const char* name;
    CtrlCallbackPtr control;  // exactly one of the two is set
    PanelCallbackPtr panel;
};
int RegisterCallbacks(const CallbackEntry* table, std::size_t count);

// Runs events until QuitUserInterface; then returns its code. Called from a nested callback,
// Quit ends the loop once the running callbacks have returned.
int RunUserInterface();
int QuitUserInterface(int returnCode);

// Runs every pending event, the serial callbacks included, and returns. With nothing pending it
// may wait about a millisecond for the next event, never delaying a pending one.
int ProcessSystemEvents();

// ---- Panels -----------------------------------------------------------------------------------

// Result codes of LoadPanel and other panel and control calls.
inline constexpr int UIE_NOT_ENOUGH_MEMORY = -12;
inline constexpr int UIE_INVALID_PANEL = -42;
inline constexpr int UIE_INVALID_CONTROL = -45;
inline constexpr int UIE_FILE_NOT_FOUND = -48;
inline constexpr int UIE_BAD_FILE_FORMAT = -49;
inline constexpr int UIE_RESOURCE_NOT_FOUND = -50;
inline constexpr int UIE_UNKNOWN_CALLBACK = -51;
inline constexpr int UIE_INVALID_ATTRIBUTE = -55;
inline constexpr int UIE_TYPE_MISMATCH = -56;
inline constexpr int UIE_INVALID_INDEX = -58;

// Loads panel resourceId from the resource file (a child of parent, or top level for 0).
// Returns a handle above 0, or a negative code.
// A bare file name is looked for beside the executable first, then in the working directory.
int LoadPanel(int parent, const char* fileName, int resourceId);
// Why the last LoadPanel failed (file, panel, control and fault), for messages; empty after a
// load that worked.
const char* LoadPanelErrorText();

// One row of a program's start-up table of panels: the resource number, where the handle goes,
// and where the parent's handle is (null for a top-level panel). The parent's handle is read when
// the row's turn comes, so a parent loaded by an earlier row serves.
struct PanelLoad {
    int resource;
    int* handle;
    const int* parent;
};
// Loads the rows' panels in order from the resource file uirFile in the program's directory
// (GetProjectDir), whatever the working directory. The first panel that does not load ends the
// loading: its handle holds the negative code, the later rows are not loaded, and nothing loaded
// so far is discarded. Returns 0, the failing panel's code, or UIE_FILE_NOT_FOUND when the
// program's directory is unknown or the path does not fit.
int LoadProgramPanels(const char* uirFile, const PanelLoad* loads, std::size_t count);
template <std::size_t N>
int LoadProgramPanels(const char* uirFile, const PanelLoad (&loads)[N]) {
    return LoadProgramPanels(uirFile, loads, N);
}
int DisplayPanel(int panel);
int HidePanel(int panel);
int DiscardPanel(int panel);  // children go with it
// Positions are held within -100000 to 100000 and sizes within 1 to 100000 (a size below 1 is
// refused), so no value overflows the window's geometry.
int SetPanelPos(int panel, int top, int left);
int SetPanelSize(int panel, int height, int width);
// Screens by number from 0, the primary screen: the area each leaves to windows (task bars left
// out), in the coordinates of a top-level panel's position. UIE_INVALID_INDEX past the last.
int GetScreenCount();
int GetScreenArea(int screen, int* top, int* left, int* height, int* width);
// A top-level panel placed from saved settings must stay where it can be seen and grabbed. When
// no screen holds its top edge (100 pixels of it, or all of a narrower panel, and 20 pixels
// below), it is centred on the primary screen; a size beyond all screens together is cut to
// them. 1 when the panel was moved or cut, 0 when it was left as it was (also a child panel or
// a maximised or minimised window), negative for no such panel.
int KeepPanelOnScreen(int panel);
int SetActivePanel(int panel);
int SetActiveCtrl(int panel, int control);
int InstallPopup(int panel);  // modal: only this panel takes input until RemovePopup
int RemovePopup(int removeAll);

int SetPanelAttribute(int panel, int attribute, int value);
int SetPanelAttribute(int panel, int attribute, const char* value);
int GetPanelAttribute(int panel, int attribute, int* value);
int GetPanelAttribute(int panel, int attribute, std::string* value);
template <UiOtherInteger T>
int SetPanelAttribute(int panel, int attribute, T value) {
    return SetPanelAttribute(panel, attribute, static_cast<int>(value));
}

// ---- Controls ---------------------------------------------------------------------------------

// Values convert to and from the control's data type (unsigned 16-bit, int, float, double or
// string). A ring holds any value of its type, listed or not. SetCtrlVal on a text box appends.
// Conversions: an unsigned 16-bit control clamps to 0..65535 and an int control to the int
// range (no wrap-around); fractions are cut towards zero; a numeric or slider then clamps to
// its own minimum and maximum, as if the user had typed the value; toggles, check boxes, radio
// buttons and LEDs hold 1 for any non-zero value. A number written to a string control becomes
// its decimal text; a string written to a numeric control must read as a number. Buttons,
// pictures, decorations, tables and graphs hold no value (UIE_TYPE_MISMATCH).
int SetCtrlValNumber(int panel, int control, double value);
int SetCtrlValInteger(int panel, int control, long long value);
int SetCtrlVal(int panel, int control, const char* value);
inline int SetCtrlVal(int panel, int control, const std::string& value) {
    return SetCtrlVal(panel, control, value.c_str());
}
template <UiNumber T>
int SetCtrlVal(int panel, int control, T value) {
    if constexpr (std::is_floating_point_v<T>) {
        return SetCtrlValNumber(panel, control, static_cast<double>(value));
    } else {
        return SetCtrlValInteger(panel, control, static_cast<long long>(value));
    }
}

int GetCtrlValNumber(int panel, int control, double* value);
int GetCtrlValInteger(int panel, int control, long long* value);
int GetCtrlVal(int panel, int control, std::string* value);
// Copies at most size - 1 characters and terminates.
int GetCtrlVal(int panel, int control, char* buffer, std::size_t size);
template <std::size_t N>
int GetCtrlVal(int panel, int control, char (&buffer)[N]) {
    return GetCtrlVal(panel, control, buffer, N);
}
template <UiNumberOut T>
int GetCtrlVal(int panel, int control, T* value) {
    if constexpr (std::is_floating_point_v<T>) {
        double v = 0;
        int r = GetCtrlValNumber(panel, control, &v);
        if (r >= 0)
            *value = static_cast<T>(v);
        return r;
    } else {
        long long v = 0;
        int r = GetCtrlValInteger(panel, control, &v);
        if (r >= 0)
            *value = static_cast<T>(v);
        return r;
    }
}

int SetCtrlAttribute(int panel, int control, int attribute, int value);
int SetCtrlAttribute(int panel, int control, int attribute, double value);
int SetCtrlAttribute(int panel, int control, int attribute, const char* value);
int GetCtrlAttribute(int panel, int control, int attribute, int* value);
int GetCtrlAttribute(int panel, int control, int attribute, double* value);
int GetCtrlAttribute(int panel, int control, int attribute, std::string* value);
template <UiOtherInteger T>
int SetCtrlAttribute(int panel, int control, int attribute, T value) {
    return SetCtrlAttribute(panel, control, attribute, static_cast<int>(value));
}

int GetCtrlBoundingRect(int panel, int control, int* top, int* left, int* height, int* width);

// Control styles for NewCtrl.
inline constexpr int CTRL_TEXT_MSG = 160;

// Adds a control at run time; returns its control ID (above 0) or a negative code.
int NewCtrl(int panel, int style, const char* label, int top, int left);

// Text boxes: lines count from 0; a final line break ends the last line. ReplaceTextBoxLine past
// the last line first adds empty lines up to it.
int ResetTextBox(int panel, int control, const char* text);
int ReplaceTextBoxLine(int panel, int control, int line, const char* text);
int GetTextBoxLine(int panel, int control, int line, std::string* text);
int GetNumTextBoxLines(int panel, int control, int* count);

// Tables: cells at (column, row), both from 1.
struct Point {
    int x;
    int y;
};
inline Point MakePoint(int x, int y) {
    return Point{x, y};
}
int SetTableCellValNumber(int panel, int control, Point cell, double value);
int SetTableCellVal(int panel, int control, Point cell, const char* value);
template <UiNumber T>
int SetTableCellVal(int panel, int control, Point cell, T value) {
    return SetTableCellValNumber(panel, control, cell, static_cast<double>(value));
}
int GetTableCellValNumber(int panel, int control, Point cell, double* value);
int GetTableCellVal(int panel, int control, Point cell, std::string* value);
template <UiNumber T>
int GetTableCellVal(int panel, int control, Point cell, T* value) {
    double v = 0;
    int r = GetTableCellValNumber(panel, control, cell, &v);
    if (r >= 0)
        *value = static_cast<T>(v);
    return r;
}

// ---- Graphs and strip charts ------------------------------------------------------------------

// Data types of plotted arrays: VAL_DOUBLE, VAL_UNSIGNED_SHORT_INTEGER, VAL_INTEGER, VAL_FLOAT
// (platform/utility/data_types.h).

// Axes of SetAxisScalingMode.
inline constexpr int VAL_XAXIS = 0;
inline constexpr int VAL_LEFT_YAXIS = 1;
// Scaling modes.
inline constexpr int VAL_MANUAL = 0;
inline constexpr int VAL_AUTOSCALE = 1;

inline constexpr int VAL_DELETE_ALL_PLOTS = -1;
// Fill colour of a PlotRectangle that is not filled (any value outside 0 to 0xFFFFFF).
inline constexpr int VAL_TRANSPARENT = 0x1000000;
inline constexpr int VAL_IMMEDIATE_DRAW = 1;
inline constexpr int VAL_DELAYED_DRAW = 0;

// Plot styles, point styles and line styles are kept as given and drawn as:
// plot style 0 thin line, 5 thick line, others points; point styles 10 and 12 small marks.

// Returns a plot handle above 0, or a negative code.
int PlotXY(int panel, int control, const void* xArray, const void* yArray, int numberOfPoints,
           int xDataType, int yDataType, int plotStyle, int pointStyle, int lineStyle,
           int pointFrequency, int color);
int PlotPoint(int panel, int control, double x, double y, int pointStyle, int color);
int PlotRectangle(int panel, int control, double x1, double y1, double x2, double y2, int color,
                  int fillColor);
// refresh: VAL_IMMEDIATE_DRAW or VAL_DELAYED_DRAW.
int DeleteGraphPlot(int panel, int control, int plotHandle, int refresh);
int RefreshGraph(int panel, int control);
int SetAxisScalingMode(int panel, int control, int axis, int mode, double min, double max);
int SetGraphCursor(int panel, int control, int cursor, double x, double y);
int GetGraphCursor(int panel, int control, int cursor, double* x, double* y);

// Appends numberOfPoints values, taken round-robin over the traces (trace 1, 2, ..., n, 1, ...),
// starting at index startingIndex and skipping skipCount values between those taken.
int PlotStripChart(int panel, int control, const void* yArray, int numberOfPoints,
                   int startingIndex, int skipCount, int dataType);
int ClearStripChart(int panel, int control);
// Traces count from 1; a colour may be set for any of the first kMaxStripTraces traces, also
// before ATTR_NUM_TRACES reaches it.
inline constexpr int kMaxStripTraces = 16;
int SetTraceAttribute(int panel, int control, int trace, int attribute, int value);
int GetTraceAttribute(int panel, int control, int trace, int attribute, int* value);

// ---- Popups -----------------------------------------------------------------------------------

// Popups are modal dialogs; while one is open, events go on being processed (callbacks nest).
int MessagePopup(const char* title, const char* message);
// Non-zero for yes.
int ConfirmPopup(const char* title, const char* message);

// File popup button codes; the accept button reads "OK", "Save", "Select" or "Load".
inline constexpr int VAL_OK_BUTTON = 0;
inline constexpr int VAL_SAVE_BUTTON = 1;
inline constexpr int VAL_SELECT_BUTTON = 2;
inline constexpr int VAL_LOAD_BUTTON = 3;

inline constexpr int VAL_NO_FILE_SELECTED = 0;
inline constexpr int VAL_EXISTING_FILE_SELECTED = 1;
inline constexpr int VAL_NEW_FILE_SELECTED = 2;

// VAL_OK_BUTTON and VAL_SAVE_BUTTON let the user type a new file name (result 2);
// VAL_SELECT_BUTTON and VAL_LOAD_BUTTON accept existing files only. fileTypeList holds patterns
// separated by ';' ("*.ini;*.cfg"); without restrictExtension an "all files" filter is added.

// pathName receives the chosen path (at most MAX_PATHNAME_LEN bytes with terminator). A chosen
// path that does not fit is not cut: the result is then VAL_NO_FILE_SELECTED and pathName empty.
int FileSelectPopup(const char* defaultDirectory, const char* defaultFileSpec,
                    const char* fileTypeList, const char* title, int buttonLabel,
                    int restrictDirectory, int restrictExtension, int allowCancel,
                    int allowMakeDirectory, char* pathName);

// Directories chosen in file popups, the most recent first. Returns how many were written
// (at most maxCount), or a negative code.
int GetFilePopupDirHistory(std::string* directories, int maxCount);
