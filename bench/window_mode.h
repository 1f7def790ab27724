// The benchmarks' real-window mode: with --window the program's panels are shown on $DISPLAY (an
// X server the caller started, Xvfb for instance) and drawn as on a user's screen; without it
// they are drawn offscreen.
#pragma once

#include <stdlib.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstring>

#include "platform/ui/toolkit_setup.h"
#include "platform/ui/ui.h"

namespace bench {

inline constexpr const char* kWindowOption = "--window";
inline constexpr int kExposeLimitMs = 10000;

// Takes --window out of the arguments and chooses the platform before the application starts;
// false, with the reason on stderr, when a window is asked for and there is no display.
inline bool TakeWindowOption(int& argc, char** argv, bool* window) {
    *window = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], kWindowOption) == 0) {
            *window = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    if (!*window) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return true;
    }
    const char* display = getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "%s needs an X display in $DISPLAY (for instance Xvfb)\n",
                     kWindowOption);
        return false;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    mirx::ui::PrepareToolkit();
    return true;
}

// Processes events until every shown window is on the screen; false after the limit.
inline bool WaitUntilExposed() {
    const QDeadlineTimer limit(kExposeLimitMs);
    for (;;) {
        bool exposed = true;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && !(w->windowHandle() && w->windowHandle()->isExposed()))
                exposed = false;
        }
        if (exposed)
            return true;
        if (limit.hasExpired()) {
            std::fprintf(stderr, "the windows were not shown on the display\n");
            return false;
        }
        ProcessSystemEvents();
    }
}

}  // namespace bench
