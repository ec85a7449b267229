/*
 * Counts quest progress up to its target; completion, once set, stays set.
 */
#include "state/questdata.h"

#include <limits>

void questdata::AddNowvalue() {
    // Guards against signed overflow, which is undefined.
    if (nowvalue < std::numeric_limits<int32_t>::max()) ++nowvalue;
    CheckClear();
}

void questdata::CheckClear() {
    if (nowvalue >= value2) {
        nowvalue = value2;
        iscelar = true;
    }
}
