// Data-type codes of arrays passed to the platform, shared by the user interface (plotted
// arrays) and the array files.
#pragma once

inline constexpr int VAL_INTEGER = 1;
inline constexpr int VAL_FLOAT = 3;
inline constexpr int VAL_DOUBLE = 4;
inline constexpr int VAL_UNSIGNED_SHORT_INTEGER = 6;
