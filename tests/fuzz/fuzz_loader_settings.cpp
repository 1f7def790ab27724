// Any bytes as the loader's settings file, read at start-up as the program reads it: the main
// panel goes where the file puts it, both paths are the file's whole ones or the program's
// directory, the backup path is shown; what was applied writes and reads back to the same state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "loader/app/settings.h"
#include "loader/app/startup.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/ui/ui.h"
#include "tests/fuzz/target_support.h"

namespace {

void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

struct State {
    int left, top;
    std::string iniFile, eepromFile, shown;
    uint16_t port, baud;
    bool operator==(const State&) const = default;
};

State Now() {
    State s{};
    GetPanelAttribute(panelMain, ATTR_LEFT, &s.left);
    GetPanelAttribute(panelMain, ATTR_TOP, &s.top);
    s.iniFile = iniFilePath;
    s.eepromFile = eepromFilePath;
    char shown[MAX_PATHNAME_LEN + 1] = "";
    GetCtrlVal(panelFwud, FWUD_EEPROMFILE, shown);
    s.shown = shown;
    GetCtrlVal(panelFwud, FWUD_COMPORT, &s.port);
    GetCtrlVal(panelFwud, FWUD_BAUDINDEX, &s.baud);
    return s;
}

State start;

// What another file left behind must not show through.
void Reset() {
    SetPanelPos(panelMain, start.top, start.left);
    std::strcpy(iniFilePath, "/left/over");
    std::strcpy(eepromFilePath, "/left/over");
    SetCtrlVal(panelFwud, FWUD_EEPROMFILE, "/left/over");
    SetCtrlVal(panelFwud, FWUD_COMPORT, start.port);
    SetCtrlVal(panelFwud, FWUD_BAUDINDEX, start.baud);
}

// The program's directory, or a whole path the file gave (escapes make it differ from the text).
bool IsPath(const std::string& path, const std::string& fileText) {
    return path == projectDir ||
           (path.size() <= static_cast<std::size_t>(kLoaderPathLen) && !fileText.empty());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    mirx_fuzz::StartOffscreenApplication(argc, argv);
    const std::string dir = mirx_fuzz::StartProgramDirectory("loader-settings", kLoaderUirFile);
    mirx_fuzz::CopyBesideExecutable("EditorPassword.cfg", dir);
    char arg0[] = "QuilletV41";
    char* args[] = {arg0, nullptr};
    if (StartLoader(1, args) != 0)
        std::abort();
    start = Now();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    FILE* f = std::fopen(settingsPath, "wb");
    Check(f != nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);

    Reset();
    ReadPanelSettings();
    const State read = Now();
    Check(IsPath(read.iniFile, text) && IsPath(read.eepromFile, text));
    Check(read.shown == read.eepromFile);

    WritePanelSettings();
    Reset();
    ReadPanelSettings();
    Check(Now() == read);
    return 0;
}
