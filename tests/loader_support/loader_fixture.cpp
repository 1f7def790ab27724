/*
 * Runs the loader in-process for the UI tests. StartProgram maps COM 2 to COM 16 to a node that
 * does not exist and COM 1 to the given node, then calls StartLoader with a one-entry argv.
 * StartWith starts the sensor first, so its slave path exists before the mapping. TearDown calls
 * EndLoader only when the start succeeded, then stops any sensor.
 */
#include "tests/loader_support/loader_fixture.h"

#include <cstdlib>

#include "loader/app/password_file.h"
#include "loader/app/startup.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/ui/ui.h"

namespace loader_test {

constexpr const char* kMissingNode = "/nonexistent/mirx-loader-test-port";

std::string StatusText() {
    return CtrlString(panelFwud, FWUD_STATUS);
}

ProgramDir::ProgramDir(bool withPasswordFile)
    : mirx_test::ProgramDir("loader-test", kLoaderUirFile,
                            withPasswordFile ? std::vector<std::string>{kEditorPasswordFile}
                                             : std::vector<std::string>{}) {}

void LoaderFixture::MapMissingPorts() {
    for (int port = 2; port <= 16; ++port)
        setenv(("MIRX_COM" + std::to_string(port)).c_str(), kMissingNode, 1);
}

void LoaderFixture::StartWith(mirx::sensor::Options options) {
    std::string error;
    sensor = mirx::sensor::Sensor::Start(std::move(options), &error);
    ASSERT_NE(sensor, nullptr) << error;
    StartProgram(sensor->SlavePath());
}

void LoaderFixture::StartWithoutSensor() {
    StartProgram(kMissingNode);
}

void LoaderFixture::StartProgram(const std::string& node) {
    MapMissingPorts();
    setenv("MIRX_COM1", node.c_str(), 1);
    // StartLoader takes modifiable char strings, so argv is built from local arrays and ends with
    // a null entry.
    char arg0[] = "QuilletV41";
    char* argv[] = {arg0, nullptr};
    ASSERT_EQ(StartLoader(1, argv), 0);
    // Set only after the assertion passes. A failed start returns early, so TearDown does not call
    // EndLoader.
    started = true;
}

void LoaderFixture::TearDown() {
    if (started)
        EndLoader();
    if (sensor)
        sensor->Stop();
}

}  // namespace loader_test
