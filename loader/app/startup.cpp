#include "loader/app/startup.h"

#include <cstdio>

#include "loader/app/callbacks.h"
#include "loader/app/connect.h"
#include "loader/app/password.h"
#include "loader/app/settings.h"
#include "loader/link/com232.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"

namespace {

constexpr const char* kProgramTitle = "Quillet V4.1";
constexpr const char* kSettingsFile = "PanelSettings.cfg";
constexpr const char* kPathSeparator = "/";
constexpr int kChildTop = 5;
constexpr int kChildLeft = 7;
constexpr uint16_t kFrameWords = 18;
constexpr uint16_t kFrameSync = 0x0055;

// The panels in load order, with where each handle goes and the parent it hangs from. The first
// panel that does not load ends the start; nothing loaded so far is discarded.
// clang-format off
constexpr PanelLoad kPanelLoads[] = {
    {RES_MAIN,     &panelMain,     nullptr},
    {RES_FWUD,     &panelFwud,     &panelMain},
    {RES_INIFILE,  &panelIniFile,  &panelMain},
    {RES_PASSWORD, &panelPassword, nullptr},
};
// clang-format on

// Row 1 holds the backup groups for the whole run; row 2 the pages, 0 to 15 until a package
// is read.
void FillPageTable() {
    for (int c = 1; c <= INI_PAGETABLE_COLUMNS; ++c) {
        for (int row = 1; row <= INI_PAGETABLE_ROWS; ++row)
            SetTableCellVal(panelIniFile, INI_PAGETABLE, MakePoint(c, row), c - 1);
    }
}

}  // namespace

void InitApplication() {
    frameWords = kFrameWords;
    comPort = 1;
    frameSync = kFrameSync;
    txCommand = 1;
    filesLoaded = 0;

    GetProjectDir(projectDir);
    if (std::snprintf(settingsPath, sizeof settingsPath, "%s%s%s", projectDir, kPathSeparator,
                      kSettingsFile) >= static_cast<int>(sizeof settingsPath)) {
        settingsPath[0] = '\0';
    }

    AppendStatus(kUpdateAdvice);
    ReportEditorPasswordState();
    SetUpPasswordField();

    ReadPanelSettings();

    DisplayPanel(panelFwud);
    DisplayPanel(panelMain);

    FillPageTable();

    ConnectSensor();
}

int StartLoader(int argc, char* argv[]) {
    if (InitRuntime(argc, argv) == 0)
        return -1;
    RegisterLoaderCallbacks();
    if (LoadProgramPanels(kLoaderUirFile, kPanelLoads) < 0)
        return -1;
    SetPanelAttribute(panelMain, ATTR_TITLE, kProgramTitle);
    SetPanelPos(panelFwud, kChildTop, kChildLeft);
    SetPanelPos(panelIniFile, kChildTop, kChildLeft);
    InitApplication();
    return 0;
}

void EndLoader() {
    CloseComPort();
    DiscardPanel(panelMain);
    DiscardPanel(panelPassword);
}

int WinMain(int argc, char* argv[]) {
    if (StartLoader(argc, argv) < 0)
        return -1;
    RunUserInterface();
    EndLoader();
    return 0;
}
