// The platform's callback forms, for every file of the application that implements callbacks; a
// callback need not use every argument.
#pragma once

#define LOADER_CTRL_CALLBACK(name)                                                                 \
    int name([[maybe_unused]] int panel, [[maybe_unused]] int control, [[maybe_unused]] int event, \
             [[maybe_unused]] void* callbackData, [[maybe_unused]] int eventData1,                 \
             [[maybe_unused]] int eventData2)
#define LOADER_PANEL_CALLBACK(name)                                                \
    int name([[maybe_unused]] int panel, [[maybe_unused]] int event,               \
             [[maybe_unused]] void* callbackData, [[maybe_unused]] int eventData1, \
             [[maybe_unused]] int eventData2)
