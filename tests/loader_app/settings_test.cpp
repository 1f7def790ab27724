// The settings file "PanelSettings.cfg": written whole when the main panel closes, read at
// start into the main panel's place, both paths and the port controls.
#include "loader/app/settings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "loader/app/startup.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/ui/ui.h"
#include "tests/loader_support/loader_fixture.h"

namespace {

using loader_test::CtrlInt;
using loader_test::CtrlString;
using loader_test::PanelAttr;

// Relative name inside the program directory. Tests reach it through ProgramDir::File, Read and
// Write.
constexpr const char* kFile = "PanelSettings.cfg";

// Inserts a CR before each LF, so test texts can be written with "\n" and still reach disk with CR
// LF endings. For example, "A\nB\n" becomes "A\r\nB\r\n".
std::string Crlf(std::string text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Each line ended by CR LF.
std::string Lines(const std::vector<std::string>& lines) {
    // A trailing "" in the list gives the final empty line, "\r\n", that ends the file as written.
    std::string out;
    for (const std::string& line : lines)
        out += line + "\r\n";
    return out;
}

// Runs the whole program. Both COM variables point at a path that does not exist, so no port
// opens. The delayed action changes the port controls, moves the main panel and closes it. That
// close ends WinMain and writes the file.
TEST(SettingsOnClose, WrittenWholeInTheTablesOrderWithTheControlsAtThatMoment) {
    loader_test::ProgramDir dir;
    setenv("MIRX_COM1", "/nonexistent/mirx-loader-test-port", 1);
    setenv("MIRX_COM7", "/nonexistent/mirx-loader-test-port", 1);
    loader_test::After(0.2, [] {
        SetCtrlVal(panelFwud, FWUD_COMPORT, 7);
        SetCtrlVal(panelFwud, FWUD_BAUDINDEX, 2);
        // Takes top first and then left, which is why the file shows TOP = 66 and LEFT = 55.
        SetPanelPos(panelMain, 66, 55);
        loader_test::ClosePanelWindow(panelMain);
    });
    char arg0[] = "QuilletV41";
    char* argv[] = {arg0, nullptr};
    ASSERT_EQ(WinMain(1, argv), 0);
    // With no settings file read, both path items hold the program directory.
    const std::string d = dir.path();
    // clang-format off
    EXPECT_EQ(dir.Read(kFile), Lines({
        "[GENERAL INFO]",
        "FILE TYPE: = \"Panel Settings\"",
        "SCOPE VERSION: = \"Quillet V4.1\"",
        "",
        "[PANEL POSITION]",
        "MAINPANEL LEFT = 55",
        "MAINPANEL TOP = 66",
        "",
        "[DIRECTORIES]",
        "INI FILE = \"" + d + "\"",
        "EEPROM FILE = \"" + d + "\"",
        "",
        "[COMMUNICATION SETTINGS]",
        "COMPORT = 7",
        "BAUDRATE = 2",
        "",
    }));
    // clang-format on
    // The port values are taken from the controls, not from the last connect.
    EXPECT_EQ(comPort, 7);
    EXPECT_EQ(baudIndex, 2);
}

// Deletes the file before each of two runs. Each run's close must therefore write it anew, even
// though start-up found no file.
TEST(SettingsOnClose, WrittenAfterEveryStartEvenWithoutAFile) {
    loader_test::ProgramDir dir;
    setenv("MIRX_COM1", "/nonexistent/mirx-loader-test-port", 1);
    char arg0[] = "QuilletV41";
    char* argv[] = {arg0, nullptr};
    for (int run = 0; run < 2; ++run) {
        // std::remove fails quietly when the file is absent, as it is before the first run; the
        // result is not checked.
        std::remove(dir.File(kFile).c_str());
        loader_test::After(0.2, [] { loader_test::ClosePanelWindow(panelMain); });
        ASSERT_EQ(WinMain(1, argv), 0);
        EXPECT_NE(dir.Read(kFile).find("FILE TYPE: = \"Panel Settings\"\r\n"), std::string::npos)
            << run;
    }
}

// A stored baud index outside 0 to 4 opens the port at 19200; the panel shows the rate used and
// the close stores what the panel shows. The sensor runs at the rate expected and answers only
// there, so a port opened at another rate shows as a connection failure.
struct StoredBaudCase {
    const char* name;
    const char* stored;
    // Example: stored "-1" and stored "5" both give index 1 and 19200 baud, and the close then
    // writes BAUDRATE = 1.
    int index;  // the panel's and the stored index afterwards
    // The baud the sensor is set to run at, which the first frame the program sends must carry.
    int rate;
};

// clang-format off
const StoredBaudCase kStoredBaudCases[] = {
    {"Index0",                "0",           0, 9600},
    {"Index1",                "1",           1, 19200},
    {"Index2",                "2",           2, 38400},
    {"Index3",                "3",           3, 57600},
    {"Index4",                "4",           4, 115200},
    {"MinusOne",              "-1",          1, 19200},
    {"Five",                  "5",           1, 19200},
    {"NinetyNine",            "99",          1, 19200},
    {"Above16Bits",           "65536",       1, 19200},
    {"Largest32Bit",          "2147483647",  1, 19200},
    {"Smallest32Bit",         "-2147483648", 1, 19200},
    // Beyond 32 bits the value is no integer: the key counts as missing and takes its default.
    {"Beyond32BitsIsMissing", "99999999999", 4, 115200},
};
// clang-format on

void PrintTo(const StoredBaudCase& c, std::ostream* os) {
    *os << "BAUDRATE = " << c.stored;
}

// The value of the settings file's BAUDRATE item as written, "" when there is none.
std::string StoredBaud(const std::string& file) {
    // The key starts with CR LF, so it matches only at the start of a line. For example,
    // "…\r\nBAUDRATE = 4\r\n\r\n" gives "4".
    const std::string key = "\r\nBAUDRATE = ";
    const std::size_t at = file.find(key);
    if (at == std::string::npos)
        return "";
    const std::size_t from = at + key.size();
    // When no CR LF follows the value, find returns npos and substr takes the rest of the file.
    return file.substr(from, file.find("\r\n", from) - from);
}

class StoredBaudIndex : public ::testing::TestWithParam<StoredBaudCase> {};

TEST_P(StoredBaudIndex, OpensAtTheRateThePanelShowsAndStoresThat) {
    const StoredBaudCase& c = GetParam();
    loader_test::ProgramDir dir;
    std::string error;
    // The sensor is set to the case's index and power-cycled, so it runs at c.rate. The ASSERT
    // confirms that rate before the program starts, so a later failure points at the program and
    // not the sensor.
    const auto sensor = mirx::sensor::Sensor::Start({}, &error);
    ASSERT_NE(sensor, nullptr) << error;
    mirx::sensor::Profile profile = sensor->GetProfile();
    profile.baud_index = c.index;
    sensor->SetProfile(profile);
    sensor->PowerCycle();
    ASSERT_EQ(sensor->Baud(), c.rate);
    // COM1 maps to the sensor's end of the link, which matches the COMPORT = 1 written into the
    // file below.
    setenv("MIRX_COM1", sensor->SlavePath().c_str(), 1);
    // The stored text is inserted as given, so negatives, overflowing values and non-integers all
    // reach the reader as they appear in the table.
    dir.Write(kFile, Crlf(std::string("[GENERAL INFO]\nFILE TYPE: = \"Panel Settings\"\n\n"
                                      "[COMMUNICATION SETTINGS]\nCOMPORT = 1\nBAUDRATE = ") +
                          c.stored + "\n\n"));

    int shown = -1;
    std::string status;
    // The delay of 0 runs the action in the event loop after start-up's connect. It records the
    // shown index and the status before the close writes the file.
    loader_test::After(0.0, [&] {
        shown = CtrlInt(panelFwud, FWUD_BAUDINDEX);
        status = loader_test::StatusText();
        loader_test::ClosePanelWindow(panelMain);
    });
    char arg0[] = "QuilletV41";
    char* argv[] = {arg0, nullptr};
    ASSERT_EQ(WinMain(1, argv), 0);
    sensor->Stop();

    EXPECT_EQ(shown, c.index);
    const auto frames = sensor->Frames();
    ASSERT_FALSE(frames.empty());
    // The first frame is the connect's firmware request. rate_matched confirms the sensor received
    // it at its own rate, which the status check below backs up.
    EXPECT_EQ(frames.front().baud, c.rate);
    EXPECT_TRUE(frames.front().rate_matched);
    std::string firmware = profile.firmware_text;
    // The status shows the firmware text padded with blanks to 72 characters, so the expected line
    // is padded the same way.
    firmware.resize(72, ' ');
    EXPECT_NE(status.find(firmware + "\n"), std::string::npos) << status;
    EXPECT_EQ(status.find("CONNECTION FAILURE"), std::string::npos) << status;
    // The close stores the panel's index, never the stored text. An out-of-range value such as
    // "99" comes back as "1".
    EXPECT_EQ(StoredBaud(dir.Read(kFile)), std::to_string(c.index));
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredBaudIndex, ::testing::ValuesIn(kStoredBaudCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each case is read into a program whose panel and controls hold other values first, so that a
// value left alone shows as such.
struct ReadCase {
    const char* name;
    std::string file;  // "" for no file
    // Expected left position after reading, like the fields below it. A case the reader ignores
    // expects the values set before the read.
    int left;
    int top;
    int comPort;
    int baud;
    std::string iniPath;  // "" for the program's directory
    std::string eepromPath;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

// These differ from both the file values (123, 77, 5, 3) and the defaults (10, 40, 1, 4), so an
// untouched control and a defaulted one can be told apart.
constexpr int kLeftBefore = 200;
constexpr int kTopBefore = 150;
constexpr int kPortBefore = 9;
constexpr int kBaudBefore = 2;

// "/tmp/" plus 254 characters makes 259 in all; kLong260 makes 260. They mark the last taken
// length and the first length that counts as missing.
const std::string kLong259 = "/tmp/" + std::string(254, 'p');
const std::string kLong260 = "/tmp/" + std::string(255, 'p');

// Cases the reader ignores whole keep all the before values. A valid file that lacks keys gives
// the defaults instead. In both, the paths end up as the program directory.
const ReadCase kReadCases[] = {
    {"Complete",
     "[GENERAL INFO]\nFILE TYPE: = \"Panel Settings\"\nSCOPE VERSION: = \"Quillet V4.1\"\n\n"
     "[PANEL POSITION]\nMAINPANEL LEFT = 123\nMAINPANEL TOP = 77\n\n"
     "[DIRECTORIES]\nINI FILE = \"/pkg/IniFile.ini\"\nEEPROM FILE = \"/bak/EEPROM_Backup.dat\"\n\n"
     "[COMMUNICATION SETTINGS]\nCOMPORT = 5\nBAUDRATE = 3\n\n",
     123, 77, 5, 3, "/pkg/IniFile.ini", "/bak/EEPROM_Backup.dat"},
    {"FileTypeInOtherCaseIsIgnoredWhole",
     "[GENERAL INFO]\nFILE TYPE: = \"panel settings\"\n\n"
     "[PANEL POSITION]\nMAINPANEL LEFT = 123\nMAINPANEL TOP = 77\n\n"
     "[DIRECTORIES]\nINI FILE = \"/pkg/IniFile.ini\"\nEEPROM FILE = \"/bak/EEPROM_Backup.dat\"\n\n"
     "[COMMUNICATION SETTINGS]\nCOMPORT = 5\nBAUDRATE = 3\n\n",
     kLeftBefore, kTopBefore, kPortBefore, kBaudBefore, "", ""},
    {"WithoutFileTypeIsIgnoredWhole", "[COMMUNICATION SETTINGS]\nCOMPORT = 5\nBAUDRATE = 3\n\n",
     kLeftBefore, kTopBefore, kPortBefore, kBaudBefore, "", ""},
    {"MissingKeysTakeTheirDefaults", "[GENERAL INFO]\nFILE TYPE: = \"Panel Settings\"\n\n", 10, 40,
     1, 4, "", ""},
    {"NonIntegersTakeTheDefaults",
     "[GENERAL INFO]\nFILE TYPE: = \"Panel Settings\"\n\n"
     "[COMMUNICATION SETTINGS]\nCOMPORT = five\nBAUDRATE = \"3\"\n\n",
     10, 40, 1, 4, "", ""},
    {"SectionAndKeyNamesInOtherCaseAndWithBlanks",
     "[general info]\n  file type:   =   \"Panel Settings\"\n\n"
     "[ panel position ]\nmainpanel left = 123\nMainPanel Top=77\n\n"
     "[communication settings]\ncomport = 5\nbaudrate = 3\n\n",
     123, 77, 5, 3, "", ""},
    {"PathOf259CharactersIsTaken",
     "[GENERAL INFO]\nFILE TYPE: = \"Panel Settings\"\n\n"
     "[DIRECTORIES]\nINI FILE = \"" +
         kLong259 + "\"\nEEPROM FILE = \"" + kLong259 + "\"\n\n",
     10, 40, 1, 4, kLong259, kLong259},
    {"PathOver259CharactersCountsAsMissing",
     "[GENERAL INFO]\nFILE TYPE: = \"Panel Settings\"\n\n"
     "[DIRECTORIES]\nINI FILE = \"" +
         kLong260 + "\"\nEEPROM FILE = \"" + kLong260 + "\"\n\n",
     10, 40, 1, 4, "", ""},
    {"NoFile", "", kLeftBefore, kTopBefore, kPortBefore, kBaudBefore, "", ""},
};

class SettingsRead : public loader_test::LoaderFixture,
                     public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SettingsRead, TakesWhatTheFileGives) {
    const ReadCase& c = GetParam();
    StartWithoutSensor();
    // Takes top before left, so the main panel sits at top 150 and left 200 before the read.
    SetPanelPos(panelMain, kTopBefore, kLeftBefore);
    SetCtrlVal(panelFwud, FWUD_COMPORT, kPortBefore);
    SetCtrlVal(panelFwud, FWUD_BAUDINDEX, kBaudBefore);
    // Both paths are set to a value no case expects. An expected program directory then proves the
    // reader wrote the path itself.
    std::snprintf(iniFilePath, sizeof iniFilePath, "/elsewhere");
    std::snprintf(eepromFilePath, sizeof eepromFilePath, "/elsewhere");
    // Removes any file left from start-up, so that the "NoFile" case reads nothing.
    std::remove(programDir->File(kFile).c_str());
    if (!c.file.empty())
        programDir->Write(kFile, Crlf(c.file));

    ReadPanelSettings();

    EXPECT_EQ(PanelAttr(panelMain, ATTR_LEFT), c.left);
    EXPECT_EQ(PanelAttr(panelMain, ATTR_TOP), c.top);
    EXPECT_EQ(CtrlInt(panelFwud, FWUD_COMPORT), c.comPort);
    EXPECT_EQ(CtrlInt(panelFwud, FWUD_BAUDINDEX), c.baud);
    // Even cases that leave the panel and port controls alone expect the program directory. The
    // reader therefore sets both paths before it decides whether to use the file.
    const std::string ini = c.iniPath.empty() ? programDir->path() : c.iniPath;
    const std::string eeprom = c.eepromPath.empty() ? programDir->path() : c.eepromPath;
    EXPECT_EQ(std::string(iniFilePath), ini);
    EXPECT_EQ(std::string(eepromFilePath), eeprom);
    // The EEPROM display on the update panel must show the same path as eepromFilePath.
    EXPECT_EQ(CtrlString(panelFwud, FWUD_EEPROMFILE), eeprom);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The settings of the last run are in place before the first connect.
class SettingsAtStart : public loader_test::LoaderFixture {};

// The stored index 2 is the ring's 38400. The first frame of StartWith's connect must carry that
// rate rather than the panel default of 19200.
TEST_F(SettingsAtStart, TheStoredPortAndBaudIndexOpenThePort) {
    programDir->Write(kFile, Crlf("[GENERAL INFO]\nFILE TYPE: = \"Panel Settings\"\n\n"
                                  "[COMMUNICATION SETTINGS]\nCOMPORT = 1\nBAUDRATE = 2\n\n"));
    StartWith();
    EXPECT_EQ(comPort, 1);
    EXPECT_EQ(baudIndex, 2);
    ASSERT_FALSE(sensor->Frames().empty());
    EXPECT_EQ(sensor->Frames().front().baud, 38400);
}

TEST_F(SettingsAtStart, WithoutAFileTheBackupDisplayShowsTheProgramsDirectory) {
    StartWithoutSensor();
    EXPECT_EQ(CtrlString(panelFwud, FWUD_EEPROMFILE), programDir->path());
}

}  // namespace
