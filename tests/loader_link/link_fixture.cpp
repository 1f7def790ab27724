/*
 * Builds the LinkTest fixture and its helpers. SetUp resets the loader's globals, then writes a
 * one-control panel description into a temporary directory and loads it, which gives Status a real
 * status box to read. StartSensor, OpenOnPeer and MapToNothing point the MIRX_COM1 variable at a
 * node; StartSensor and OpenOnPeer then call OpenComPort. TearDown closes the port, stops any
 * sensor, discards the panel and clears the variable. FrameOf and TxFrame put the expected and
 * actual frames in one byte layout so they can be compared.
 */
#include "tests/loader_link/link_fixture.h"

#include <stdlib.h>
#include <time.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "loader/link/com232.h"
#include "loader/link/frames.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "tests/support/widget_input.h"

namespace loader_link_test {

namespace {

// The firmware-update panel as far as the link needs it: its status box.
constexpr const char* kPanelFile = R"({"format": "mirx-uir", "version": 1, "panels": [
  {"resource": 1, "name": "FWUDP", "title": "Firmware update", "top": 40, "left": 40,
   "width": 420, "height": 320, "visible": true, "controls": [
    {"id": 10, "name": "STATUS", "kind": "text_box", "label": "Status", "top": 20, "left": 10,
     "width": 400, "height": 280}]}]})";

}  // namespace

Frame FrameOf(const std::array<uint16_t, 18>& words) {
    Frame f{};
    for (int i = 0; i < 18; ++i) {
        // High byte first: for example, 0x1928 becomes the bytes 0x19, 0x28.
        f[2 * i] = static_cast<uint8_t>(words[i] >> 8);
        f[2 * i + 1] = static_cast<uint8_t>(words[i] & 0xFF);
    }
    return f;
}

Frame TxFrame() {
    Frame f{};
    // Copies only the first 36 bytes; the rest of txBuf is left for the caller to check.
    std::memcpy(f.data(), txBuf, f.size());
    return f;
}

double ThreadCpuSeconds() {
    timespec t{};
    // Measures CPU time of the calling thread, not wall time, so sleeping or waiting on the port
    // adds nothing.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void LinkTest::SetUp() {
    // The start values the loader's start-up gives; everything else at zero.
    std::memset(txBuf, 0, sizeof txBuf);
    std::memset(rxBuf, 0, sizeof rxBuf);
    std::memset(rxWords, 0, sizeof rxWords);
    std::memset(eepromImage, 0, sizeof eepromImage);
    frameWords = 18;
    frameSync = 0x0055;
    comPort = 1;
    txCommand = 1;
    baudIndex = 1;
    transferOk = 0;
    updateGo = 0;
    comStatus = 0;

    ASSERT_FALSE(tempDir_.path().empty());
    dir_ = tempDir_.path().string();
    const std::string path = dir_ + "/fwud.uir";
    // The temporary stream is flushed and closed at the end of this statement, before LoadPanel
    // reads the file.
    std::ofstream(path) << kPanelFile;
    panelFwud = LoadPanel(0, path.c_str(), RES_FWUD);
    // LoadPanel gives a handle above zero on success; otherwise the loader's error text explains
    // the failure.
    ASSERT_GT(panelFwud, 0) << LoadPanelErrorText();
    DisplayPanel(panelFwud);
}

void LinkTest::TearDown() {
    // Called even when no open succeeded, so that no test leaves the port open for the next.
    CloseCom(comPort);
    if (sensor)
        sensor->Stop();
    if (panelFwud > 0)
        DiscardPanel(panelFwud);
    panelFwud = 0;
    // Unset so that the next test does not inherit this test's mapping of COM 1.
    unsetenv("MIRX_COM1");
}

void LinkTest::StartSensor(mirx::sensor::Faults faults) {
    mirx::sensor::Options options;
    options.moving_scene = false;
    options.faults = faults;
    std::string error;
    sensor = mirx::sensor::Sensor::Start(options, &error);
    ASSERT_NE(sensor, nullptr) << error;
    // The variable must name the sensor's node before OpenComPort runs.
    setenv("MIRX_COM1", sensor->SlavePath().c_str(), 1);
    OpenComPort();
    ASSERT_EQ(comStatus, 0) << Status();
}

void LinkTest::OpenOnPeer() {
    peer = std::make_unique<mirx_test::PtyPeer>();
    ASSERT_TRUE(peer->ok());
    setenv("MIRX_COM1", peer->SlavePath().c_str(), 1);
    OpenComPort();
    ASSERT_EQ(comStatus, 0) << Status();
}

void LinkTest::MapToNothing() {
    // A path inside the temporary directory that is never created; the port tests expect the open
    // to fail with -7.
    setenv("MIRX_COM1", (dir_ + "/no-such-port").c_str(), 1);
}

std::string LinkTest::Status() const {
    return mirx_test::CtrlString(panelFwud, FWUD_STATUS);
}

int LinkTest::InQLen() const {
    return GetInQLen(comPort);
}

}  // namespace loader_link_test
