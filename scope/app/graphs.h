// The roll graph of the measurement history and the video graph.
#pragma once

#include <cstdint>

// Appends one sample set from the last measurement answer and redraws the roll graph.
void PlotRAWGraph();

// Redraws the video graph: the video signal in red, a curve in the given colour, and the
// video-height mark. Arrays of 256 points.
void PlotVIDEOCurve(const uint16_t* video, const uint16_t* curve, const double* x, int color);
