#pragma once
// One unit kind: its table row plus the player's progress with it.
#include <cstdint>
#include <string>

class unitdata {
public:
    int32_t index = 0;    // row in the unit table
    int32_t level = 0;    // shown to the player as level + 1
    int32_t nowexp = 0;   // experience towards the next level
    int32_t maxexp = 0;   // derived: level + 1
    bool isopen = false;  // owned
    std::string name;     // unitnames entry at index
    std::string atktype;  // skillnames entry at index
    int32_t defaulthp = 0;
    int32_t defaultatk = 0;
    int32_t defaultlot = 0;     // spin speed in flight, degrees per second
    int32_t defaultforcus = 0;  // launch force factor
    int32_t maxhp = 0;          // derived hit points at level
    int32_t nowhp = 0;          // derived, equal to maxhp
    int32_t nowatk = 0;         // derived attack at level
    float expvalue = 0.0f;      // derived experience bar fill, nowexp / (level + 1)

    // Recomputes maxhp, nowhp, nowatk, maxexp and expvalue from level, nowexp,
    // defaulthp and defaultatk: each level multiplies by 1.2 and adds 3 in 32-bit
    // floats, truncated toward zero.
    void LevelCalcu();

    // One draw of an already owned unit: +1 experience; true when that levelled up.
    bool AddExp();
};
