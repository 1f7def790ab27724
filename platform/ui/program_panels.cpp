// A program's panels at start: its table of panels loaded from the resource file beside it.
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"

int LoadProgramPanels(const char* uirFile, const PanelLoad* loads, std::size_t count) {
    char dir[MAX_DIRNAME_LEN];
    char uirPath[MAX_PATHNAME_LEN];
    if (uirFile == nullptr || GetProjectDir(dir) < 0 || MakePathname(dir, uirFile, uirPath) < 0)
        return UIE_FILE_NOT_FOUND;
    for (std::size_t i = 0; i < count; ++i) {
        const PanelLoad& p = loads[i];
        *p.handle = LoadPanel(p.parent ? *p.parent : 0, uirPath, p.resource);
        if (*p.handle < 0)
            return *p.handle;
    }
    return 0;
}
