// The displays' shared frame tick beside a live line: a tick that falls due while a loop waits
// for an answer (its request went out within the frame and has been carried) is held for the
// loop's next request and drawn just after it, when no answer can come; if no request follows
// within a frame, it is drawn all the same. A real pseudo-terminal at 115200 baud.
#include <QDeadlineTimer>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QScreen>
#include <cstdlib>
#include <string>

#include "platform/rs232/rs232.h"
#include "platform/ui/ui_inspect.h"
#include "tests/support/pty_peer.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

constexpr int kPort = 9;
constexpr int kDisplay = 1;
constexpr int kAttempts = 20;
constexpr int kGiveUpMs = 10000;

struct HoldCase {
    const char* name;
    bool requestFollows;
};

class DisplayTick : public UiTest, public ::testing::WithParamInterface<HoldCase> {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(peer_.ok());
        setenv(("MIRX_COM" + std::to_string(kPort)).c_str(), peer_.SlavePath().c_str(), 1);
        ASSERT_EQ(OpenComConfig(kPort, "", 115200, 0, 8, 1, 4096, 4096), 0);
        panel_ = Show({R"({"id": 1, "kind": "numeric", "top": 10, "left": 10, "width": 80,
                           "height": 20, "dataType": "double", "indicator": true})"});
        ASSERT_GT(panel_, 0);
        // Looked at once: a later look through the inspector would put a waiting value in place.
        display_ = static_cast<QDoubleSpinBox*>(ui_inspect::ControlWidget(panel_, kDisplay));
        const qreal rate = display_->screen()->refreshRate();
        frameMs_ = static_cast<int>(1000.0 / (rate > 0 ? rate : 60.0) + 0.999);
    }
    void TearDown() override {
        CloseCom(kPort);
        unsetenv(("MIRX_COM" + std::to_string(kPort)).c_str());
        UiTest::TearDown();
    }
    // Sets the display and processes events, looking after every pass, until it shows value.
    bool ShowAndWait(double value) {
        if (SetCtrlVal(panel_, kDisplay, value) != 0)
            return false;
        const QDeadlineTimer limit(kGiveUpMs);
        while (display_->value() != value && !limit.hasExpired())
            ProcessSystemEvents();
        return display_->value() == value;
    }
    void Request() { ASSERT_EQ(ComWrt(kPort, "R", 1), 1); }

    mirx_test::PtyPeer peer_;
    int panel_ = 0;
    QDoubleSpinBox* display_ = nullptr;
    int frameMs_ = 17;
};

TEST_P(DisplayTick, ADueTickWaitsForTheNextRequest) {
    // A loaded machine may stall the test past the frame it times; that try tells nothing.
    bool tried = false;
    for (int attempt = 1; attempt <= kAttempts && !tried; ++attempt) {
        const double before = attempt * 10.0;
        const double changed = before + 1;
        // Just after a tick: the next one falls due a frame from now.
        ASSERT_TRUE(ShowAndWait(before));
        QElapsedTimer sinceTick;
        sinceTick.start();
        ASSERT_EQ(SetCtrlVal(panel_, kDisplay, changed), 0);
        // A request half a frame before the tick, long carried when it falls due.
        ProcessFor(frameMs_ / 2);
        Request();
        const qint64 requestAt = sinceTick.elapsed();
        ProcessFor(frameMs_);
        // Stalled: the request came after the tick fell due, or the tick's hold may be over.
        if (requestAt >= frameMs_ - 1 || sinceTick.elapsed() >= 2 * frameMs_)
            continue;
        tried = true;
        ASSERT_EQ(display_->value(), before) << "drawn while the loop waited for its answer";
        if (GetParam().requestFollows)
            Request();
        const QDeadlineTimer limit(kGiveUpMs);
        while (display_->value() != changed && !limit.hasExpired())
            ProcessSystemEvents();
        EXPECT_EQ(display_->value(), changed) << "never drawn";
    }
    EXPECT_TRUE(tried) << "every try was stalled";
}

INSTANTIATE_TEST_SUITE_P(Line, DisplayTick,
                         ::testing::Values(HoldCase{"ARequestFollows", true},
                                           HoldCase{"TheLineFallsQuiet", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ui_test
