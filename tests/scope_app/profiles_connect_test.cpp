// Connects to a stand-in sensor for every row of the model table, each set up by its own row,
// pixel factor, display precision and video scale, and keeping what its row leaves alone.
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

// What a row leaves as it was.
constexpr int kKept = -1;

struct ProfileCase {
    const char* name;
    const char* profile;  // the built-in profile the sensor starts from
    // Identity set on top of it, 0 for the profile's own.
    uint16_t family, model, pixels, videoScale;
    const char* firmwareText;
    // What the connect sets up: the information box (null lines: kept), parameter panel II
    // ctrl 9 dimmed (or kKept), iniHwType (or kKept), the teach range (or kept), the diagnostics.
    const char* lines[4];
    int data64Dimmed;
    int hwType;
    bool teachRange;
    bool diagnostics;
    double lastPixel;  // pixelAxis[255]
    uint16_t fullScale;
    int valuePrecision;  // main ctrl 27's; the tolerances' is always 2
};

// Test names say the case; the bytes of the struct would say nothing.
void PrintTo(const ProfileCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr const char* kPitch1024 = "1024 subpixel - pixel-pitch = 15.875\xB5m";
constexpr const char* kRange16 = "working range = 16.2 mm";
constexpr const char* kResolution = "resolution    = +/- 16 \xB5m";
constexpr const char* kResolutionMirx = "resolution    = +/- 16\xB5m";
constexpr const char* kBlank25 = "                         ";

// One case for every row of the model table, in its order.
// clang-format off
const ProfileCase kCases[] = {
    {"Family101Model20160", "mirx75-324", 101, 20160, 1024, 256,
     "MIRX-16  Edge-Sensor  Firmware V3.24  Model 20160  1024 Pixel",
     {"-------- T-VOX-KN-16-CL --------", kPitch1024, kRange16, kResolution},
     kKept, 3, true, false, 255 * 4, 256, 2},
    {"Family101Model160", "mirx75-324", 101, 160, 1024, 256,
     "MIRX-16  Edge-Sensor  Firmware V3.24  Model 160  1024 Pixel",
     {"-------- T-VOX-KN-(F)-16 --------", kPitch1024, kRange16, kResolution},
     kKept, 1, true, false, 255 * 4, 256, 2},
    {"Family102Model500", "mirx75-324", 102, 500, 3072, 1024,
     "MIRX-50  Edge-Sensor  Firmware V3.24  Model 500  3072 Pixel",
     {"-------- T-VOX-KN-50 --------", "3072 subpixel - pixel-pitch = 15.875\xB5m",
      "working range = 48.8 mm", kResolution},
     0, 1, true, false, 255 * 12, 1024, 2},
    {"MIRX75With4608Pixels", "mirx75-4608", 0, 0, 0, 0, nullptr,
     {"--------  M I R X - 7 5   --------", "4608 subpixel - pixel-pitch = 15.875\xB5m",
      "working range = 73.2 mm", kResolutionMirx},
     1, 1, true, false, 255 * 18, 1024, 2},
    {"MIRX75With4096Pixels", "mirx75-324", 0, 0, 0, 0, nullptr,
     {"--------  M I R X - 7 5   --------", "4096 subpixel - pixel-pitch = 15.875\xB5m",
      "working range = 65.0 mm", kResolutionMirx},
     1, 1, true, true, 255 * 16, 1024, 2},
    {"Family104Model1000", "mirx75-324", 104, 1000, 6144, 256,
     "MIRX-100  Edge-Sensor  Firmware V3.24  Model 1000  6144 Pixel",
     {"-------- T-VOX-KN-100 --------", "6144 subpixel - pixel-pitch = 15.875\xB5m",
      "working range = 97.5 mm", kResolution},
     0, 1, true, false, 255 * 24, 256, 2},
    {"Family104OtherModel", "mirx75-324", 104, 999, 2048, 256,
     "MIRX-100  Edge-Sensor  Firmware V3.24  Model 999  2048 Pixel",
     {nullptr, nullptr, nullptr, nullptr},
     kKept, 1, true, false, 255 * 8, 256, 2},
    {"Family101OtherModel", "mirx75-324", 101, 999, 1024, 256,
     "MIRX-16  Edge-Sensor  Firmware V3.24  Model 999  1024 Pixel",
     {nullptr, nullptr, nullptr, nullptr},
     kKept, kKept, false, false, 255 * 4, 256, 2},
    {"Family102OtherModel", "mirx75-324", 102, 999, 2560, 1024,
     "MIRX-50  Edge-Sensor  Firmware V3.24  Model 999  2560 Pixel",
     {nullptr, nullptr, nullptr, nullptr},
     kKept, kKept, false, false, 255 * 10, 1024, 2},
    {"Family103OtherModel", "mirx75-324", 103, 999, 8192, 256,
     "MIRX-75  Edge-Sensor  Firmware V3.24  Model 999  8192 Pixel",
     {nullptr, nullptr, nullptr, nullptr},
     kKept, kKept, false, false, 255 * 32, 256, 2},
    {"OtherFamily", "family-105", 0, 0, 0, 0, nullptr,
     {"No information avialable!", kBlank25, kBlank25, kBlank25},
     kKept, 1, true, false, 255 * 8, 1024, 3},
};
// clang-format on

// What the program holds before a row is applied again: the other way round from what the rows
// set, in one of two ways, so that a kept attribute shows it was kept whichever way it stood.
struct Stale {
    int dimmed;  // parameter panel II ctrl 9 and the diagnostics panel's paper mode
    int precision;
};
constexpr Stale kStale[] = {{0, 1}, {1, 4}};
constexpr int kStaleHwType = 7;
constexpr uint16_t kStaleTeachLow = 3, kStaleTeachHigh = 5;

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

    // What the row sets; with stale, also that what it keeps is as stale left it.
    void ExpectSetUp(const ProfileCase& c, const Stale* stale) {
        EXPECT_EQ(hwFamily, profile.family);
        EXPECT_EQ(sensorModel, profile.model);
        EXPECT_EQ(pixelCount, profile.pixel_count);
        EXPECT_EQ(pixelAxis[255], c.lastPixel);
        if (c.teachRange) {
            EXPECT_EQ(teachRangeLow, 1);
            EXPECT_EQ(teachRangeHigh, profile.pixel_count);
        } else if (stale) {
            EXPECT_EQ(teachRangeLow, kStaleTeachLow);
            EXPECT_EQ(teachRangeHigh, kStaleTeachHigh);
        }
        if (c.hwType != kKept) {
            EXPECT_EQ(iniHwType, c.hwType);
        } else if (stale) {
            EXPECT_EQ(iniHwType, kStaleHwType);
        }
        EXPECT_EQ(videoFullScale, c.fullScale);
        for (int line = 0; line < 4; ++line) {
            if (!c.lines[line] && !stale)
                continue;
            std::string text;
            GetTextBoxLine(panelCalib, CALIB_HWINFO, line, &text);
            EXPECT_EQ(text, c.lines[line] ? c.lines[line] : "stale") << "line " << line;
        }
        if (c.data64Dimmed != kKept || stale) {
            EXPECT_EQ(Attr(panelPara2, PARA2_DATA64TYPE, ATTR_DIMMED),
                      c.data64Dimmed != kKept ? c.data64Dimmed : stale->dimmed);
        }
        if (c.diagnostics || stale) {
            EXPECT_EQ(Attr(panelDiag, DIAG_PAPERMODE, ATTR_DIMMED),
                      c.diagnostics ? 0 : stale->dimmed);
        }
        EXPECT_EQ(Attr(panelMain, MAIN_VALUE_MM, ATTR_PRECISION), c.valuePrecision);
        for (int control : {MAIN_TOL_UP_MM, MAIN_TOL_LO_MM})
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
    ExpectSetUp(c, nullptr);

    // The row, not what was there before, decides: everything it sets or keeps is turned one way
    // and the other, and the hardware information read again.
    for (const Stale& stale : kStale) {
        SCOPED_TRACE(stale.dimmed);
        SetCtrlAttribute(panelPara2, PARA2_DATA64TYPE, ATTR_DIMMED, stale.dimmed);
        SetCtrlAttribute(panelDiag, DIAG_PAPERMODE, ATTR_DIMMED, stale.dimmed);
        for (int control : {MAIN_VALUE_MM, MAIN_TOL_UP_MM, MAIN_TOL_LO_MM})
            SetCtrlAttribute(panelMain, control, ATTR_PRECISION, stale.precision);
        for (int line = 0; line < 4; ++line)
            ReplaceTextBoxLine(panelCalib, CALIB_HWINFO, line, "stale");
        videoFullScale = 1;
        teachRangeLow = kStaleTeachLow;
        teachRangeHigh = kStaleTeachHigh;
        iniHwType = kStaleHwType;
        ASSERT_EQ(GetHARDWAREInfo(), 1);
        ExpectSetUp(c, &stale);
    }
}

INSTANTIATE_TEST_SUITE_P(Sensors, ProfilesConnect, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
