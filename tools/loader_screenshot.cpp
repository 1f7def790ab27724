// Takes a picture of the loader's main panel, offscreen, against the stand-in sensor:
//   loader_screenshot OUT.png [update|editor|password|updated]
// "update" shows the firmware-update panel after start-up, "editor" the package editor,
// "password" the password popup with a few characters typed, "updated" the panel after the
// README's sample update: the build's sample-package/IniFile.ini beside the program, both flags,
// and the backup popup answered with EEPROM_Backup.dat in the folder it opens in.
// scripts/loader-screenshots.sh runs it in a folder that names no machine.
#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "loader/app/password.h"
#include "loader/app/startup.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "platform/utility/utility.h"
#include "sensor/sensor.h"
#include "tools/sample_package.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.png [update|editor|password|updated]\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const std::string out = argv[1];
    const std::string view = argc > 2 ? argv[2] : "update";

    auto sensor = mirx::sensor::Sensor::Start({});
    if (!sensor)
        return 1;
    setenv("MIRX_COM1", sensor->SlavePath().c_str(), 1);
    if (StartLoader(argc, argv) != 0)
        return 1;
    int shown = panelMain;
    if (view == "editor") {
        DisplayPanel(panelIniFile);
        HidePanel(panelFwud);
    } else if (view == "password") {
        OpenPasswordPopup();
        QTest::keyClicks(ui_inspect::ControlWidget(panelPassword, PW_FIELD), "secret");
        shown = panelPassword;
    } else if (view == "updated") {
        const std::string package =
            std::string(projectDir) + "/sample-package/" + mirx_sample::kPackageFile;
        if (!std::filesystem::is_regular_file(package)) {
            std::fprintf(stderr, "%s: no sample package at %s\n", argv[0], package.c_str());
            return 1;
        }
        // The user types the default name into the backup popup, which opens where the panel's
        // backup file lies.
        char drive[MAX_DRIVENAME_LEN] = "";
        char directory[MAX_DIRNAME_LEN] = "";
        SplitPath(eepromFilePath, drive, directory, nullptr);
        const std::string backup = std::string(drive) + directory + "EEPROM_Backup.dat";
        ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, package});
        if (std::filesystem::exists(backup)) {
            ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, backup});
            ui_inspect::QueuePopupAnswer({1, ""});  // "File already exist!": yes
        } else {
            ui_inspect::QueuePopupAnswer({VAL_NEW_FILE_SELECTED, backup});
        }
        QTest::mouseClick(ui_inspect::ControlWidget(panelFwud, FWUD_READFW), Qt::LeftButton);
        // The click returns when the update has ended.
        QTest::mouseClick(ui_inspect::ControlWidget(panelFwud, FWUD_ARM), Qt::LeftButton);
    }
    for (int i = 0; i < 50; ++i)
        ProcessSystemEvents();

    QWidget* w = ui_inspect::PanelWidget(shown);
    const bool saved = w && w->grab().save(QString::fromStdString(out));
    EndLoader();
    sensor->Stop();
    std::printf("%s %s\n", saved ? "saved" : "failed", out.c_str());
    return saved ? 0 : 1;
}
