/*
 * Loads a sensor's calibration table from a file chosen in a popup and programs it, page by page,
 * into the sensor's X-flash over the serial link. CC_PICBTNSelectCalibFile reads the file into
 * linTable; on success it shows the path and the um-Slope and frees the write button.
 * CC_WriteXFLASH then clears the four table pages, pausing after each, and writes each page in
 * eight-word frames, awaiting an answer for every frame. A right double click on the calibration
 * text box toggles serviceMode. Entering it frees the file controls and shows the write button,
 * still dimmed; leaving it dims the controls and hides the button.
 */
#include "scope/app/calibration.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/formatio/formatio.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"
#include "scope/app/callbacks.h"
#include "scope/app/colors.h"
#include "scope/control_attributes.h"
#include "scope/link/com232.h"
#include "scope/link/exchange.h"
#include "scope/link/frame.h"
#include "scope/link/hwinfo.h"
#include "scope/link/payload.h"
#include "scope/paraset.h"
#include "scope/scope_uir.h"
#include "scope/state.h"

namespace {

constexpr int kTableWords = 1024;
// A sensor of this model reads kTableWords values from its linearisation file instead of
// kLinTableWords.
constexpr uint16_t kModelWithShortTable = 400;
constexpr uint16_t kLinOffset = 32767;
constexpr int kPageWords = 256;
constexpr int kBlockWords = 8;
constexpr uint16_t kFirstClearable = 0x1100;  // page 1: page 0 is never cleared
constexpr uint16_t kLastClearable = 0x1F00;
// The four pages that hold the 1024-word table, 256 words each.
constexpr uint16_t kTablePages[] = {0x1800, 0x1900, 0x1A00, 0x1B00};
// Seconds waited after each page clear before the next frame goes out.
constexpr double kAfterClear = 0.3;
constexpr uint16_t kClearFill = 0x00AA;  // the page clear's payload words
constexpr const char* kNoFile = "No Calibration-Data-File selected!";
constexpr int kHeaderItems = 8;
constexpr int kSlopeItem = 5;  // the fifth header item after the marker: the um-Slope

// 0 or 1, flipped by CC_TBOXCalib.
int serviceMode = 0;
char calibFilePath[MAX_PATHNAME_LEN];
char linFilePath[MAX_PATHNAME_LEN];

bool MarkerIs(const char* word, const char* marker) {
    // At most 8 characters are compared, the length of both markers, so a word that merely starts
    // with a marker also matches.
    return std::strncmp(word, marker, 8) == 0;
}

// 1024 x the value, cut toward zero, as the unsigned 32-bit field holds it; false when that is no
// number or does not fit (inf, nan, negative, 1e300), which no cast could store.
bool SlopeField(double value, uint32_t* field) {
    // For example, a slope of 1.5 gives 1536; the negated test also rejects nan, for which every
    // comparison is false.
    const double scaled = std::trunc(1024.0 * value);
    if (!(scaled >= 0.0 && scaled <= static_cast<double>(UINT32_MAX)))
        return false;
    *field = static_cast<uint32_t>(scaled);
    return true;
}

// The eight label-and-value lines after "[HEADER]". Only the um-Slope is taken, at once; false
// when it is missing or unusable, and the file is then a bad one.
bool ReadHeader(ScanFileHandle* file) {
    char label[64];
    for (int item = 1; item <= kHeaderItems; ++item) {
        ScanWord(file, label, sizeof label);  // never compared
        double value = 0;
        const bool number = ScanReal(file, &value);
        // Each item's value is scanned, including those not kept, so the next label is the next
        // word read.
        if (item != kSlopeItem)
            continue;
        uint32_t slope = 0;
        if (!number || !SlopeField(value, &slope))
            return false;
        // The slope goes into para1 as soon as it is read, even when the table that follows later
        // turns out to be unreadable.
        para1.umSlope = slope;
    }
    return true;
}

// The popup of both table readers: a file to load, filtered to "*.dat", "XF-LINEAR.DAT" offered.
bool ChooseTableFile(const char* title, char* path) {
    return FileSelectPopup(popupDir, "XF-LINEAR.DAT", "*.dat", title, VAL_LOAD_BUTTON, 0, 1, 1, 1,
                           path) > 0;
}

int PageOf(uint16_t address) {
    // Example: an address 0x300 above kDataMemoryBase is page 3.
    return (address - kDataMemoryBase) / kPageWords;
}

}  // namespace

int ReadCalibrationDataFromFile(char* path, uint16_t* table) {
    if (!ChooseTableFile("MIRX-75-Calibration-File", path))
        return 0;
    ScanFileHandle* file = OpenScanFile(path);
    char word[64];
    // Without "[HEADER]" the header lines are not read and the next word must be "[XFLASH]".
    bool usable = true;
    if (ScanWord(file, word, sizeof word) && MarkerIs(word, "[HEADER]"))
        usable = ReadHeader(file);
    uint16_t values[kTableWords];
    int result = 0;
    // The table is copied out only when all 1024 integers were read, so a short or unmarked file
    // leaves it unchanged.
    if (usable && ScanWord(file, word, sizeof word) && MarkerIs(word, "[XFLASH]") &&
        ScanIntegers16(file, values, kTableWords) == kTableWords) {
        std::memcpy(table, values, sizeof values);
        result = 1;
    }
    CloseScanFile(file);
    return result;
}

int ReadLinDataFromFile() {
    // A cancelled popup returns 1, which differs from FileToArray's results of 0 or negative.
    if (!ChooseTableFile("MIRX-75-Series-Linearisation-File", linFilePath))
        return 1;
    const int count = sensorModel == kModelWithShortTable ? kTableWords : kLinTableWords;
    uint16_t values[kLinTableWords];
    const int result = FileToArray(linFilePath, values, VAL_UNSIGNED_SHORT_INTEGER, count, 1,
                                   VAL_GROUPS_TOGETHER, VAL_GROUPS_AS_ROWS, VAL_ASCII);
    if (result == 0) {
        for (int i = 0; i < count; ++i)
            linTable[i] = static_cast<uint16_t>(values[i] + kLinOffset);
    }
    return result;
}

int ClearXFLASH(uint16_t address) {
    // Only pages 1 to 15 pass this check; page 0 lies below kFirstClearable.
    if (address < kFirstClearable || address > kLastClearable) {
        Status("error:FLASH-address out of range");
        return 0;
    }
    char text[kStatusTextLen + 1];
    // An address inside a page is still sent; only the status text tells of it.
    if ((address - kDataMemoryBase) % kPageWords == 0) {
        std::snprintf(text, sizeof text, "Clearing X-FLASH-PAGE: %2d ...", PageOf(address));
    } else {
        std::snprintf(text, sizeof text, "page address not valid!");
    }
    SetStatusText(text);
    uint16_t payload[kPayloadWords];
    for (auto& w : payload)
        w = kClearFill;
    SendFrame(kXFlashClear, address, payload);
    int result = 0;
    if (AwaitAnswer(kXFlashClear).answered) {
        // Appends to the status text set above, bounded so that statusText stays terminated.
        std::strncat(statusText, " OK!", sizeof statusText - std::strlen(statusText) - 1);
        result = 1;
    } else {
        SetStatusText("Timeout-RS-232...");
    }
    ShowStatusText();
    return result;
}

int WriteXFLASH(uint16_t address, int count, const uint16_t* words) {
    std::memset(txBuf, 0, sizeof txBuf);
    if (count > kBlockWords)
        count = kBlockWords;  // the frame has room for 8
    // Word 0 carries the count and words 1 to count carry the data; the remaining payload words
    // are zero-initialised.
    uint16_t payload[kPayloadWords] = {static_cast<uint16_t>(count)};
    for (int i = 0; i < count; ++i)
        payload[1 + i] = words[i];
    // PP is zeroed before the frame goes out; WritePageToXFLASH shows PP[0] less the address after
    // each block.
    for (auto& w : PP)
        w = 0;
    SendFrame(kXFlashWrite, address, payload);
    return AwaitAnswer(kXFlashWrite).answered ? 1 : 0;
}

int WritePageToXFLASH(uint16_t address, const uint16_t* words) {
    char page[kStatusTextLen + 1];
    std::snprintf(page, sizeof page, "Writing X-FLASH-PAGE: %2d ...", PageOf(address));
    SetStatusText("");
    SetAxisScalingMode(panelMain, MAIN_MEAS_GRAPH, VAL_XAXIS, VAL_MANUAL, 1.0, pixelCount);
    DeleteGraphPlot(panelMain, MAIN_MEAS_GRAPH, VAL_DELETE_ALL_PLOTS, VAL_IMMEDIATE_DRAW);
    char text[2 * kStatusTextLen];  // SetStatusText keeps the first 72 characters
    // 32 blocks of 8 words fill one 256-word page; the first block left unanswered ends the page
    // with "Error!".
    for (int k = 0; k < kPageWords; k += kBlockWords) {
        if (WriteXFLASH(static_cast<uint16_t>(address + k), kBlockWords, words + k) == 0) {
            std::snprintf(text, sizeof text, "%s Error!", page);
            SetStatusText(text);
            ShowStatusText();
            return 0;
        }
        std::snprintf(text, sizeof text, "%s OK!", page);
        SetStatusText(text);
        // A green rectangle from 1 to k, growing with each answered block, marks the progress on
        // the graph.
        PlotRectangle(panelMain, MAIN_MEAS_GRAPH, 1.0, 0.0, k, 1.0, kColorGreen, kColorGreen);
        SetCtrlVal(panelMain, MAIN_VALUE_PX, static_cast<int>(PP[0]) - address);
        ShowStatusText();
    }
    return 1;
}

SCOPE_CTRL_CALLBACK(CC_TBOXCalib) {
    if (event != EVENT_RIGHT_DOUBLE_CLICK)
        return 0;
    const bool on = serviceMode == 0;
    Dim(panelCalib, CALIB_SELECT_FILE, !on);
    Dim(panelCalib, CALIB_FILE, !on);
    Show(panelCalib, CALIB_WRITE_XFLASH, on);
    // The write button is dimmed whichever way the mode turns; only a loaded file frees it.
    Dim(panelCalib, CALIB_WRITE_XFLASH, true);
    serviceMode = on ? 1 : 0;
    return 0;
}

SCOPE_CTRL_CALLBACK(CC_PICBTNSelectCalibFile) {
    if (event != EVENT_COMMIT)
        return 0;
    // The file is read straight into linTable, the same table that ReadLinDataFromFile fills and
    // CC_WriteXFLASH programs.
    if (ReadCalibrationDataFromFile(calibFilePath, linTable) == 1) {
        ResetTextBox(panelCalib, CALIB_FILE, calibFilePath);
        // umSlope holds 1024 times the slope, so 1536 shows as 1.5.
        SetCtrlVal(panelCalib, CALIB_UMSLOPE, static_cast<float>(para1.umSlope / 1024.0));
        Dim(panelCalib, CALIB_WRITE_XFLASH, false);
    } else {
        ResetTextBox(panelCalib, CALIB_FILE, kNoFile);
    }
    return 0;
}

SCOPE_CTRL_CALLBACK(CC_WriteXFLASH) {
    if (event != EVENT_COMMIT)
        return 0;
    std::string line;
    GetTextBoxLine(panelCalib, CALIB_FILE, 0, &line);
    // The text box's first line shows whether a file is loaded: kNoFile begins with these 14
    // characters.
    if (line.compare(0, 14, "No Calibration") == 0) {
        MessagePopup("Attention!", "Look-Up-Table not written - no such file selected!");
        return 0;
    }
    // All four pages are cleared before any is written; an unanswered clear stops everything,
    // leaving the later pages uncleared.
    for (uint16_t page : kTablePages) {
        if (ClearXFLASH(page) == 0)
            return 0;
        Delay(kAfterClear);
    }
    // Page p takes linTable words p*256 to p*256+255, so page 0x1A00 receives words 512 to 767.
    for (int p = 0; p < 4; ++p) {
        if (WritePageToXFLASH(kTablePages[p], linTable + p * kPageWords) == 0)
            return 0;
    }
    return 0;
}

SCOPE_CTRL_CALLBACK(CC_ReadXFLASH) {
    if (event != EVENT_COMMIT)
        return 0;
    // This only rescales the graph to hwInfoW7 and clears its plots; no frame is sent.
    SetAxisScalingMode(panelMain, MAIN_MEAS_GRAPH, VAL_XAXIS, VAL_MANUAL, 1.0, hwInfoW7);
    DeleteGraphPlot(panelMain, MAIN_MEAS_GRAPH, VAL_DELETE_ALL_PLOTS, VAL_IMMEDIATE_DRAW);
    return 0;
}
