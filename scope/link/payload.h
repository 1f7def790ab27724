// Payload words shared by every exchange with the sensor, the packing of the parameter sets into
// them, and the measurement answer unpacked from them.
#pragma once

#include <cstdint>

inline constexpr int kPPWords = 16;

// Words 0-14 are a request's payload; answers fill up to 16 words.
extern uint16_t PP[kPPWords];

// The last measurement answer.
extern uint16_t edgePos1;
extern uint16_t edgePos2;
extern uint16_t evalValue;
extern uint32_t evalValueUm;
extern uint16_t diagStatus;
extern uint16_t edgeCount;
extern uint16_t edgeSide1;
extern uint16_t edgeSide2;
extern uint16_t paperAnalog;
extern uint16_t analogMax;
extern uint16_t analogMin;
extern uint16_t outputState;
extern uint16_t videoHeight;
extern uint16_t paperAutoThd;

// Set 0 packs para0, any other set para1; exactly PP words 0-14 move.
void CopyVarsToPP(uint16_t set);
void CopyPPtoVars(uint16_t set);

// Measurement answer (16 words) and its short variant (8 words) into the variables above.
void CopyPPtoRAW36();
void CopyPPtoRAW18();
