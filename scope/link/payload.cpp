/*
 * PP is the single word buffer shared by all exchanges. Pack and Unpack move a parameter set's
 * fields to and from PP through its field table, and a 32-bit field takes two words, low word
 * first. CopyPPtoRAW36 and CopyPPtoRAW18 spread a decoded measurement answer over the globals, so
 * they must run after GetRxBuf36 or GetRxBuf18 has filled PP.
 */
#include "scope/link/payload.h"

#include <cstddef>

#include "scope/paraset.h"

uint16_t PP[kPPWords];

uint16_t edgePos1;
uint16_t edgePos2;
uint16_t evalValue;
uint32_t evalValueUm;
uint16_t diagStatus;
uint16_t edgeCount;
uint16_t edgeSide1;
uint16_t edgeSide2;
uint16_t paperAnalog;
uint16_t analogMax;
uint16_t analogMin;
uint16_t outputState;
uint16_t videoHeight = 1;
uint16_t paperAutoThd;

namespace {

// For example, low 0x0001 and high 0x0002 give 131073.
uint32_t Join(uint16_t low, uint16_t high) {
    return low + 65536u * high;
}

template <int Set, std::size_t N>
void Pack(const ParaSet<Set>& set, const ParaField<Set> (&fields)[N]) {
    for (const auto& f : fields) {
        const uint32_t v = FieldValue(set, f);
        PP[f.word] = static_cast<uint16_t>(v & 0xFFFF);
        // A 32-bit field uses words word and word+1. Its table entry must leave word+1 free.
        if (f.member32)
            PP[f.word + 1] = static_cast<uint16_t>(v >> 16);
    }
}

template <int Set, std::size_t N>
void Unpack(ParaSet<Set>& set, const ParaField<Set> (&fields)[N]) {
    for (const auto& f : fields) {
        SetFieldValue(set, f, f.member32 ? Join(PP[f.word], PP[f.word + 1]) : PP[f.word]);
    }
}

}  // namespace

void CopyVarsToPP(uint16_t set) {
    if (set == 0) {
        Pack(para0, kPara0Fields);
    } else {
        Pack(para1, kPara1Fields);
    }
}

void CopyPPtoVars(uint16_t set) {
    if (set == 0) {
        Unpack(para0, kPara0Fields);
    } else {
        Unpack(para1, kPara1Fields);
    }
}

void CopyPPtoRAW36() {
    edgePos1 = PP[0];
    edgePos2 = PP[1];
    evalValue = PP[2];
    evalValueUm = Join(PP[3], PP[4]);
    // Measurement word 5 goes into para0's teachValue, not into a measurement global.
    para0.teachValue = PP[5];
    diagStatus = PP[6];
    edgeCount = PP[7];
    edgeSide1 = PP[8];
    edgeSide2 = PP[9];
    paperAnalog = PP[10];
    analogMax = PP[11];
    analogMin = PP[12];
    outputState = PP[13];
    videoHeight = PP[14];
    paperAutoThd = PP[15];
}

void CopyPPtoRAW18() {
    // The short answer puts the evaluated value first, ahead of the edge positions.
    evalValue = PP[0];
    edgePos1 = PP[1];
    edgePos2 = PP[2];
    evalValueUm = Join(PP[3], PP[4]);
    edgeCount = PP[5];
    diagStatus = PP[6];
}
