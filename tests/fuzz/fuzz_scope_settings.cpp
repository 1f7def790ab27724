// Any bytes as the scope program's own files, applied as the program applies them: the settings
// file (a COM port and rate in range, the main panel where the file puts it, or kept on the
// screen), the parameter INI file (both sets taken only for a sensor type they fit) and the plain
// parameter file (both sets exactly the file's 30 words, or left as they were). What each one
// applied writes and reads back to the same state.
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "scope/app/para_files.h"
#include "scope/app/startup.h"
#include "scope/link/com232.h"
#include "scope/link/hwinfo.h"
#include "scope/link/payload.h"
#include "scope/paraset.h"
#include "scope/scope_uir.h"
#include "scope/state.h"
#include "tests/fuzz/target_support.h"

namespace {

std::string directory;
int startLeft = 0;
int startTop = 0;
int startWidth = 0;
int startHeight = 0;

void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

int Panel(int attribute) {
    int v = 0;
    GetPanelAttribute(panelMain, attribute, &v);
    return v;
}

uint16_t Ctrl(int panel, int control) {
    uint16_t v = 0;
    GetCtrlVal(panel, control, &v);
    return v;
}

struct AppState {
    uint16_t port, baud, portCtrl, baudCtrl;
    int zoom, left, top, width, height;
    bool operator==(const AppState&) const = default;
};

AppState App() {
    const int zoom = Panel(ATTR_WINDOW_ZOOM);
    const bool placed = zoom != VAL_MAXIMIZE;  // a maximised panel's place is the screen's
    return {comPort,
            baudIndex,
            Ctrl(panelConnect, CONNECT_COMPORT),
            Ctrl(panelConnect, CONNECT_BAUD),
            zoom,
            placed ? Panel(ATTR_LEFT) : 0,
            placed ? Panel(ATTR_TOP) : 0,
            placed ? Panel(ATTR_WIDTH) : 0,
            placed ? Panel(ATTR_HEIGHT) : 0};
}

void ResetApp() {
    // Every application of the settings draws the pixel bar once more; the program clears the
    // graph on its next measurement, a run of thousands of files would only pile them up.
    DeleteGraphPlot(panelMain, MAIN_MEAS_GRAPH, VAL_DELETE_ALL_PLOTS, VAL_IMMEDIATE_DRAW);
    comPort = 1;
    baudIndex = 1;
    SetCtrlVal(panelConnect, CONNECT_COMPORT, 1);
    SetCtrlVal(panelConnect, CONNECT_BAUD, 1);
    SetPanelAttribute(panelMain, ATTR_WINDOW_ZOOM, VAL_NO_ZOOM);
    SetPanelPos(panelMain, startTop, startLeft);
    SetPanelSize(panelMain, startHeight, startWidth);
}

std::vector<uint32_t> Sets() {
    std::vector<uint32_t> values;
    for (const auto& f : kPara0Fields)
        values.push_back(FieldValue(para0, f));
    for (const auto& f : kPara1Fields)
        values.push_back(FieldValue(para1, f));
    return values;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text + ' ') {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty())
                words.push_back(word.substr(0, 256));
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

bool Integer(const std::string& word, uint16_t* value) {
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(word.c_str(), &end, 10);
    if (errno != 0 || word.empty() || end != word.c_str() + word.size())
        return false;
    *value = static_cast<uint16_t>(v & 0xFFFF);
    return true;
}

void CheckSettings(const std::string& path) {
    ResetApp();
    ReadAppVarFromIniFile(path.c_str());
    const AppState read = App();
    Check(read.port >= 1 && read.port <= 255 && read.portCtrl == read.port);
    // The rate control shows the sensor's own rate once the sets are on the panels; the file's
    // rate is kept in baudIndex only, so the file written holds the control's.
    Check(read.baud <= 4 && read.baudCtrl == para1.rs232Baudrate);
    const std::string again = directory + "/again.ini";
    WriteAppVarToIniFile(again.c_str());
    ResetApp();
    ReadAppVarFromIniFile(again.c_str());
    AppState back = App();
    Check(back.baud == (read.baudCtrl <= 4 ? read.baudCtrl : 1));
    back.baud = read.baud;
    Check(back == read);
}

void CheckParameterIni(const std::string& path, uint16_t hwType) {
    SetParaDefaults();
    const std::vector<uint32_t> defaults = Sets();
    iniHwType = hwType;
    const int result = ReadParaFromFileI(path.c_str());
    Check(result <= 0);
    const std::vector<uint32_t> read = Sets();
    if (result < 0 || (hwType != 1 && hwType != 3))
        Check(read == defaults);
    const std::string again = directory + "/again-para.ini";
    Check(SendParaToFileI(again.c_str()) == 0);
    SetParaDefaults();
    iniHwType = 1;
    Check(ReadParaFromFileI(again.c_str()) == 0);
    Check(Sets() == read);
}

void CheckPlainParameters(const std::string& path, const std::string& text) {
    SetParaDefaults();
    const std::vector<uint32_t> before = Sets();
    ui_inspect::ClearPopupsShown();
    ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, path});
    ReadParaFromFile();
    Check(ui_inspect::PopupsShown().size() == 1);

    const std::vector<std::string> words = Words(text);
    uint16_t values[30];
    bool good = words.size() >= 30;
    for (int i = 0; good && i < 30; ++i)
        good = Integer(words[static_cast<std::size_t>(i)], &values[i]);
    if (!good) {
        Check(Sets() == before);
        return;
    }
    for (uint16_t set = 0; set < 2; ++set) {
        CopyVarsToPP(set);
        for (int i = 0; i < 15; ++i)
            Check(PP[i] == values[15 * set + i]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    mirx_fuzz::StartOffscreenApplication(argc, argv);
    directory = mirx_fuzz::StartProgramDirectory("scope-settings", "MIRX-Scope-V324.uir");
    char arg0[] = "MIRX-ScopeV324";
    char* args[] = {arg0, nullptr};
    if (StartScope(1, args) != 0)
        std::abort();
    startLeft = Panel(ATTR_LEFT);
    startTop = Panel(ATTR_TOP);
    startWidth = Panel(ATTR_WIDTH);
    startHeight = Panel(ATTR_HEIGHT);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mirx_fuzz::Input in(data, size);
    const uint16_t hwType = in.Byte() % 5;
    const std::string text = in.Rest();
    const std::string path = mirx_fuzz::WriteFile(directory, "input.ini", text);
    CheckSettings(path);
    CheckParameterIni(path, hwType);
    CheckPlainParameters(path, text);
    return 0;
}
