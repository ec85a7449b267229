#pragma once
// Whole-number arithmetic that stops at the ends of the 32-bit range instead of
// wrapping: totals, hit points and damage grow from stored and table values
// that may sit anywhere in that range.
#include <cmath>
#include <cstdint>
#include <limits>

inline int32_t sat_narrow(int64_t v) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v);
}
inline int32_t sat_add(int32_t a, int32_t b) { return sat_narrow(static_cast<int64_t>(a) + b); }
inline int32_t sat_sub(int32_t a, int32_t b) { return sat_narrow(static_cast<int64_t>(a) - b); }
inline int32_t sat_mul(int32_t a, int32_t b) { return sat_narrow(static_cast<int64_t>(a) * b); }
// Truncation toward zero; NaN is 0, values past the range stop at its ends.
inline int32_t sat_trunc(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}
