// The calls the link makes up into the scope application: the connect sequence fetches both
// parameter sets and the stored threshold curve and dims the transfer buttons, the hardware
// information frees the diagnostics panel, and the connect popup shows help, stores the settings
// and sets the panels up again. The link declares them here and the application implements them,
// so that the link includes nothing above itself.
#pragma once

#include <cstdint>

// GET of one parameter set from the sensor's RAM or EEPROM (MemTarget), or from the file.
void PushGET(uint16_t target, uint16_t set);

// Dims (1, or anything above) or frees (0) the transfer buttons.
void DimmButtons(uint16_t dim);

// Reads the stored threshold curve (type from parameter panel II) and draws the video graph.
int GetEEThreshold();

// 1 frees the diagnostics panel's controls, any other value dims them.
void ShowDiagnostics(int enable);

// The right-click help of a control: moves its help box next to it (shifted into the box's panel
// where that place would cut it), toggles the box and puts the text in. Controls without a
// placement are ignored.
void ToggleHelpBox(int panel, int control, const char* text);

// Settings: COM port and baud of the connect popup, the main panel's place and size or
// maximised state, the hardware type.
void WriteAppVarToIniFile(const char* path);

// Tooltips and initial control states; again after every successful reconnect.
void InitPanelAttributes();
