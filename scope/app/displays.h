// The displays that follow each measurement answer: values, diagnostics, the measurement graph
// with cursors, edge mark and tolerance band, and the lamps.
#pragma once

void PlotVIDEOBarGraph();
