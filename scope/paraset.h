// The sensor's two parameter sets as the program keeps them, with their payload order, INI keys,
// defaults and range rules.
#pragma once

#include <cstddef>
#include <cstdint>

template <int Set>
struct ParaSet;

// Set 0: fifteen 16-bit words, payload word n = field n.
template <>
struct ParaSet<0> {
    uint16_t power;
    uint16_t powerMode;
    uint16_t polarity;
    uint16_t evalMode;
    uint16_t evalBegin;
    uint16_t evalEnd;
    uint16_t teachValue;
    uint16_t upperTolerance;
    uint16_t lowerTolerance;
    uint16_t average;
    uint16_t triggerMode;
    uint16_t analogOutMode;
    uint16_t paperTriggThd;
    uint16_t paperTriggMode;
    uint16_t videoThdMode;
};

// Set 1: eleven 16-bit words, then two 32-bit fields sent low word first (words 11-12, 13-14).
template <>
struct ParaSet<1> {
    uint16_t videoThdFix;
    uint16_t videoThdAuto;
    uint16_t rs232Mode;
    uint16_t rs232Baudrate;
    uint16_t filterType;
    uint16_t analogZoomMode;
    uint16_t lowerVideoLimit;
    uint16_t diagnosticsMode;
    uint16_t linearCorrectMode;
    uint16_t para10;
    uint16_t para11;
    uint32_t umSlope;
    uint32_t umOffset;
};

extern ParaSet<0> para0;
extern ParaSet<1> para1;

// One range rule: a value above (or below) the bound is replaced. kPixelCount stands for the
// sensor's pixel count at the time the rule is applied.
inline constexpr uint32_t kPixelCount = 0xFFFFFFFF;
struct RangeRule {
    enum Kind { NONE, ABOVE, BELOW, EQUALS } kind;
    uint32_t bound;
    uint32_t replacement;
};

// One field: INI key, first payload word, width in words, default and up to two rules applied in
// order. member16 is set for 16-bit fields, member32 for 32-bit ones.
template <int Set>
struct ParaField {
    const char* iniKey;
    int word;
    uint16_t ParaSet<Set>::* member16;
    uint32_t ParaSet<Set>::* member32;
    uint32_t defaultValue;
    RangeRule rules[2];
};

extern const ParaField<0> kPara0Fields[15];
extern const ParaField<1> kPara1Fields[13];

// Field value as 32 bits, and setting it (a 16-bit field takes the low half).
template <int Set>
uint32_t FieldValue(const ParaSet<Set>& set, const ParaField<Set>& field) {
    if constexpr (Set == 0) {
        return set.*field.member16;  // set 0 has 16-bit fields only
    } else {
        return field.member16 ? set.*field.member16 : set.*field.member32;
    }
}
template <int Set>
void SetFieldValue(ParaSet<Set>& set, const ParaField<Set>& field, uint32_t value) {
    if (field.member16) {
        set.*field.member16 = static_cast<uint16_t>(value);
    } else {
        set.*field.member32 = value;
    }
}

// Every field to its default.
void SetParaDefaults();

// Applies the range rules of both sets against the given pixel count.
void ApplyRangeRules(uint16_t pixelCount);

// A length in pixels in millimetres on the calibrated scale: umSlope is micrometres per pixel
// times 1024.
double PixelsToMm(uint32_t pixels);
