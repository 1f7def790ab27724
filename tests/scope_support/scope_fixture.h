// Runs the scope program in-process against the stand-in sensor on a pseudo-terminal, and drives
// its panels with real mouse and key input.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sensor/sensor.h"

namespace scope_test {

// Runs events until pred() holds or timeout seconds passed; returns pred().
bool WaitUntil(const std::function<bool()>& pred, double timeout);
// Runs events for the given time.
void RunEventsFor(double seconds);

// Real input on a control's widget.
void LeftClick(int panel, int control);
void RightClick(int panel, int control);
void KeyPress(int panel, int control, int qtKey);
// Runs f from the event loop after delay seconds, e.g. a click while a loop runs.
void After(double delay, std::function<void()> f);

// The command words of frames, in order.
std::vector<uint16_t> Commands(const std::vector<mirx::sensor::ReceivedFrame>& frames);

std::string CtrlString(int panel, int control);
int CtrlInt(int panel, int control);
double CtrlDouble(int panel, int control);
int Attr(int panel, int control, int attribute);

// A program directory of its own for one test: a fresh temporary directory holding a copy of the
// resource file, which GetProjectDir answers while the object lives. Settings files the program
// writes land there, not beside the test binary.
class ProgramDir {
  public:
    ProgramDir();
    ~ProgramDir();
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

class ScopeFixture : public ::testing::Test {
  protected:
    // Starts the sensor and the program up to its event loop (the connect sequence included);
    // the options' faults take effect after that, so a silenced sensor is one that went quiet.
    void StartWith(mirx::sensor::Options options);
    // The frames the sensor received since the program's start-up was over.
    std::vector<mirx::sensor::ReceivedFrame> NewFrames() const;
    std::size_t NewFrameCount() const;
    // Starts the program with COM 1 mapped to a node that does not exist: panels, no line.
    void StartWithoutSensor();
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<ProgramDir> programDir = std::make_unique<ProgramDir>();
    std::unique_ptr<mirx::sensor::Sensor> sensor;
    bool started = false;
    std::size_t startFrames = 0;
};

}  // namespace scope_test
