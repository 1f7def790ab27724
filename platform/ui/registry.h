// Panels by handle and their controls by ID: the one table through which every call of this
// layer finds its widgets. Private to platform/ui.
#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/model.h"
#include "platform/ui/ui.h"

class QLabel;

namespace mirx::ui {

class FrameGate;
class PanelWidget;

// Colours 0xRRGGBB.
inline constexpr int kBlack = 0x000000;
inline constexpr int kWhite = 0xFFFFFF;
inline constexpr int kDefaultFrameColor = 0xA0A0A0;

struct Control {
    int panel = 0;
    ControlDefinition definition;  // kind, data type, range, items, texts as built
    QPointer<QWidget> body;
    QPointer<QLabel> caption;  // the label above kinds that do not show it themselves
    CtrlCallbackPtr callback = nullptr;

    // The value, in the control's data type: numbers as double (exact for u16, int and
    // float), strings as text; a table keeps its cells.
    double number = 0;
    std::string text;
    std::vector<std::optional<double>> cells;  // row-major, rows x columns
    bool userEdited = false;                   // typed since the last commit

    bool dimmed = false;
    bool visible = true;
    // Colours the toolkit's own look keeps until the program or the resource sets one.
    bool textColorSet = false;
    bool backColorSet = false;
    int textColor = kBlack;
    int backColor = kWhite;
    int frameColor = kDefaultFrameColor;
    int pointSize = 0;
    std::string fontName;
    std::string tooltip;
    int zPlane = 0;
    int passwordMask = 0;
    // A display's text or number is put on screen at most once a frame (a status line or value
    // a loop rewrites between every two requests); the control holds the newest value at once.
    std::unique_ptr<FrameGate> displayGate;
    // A status box's text added since its last frame, put on screen with the next one.
    std::string pendingShown;

    Control();
    ~Control();
};

struct Panel {
    int handle = 0;
    int parent = 0;
    int resource = 0;
    QPointer<PanelWidget> widget;
    PanelCallbackPtr callback = nullptr;
    // Controls are added and never replaced or removed while the panel lives (a control made
    // at run time takes a new id): FindControl indexes them again whenever their number changed.
    std::map<int, std::unique_ptr<Control>> controls;
    // By id, for FindControl; empty when ids lie outside 0 to kMaxIndexedId.
    std::vector<Control*> byId;
    std::size_t indexedCount = 0;
};

Panel* FindPanel(int handle);
Control* FindControl(int panel, int control);
// Takes the panel and gives it its handle (above 0).
int AddPanel(std::unique_ptr<Panel> panel);
// Forgets the panel and its children (their handles first, deepest first); returns the
// handles forgotten. The widgets are the caller's to delete.
std::vector<int> RemovePanel(int handle);
std::vector<int> PanelHandles();
std::vector<int> ChildPanels(int handle);

// Callback names registered by the program.
bool FindCtrlCallback(const std::string& name, CtrlCallbackPtr* function);
bool FindPanelCallback(const std::string& name, PanelCallbackPtr* function);

// Modal popups, bottom first.
std::vector<int>& PopupStack();
// False while a popup is installed that is neither this panel nor one of its ancestors.
bool PanelTakesInput(int panel);

// Set up what every panel needs from the toolkit (quit policy, event filter). Returns false
// when no QApplication exists.
bool EnsureToolkit();

}  // namespace mirx::ui
