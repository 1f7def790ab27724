// The displays that follow each measurement answer: values, diagnostics, the measurement graph
// with cursors, edge mark and tolerance band, and the lamps.
#pragma once

void PlotVIDEOBarGraph();

// The analog-output displays and the RESET button, shown while the Analog-Out-Mode is not 0.
void SetAnalogDisplaysVisible(bool visible);
