#include "tests/scope_support/scope_fixture.h"

#include <cstdlib>

#include "scope/app/startup.h"
#include "scope/link/com232.h"
#include "scope/link/frame.h"
#include "scope/link/hwinfo.h"
#include "scope/state.h"

namespace scope_test {

// Collects the command word of each received frame, in arrival order.
std::vector<uint16_t> Commands(const std::vector<mirx::sensor::ReceivedFrame>& frames) {
    std::vector<uint16_t> out;
    for (const auto& f : frames)
        out.push_back(f.Command());
    return out;
}

ProgramDir::ProgramDir() : mirx_test::ProgramDir("scope-test", "MIRX-Scope-V324.uir") {}

void ScopeFixture::StartWith(mirx::sensor::Options options) {
    // Faults are removed before Start and applied after the program is up, so the connect sequence
    // always meets a healthy sensor.
    const mirx::sensor::Faults faults = options.faults;
    options.faults = {};
    std::string error;
    sensor = mirx::sensor::Sensor::Start(std::move(options), &error);
    ASSERT_NE(sensor, nullptr) << error;
    ASSERT_NO_FATAL_FAILURE(StartProgram(sensor->SlavePath()));
    sensor->SetFaults(faults);
    startFrames = sensor->FrameCount();
}

std::vector<mirx::sensor::ReceivedFrame> ScopeFixture::NewFrames() const {
    auto frames = sensor->Frames();
    // Drops the frames the start-up sent, which are the first startFrames entries.
    frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(startFrames));
    return frames;
}

std::size_t ScopeFixture::NewFrameCount() const {
    return sensor->FrameCount() - startFrames;
}

void ScopeFixture::BetweenRunRequests(std::function<void()> f) {
    mirx_test::WhenLooking(
        [this] {
            // The condition holds only while no transfer is running and the last decode was a
            // measurement. It also needs at least two frames after start-up, which excludes RUN's
            // first request.
            return transferState == 0 && rxResult == ANSWER_MEASUREMENT && NewFrameCount() >= 2;
        },
        std::move(f), kConditionLimit, 0);
}

void ScopeFixture::StartWithoutSensor() {
    StartProgram("/nonexistent/mirx-test-port");
}

void ScopeFixture::StartProgram(const std::string& node) {
    // A fresh process knows no firmware until a hardware-information answer arrives; a sensor
    // an earlier test connected to, or a version it set, is not this start's.
    firmwareVersion = 0;
    // The mapping has to exist before StartScope, which opens COM 1 during start-up.
    setenv("MIRX_COM1", node.c_str(), 1);
    char arg0[] = "MIRX-ScopeV324";
    char* argv[] = {arg0, nullptr};
    ASSERT_EQ(StartScope(1, argv), 0);
    started = true;
}

void ScopeFixture::SetUp() {}

// EndScope is called only when StartScope returned 0, because started is set only after that
// assertion passes.
void ScopeFixture::TearDown() {
    if (started)
        EndScope();
    if (sensor)
        sensor->Stop();
}

}  // namespace scope_test
