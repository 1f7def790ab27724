// The boot loader's 30-second limit: a banner that never comes delays the lines, shows no text of
// its own, and the download goes on.
#include <gtest/gtest.h>

#include "loader/state.h"
#include "tests/loader_update/update_fixture.h"
#include "tools/sample_package.h"

namespace update_test {
namespace {

using loader_test::StatusText;

class SlowDownload : public UpdateFixture {};

TEST_F(SlowDownload, WithoutABannerTheLinesFollowAfterThirtySeconds) {
    mirx::sensor::Faults faults;
    faults.no_banner = true;
    ASSERT_NO_FATAL_FAILURE(Start(faults));
    ASSERT_NO_FATAL_FAILURE(LoadPackage(0, 0));
    Arm();
    EXPECT_EQ(sensor->BootRecords().size(), mirx_sample::FirmwareRecords().size());
    EXPECT_EQ(StatusText(), before + kFirmware + Replies() + kSuccess + "\n" + firmwareLine);
    EXPECT_EQ(updateGo, 1);
}

}  // namespace
}  // namespace update_test
