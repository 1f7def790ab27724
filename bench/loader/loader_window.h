// The loader benchmarks' window mode: the loader's own panels, shown on the display.
#pragma once

#include <cstdio>

#include "bench/window_mode.h"
#include "loader/app/callbacks.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"

namespace loader_bench {

// The loader's main panel with its firmware-update panel where the loader puts it, from the
// resource file beside the executable, shown on the display.
inline bool ShowLoaderPanels() {
    RegisterLoaderCallbacks();
    char projectDir[MAX_PATHNAME_LEN];
    char path[MAX_PATHNAME_LEN];
    if (GetProjectDir(projectDir) < 0 || MakePathname(projectDir, kLoaderUirFile, path) < 0)
        return false;
    panelMain = LoadPanel(0, path, RES_MAIN);
    panelFwud = panelMain > 0 ? LoadPanel(panelMain, path, RES_FWUD) : -1;
    if (panelFwud <= 0) {
        std::fprintf(stderr, "the loader's panels did not load: %s\n", LoadPanelErrorText());
        return false;
    }
    SetPanelPos(panelFwud, 5, 7);
    DisplayPanel(panelMain);
    DisplayPanel(panelFwud);
    return bench::WaitUntilExposed();
}

}  // namespace loader_bench
