#pragma once
// The game's fixed limits.

class Constants {
public:
    static constexpr int TOTALUNIT = 9;     // unit kinds: rows of the unit table
    static constexpr int TOTALMON = 32;     // monster kinds; also the battle's monster pool size
    static constexpr int TOTALBULLET = 10;  // the unit's projectile pool size
    static constexpr int TOTALITEM = 20;    // the battle's item pool size
    static constexpr int TOTALQUEST = 3;    // active quests
    static constexpr int UNLOCKCOST = 30;   // currency per unit draw and per revive
    static constexpr int MOBTEAR = 15;      // highest monster tier the endless mode reaches
    static constexpr int TOTALSTAGE = 200;  // campaign stages: rows of the stage table
    static constexpr int TOTALENERGY = 10;  // energy level at which regeneration stops
    static constexpr int ENERGYTIME = 300;  // seconds per regenerated energy point
};
