/*
 * Holds the program's two parameter sets and the tables that give each field its INI key, first
 * payload word, default and up to two range rules. The routines reach the fields only through each
 * table entry's member pointer: SetParaDefaults writes every table default into para0 and para1,
 * and ApplyRangeRules later corrects out-of-range values against the sensor's pixel count.
 * PixelsToMm reads para1.umSlope to turn pixel lengths into millimetres.
 */
#include "scope/paraset.h"

ParaSet<0> para0;
ParaSet<1> para1;

namespace {

using P0 = ParaSet<0>;
using P1 = ParaSet<1>;
// A NONE rule never fires, because ApplyRules only acts on ABOVE, BELOW and EQUALS, so the value
// is left as it is.
constexpr RangeRule kNoRule{RangeRule::NONE, 0, 0};

// Comparisons are strict, so Above(1000, 500) keeps 1000 and turns 1001 into 500, and Below(1, 1)
// turns only 0 into 1.
constexpr RangeRule Above(uint32_t bound, uint32_t replacement) {
    return {RangeRule::ABOVE, bound, replacement};
}
constexpr RangeRule Below(uint32_t bound, uint32_t replacement) {
    return {RangeRule::BELOW, bound, replacement};
}
constexpr RangeRule Equals(uint32_t bound, uint32_t replacement) {
    return {RangeRule::EQUALS, bound, replacement};
}

}  // namespace

// An Eval-Mode above 3 falls back to the default mode 1 (second edge).
// clang-format off
const ParaField<0> kPara0Fields[15] = {
    {"Power",            0,  &P0::power,          nullptr, 500,  {Above(1000, 500), kNoRule}},
    {"Power-Mode",       1,  &P0::powerMode,      nullptr, 1,    {Above(1, 1), kNoRule}},
    {"Polarity",         2,  &P0::polarity,       nullptr, 1,    {Above(1, 1), kNoRule}},
    {"Eval-Mode",        3,  &P0::evalMode,       nullptr, 1,    {Above(3, 1), kNoRule}},
    {"Eval-Begin",       4,  &P0::evalBegin,      nullptr, 1,    {Above(kPixelCount, 1), kNoRule}},
    {"Eval-End",         5,  &P0::evalEnd,        nullptr, 1024, {Above(kPixelCount, kPixelCount), Equals(0, 256)}},
    {"Teach-Value",      6,  &P0::teachValue,     nullptr, 512,  {kNoRule, kNoRule}},
    {"Upper-Tolerance",  7,  &P0::upperTolerance, nullptr, 100,  {Above(kPixelCount, kPixelCount), Below(1, 1)}},
    {"Lower-Tolerance",  8,  &P0::lowerTolerance, nullptr, 100,  {Below(1, 1), kNoRule}},
    {"Average",          9,  &P0::average,        nullptr, 1,    {Above(256, 256), kNoRule}},
    {"Trigger-Mode",     10, &P0::triggerMode,    nullptr, 0,    {Above(4, 0), kNoRule}},
    {"Analog-Out-Mode",  11, &P0::analogOutMode,  nullptr, 0,    {Above(7, 0), kNoRule}},
    {"Paper-Trigg-Thd",  12, &P0::paperTriggThd,  nullptr, 50,   {Above(1000, 100), kNoRule}},
    {"Paper-Trigg-Mode", 13, &P0::paperTriggMode, nullptr, 0,    {Above(2, 0), kNoRule}},
    {"Video-Thd-Mode",   14, &P0::videoThdMode,   nullptr, 0,    {Above(1, 0), kNoRule}},
};
// clang-format on

// clang-format off
const ParaField<1> kPara1Fields[13] = {
    {"Video-Thd-Fix",       0,  &P1::videoThdFix,       nullptr,       40,    {Above(950, 950), Below(10, 10)}},
    {"Video-Thd-Auto",      1,  &P1::videoThdAuto,      nullptr,       70,    {Above(950, 950), Below(10, 10)}},
    {"RS-232-Mode",         2,  &P1::rs232Mode,         nullptr,       0,     {Above(4, 0), kNoRule}},
    {"RS-232-Baudrate",     3,  &P1::rs232Baudrate,     nullptr,       1,     {Above(4, 1), kNoRule}},
    {"Filter-Type",         4,  &P1::filterType,        nullptr,       0,     {Above(64, 2), kNoRule}},
    {"Analog-Zoom-Mode",    5,  &P1::analogZoomMode,    nullptr,       0,     {kNoRule, kNoRule}},
    {"Lower-Video-Limit",   6,  &P1::lowerVideoLimit,   nullptr,       30,    {kNoRule, kNoRule}},
    {"Diagnostics-Mode",    7,  &P1::diagnosticsMode,   nullptr,       0,     {kNoRule, kNoRule}},
    {"Linear-Correct-Mode", 8,  &P1::linearCorrectMode, nullptr,       0,     {Above(1, 0), kNoRule}},
    {"Para10",              9,  &P1::para10,            nullptr,       0,     {kNoRule, kNoRule}},
    {"Para11",              10, &P1::para11,            nullptr,       0,     {kNoRule, kNoRule}},
    {"um-Slope",            11, nullptr,                &P1::umSlope,  1024,  {kNoRule, kNoRule}},
    {"um-Offset",           13, nullptr,                &P1::umOffset, 32767, {kNoRule, kNoRule}},
};
// clang-format on

template <int Set, std::size_t N>
static void SetDefaults(ParaSet<Set>& set, const ParaField<Set> (&fields)[N]) {
    // Defaults go through SetFieldValue, so a 16-bit field keeps only the low half of its default;
    // every default in both tables fits its field.
    for (const auto& f : fields)
        SetFieldValue(set, f, f.defaultValue);
}

// Defaults are not checked against the rules: Eval-End starts at 1024 and is cut to the pixel
// count only when ApplyRangeRules runs.
void SetParaDefaults() {
    SetDefaults(para0, kPara0Fields);
    SetDefaults(para1, kPara1Fields);
}

// Swaps the kPixelCount marker for the live count and passes any other value through. With 512
// pixels, Above(kPixelCount, kPixelCount) acts as "above 512 becomes 512".
static uint32_t Resolve(uint32_t value, uint16_t pixelCount) {
    return value == kPixelCount ? pixelCount : value;
}

template <int Set, std::size_t N>
static void ApplyRules(ParaSet<Set>& set, const ParaField<Set> (&fields)[N], uint16_t pixelCount) {
    for (const auto& f : fields) {
        for (const auto& rule : f.rules) {
            // The value is read again for each rule, so the second rule sees what the first wrote.
            // For Eval-End with 512 pixels, 600 becomes 512 and then fails the EQUALS 0 test,
            // while 0 passes the first rule and becomes 256.
            const uint32_t v = FieldValue(set, f);
            const uint32_t bound = Resolve(rule.bound, pixelCount);
            const bool out = (rule.kind == RangeRule::ABOVE && v > bound) ||
                             (rule.kind == RangeRule::BELOW && v < bound) ||
                             (rule.kind == RangeRule::EQUALS && v == bound);
            if (out)
                SetFieldValue(set, f, Resolve(rule.replacement, pixelCount));
        }
    }
}

// Set 0 is corrected before set 1, but no rule reads another field, so the order does not change
// the result.
void ApplyRangeRules(uint16_t pixelCount) {
    ApplyRules(para0, kPara0Fields, pixelCount);
    ApplyRules(para1, kPara1Fields, pixelCount);
}

// umSlope holds micrometres per pixel times 1024, so dividing by 1024000 yields millimetres. A
// slope of 1024 (1 µm per pixel) turns 500 pixels into 0.5 mm. umOffset plays no part here.
double PixelsToMm(uint32_t pixels) {
    return para1.umSlope * static_cast<double>(pixels) / 1024000.0;
}
