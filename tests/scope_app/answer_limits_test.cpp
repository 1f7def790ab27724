// Answer waits end at their limit: a sensor that answers only after twice the 1.5 s limit finds
// the program given up, with its failure text, and the late answer is not taken for the request.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "platform/ui/ui.h"
#include "scope/app/calibration.h"
#include "scope/link/com232.h"
#include "scope/link/hwinfo.h"
#include "scope/link/queries.h"
#include "scope/scope_uir.h"
#include "scope/state.h"
#include "tests/scope_support/scope_fixture.h"

namespace {

using scope_test::CtrlString;

struct LateCase {
    const char* name;
    std::function<int()> exchange;
    const char* failureText;  // the main panel's status line after the wait; null: left as it was
    // The late answer was not taken (checked once it has come in).
    std::function<bool()> notTaken;
};

// Test names say the case; the bytes of the struct would say nothing.
void PrintTo(const LateCase& c, std::ostream* os) {
    *os << c.name;
}

const LateCase kCases[] = {
    {"HardwareInformation", [] { return GetHARDWAREInfo(); }, nullptr,
     [] { return pixelCount == 4096 && hwFamily == 103; }},
    {"Measurement", [] { return PushGETRAW(); }, "Timeout RS232-Line!", [] { return true; }},
    {"FirmwareText", [] { return GetVERSIONInfo(); }, nullptr,
     [] { return firmwareInfo[0] == '\0'; }},
    {"XFlashPageClear", [] { return ClearXFLASH(0x1100); }, "Timeout-RS-232...",
     [] { return std::strcmp(statusText, "Timeout-RS-232...") == 0; }},
};

class LateAnswer : public scope_test::ScopeFixture,
                   public ::testing::WithParamInterface<LateCase> {};

TEST_P(LateAnswer, TheWaitGivesUpAtItsLimitAndLeavesTheLateAnswer) {
    const LateCase& c = GetParam();
    StartWith({});
    ASSERT_TRUE(started);
    // Were the late answer taken, the program would see another sensor.
    auto profile = sensor->GetProfile();
    profile.pixel_count = 2048;
    profile.family = 102;
    sensor->SetProfile(profile);
    auto faults = sensor->GetFaults();
    faults.delay = 2 * comTimeout;
    sensor->SetFaults(faults);
    SetCtrlVal(panelMain, MAIN_STATUS, "before");

    EXPECT_EQ(c.exchange(), 0);
    if (c.failureText) {
        EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), c.failureText);
    }
    // The answer still comes, and the receive callback takes it in as a frame; nothing else
    // looks at it.
    rxReady = 0;
    ASSERT_TRUE(scope_test::WaitUntil([] { return rxReady != 0; }, scope_test::kConditionLimit));
    EXPECT_TRUE(c.notTaken());
    if (c.failureText) {
        EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), c.failureText);
    }
}

INSTANTIATE_TEST_SUITE_P(Exchanges, LateAnswer, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
