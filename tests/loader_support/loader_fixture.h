// Runs the loader in-process against the stand-in sensor on a pseudo-terminal, and drives its
// panels with real mouse and key input.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "sensor/sensor.h"
#include "tests/support/program_dir.h"
#include "tests/support/widget_input.h"

class QWidget;

namespace loader_test {

using mirx_test::After;
using mirx_test::Attr;
using mirx_test::ClosePanelWindow;
using mirx_test::CtrlInt;
using mirx_test::CtrlString;
using mirx_test::KeyPress;
using mirx_test::LeftClick;
using mirx_test::PanelAttr;
using mirx_test::PanelVisible;
using mirx_test::RightClick;
using mirx_test::RightDoubleClickPanel;
using mirx_test::TypeText;
using mirx_test::WaitUntil;

// What the status box of the firmware-update panel holds.
std::string StatusText();

// A program directory holding a copy of the loader's resource file and, unless told otherwise,
// of the delivered editor password file.
class ProgramDir : public mirx_test::ProgramDir {
  public:
    explicit ProgramDir(bool withPasswordFile = true);
};

class LoaderFixture : public ::testing::Test {
  protected:
    // Starts the sensor, maps COM 1 to it and starts the program up to its event loop.
    void StartWith(mirx::sensor::Options options = {});
    // Starts the program with COM 1 mapped to a node that does not exist.
    void StartWithoutSensor();
    // Starts the program with COM 1 mapped to node, up to its event loop.
    void StartProgram(const std::string& node);
    void TearDown() override;

    // Ports the settings may name, mapped to nodes that do not exist, so no test opens a real
    // serial port of the machine.
    static void MapMissingPorts();

    std::unique_ptr<ProgramDir> programDir = std::make_unique<ProgramDir>();
    std::unique_ptr<mirx::sensor::Sensor> sensor;
    bool started = false;
};

}  // namespace loader_test
