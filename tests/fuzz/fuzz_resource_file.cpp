// Any file handed to LoadPanel: it loads a panel or refuses with a negative code, never more.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ui/ui.h"
#include "tests/fuzz/target_support.h"

namespace {

int Callback(int, int, int, void*, int, int) {
    return 0;
}
int PanelCallback(int, int, void*, int, int) {
    return 0;
}

std::string path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    mirx_fuzz::StartOffscreenApplication(argc, argv);
    InitRuntime(*argc, *argv);
    RegisterCtrlCallback("CB", Callback);
    RegisterPanelCallback("PCB", PanelCallback);
    // A folder of this run's own: a fixed name in /tmp could be another user's file or link.
    char dir[] = "/tmp/mirx-fuzz-uir-XXXXXX";
    if (!mkdtemp(dir))
        std::abort();
    path = std::string(dir) + "/panel.uir";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    for (int resource = 1; resource <= 3; ++resource) {
        const int panel = LoadPanel(0, path.c_str(), resource);
        if (panel == 0)
            __builtin_trap();  // a handle is above 0, a refusal below
        if (panel > 0) {
            const int child = LoadPanel(panel, path.c_str(), resource + 1);
            if (child == 0)
                __builtin_trap();
            DiscardPanel(panel);
        }
    }
    return 0;
}
