// Array helpers of the analysis library that the programs call.
#pragma once

// Moves the n values of input by shiftBy places into output (positive: towards higher indices);
// places that no value reaches become 0. input and output may be the same array.
// Returns 0, or -1 for a negative count or a null array.
int Shift(const double* input, int numberOfElements, int shiftBy, double* output);
