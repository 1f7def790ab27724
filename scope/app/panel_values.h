// The bridge between the parameter sets and the panels' controls.
#pragma once

#include <cstdint>

// Every parameter control into para0 and para1.
void GetPanelValues();

// The range rules, then both sets into the controls and everything that follows from them.
void SetPanelValues();

// Dims (1, or anything above) or frees (0) the transfer buttons.
void DimmButtons(uint16_t dim);
