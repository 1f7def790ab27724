#include "tests/scope_support/scope_fixture.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "platform/utility/utility.h"
#include "scope/app/startup.h"

namespace scope_test {

bool WaitUntil(const std::function<bool()>& pred, double timeout) {
    const double t0 = Timer();
    while (!pred()) {
        if (Timer() - t0 > timeout)
            return pred();
        ProcessSystemEvents();
    }
    return true;
}

void RunEventsFor(double seconds) {
    const double t0 = Timer();
    while (Timer() - t0 < seconds)
        ProcessSystemEvents();
}

static QWidget* Widget(int panel, int control) {
    QWidget* w = ui_inspect::ControlWidget(panel, control);
    EXPECT_NE(w, nullptr) << "no widget for panel " << panel << " control " << control;
    return w;
}

void LeftClick(int panel, int control) {
    if (QWidget* w = Widget(panel, control))
        QTest::mouseClick(w, Qt::LeftButton);
}

void RightClick(int panel, int control) {
    if (QWidget* w = Widget(panel, control))
        QTest::mouseClick(w, Qt::RightButton);
}

void KeyPress(int panel, int control, int qtKey) {
    if (QWidget* w = Widget(panel, control))
        QTest::keyClick(w, static_cast<Qt::Key>(qtKey));
}

void After(double delay, std::function<void()> f) {
    QTimer::singleShot(static_cast<int>(delay * 1000), QCoreApplication::instance(), std::move(f));
}

std::vector<uint16_t> Commands(const std::vector<mirx::sensor::ReceivedFrame>& frames) {
    std::vector<uint16_t> out;
    for (const auto& f : frames)
        out.push_back(f.Command());
    return out;
}

std::string CtrlString(int panel, int control) {
    std::string s;
    GetCtrlVal(panel, control, &s);
    return s;
}

int CtrlInt(int panel, int control) {
    long long v = 0;
    GetCtrlValInteger(panel, control, &v);
    return static_cast<int>(v);
}

double CtrlDouble(int panel, int control) {
    double v = 0;
    GetCtrlValNumber(panel, control, &v);
    return v;
}

int Attr(int panel, int control, int attribute) {
    int v = -12345;
    GetCtrlAttribute(panel, control, attribute, &v);
    return v;
}

ProgramDir::ProgramDir() {
    char exeDir[MAX_PATHNAME_LEN];
    SetProjectDirForTesting(nullptr);
    GetProjectDir(exeDir);
    char tmpl[] = "/tmp/mirx-scope-test-XXXXXX";
    path_ = mkdtemp(tmpl);
    std::filesystem::copy_file(std::filesystem::path(exeDir) / "MIRX-Scope-V324.uir",
                               std::filesystem::path(path_) / "MIRX-Scope-V324.uir");
    SetProjectDirForTesting(path_.c_str());
}

ProgramDir::~ProgramDir() {
    SetProjectDirForTesting(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void ScopeFixture::StartWith(mirx::sensor::Options options) {
    const mirx::sensor::Faults faults = options.faults;
    options.faults = {};
    std::string error;
    sensor = mirx::sensor::Sensor::Start(std::move(options), &error);
    ASSERT_NE(sensor, nullptr) << error;
    setenv("MIRX_COM1", sensor->SlavePath().c_str(), 1);
    char arg0[] = "MIRX-ScopeV324";
    char* argv[] = {arg0, nullptr};
    ASSERT_EQ(StartScope(1, argv), 0);
    started = true;
    sensor->SetFaults(faults);
    startFrames = sensor->FrameCount();
}

std::vector<mirx::sensor::ReceivedFrame> ScopeFixture::NewFrames() const {
    auto frames = sensor->Frames();
    frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(startFrames));
    return frames;
}

std::size_t ScopeFixture::NewFrameCount() const {
    return sensor->FrameCount() - startFrames;
}

void ScopeFixture::StartWithoutSensor() {
    setenv("MIRX_COM1", "/nonexistent/mirx-test-port", 1);
    char arg0[] = "MIRX-ScopeV324";
    char* argv[] = {arg0, nullptr};
    ASSERT_EQ(StartScope(1, argv), 0);
    started = true;
}

void ScopeFixture::SetUp() {}

void ScopeFixture::TearDown() {
    if (started)
        EndScope();
    if (sensor)
        sensor->Stop();
}

}  // namespace scope_test
