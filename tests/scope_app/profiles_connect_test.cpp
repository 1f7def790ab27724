// Connects to stand-in sensors whose rows of the model table no other test reaches: the
// 4608-pixel MIRX-75 and a family-104 sensor, each set up by its own row, pixel factor, display
// precision and video scale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "scope/app/startup.h"
#include "scope/link/hwinfo.h"
#include "scope/scope_uir.h"
#include "scope/state.h"
#include "tests/scope_support/scope_fixture.h"

namespace {

using scope_test::Attr;

struct ProfileCase {
    const char* name;
    const char* profile;  // the built-in profile the sensor starts from
    // Identity set on top of it, 0 for the profile's own.
    uint16_t family, model, pixels, videoScale;
    const char* firmwareText;
    // What the connect sets up.
    const char* lines[4];
    int data64Dimmed;  // parameter panel II ctrl 9
    double lastPixel;  // pixelAxis[255]
    uint16_t fullScale;
};

// Test names say the case; the bytes of the struct would say nothing.
void PrintTo(const ProfileCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const ProfileCase kCases[] = {
    {"MIRX75With4608Pixels", "mirx75-4608", 0, 0, 0, 0, nullptr,
     {"--------  M I R X - 7 5   --------", "4608 subpixel - pixel-pitch = 15.875\xB5m",
      "working range = 73.2 mm", "resolution    = +/- 16\xB5m"},
     1, 255 * 18, 1024},
    {"Family104Model1000", "mirx75-324", 104, 1000, 6144, 256,
     "MIRX-100  Edge-Sensor  Firmware V3.24  Model 1000  6144 Pixel",
     {"-------- T-VOX-KN-100 --------", "6144 subpixel - pixel-pitch = 15.875\xB5m",
      "working range = 97.5 mm", "resolution    = +/- 16 \xB5m"},
     0, 255 * 24, 256},
};
// clang-format on

class ProfilesConnect : public scope_test::ScopeFixture,
                        public ::testing::WithParamInterface<ProfileCase> {
  protected:
    // The sensor gets its identity before the program starts, so the start-up connect meets it.
    void StartCase(const ProfileCase& c) {
        mirx::sensor::Options options;
        options.profile = c.profile;
        std::string error;
        sensor = mirx::sensor::Sensor::Start(std::move(options), &error);
        ASSERT_NE(sensor, nullptr) << error;
        mirx::sensor::Profile p = sensor->GetProfile();
        if (c.family) {
            p.family = c.family;
            p.model = c.model;
            p.pixel_count = c.pixels;
            p.video_scale = c.videoScale;
            p.firmware_text = c.firmwareText;
        }
        sensor->SetProfile(p);
        ASSERT_NO_FATAL_FAILURE(StartProgram(sensor->SlavePath()));
        profile = p;
    }

    void ExpectSetUp(const ProfileCase& c) {
        EXPECT_EQ(hwFamily, profile.family);
        EXPECT_EQ(sensorModel, profile.model);
        EXPECT_EQ(pixelCount, profile.pixel_count);
        EXPECT_EQ(pixelAxis[255], c.lastPixel);
        EXPECT_EQ(teachRangeLow, 1);
        EXPECT_EQ(teachRangeHigh, profile.pixel_count);
        EXPECT_EQ(iniHwType, 1);
        EXPECT_EQ(videoFullScale, c.fullScale);
        for (int line = 0; line < 4; ++line) {
            std::string text;
            GetTextBoxLine(panelCalib, CALIB_HWINFO, line, &text);
            EXPECT_EQ(text, c.lines[line]) << "line " << line;
        }
        EXPECT_EQ(Attr(panelPara2, PARA2_DATA64TYPE, ATTR_DIMMED), c.data64Dimmed);
        for (int control : {MAIN_VALUE_MM, MAIN_TOL_UP_MM, MAIN_TOL_LO_MM})
            EXPECT_EQ(Attr(panelMain, control, ATTR_PRECISION), 2) << control;
        EXPECT_EQ(ui_inspect::Axis(panelMain, MAIN_VIDEO_GRAPH, VAL_XAXIS).max,
                  profile.pixel_count);
    }

    mirx::sensor::Profile profile;
};

TEST_P(ProfilesConnect, TheRowOfTheSensorSetsUpTheProgram) {
    const ProfileCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartCase(c));
    // The whole sequence ran: echo, firmware text, hardware information, both sets, the curve.
    EXPECT_EQ(scope_test::Commands(sensor->Frames()),
              (std::vector<uint16_t>{5, 7, 10, 2, 2, 9, 9, 9, 9}));
    EXPECT_EQ(Attr(panelMain, MAIN_GET, ATTR_DIMMED), 0);
    ExpectSetUp(c);

    // The row, not what was there before, decides: everything it sets is turned the other way
    // and the hardware information read again.
    SetCtrlAttribute(panelPara2, PARA2_DATA64TYPE, ATTR_DIMMED, 1 - c.data64Dimmed);
    for (int control : {MAIN_VALUE_MM, MAIN_TOL_UP_MM, MAIN_TOL_LO_MM})
        SetCtrlAttribute(panelMain, control, ATTR_PRECISION, 3);
    for (int line = 0; line < 4; ++line)
        ReplaceTextBoxLine(panelCalib, CALIB_HWINFO, line, "stale");
    videoFullScale = 1;
    teachRangeHigh = 1;
    iniHwType = 0;
    ASSERT_EQ(GetHARDWAREInfo(), 1);
    ExpectSetUp(c);
}

INSTANTIATE_TEST_SUITE_P(Sensors, ProfilesConnect, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
