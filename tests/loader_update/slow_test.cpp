// The boot loader's 30-second limit: a banner that never comes holds the lines back for the whole
// limit, shows no text of its own, and the download goes on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "loader/state.h"
#include "tests/loader_update/update_fixture.h"
#include "tools/sample_package.h"

namespace update_test {
namespace {

using loader_test::StatusText;
using namespace std::chrono_literals;

class SlowDownload : public UpdateFixture {};

TEST_F(SlowDownload, WithoutABannerTheLinesFollowAfterThirtySeconds) {
    // Whether an S-record reached the sensor while less than 30 s had passed since the arm click,
    // which comes before the banner wait begins.
    struct Watch {
        std::atomic<bool> armed{false};
        std::chrono::steady_clock::time_point armedAt;
        std::atomic<bool> early{false};
    };
    auto watch = std::make_shared<Watch>();
    mirx::sensor::Faults faults;
    faults.no_banner = true;
    ASSERT_NO_FATAL_FAILURE(Start(faults, [watch](const mirx::sensor::BootRecord&) {
        if (watch->armed && std::chrono::steady_clock::now() - watch->armedAt < 30s)
            watch->early = true;
    }));
    ASSERT_NO_FATAL_FAILURE(LoadPackage(0, 0));
    watch->armedAt = std::chrono::steady_clock::now();
    watch->armed = true;
    Arm();
    EXPECT_FALSE(watch->early) << "an S-record went out before the banner wait was over";
    EXPECT_EQ(sensor->BootRecords().size(), mirx_sample::FirmwareRecords().size());
    EXPECT_EQ(StatusText(), before + kFirmware + Replies() + kSuccess + "\n" + firmwareLine);
    EXPECT_EQ(updateGo, 1);
}

}  // namespace
}  // namespace update_test
