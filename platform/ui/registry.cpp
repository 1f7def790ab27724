/*
 * Holds the process-wide tables of panels, named callbacks and the modal popup stack. Panels are
 * owned by a map keyed by handle, and a vector indexed by handle mirrors it so FindPanel is a
 * bounds check and a load. Handles count up from 1 and are never reused, so a removed panel's slot
 * stays null. FindControl builds each panel's control index lazily and rebuilds it whenever the
 * control count has changed since the last build. RemovePanel takes whole subtrees out, children
 * before parents, and also takes the panel off the popup stack.
 */
#include "platform/ui/registry.h"

#include <algorithm>

#include "platform/ui/frame_gate.h"

namespace mirx::ui {

// Defined here, where frame_gate.h is included, because destroying the unique_ptr<FrameGate>
// member needs the complete type.
Control::Control() = default;
Control::~Control() = default;

namespace {

// A live loop finds a few dozen controls between an answer and its next request: looked up by
// index they cost a load, not a walk through tree nodes spread over the heap.
constexpr int kMaxIndexedId = 4095;

// Shared tables, built on first use through T().
struct Tables {
    std::map<int, std::unique_ptr<Panel>> panels;
    std::vector<Panel*> byHandle;  // null where a panel was removed
    int nextHandle = 1;
    std::map<std::string, CtrlCallbackPtr> ctrlCallbacks;
    std::map<std::string, PanelCallbackPtr> panelCallbacks;
    std::vector<int> popups;
};

Tables& T() {
    static Tables tables;
    return tables;
}

}  // namespace

bool HoldsNoValue(Kind kind) {
    switch (kind) {
        case Kind::CommandButton:
        case Kind::PictureButton:
        case Kind::Table:
        case Kind::Picture:
        case Kind::Decoration:
        case Kind::Graph:
        case Kind::StripChart:
            return true;
        default:
            return false;
    }
}

bool IsBinary(Kind kind) {
    return kind == Kind::ToggleButton || kind == Kind::CheckBox || kind == Kind::RadioButton ||
           kind == Kind::Led;
}

bool IsStringKind(Kind kind) {
    return kind == Kind::String || kind == Kind::TextBox || kind == Kind::TextMessage;
}

Panel* FindPanel(int handle) {
    const std::vector<Panel*>& byHandle = T().byHandle;
    // Handle 0, negative handles and handles past the end of the vector give null, as does a
    // removed panel's slot.
    return handle > 0 && static_cast<std::size_t>(handle) < byHandle.size() ? byHandle[handle]
                                                                            : nullptr;
}

namespace {

void IndexControls(Panel& p) {
    // The stored count tells FindControl when the index is out of date.
    p.indexedCount = p.controls.size();
    p.byId.clear();
    // With no controls, a negative id or an id above kMaxIndexedId, byId stays empty and lookups
    // use the map.
    if (p.controls.empty() || p.controls.begin()->first < 0 ||
        p.controls.rbegin()->first > kMaxIndexedId) {
        return;
    }
    // The vector is sized to the largest id plus one; ids nobody uses stay null. For ids 1, 2 and
    // 40 it has 41 slots.
    p.byId.assign(static_cast<std::size_t>(p.controls.rbegin()->first) + 1, nullptr);
    for (auto& [id, c] : p.controls)
        p.byId[static_cast<std::size_t>(id)] = c.get();
}

}  // namespace

Control* FindControl(int panel, int control) {
    Panel* p = FindPanel(panel);
    if (!p)
        return nullptr;
    // A change in the number of controls means a new one was added, so the index is rebuilt before
    // use.
    if (p->indexedCount != p->controls.size())
        IndexControls(*p);
    if (!p->byId.empty()) {
        // With an index, an id outside it gives null without a map search.
        return control >= 0 && static_cast<std::size_t>(control) < p->byId.size()
                   ? p->byId[static_cast<std::size_t>(control)]
                   : nullptr;
    }
    auto it = p->controls.find(control);
    return it == p->controls.end() ? nullptr : it->second.get();
}

int AddPanel(std::unique_ptr<Panel> panel) {
    // Each panel gets the next handle, so a handle stays unique for the whole run.
    const int handle = T().nextHandle++;
    panel->handle = handle;
    // Every control learns its panel's handle here, so it is set only once the panel is added.
    for (auto& [id, control] : panel->controls)
        control->panel = handle;
    std::vector<Panel*>& byHandle = T().byHandle;
    // The vector grows to reach the new handle, with null in any gap.
    if (byHandle.size() <= static_cast<std::size_t>(handle))
        byHandle.resize(static_cast<std::size_t>(handle) + 1, nullptr);
    byHandle[static_cast<std::size_t>(handle)] = panel.get();
    T().panels[handle] = std::move(panel);
    return handle;
}

std::vector<int> ChildPanels(int handle) {
    std::vector<int> children;
    for (auto& [h, p] : T().panels) {
        if (p->parent == handle)
            children.push_back(h);
    }
    return children;
}

std::vector<int> RemovePanel(int handle) {
    std::vector<int> removed;
    if (!FindPanel(handle))
        return removed;
    // Children go first, depth first: for panel 1 with child 2 and grandchild 3, the result is 3,
    // 2, 1.
    for (int child : ChildPanels(handle)) {
        std::vector<int> sub = RemovePanel(child);
        removed.insert(removed.end(), sub.begin(), sub.end());
    }
    T().byHandle[static_cast<std::size_t>(handle)] = nullptr;
    T().panels.erase(handle);
    auto& popups = T().popups;
    // The panel is taken off the popup stack wherever it sits, not only from the top.
    popups.erase(std::remove(popups.begin(), popups.end(), handle), popups.end());
    removed.push_back(handle);
    return removed;
}

std::vector<int> PanelHandles() {
    std::vector<int> handles;
    for (auto& [h, p] : T().panels)
        handles.push_back(h);
    return handles;
}

bool FindCtrlCallback(const std::string& name, CtrlCallbackPtr* function) {
    auto it = T().ctrlCallbacks.find(name);
    if (it == T().ctrlCallbacks.end())
        return false;
    *function = it->second;
    return true;
}

bool FindPanelCallback(const std::string& name, PanelCallbackPtr* function) {
    auto it = T().panelCallbacks.find(name);
    if (it == T().panelCallbacks.end())
        return false;
    *function = it->second;
    return true;
}

std::vector<int>& PopupStack() {
    return T().popups;
}

// With no popup every panel takes input; otherwise only the top popup and panels below it in the
// parent chain do.
bool PanelTakesInput(int panel) {
    const auto& popups = T().popups;
    if (popups.empty())
        return true;
    const int top = popups.back();
    // The walk ends when a parent handle finds no panel, as the handle 0 of a top-level panel
    // does.
    for (Panel* p = FindPanel(panel); p; p = FindPanel(p->parent)) {
        if (p->handle == top)
            return true;
    }
    return false;
}

}  // namespace mirx::ui

using namespace mirx::ui;

int RegisterCtrlCallback(const char* name, CtrlCallbackPtr function) {
    if (!name)
        return UIE_UNKNOWN_CALLBACK;
    // Registering a name again replaces the earlier function.
    T().ctrlCallbacks[name] = function;
    return 0;
}

int RegisterPanelCallback(const char* name, PanelCallbackPtr function) {
    if (!name)
        return UIE_UNKNOWN_CALLBACK;
    T().panelCallbacks[name] = function;
    return 0;
}

// Entries before one with a null name stay registered when it fails.
int RegisterCallbacks(const CallbackEntry* table, std::size_t count) {
    if (!table && count > 0)
        return UIE_UNKNOWN_CALLBACK;
    for (std::size_t i = 0; i < count; ++i) {
        const CallbackEntry& e = table[i];
        if (!e.name)
            return UIE_UNKNOWN_CALLBACK;
        // An entry with a panel function is taken as a panel callback, and its control function is
        // then ignored.
        if (e.panel) {
            RegisterPanelCallback(e.name, e.panel);
        } else {
            RegisterCtrlCallback(e.name, e.control);
        }
    }
    return 0;
}
