// What the loader benchmarks share: the clocks, and the firmware-update panel's status box and
// backup path, loaded from a resource file of their own in a temporary folder.
#pragma once

#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "sensor/sensor.h"

namespace loader_bench {

inline double Cpu(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

inline double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Starts the run-time, makes a temporary folder (its path into *dir) and loads the panel into
// panelFwud, or has showPanels show panels of the caller's on the display. false, with the
// reason on stderr, when any of it fails.
inline bool StartWithStatusPanel(int argc, char** argv, std::string* dir,
                                 bool (*showPanels)() = nullptr) {
    if (!showPanels)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (InitRuntime(argc, argv) != 1)
        return false;
    char tmpl[] = "/tmp/mirx-loader-bench-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        std::perror("mkdtemp");
        return false;
    }
    *dir = tmpl;
    if (showPanels)
        return showPanels();
    const std::string path = *dir + "/fwud.uir";
    std::ofstream(path) << R"({"format": "mirx-uir", "version": 1, "panels": [
      {"resource": 1, "title": "Firmware update", "top": 40, "left": 40, "width": 420,
       "height": 360, "visible": true, "controls": [
        {"id": 10, "kind": "text_box", "top": 20, "left": 10, "width": 400, "height": 280,
         "indicator": true},
        {"id": 14, "kind": "string", "top": 310, "left": 10, "width": 400, "height": 20}]}]})";
    panelFwud = LoadPanel(0, path.c_str(), RES_FWUD);
    if (panelFwud <= 0) {
        std::fprintf(stderr, "the panel did not load: %s\n", LoadPanelErrorText());
        return false;
    }
    return true;
}

// Starts the stand-in sensor, maps COM 1 to it and gives the link its start values (baud index
// 1, 19200). nullptr, with the reason on stderr, when the sensor does not start.
inline std::unique_ptr<mirx::sensor::Sensor> StartSensorOnComOne(
    const mirx::sensor::Options& options = {}) {
    auto sensor = mirx::sensor::Sensor::Start(options);
    if (!sensor) {
        std::fprintf(stderr, "cannot start the stand-in sensor\n");
        return nullptr;
    }
    setenv("MIRX_COM1", sensor->SlavePath().c_str(), 1);
    frameWords = 18;
    frameSync = 0x0055;
    comPort = 1;
    txCommand = 1;
    baudIndex = 1;
    return sensor;
}

inline bool StatusHolds(const char* text) {
    std::string status;
    GetCtrlVal(panelFwud, FWUD_STATUS, &status);
    return status.find(text) != std::string::npos;
}

// Closes the port, stops the sensor, discards the panel and removes the benchmark's folder.
inline void Finish(mirx::sensor::Sensor& sensor, const std::string& dir) {
    CloseCom(comPort);
    sensor.Stop();
    DiscardPanel(panelMain > 0 ? panelMain : panelFwud);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace loader_bench
