// The bridge between the parameter sets and the panels' controls.
#pragma once

#include <cstdint>

#include "scope/link/app_calls.h"  // DimmButtons

// Every parameter control into para0 and para1.
void GetPanelValues();

// The range rules, then both sets into the controls and everything that follows from them.
void SetPanelValues();
