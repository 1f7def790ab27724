// A right click on a control of the firmware-update panel shows its help text in an "INFO!"
// popup; the editor's controls and the password field have none.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "tests/loader_support/loader_fixture.h"

namespace {

// One row per control on the update panel: the name gtest appends to the test, the control's id,
// and the popup text expected byte for byte, line breaks and trailing blank included.
struct HelpCase {
    const char* name;
    int control;
    const char* text;
};

// gtest finds PrintTo by argument-dependent lookup and uses it in failure messages, so a failing
// case is shown by its short name instead of its field bytes.
void PrintTo(const HelpCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const HelpCase kHelpCases[] = {
    {"TryToConnect",   FWUD_CONNECT,    "Try to connect sensor."},
    {"ComPort",        FWUD_COMPORT,    "Select a serial COM-PORT."},
    {"Baudrate",       FWUD_BAUDINDEX,  "Select the Baudrate for data transfer. \n\nAttention! Sensor and "
                                        "user surface \nmust work with the same Baudrate. "},
    {"ReadEEPROM",     FWUD_READEEPROM, "Read EEPROM data and store backup on hard disk!"},
    {"SaveEEPROM",     FWUD_SAVEEEPROM, "Save a selectable backup of EEPROM data to sensor."},
    {"BackupFile",     FWUD_EEPROMFILE, "Dislays EEPROM backup File."},
    {"ReadFW",         FWUD_READFW,     "Load firmware from hard disk."},
    {"ClearWindow",    FWUD_CLEAR,      "Clear status window."},
    {"Arm",            FWUD_ARM,        "Update sensor with new firmware."},
    {"Disarm",         FWUD_DISARM,     "Cancle backup.\nWait at least 30 seconds before you use this button!"},
    {"Status",         FWUD_STATUS,     "Displays status of firmware update."},
};
// clang-format on

class Help : public loader_test::LoaderFixture, public ::testing::WithParamInterface<HelpCase> {
  protected:
    void SetUp() override {
        StartWithoutSensor();
        // Start-up may show popups of its own; clearing the record afterwards lets the test demand
        // exactly one popup from the right click.
        ui_inspect::ClearPopupsShown();
    }
};

TEST_P(Help, RightClickShowsTheControlsText) {
    const HelpCase& c = GetParam();
    // The status text is taken before the click so that a right click that also ran the control's
    // action would change it and fail the last check.
    const std::string status = loader_test::StatusText();
    loader_test::RightClick(panelFwud, c.control);
    const auto& shown = ui_inspect::PopupsShown();
    // An ASSERT, because shown[0] is read next and would be out of range with no popup.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, "message");
    EXPECT_EQ(shown[0].title, "INFO!");
    EXPECT_EQ(shown[0].text, c.text);
    // Help only: nothing else happened.
    EXPECT_EQ(loader_test::StatusText(), status);
}

// The lambda names each instance after its case, so every name must be unique and a valid
// test-name identifier.
INSTANTIATE_TEST_SUITE_P(Controls, Help, ::testing::ValuesIn(kHelpCases),
                         [](const auto& info) { return std::string(info.param.name); });

class NoHelp : public loader_test::LoaderFixture {};

TEST_F(NoHelp, EditorControlsShowNoPopup) {
    StartWithoutSensor();
    // The editor panel is shown and the update panel hidden first, so the right clicks reach
    // editor controls on a visible panel.
    DisplayPanel(panelIniFile);
    HidePanel(panelFwud);
    ui_inspect::ClearPopupsShown();
    for (int c : {INI_SAVE, INI_LOAD, INI_RETURN, INI_COMMENT, INI_PAGETABLE, INI_CREATEBACKUP,
                  INI_PROGMEMFIRST, INI_PSRECNAME, INI_SRECNAME}) {
        loader_test::RightClick(panelIniFile, c);
    }
    EXPECT_TRUE(ui_inspect::PopupsShown().empty());
}

}  // namespace
