// Shift of the roll graph's value array.
#include <gtest/gtest.h>

#include <climits>
#include <numeric>
#include <vector>

#include "platform/analysis/analysis.h"

namespace {

struct ShiftCase {
    int count;
    int shiftBy;
};

// What Shift must give: element i takes input i - shiftBy, or 0 where that lies outside.
std::vector<double> Expected(const std::vector<double>& in, int shiftBy) {
    const long long n = static_cast<long long>(in.size());
    std::vector<double> out(in.size(), 0.0);
    for (long long i = 0; i < n; ++i) {
        // Computed in long long because i - shiftBy overflows int when shiftBy is INT_MIN; with
        // INT_MAX, from lies far below 0, so every place stays 0.
        const long long from = i - shiftBy;
        if (from >= 0 && from < n)
            out[static_cast<size_t>(i)] = in[static_cast<size_t>(from)];
    }
    return out;
}

std::vector<double> Ramp(int count) {
    std::vector<double> v(static_cast<size_t>(count));
    std::iota(v.begin(), v.end(), 1.0);  // no zeros, so a vacated place shows
    return v;
}

TEST(Shift, MovesByNInPlaceAndIntoAnotherArray) {
    const ShiftCase cases[] = {
        {600, -6}, {600, 6},   {600, 0}, {10, 9}, {10, -9},     {10, 10},
        {10, -10}, {10, 1000}, {1, -1},  {0, 3},  {7, INT_MIN}, {7, INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " by " + std::to_string(c.shiftBy));
        const std::vector<double> in = Ramp(c.count);
        const std::vector<double> want = Expected(in, c.shiftBy);

        // Filled with -1 so a place that Shift leaves unwritten differs from both a ramp value and
        // a vacated 0.
        std::vector<double> out(in.size(), -1.0);
        EXPECT_EQ(Shift(in.data(), c.count, c.shiftBy, out.data()), 0);
        EXPECT_EQ(out, want);

        // Source and destination are the same buffer here, so Shift must not read a place it has
        // already overwritten.
        std::vector<double> same = in;
        EXPECT_EQ(Shift(same.data(), c.count, c.shiftBy, same.data()), 0);
        EXPECT_EQ(same, want);
    }
}

TEST(Shift, RollGraphStepTakesSixFromTheEnd) {
    std::vector<double> roll = Ramp(600);
    ASSERT_EQ(Shift(roll.data(), 600, -6, roll.data()), 0);
    EXPECT_EQ(roll[0], 7.0);  // element i takes i + 6
    // roll[593] takes input 599, which is the ramp's last value, 600; the six places after it have
    // no source and become 0.
    EXPECT_EQ(roll[593], 600.0);
    for (int i = 594; i < 600; ++i)
        EXPECT_EQ(roll[i], 0.0) << i;
}

TEST(Shift, RefusesNegativeCountAndNullArrays) {
    double v[3] = {1, 2, 3};
    EXPECT_LT(Shift(v, -1, 1, v), 0);
    EXPECT_LT(Shift(nullptr, 3, 1, v), 0);
    EXPECT_LT(Shift(v, 3, 1, nullptr), 0);
    // The refused calls leave the array as it was.
    EXPECT_EQ(v[0], 1.0);
}

}  // namespace
