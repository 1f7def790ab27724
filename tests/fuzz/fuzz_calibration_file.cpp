// Any bytes as the calibration file, chosen on the calibration panel as a person would: the
// table and the um-Slope are what the file's words say by the format's rules, or the table is
// left as it was and the panel says that no file is selected.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "scope/app/callbacks.h"
#include "scope/app/startup.h"
#include "scope/paraset.h"
#include "scope/scope_uir.h"
#include "scope/state.h"
#include "tests/fuzz/target_support.h"

namespace {

// linTable is filled with this before each run, so any word the handler writes shows.
constexpr uint16_t kUntouched = 0xBEEF;
// umSlope is set to this before each run; it stays when Expect finds no usable slope.
constexpr uint32_t kSlopeBefore = 0xDEADBEEF;
// Begins looks at no more than this many characters of a word.
constexpr std::size_t kWordBuffer = 63;  // characters of a word the reader compares
constexpr std::size_t kMaxWord = 256;    // characters of a word the scan keeps
constexpr int kTableWords = 1024;        // the file's table; linTable has room for more

std::string directory;

void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

// Splits on isspace; the appended space flushes the last word.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text + ' ') {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty())
                words.push_back(word.substr(0, kMaxWord));
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

bool Begins(const std::string& word, const char* marker) {
    // c_str() cuts the word at its first NUL, so "[HEAD\0ER]" does not match. Only a prefix is
    // compared, so "[HEADER]x" does match.
    const std::string seen = std::string(word.c_str()).substr(0, kWordBuffer);
    return seen.compare(0, std::strlen(marker), marker) == 0;
}

std::optional<double> Real(const std::string& word) {
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    // The whole word must parse without overflow; an empty word fails through the last test.
    if (errno != 0 || end != word.c_str() + word.size() || word.empty())
        return std::nullopt;
    return v;
}

std::optional<long long> Integer(const std::string& word) {
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(word.c_str(), &end, 10);
    // Leading whitespace, which strtoll would otherwise skip, is refused.
    if (errno != 0 || end != word.c_str() + word.size() || word.empty() ||
        std::isspace(static_cast<unsigned char>(word[0])))
        return std::nullopt;
    return v;
}

// What the file should give: the table when it is a good one, and the um-Slope field when the
// header held a usable one.
struct Expected {
    std::optional<std::vector<uint16_t>> table;
    std::optional<uint32_t> slope;
};

// Models the reader. When the first word begins with [HEADER], eight label-value pairs follow and
// only the fifth value counts; without it, the first word is passed over. The next word must begin
// with [XFLASH], followed by 1024 integers. Any failure leaves the table empty, and a bad slope
// leaves both fields empty.
Expected Expect(const std::string& text) {
    const std::vector<std::string> words = Words(text);
    std::size_t at = 0;
    auto next = [&]() -> std::optional<std::string> {
        if (at >= words.size())
            return std::nullopt;
        return words[at++];
    };
    Expected e;
    const std::optional<std::string> first = next();
    if (first && Begins(*first, "[HEADER]")) {
        for (int item = 1; item <= 8; ++item) {
            next();  // the label
            const std::optional<std::string> value = next();
            if (item != 5)
                continue;
            const std::optional<double> v = value ? Real(*value) : std::nullopt;
            // The value is scaled by 1024 and truncated, so "2.5" gives 2560. A missing or
            // non-numeric value gives -1 and fails.
            const double scaled = v ? std::trunc(1024.0 * *v) : -1.0;
            // Written as a negation so that NaN also fails.
            if (!(scaled >= 0.0 && scaled <= 4294967295.0))
                return e;
            e.slope = static_cast<uint32_t>(scaled);
        }
    }
    const std::optional<std::string> marker = first ? next() : std::nullopt;
    if (!marker || !Begins(*marker, "[XFLASH]"))
        return e;
    std::vector<uint16_t> table;
    for (int i = 0; i < kTableWords; ++i) {
        const std::optional<std::string> w = next();
        const std::optional<long long> v = w ? Integer(*w) : std::nullopt;
        if (!v)
            return e;
        // Only the low 16 bits are kept: -1 gives 0xFFFF and 70000 gives 4464.
        table.push_back(static_cast<uint16_t>(*v & 0xFFFF));
    }
    e.table = table;
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    mirx_fuzz::StartOffscreenApplication(argc, argv);
    directory = mirx_fuzz::StartProgramDirectory("calibration", "MIRX-Scope-V324.uir");
    char arg0[] = "MIRX-ScopeV324";
    char* args[] = {arg0, nullptr};
    // A failing start leaves nothing to test, so the run stops.
    if (StartScope(1, args) != 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string path = mirx_fuzz::WriteFile(directory, "XF-LINEAR.DAT", text);
    for (uint16_t& w : linTable)
        w = kUntouched;
    para1.umSlope = kSlopeBefore;
    // The button is dimmed beforehand, so seeing it undimmed afterwards shows the handler enabled
    // it.
    SetCtrlAttribute(panelCalib, CALIB_WRITE_XFLASH, ATTR_DIMMED, 1);
    ui_inspect::ClearPopupsShown();
    ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, path});

    Check(ui_inspect::RaiseControlEvent(panelCalib, CALIB_SELECT_FILE, EVENT_COMMIT));

    // Exactly one popup is shown per run, whatever the file holds.
    Check(ui_inspect::PopupsShown().size() == 1);
    const Expected e = Expect(text);
    // This is checked apart from the table, since a good header sets the slope even when the
    // [XFLASH] part is refused.
    Check(para1.umSlope == (e.slope ? *e.slope : kSlopeBefore));
    std::string shown;
    GetTextBoxLine(panelCalib, CALIB_FILE, 0, &shown);
    int dimmed = 0;
    GetCtrlAttribute(panelCalib, CALIB_WRITE_XFLASH, ATTR_DIMMED, &dimmed);
    if (e.table) {
        Check(std::equal(e.table->begin(), e.table->end(), linTable));
        // Words past the file's 1024 are never written.
        for (int i = kTableWords; i < kLinTableWords; ++i)
            Check(linTable[i] == kUntouched);
        Check(shown == path);
        Check(dimmed == 0);
        float slope = -1;
        GetCtrlVal(panelCalib, CALIB_UMSLOPE, &slope);
        // The panel shows the stored slope divided by 1024, so 2560 shows as 2.5.
        Check(slope == static_cast<float>(para1.umSlope / 1024.0));
    } else {
        for (uint16_t w : linTable)
            Check(w == kUntouched);
        Check(shown == "No Calibration-Data-File selected!");
        Check(dimmed == 1);
    }
    return 0;
}
