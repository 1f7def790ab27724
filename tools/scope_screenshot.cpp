// Takes a picture of the scope program's main panel, offscreen, against the stand-in sensor:
//   scope_screenshot OUT.png [idle|run|video] [seconds]
// "run" and "video" start that loop and take the picture after the given time (default 3 s).
#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "scope/app/startup.h"
#include "scope/app/transfer.h"
#include "scope/scope_uir.h"
#include "scope/state.h"
#include "sensor/sensor.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.png [idle|run|video] [seconds]\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const std::string out = argv[1];
    const std::string mode = argc > 2 ? argv[2] : "idle";
    const double seconds = argc > 3 ? std::atof(argv[3]) : 3.0;

    auto sensor = mirx::sensor::Sensor::Start({});
    if (!sensor)
        return 1;
    setenv("MIRX_COM1", sensor->SlavePath().c_str(), 1);
    if (StartScope(argc, argv) != 0)
        return 1;

    bool saved = false;
    auto grab = [&] {
        QWidget* w = ui_inspect::PanelWidget(panelMain);
        saved = w && w->grab().save(QString::fromStdString(out));
        transferState = 1;
    };
    QTimer::singleShot(static_cast<int>(seconds * 1000), grab);
    if (mode == "run") {
        PushRUN();
    } else if (mode == "video") {
        data64Type = 0;
        PushVIDEO();
    } else {
        while (!saved)
            ProcessSystemEvents();
    }
    EndScope();
    sensor->Stop();
    std::printf("%s %s\n", saved ? "saved" : "failed", out.c_str());
    return saved ? 0 : 1;
}
