// The few control writes every part of the scope program makes: dimming, showing, the status line.
#pragma once

#include "platform/ui/ui.h"
#include "scope/scope_uir.h"
#include "scope/state.h"

inline void Dim(int panel, int control, bool dimmed) {
    SetCtrlAttribute(panel, control, ATTR_DIMMED, dimmed ? 1 : 0);
}

inline void Show(int panel, int control, bool visible) {
    SetCtrlAttribute(panel, control, ATTR_VISIBLE, visible ? 1 : 0);
}

inline void Status(const char* text) {
    SetCtrlVal(panelMain, MAIN_STATUS, text);
}

// The status line and the connect popup's, which say the same while the popup is open.
inline void StatusOnMainAndConnect(const char* text) {
    SetCtrlVal(panelMain, MAIN_STATUS, text);
    SetCtrlVal(panelConnect, CONNECT_STATUS, text);
}
