#pragma once
// One active quest: kind, target, subject, progress and reward.
#include <cstdint>
#include <string>

class questdata {
public:
    int32_t index = 0;     // unused
    int32_t value1 = 0;    // quest kind 0..12
    int32_t value2 = 0;    // target count
    int32_t value3 = 0;    // unit number or monster kind the quest names, -1 for none
    int32_t nowvalue = 0;  // progress, never above value2
    int32_t result = 0;    // currency reward
    bool iscelar = false;  // target reached; recomputed on loading
    std::string content;   // display text, built from the quest templates

    // One event counted: progress + 1, capped at the target, which clears the quest.
    void AddNowvalue();
    // Clears the quest when progress has reached the target, capping progress at it.
    void CheckClear();
};
