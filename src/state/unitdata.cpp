#include "state/unitdata.h"

#include <cmath>
#include <limits>

namespace {

// One level: a = a + (a * 0.2 + 3), every step rounded to float. The product is
// forced through a float so no fused multiply-add can skip its rounding.
float grow(float value, int32_t levels) {
    for (int32_t i = 0; i < levels; ++i) {
        volatile float product = value * 0.2f;
        const float next = value + (product + 3.0f);
        // Past infinity (or at the fixed point -15) further steps change nothing;
        // stop so a huge stored level costs no time.
        if (next == value || !std::isfinite(next)) return next;
        value = next;
    }
    return value;
}

// Truncation toward zero, saturating where the float leaves the int range.
int32_t truncate(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t plus_one(int32_t value) { return value < std::numeric_limits<int32_t>::max() ? value + 1 : value; }

}  // namespace

void unitdata::LevelCalcu() {
    nowatk = truncate(grow(static_cast<float>(defaultatk), level));
    maxhp = truncate(grow(static_cast<float>(defaulthp), level));
    nowhp = maxhp;
    maxexp = plus_one(level);
    expvalue = static_cast<float>(nowexp) / static_cast<float>(static_cast<int64_t>(level) + 1);
}

bool unitdata::AddExp() {
    nowexp = plus_one(nowexp);
    if (nowexp < maxexp) {
        LevelCalcu();
        return false;
    }
    level = plus_one(level);
    nowexp = 0;
    LevelCalcu();
    return true;
}
