/*
 * Requests the sensor's hardware information and sets the program up from the answer. Family,
 * pixel count, firmware version, model and video scale are read from fixed answer words. The graph
 * axes are scaled, and pixelAxis is built from the factor for the pixel count. The first matching
 * model-table row then fills the information box and sets the threshold curve ring, iniHwType, the
 * teach range and the diagnostics. Until a call gets that far, the globals keep their initial
 * values.
 */
#include "scope/link/hwinfo.h"

#include <cstring>

#include "platform/ui/ui.h"
#include "scope/link/app_calls.h"
#include "scope/link/com232.h"
#include "scope/link/exchange.h"
#include "scope/link/frame.h"
#include "scope/link/payload.h"
#include "scope/scope_uir.h"
#include "scope/state.h"

uint16_t hwFamily;
uint16_t sensorModel = 80;
uint16_t pixelCount = 4096;
uint16_t firmwareVersion;
uint16_t videoScale;
uint16_t hwInfoW7;
uint16_t videoFullScale = 255;
uint16_t iniHwType;
uint16_t teachRangeLow = 1;
uint16_t teachRangeHigh = 1024;

double pixelAxis[kVideoPoints];

namespace {

// Pixel count and the pixel step between neighbouring video points. For example, 4096 gives factor
// 16, so pixelAxis[255] is 4080.
struct PixelFactor {
    uint16_t pixels;
    int factor;
};
// Each pixel count appears only once, so at most one row matches.
constexpr PixelFactor kPixelFactors[] = {
    {256, 1},   {512, 2},   {768, 3},   {1024, 4},  {1180, 5},  {1280, 5},
    {1536, 6},  {2048, 8},  {2360, 10}, {2560, 10}, {3072, 12}, {4096, 16},
    {4608, 18}, {4720, 18}, {5120, 18}, {6144, 24}, {8192, 32}, {16384, 32},
};
// An unlisted count is replaced by 1024 with factor 4, the same as the 1024 row.
constexpr int kUnknownCountFactor = 4;
constexpr uint16_t kUnknownCountPixels = 1024;

constexpr int kAnyModel = -1;
constexpr int kOtherFamily = -1;
// What a model row does to the threshold curve type ring, PARA2_DATA64TYPE.
enum class Data64TypeRing { UNCHANGED, ENABLED, DIMMED };

// A row of the model table. Null lines leave the information box as it is; hwType 0 leaves
// iniHwType as it is.
struct ModelRow {
    int family;
    int model;
    const char* lines[4];
    Data64TypeRing data64TypeRing;
    uint16_t hwType;
    bool setTeachRange;
    bool showDiagnostics;
};

// Texts for the information box, used as they stand.
constexpr const char* kPitch1024 = "1024 subpixel - pixel-pitch = 15.875\xB5m";
constexpr const char* kPitch3072 = "3072 subpixel - pixel-pitch = 15.875\xB5m";
constexpr const char* kPitch4096 = "4096 subpixel - pixel-pitch = 15.875\xB5m";
constexpr const char* kPitch4608 = "4608 subpixel - pixel-pitch = 15.875\xB5m";
constexpr const char* kPitch6144 = "6144 subpixel - pixel-pitch = 15.875\xB5m";
constexpr const char* kRange16 = "working range = 16.2 mm";
constexpr const char* kRange48 = "working range = 48.8 mm";
constexpr const char* kRange65 = "working range = 65.0 mm";
constexpr const char* kRange73 = "working range = 73.2 mm";
constexpr const char* kRange97 = "working range = 97.5 mm";
constexpr const char* kResolution = "resolution    = +/- 16 \xB5m";
constexpr const char* kResolutionMirx = "resolution    = +/- 16\xB5m";
constexpr const char* kBlank25 = "                         ";
constexpr const char* kTitleKn16Cl = "-------- T-VOX-KN-16-CL --------";
constexpr const char* kTitleKn16 = "-------- T-VOX-KN-(F)-16 --------";
constexpr const char* kTitleKn50 = "-------- T-VOX-KN-50 --------";
constexpr const char* kTitleMirx75 = "--------  M I R X - 7 5   --------";
constexpr const char* kTitleKn100 = "-------- T-VOX-KN-100 --------";
constexpr const char* kNoInformation = "No information avialable!";

using enum Data64TypeRing;

// clang-format off
constexpr ModelRow kModelTable[] = {
    // family     model      information box lines                                      ring       hwType teach  diagnostics
    {101,          20160,     {kTitleKn16Cl,   kPitch1024, kRange16, kResolution},     UNCHANGED, 3,     true,  false},
    {101,          160,       {kTitleKn16,     kPitch1024, kRange16, kResolution},     UNCHANGED, 1,     true,  false},
    {102,          500,       {kTitleKn50,     kPitch3072, kRange48, kResolution},     ENABLED,   1,     true,  false},
    {103,          750,       {kTitleMirx75,   kPitch4608, kRange73, kResolutionMirx}, DIMMED,    1,     true,  false},
    {103,          20650,     {kTitleMirx75,   kPitch4096, kRange65, kResolutionMirx}, DIMMED,    1,     true,  true},
    {104,          1000,      {kTitleKn100,    kPitch6144, kRange97, kResolution},     ENABLED,   1,     true,  false},
    {104,          kAnyModel, {nullptr,        nullptr,    nullptr,  nullptr},         UNCHANGED, 1,     true,  false},
    {101,          kAnyModel, {nullptr,        nullptr,    nullptr,  nullptr},         UNCHANGED, 0,     false, false},
    {102,          kAnyModel, {nullptr,        nullptr,    nullptr,  nullptr},         UNCHANGED, 0,     false, false},
    {103,          kAnyModel, {nullptr,        nullptr,    nullptr,  nullptr},         UNCHANGED, 0,     false, false},
    {kOtherFamily, kAnyModel, {kNoInformation, kBlank25,   kBlank25, kBlank25},        UNCHANGED, 1,     true,  false},
};
// clang-format on

const ModelRow& FindModelRow() {
    // The first matching row in table order wins. So each family's model rows must come before its
    // kAnyModel row, and the kOtherFamily row must stay last. For example, family 103 with model
    // 20650 takes the row with diagnostics. Family 103 with any other model except 750 takes the
    // family row, which changes nothing.
    for (const auto& row : kModelTable) {
        const bool family = row.family == kOtherFamily || row.family == hwFamily;
        const bool model = row.model == kAnyModel || row.model == sensorModel;
        if (family && model)
            return row;
    }
    // The last row matches every family and model, so the loop always returns. This line names
    // that same row.
    return kModelTable[std::size(kModelTable) - 1];
}

void ApplyModelRow(const ModelRow& row) {
    // Null lines are skipped, so the information box keeps its old text there.
    for (int line = 0; line < 4; ++line) {
        if (row.lines[line])
            ReplaceTextBoxLine(panelCalib, CALIB_HWINFO, line, row.lines[line]);
    }
    if (row.data64TypeRing != UNCHANGED) {
        SetCtrlAttribute(panelPara2, PARA2_DATA64TYPE, ATTR_DIMMED,
                         row.data64TypeRing == DIMMED ? 1 : 0);
    }
    if (row.hwType != 0)
        iniHwType = row.hwType;
    if (row.setTeachRange) {
        // The teach range spans the full pixel count, taken after an unknown count was replaced by
        // 1024.
        teachRangeLow = 1;
        teachRangeHigh = pixelCount;
    }
    if (row.showDiagnostics)
        ShowDiagnostics(firmwareVersion >= kDiagnosticsFirmware ? 1 : 0);
}

}  // namespace

int GetHARDWAREInfo() {
    SendFrame(kHardwareInfo, 0, PP);
    // Returns 0 on a time-out, or when the answer was not a data answer.
    if (AwaitAnswer(kHardwareInfo).ranOut)
        return 0;
    if (rxResult != ANSWER_DATA)
        return 0;

    // These globals are overwritten before the type check below, so they hold the answer's words
    // even when 0 is returned there.
    hwFamily = FrameWord(rxBuf, 2);
    pixelCount = FrameWord(rxBuf, 6);
    hwInfoW7 = FrameWord(rxBuf, 7);
    firmwareVersion = FrameWord(rxBuf, 10);
    sensorModel = FrameWord(rxBuf, 11);
    videoScale = FrameWord(rxBuf, 12);
    if (FrameWord(rxBuf, kAnswerTypeWord) != CMD_HARDWARE_INFO)
        return 0;

    // The video axis uses the count as received, before any replacement. The data graph axis
    // always spans 1 to 256.
    SetAxisScalingMode(panelMain, MAIN_VIDEO_GRAPH, VAL_XAXIS, VAL_MANUAL, 1.0, pixelCount);
    SetAxisScalingMode(panelMain, MAIN_DATA_GRAPH, VAL_XAXIS, VAL_MANUAL, 1.0, 256.0);

    int factor = 0;
    for (const auto& f : kPixelFactors) {
        if (f.pixels == pixelCount)
            factor = f.factor;
    }
    if (factor == 0) {
        factor = kUnknownCountFactor;
        pixelCount = kUnknownCountPixels;
    }
    for (int i = 0; i < kVideoPoints; ++i)
        pixelAxis[i] = static_cast<double>(i) * factor;

    ApplyModelRow(FindModelRow());

    // Families 101 to 104 show the mm value with 2 decimals, and all others with 3.
    const bool known = hwFamily >= 101 && hwFamily <= 104;
    SetCtrlAttribute(panelMain, MAIN_VALUE_MM, ATTR_PRECISION, known ? 2 : 3);
    SetCtrlAttribute(panelMain, MAIN_TOL_UP_MM, ATTR_PRECISION, 2);
    SetCtrlAttribute(panelMain, MAIN_TOL_LO_MM, ATTR_PRECISION, 2);
    // 256 only for a family from 101 to 104 that reports a video scale of 256. Every other case
    // gives 1024.
    videoFullScale = (known && videoScale == 256) ? 256 : 1024;
    return 1;
}
