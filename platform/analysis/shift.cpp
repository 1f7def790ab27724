#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/analysis/analysis.h"

int Shift(const double* input, int numberOfElements, int shiftBy, double* output) {
    if (numberOfElements == 0)
        return 0;
    if (numberOfElements < 0 || input == nullptr || output == nullptr)
        return -1;
    const long long n = numberOfElements;
    // Widened so that the most negative shift has a magnitude.
    const long long distance = std::llabs(static_cast<long long>(shiftBy));
    if (distance >= n) {
        std::fill(output, output + n, 0.0);
        return 0;
    }
    const size_t kept = static_cast<size_t>(n - distance);
    // memmove first, zeros after: correct when input and output are the same or overlap.
    if (shiftBy >= 0) {
        std::memmove(output + distance, input, kept * sizeof(double));
        std::fill(output, output + distance, 0.0);
    } else {
        std::memmove(output, input + distance, kept * sizeof(double));
        std::fill(output + kept, output + n, 0.0);
    }
    return 0;
}
