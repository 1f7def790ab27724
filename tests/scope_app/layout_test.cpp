// Every text the program can show fits the control it is shown in, measured with the font the
// widget draws it in, and no label lies over another control: on every panel of the resource
// file.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/ui/ui_measure.h"
#include "platform/utility/utility.h"
#include "scope/app/displays.h"
#include "scope/app/panel_values.h"
#include "scope/link/com232.h"
#include "scope/link/hwinfo.h"
#include "scope/link/payload.h"
#include "scope/paraset.h"
#include "scope/scope_uir.h"
#include "scope/state.h"
#include "sensor/sensor.h"
#include "tests/scope_support/scope_fixture.h"

namespace {

using scope_test::CtrlString;
using ui_inspect::ControlLayout;
using ui_inspect::Rect;

// Resource numbers of every panel the delivered resource file holds.
std::vector<int> PanelResources() {
    char dir[MAX_PATHNAME_LEN];
    char path[MAX_PATHNAME_LEN];
    GetProjectDir(dir);
    MakePathname(dir, kScopeUirFile, path);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
    std::vector<int> resources;
    for (const auto& p : QJsonDocument::fromJson(f.readAll()).object()["panels"].toArray())
        resources.push_back(p.toObject()["resource"].toInt());
    return resources;
}

bool Overlap(const Rect& a, const Rect& b) {
    return !a.Empty() && !b.Empty() && a.left < b.Right() && b.left < a.Right() &&
           a.top < b.Bottom() && b.top < a.Bottom();
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.Right() <= outer.Right() &&
           inner.Bottom() <= outer.Bottom();
}

bool SameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

std::string Where(int resource, int control) {
    return "panel resource " + std::to_string(resource) + " control " + std::to_string(control);
}

ControlLayout LayoutOf(int panel, int control) {
    for (const ControlLayout& l : ui_inspect::PanelLayout(panel)) {
        if (l.control == control)
            return l;
    }
    ADD_FAILURE() << "no control " << control << " on panel " << panel;
    return {};
}

// The text, in the control's own font, within the room the control has for it.
void ExpectFits(int panel, int control, const std::string& text) {
    const Rect room = LayoutOf(panel, control).textRoom;
    const ui_inspect::TextSize size = ui_inspect::MeasureText(panel, control, text);
    EXPECT_LE(size.width, room.width)
        << "\"" << text << "\" is too wide for control " << control << " of panel " << panel;
    EXPECT_LE(size.height, room.height)
        << "\"" << text << "\" is too tall for control " << control << " of panel " << panel;
}

class Layout : public scope_test::ScopeFixture {
  protected:
    void SetUp() override { StartWithoutSensor(); }
};

TEST_F(Layout, EveryControlAndLabelLiesInsideItsPanel) {
    for (int resource : PanelResources()) {
        const int panel = PanelOfResource(resource);
        const Rect area = ui_inspect::PanelRect(panel);
        const Rect own{0, 0, area.width, area.height};
        for (const ControlLayout& c : ui_inspect::PanelLayout(panel)) {
            if (c.onTop)
                continue;  // a help box rests anywhere while hidden; where it opens is checked
            EXPECT_TRUE(Inside(c.body, own)) << Where(resource, c.control);
            if (!c.label.Empty()) {
                EXPECT_TRUE(Inside(c.label, own)) << "label of " << Where(resource, c.control);
            }
        }
    }
    // The child panels lie inside the main panel.
    const Rect main = ui_inspect::PanelRect(panelMain);
    for (int resource : PanelResources()) {
        if (resource != RES_MAIN) {
            EXPECT_TRUE(Inside(ui_inspect::PanelRect(PanelOfResource(resource)),
                               Rect{0, 0, main.width, main.height}))
                << "panel resource " << resource;
        }
    }
}

TEST_F(Layout, TheTextsOfEveryControlFitIt) {
    for (int resource : PanelResources()) {
        const int panel = PanelOfResource(resource);
        for (const ControlLayout& c : ui_inspect::PanelLayout(panel)) {
            SCOPED_TRACE(Where(resource, c.control));
            for (const std::string& text : c.ownTexts) {
                if (!text.empty())
                    ExpectFits(panel, c.control, text);
            }
        }
    }
}

// A label may lie on a decoration (wholly inside it) but on no other control or label. Controls
// that share one rectangle take turns (the three graphs, ZOOM and RAW, the two paper-trigger
// thresholds), and help boxes float above everything when they open.
TEST_F(Layout, NoLabelLiesOverAnotherControl) {
    for (int resource : PanelResources()) {
        const int panel = PanelOfResource(resource);
        const std::vector<ControlLayout> controls = ui_inspect::PanelLayout(panel);
        for (const ControlLayout& a : controls) {
            if (a.label.Empty() || a.onTop)
                continue;
            for (const ControlLayout& b : controls) {
                if (a.control == b.control || b.onTop || SameRect(a.body, b.body))
                    continue;
                SCOPED_TRACE("label of " + Where(resource, a.control) + " against control " +
                             std::to_string(b.control));
                if (b.kind == "decoration") {
                    EXPECT_TRUE(!Overlap(a.label, b.body) || Inside(a.label, b.body));
                    continue;
                }
                EXPECT_FALSE(Overlap(a.label, b.body));
                EXPECT_FALSE(Overlap(a.label, b.label));
            }
        }
    }
}

TEST_F(Layout, TitleAndVersionLabelsLieWholeOnTheTitleDecoration) {
    const ControlLayout deco = LayoutOf(panelMain, MAIN_TITLE_DECO);
    const ControlLayout version = LayoutOf(panelMain, versionLabel);
    bool foundTitle = false;
    for (const ControlLayout& c : ui_inspect::PanelLayout(panelMain)) {
        if (c.ownTexts.empty() || c.ownTexts[0] != titleText || c.kind != "text_message")
            continue;
        foundTitle = true;
        ExpectFits(panelMain, c.control, titleText);
        EXPECT_TRUE(Inside(c.body, deco.body));
        EXPECT_FALSE(Overlap(c.body, version.body));
    }
    EXPECT_TRUE(foundTitle);
    ExpectFits(panelMain, versionLabel, versionText);
    EXPECT_TRUE(Inside(version.body, deco.body));
}

// What the status line can hold: the program's own status texts, the port error texts and the
// firmware texts the sensors send.
TEST_F(Layout, StatusTextsFitBothStatusLines) {
    std::vector<std::string> texts = {
        "Init RS-232-COM-Port ...",
        "RS232-Init successful!",
        "Echo Check - Line Ok!",
        "read error - not sync byte 0xAA!",
        "Waiting for firmware info ...",
        "Error reading firmware-info!",
        "Error reading HARDWARE-info!",
        "Please use T-VOX-KN-Scope Version 3.0x !",
        "Try to change baudrate...",
        "Baudrate-change OK!",
        "Timeout: changing RS-232-baudrate...",
        "Timeout-RS-232...",
        "Timeout RS232-Line!",
        "Data-Transfer Stopped!",
        "Waiting for parameter-frame ...",
        "Parameter-frame received! - Line Ok!",
        "Transmission successful - Line Ok!",
        "Parameter saving to file failed!",
        "Waiting for Data[64] Block 3 ...",
        "Timeout-RS-232 while reading 64 data-words!",
        "Auto video-threshold saved in EEPROM!",
        "Reset of analog-output Max/Min OK!",
        "New setpoint value teached!",
        "error:FLASH-address out of range",
        "Clearing X-FLASH-PAGE: 11 ... OK!",
        "Writing X-FLASH-PAGE: 11 ... Error!",
    };
    for (int code : {-1, -2, -3, -4, -6, -7, -13, -99, -5})
        texts.push_back(ComErrorTexts(code));
    for (const std::string& name : mirx::sensor::ProfileNames())
        texts.push_back(mirx::sensor::FindProfile(name)->firmware_text);
    for (const std::string& text : texts) {
        ExpectFits(panelMain, MAIN_STATUS, text);
        ExpectFits(panelConnect, CONNECT_STATUS, text);
    }
}

// Every verdict the diagnostics panel can show: for each diagnostics mode and status bit with a
// firmware that has the checks, as the panel values set them, and for a firmware without them.
TEST_F(Layout, DiagnosticsVerdictsFitTheirControls) {
    std::set<std::string> shown[2];
    const int results[2] = {DIAG_RES_VLOW, DIAG_RES_EDGE};
    auto collect = [&] {
        for (int i = 0; i < 2; ++i)
            shown[i].insert(CtrlString(panelDiag, results[i]));
    };
    firmwareVersion = kDiagnosticsFirmware + 2;
    for (uint16_t mode = 0; mode <= 3; ++mode) {
        for (uint16_t status : {0x00, 0x01, 0x10, 0x20, 0x40, 0x70, 0x80, 0xF0}) {
            para1.diagnosticsMode = mode;
            diagStatus = status;
            PlotVIDEOBarGraph();
            collect();
        }
    }
    for (uint16_t mode = 0; mode <= 3; ++mode) {
        para1.diagnosticsMode = mode;
        SetPanelValues();
        collect();
    }
    firmwareVersion = kDiagnosticsFirmware - 1;
    SetPanelValues();
    collect();
    EXPECT_TRUE(shown[0].count("not activated FW 3.21"));
    EXPECT_TRUE(shown[1].count("2-edges: particle in beam?"));
    for (int i = 0; i < 2; ++i) {
        for (const std::string& text : shown[i])
            ExpectFits(panelDiag, results[i], text);
    }
    firmwareVersion = 0;
}

// The hardware-information box holds the model table's four lines without scrolling.
class HardwareLayout : public scope_test::ScopeFixture,
                       public ::testing::WithParamInterface<const char*> {};

TEST_P(HardwareLayout, InformationLinesFitTheirBox) {
    mirx::sensor::Options options;
    options.profile = GetParam();
    StartWith(options);
    std::string text;
    for (int line = 0; line < 4; ++line) {
        std::string l;
        GetTextBoxLine(panelCalib, CALIB_HWINFO, line, &l);
        text += (line ? "\n" : "") + l;
    }
    EXPECT_FALSE(text.empty());
    ExpectFits(panelCalib, CALIB_HWINFO, text);
    // The firmware text as received, padded with blanks to 72 characters: shown from its start.
    for (const auto& [panel, control] :
         {std::pair{panelMain, MAIN_STATUS}, std::pair{panelConnect, CONNECT_STATUS}}) {
        const std::string status = CtrlString(panel, control);
        EXPECT_EQ(status.rfind("MIRX-", 0), 0u) << status;
        ExpectFits(panel, control, status);
        EXPECT_TRUE(LayoutOf(panel, control).showsTextStart) << "panel " << panel;
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, HardwareLayout,
                         ::testing::Values("mirx75-324", "mirx75-4608", "family-105"));

}  // namespace
