// Runs the scope program in-process against the stand-in sensor on a pseudo-terminal, and drives
// its panels with real mouse and key input.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sensor/sensor.h"
#include "tests/support/program_dir.h"
#include "tests/support/widget_input.h"

namespace scope_test {

using mirx_test::After;
using mirx_test::Attr;
using mirx_test::ClickCheckBox;
using mirx_test::CtrlDouble;
using mirx_test::CtrlInt;
using mirx_test::CtrlString;
using mirx_test::kConditionLimit;
using mirx_test::KeyPress;
using mirx_test::LeftClick;
using mirx_test::PanelAttr;
using mirx_test::RaiseEvent;
using mirx_test::RaisePanelEvent;
using mirx_test::RightClick;
using mirx_test::RunEventsFor;
using mirx_test::WaitUntil;
using mirx_test::When;

// The command words of frames, in order.
std::vector<uint16_t> Commands(const std::vector<mirx::sensor::ReceivedFrame>& frames);

// A program directory holding a copy of the scope's resource file.
class ProgramDir : public mirx_test::ProgramDir {
  public:
    ProgramDir();
};

class ScopeFixture : public ::testing::Test {
  protected:
    // Starts the sensor and the program up to its event loop (the connect sequence included);
    // the options' faults take effect after that, so a silenced sensor is one that went quiet.
    void StartWith(mirx::sensor::Options options);
    // The frames the sensor received since the program's start-up was over.
    std::vector<mirx::sensor::ReceivedFrame> NewFrames() const;
    std::size_t NewFrameCount() const;
    // Runs f from the event loop once the RUN loop holds an answer and has not sent its next
    // request: nothing is on the line then, so a transaction that f clicks meets no answer in
    // flight (which its flush would cut in two). The loop's own passes are meant, past RUN's
    // first request, whose wait ends by its own rule. That moment is short, so it is looked for
    // at every pass of event processing.
    void BetweenRunRequests(std::function<void()> f);
    // Starts the program with COM 1 mapped to a node that does not exist: panels, no line.
    void StartWithoutSensor();
    // Starts the program with COM 1 mapped to node, up to its event loop.
    void StartProgram(const std::string& node);
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<ProgramDir> programDir = std::make_unique<ProgramDir>();
    std::unique_ptr<mirx::sensor::Sensor> sensor;
    bool started = false;
    std::size_t startFrames = 0;
};

}  // namespace scope_test
