// The platform's control-callback form, for the callbacks of the link's connect popup and of the
// application alike; a callback need not use every argument.
#pragma once

#define SCOPE_CTRL_CALLBACK(name)                                                                  \
    int name([[maybe_unused]] int panel, [[maybe_unused]] int control, [[maybe_unused]] int event, \
             [[maybe_unused]] void* callbackData, [[maybe_unused]] int eventData1,                 \
             [[maybe_unused]] int eventData2)
