#pragma once
// One monster kind: its table row and whether it has been killed in this process.
#include <cstdint>
#include <string>

class monsterdata {
public:
    int32_t index = 0;  // row in the monster table = monster kind
    std::string name;   // monsternames entry at index
    int32_t defaulthp = 0;
    int32_t defaultatk = 0;
    int32_t defaultcool = 0;   // turns between attacks
    int32_t defaulttear = 0;   // tier for the endless mode's picks
    int32_t defaultscore = 0;  // score for a kill
    int32_t attacktype = 0;    // 0 straight projectile, 1 charge, 2 lobbed projectile
    float xpower = 200.0f;     // horizontal force of a charge or lob
    float ypower = 300.0f;     // vertical force of a charge or lob
    bool isdead = false;       // killed at least once in this process; never saved
};
