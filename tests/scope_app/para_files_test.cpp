// The settings file and the parameter INI files, as files on disk.
#include "scope/app/para_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "scope/app/callbacks.h"
#include "scope/app/startup.h"
#include "scope/link/com232.h"
#include "scope/link/hwinfo.h"
#include "scope/paraset.h"
#include "scope/scope_uir.h"
#include "scope/state.h"
#include "tests/scope_support/scope_fixture.h"

namespace {

using scope_test::CtrlInt;

// Reads in binary mode so the \r\n line ends reach the comparisons unchanged; a file that cannot
// be opened gives an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before the next call reads it; binary mode keeps \r\n exactly as written.
void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Each test starts the program with no sensor attached and keeps its files in the fixture's
// program directory.
class Files : public scope_test::ScopeFixture {
  protected:
    void SetUp() override { StartWithoutSensor(); }
    std::string Path(const char* name) const { return programDir->File(name); }
};

TEST_F(Files, SettingsFileIsWrittenByteForByte) {
    SetCtrlVal(panelConnect, CONNECT_COMPORT, 3);
    SetCtrlVal(panelConnect, CONNECT_BAUD, 4);
    // SetPanelPos takes top then left and SetPanelSize height then width, which is why 80 appears
    // as pos. y and 780 as width in the expected text.
    SetPanelPos(panelMain, 80, 120);
    SetPanelSize(panelMain, 548, 780);
    iniHwType = 1;
    WriteAppVarToIniFile(Path("MIRX-Scope.ini").c_str());
    EXPECT_EQ(Slurp(Path("MIRX-Scope.ini")),
              "[CONNECTION]\r\nCOM Port = 3\r\nBAUDRATE = 4\r\n\r\n"
              "[APPLICATION]\r\nPanel max = 0\r\nPanel pos. x = 120\r\nPanel pos. y = 80\r\n"
              "Panel width  = 780\r\nPanel height = 548\r\n\r\n"
              "[HARDWAREINFO]\r\nHardware-Type = 1\r\n\r\n");
    // A hardware type of 7 is written as 0, while 1 above was written as itself.
    iniHwType = 7;
    WriteAppVarToIniFile(Path("MIRX-Scope.ini").c_str());
    EXPECT_NE(Slurp(Path("MIRX-Scope.ini")).find("Hardware-Type = 0\r\n"), std::string::npos);
}

TEST_F(Files, ClosingTheMainPanelWritesTheSettings) {
    mirx_test::ClosePanelWindow(panelMain);
    const std::string text = Slurp(Path("MIRX-Scope.ini"));
    EXPECT_EQ(text.rfind("[CONNECTION]\r\nCOM Port = 1\r\n", 0), 0u);
    // The close asked the event loop to end; that request is taken here, not by a later test.
    EXPECT_EQ(RunUserInterface(), 0);
    started = false;  // the close handler closed the port already
    EndScope();
}

TEST_F(Files, SettingsAreTakenWithinTheirRanges) {
    // Section and key match regardless of case and of the spaces around key and value, so
    // "[connection]" and "  com port =  7 " are still taken.
    Write(Path("s.ini"),
          "[connection]\r\n  com port =  7 \r\nbaudrate=3\r\n\r\n[APPLICATION]\r\nPanel max = 0\r\n"
          "Panel pos. x = 30\r\nPanel pos. y = 40\r\nPanel width = 700\r\nPanel height = 500\r\n");
    ReadAppVarFromIniFile(Path("s.ini").c_str());
    EXPECT_EQ(comPort, 7);
    EXPECT_EQ(baudIndex, 3);
    EXPECT_EQ(CtrlInt(panelConnect, CONNECT_COMPORT), 7);
    int left = 0, top = 0, width = 0, height = 0;
    GetPanelAttribute(panelMain, ATTR_LEFT, &left);
    GetPanelAttribute(panelMain, ATTR_TOP, &top);
    GetPanelAttribute(panelMain, ATTR_WIDTH, &width);
    GetPanelAttribute(panelMain, ATTR_HEIGHT, &height);
    EXPECT_EQ(left, 30);
    EXPECT_EQ(top, 40);
    EXPECT_EQ(width, 700);
    EXPECT_EQ(height, 500);

    // A port of 0, 256 or text keeps the previous port, and index 5 keeps the previous baud index;
    // both are reset on each pass so a failure names its input.
    for (const char* bad : {"0", "256", "abc"}) {
        comPort = 7;
        Write(Path("s.ini"),
              std::string("[CONNECTION]\r\nCOM Port = ") + bad + "\r\nBAUDRATE = 5\r\n");
        baudIndex = 2;
        ReadAppVarFromIniFile(Path("s.ini").c_str());
        EXPECT_EQ(comPort, 7) << bad;
        EXPECT_EQ(baudIndex, 2) << bad;
    }
}

TEST_F(Files, PanelPlaceIsTakenOnlyWithPanelMax) {
    SetPanelPos(panelMain, 10, 10);
    // The file has no Panel max line, so the position is not applied and the panel stays at left
    // 10.
    Write(Path("s.ini"), "[APPLICATION]\r\nPanel pos. x = 300\r\nPanel pos. y = 200\r\n");
    ReadAppVarFromIniFile(Path("s.ini").c_str());
    int left = 0;
    GetPanelAttribute(panelMain, ATTR_LEFT, &left);
    EXPECT_EQ(left, 10);
}

TEST_F(Files, MissingSettingsFileSetsThePortControlToOne) {
    SetCtrlVal(panelConnect, CONNECT_COMPORT, 9);
    // A missing file still sets both the control and comPort to 1, replacing the 9 set just
    // before.
    ReadAppVarFromIniFile(Path("none.ini").c_str());
    EXPECT_EQ(CtrlInt(panelConnect, CONNECT_COMPORT), 1);
    EXPECT_EQ(comPort, 1);
}

TEST_F(Files, ParameterFileRoundTripOfAllItems) {
    // um-Slope 3000000000 is written as a signed 32-bit number, 3000000000 - 4294967296 =
    // -1294967296, and reading it back restores the same unsigned value.
    para0 = {900, 0, 0, 2, 11, 3000, 1500, 200, 150, 64, 3, 5, 700, 1, 1};
    para1 = {45, 80, 2, 4, 33, 2, 123, 3, 1, 7, 8, 3000000000u, 32765};
    // Copies kept before the defaults are restored, so the comparisons prove every field came back
    // from the file.
    const ParaSet<0> p0 = para0;
    const ParaSet<1> p1 = para1;
    SendParaToFileI(Path("p.ini").c_str());
    const std::string text = Slurp(Path("p.ini"));
    EXPECT_EQ(text.rfind("[PARA0]\r\nPower = 900\r\nPower-Mode = 0\r\n", 0), 0u);
    EXPECT_NE(text.find("um-Slope = -1294967296\r\n"), std::string::npos);
    EXPECT_NE(text.find("Linear-Correct-Mode = 1\r\n"), std::string::npos);

    SetParaDefaults();
    // With a hardware type of 0 the read would ignore the file, as a later test shows.
    iniHwType = 1;
    ReadParaFromFileI(Path("p.ini").c_str());
    for (const auto& f : kPara0Fields)
        EXPECT_EQ(FieldValue(para0, f), FieldValue(p0, f)) << f.iniKey;
    for (const auto& f : kPara1Fields)
        EXPECT_EQ(FieldValue(para1, f), FieldValue(p1, f)) << f.iniKey;
}

TEST_F(Files, ParameterFileItemsAsTheyCome) {
    Write(Path("p.ini"),
          "[PARA0]\r\nEval-Begin = 70000\r\nPower = x\r\n[PARA1]\r\num-Slope = -1\r\n");
    SetParaDefaults();
    iniHwType = 3;
    ReadParaFromFileI(Path("p.ini").c_str());
    EXPECT_EQ(para0.evalBegin, 4464);
    EXPECT_EQ(para0.power, 500);  // not an integer: unchanged
    EXPECT_EQ(para0.average, 1);  // missing: unchanged
    EXPECT_EQ(para1.umSlope, 0xFFFFFFFFu);
}

TEST_F(Files, ParameterFileIsIgnoredBeforeTheHardwareIsKnown) {
    Write(Path("p.ini"), "[PARA0]\r\nPower = 800\r\n");
    SetParaDefaults();
    iniHwType = 0;
    ReadParaFromFileI(Path("p.ini").c_str());
    EXPECT_EQ(para0.power, 500);
}

TEST_F(Files, SavingReplacesTheWholeFile) {
    Write(Path("p.ini"), "[OLD]\r\nKeep = 1\r\n");
    SendParaToFileI(Path("p.ini").c_str());
    const std::string text = Slurp(Path("p.ini"));
    EXPECT_EQ(text.find("OLD"), std::string::npos);
    // The 15 items of set 0 and 13 of set 1 give 28 " = " separators; the old section and its item
    // are gone.
    size_t items = 0;
    for (size_t pos = 0; (pos = text.find(" = ", pos)) != std::string::npos; ++pos)
        ++items;
    EXPECT_EQ(items, 28u);
}

}  // namespace

namespace {

class PlainFile : public scope_test::ScopeFixture {
  protected:
    void SetUp() override { StartWithoutSensor(); }
};

TEST_F(PlainFile, ExportOfTheDefaultSetsAndBack) {
    const std::string path = programDir->File("TVOXpara.cfg");
    // SendParaToFile writes to dataFilePath, so the test path is stored there first.
    std::snprintf(dataFilePath, MAX_PATHNAME_LEN, "%s", path.c_str());
    SendParaToFile();
    std::ifstream f(path);
    std::vector<long> values;
    for (long v; f >> v;)
        values.push_back(v);
    // 30 values, one per 16-bit word of the two sets (15 each); the first nine are set-0 defaults,
    // and the last four fit um-Slope 1024 and um-Offset 32767 as two words each, low word first.
    ASSERT_EQ(values.size(), 30u);
    const std::vector<long> head = {500, 1, 1, 1, 1, 1024, 512, 100, 100};
    EXPECT_EQ(std::vector<long>(values.begin(), values.begin() + 9), head);
    const std::vector<long> tail = {1024, 0, 32767, 0};
    EXPECT_EQ(std::vector<long>(values.end() - 4, values.end()), tail);

    para0.power = 1;
    para1.umSlope = 7;
    // ReadParaFromFile asks for its file through a popup; the queued answer selects the file just
    // written, so the values changed by hand are replaced by the file's.
    ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, path});
    ReadParaFromFile();
    EXPECT_EQ(para0.power, 500);
    EXPECT_EQ(para1.umSlope, 1024u);
}

TEST_F(PlainFile, AShortFileChangesNothing) {
    const std::string path = programDir->File("short.cfg");
    // Only three numbers, fewer than the 30 a full file holds, so the read leaves para0.power at
    // 321.
    std::ofstream(path) << "1 2 3\r\n";
    para0.power = 321;
    ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, path});
    ReadParaFromFile();
    EXPECT_EQ(para0.power, 321);
}

}  // namespace
