#pragma once
// One active quest: kind, target, subject, progress and reward.
#include <cstdint>
#include <string>

// The quest kinds. Each value is the kind as saved ("questvalue1N") and the
// index of its text in the quest-text list; kinds 7..11 count the events of
// 0..4 by one unit, kind 12 the kills of one monster kind.
enum class quest_kind : int32_t {
    kill = 0,                 // a monster killed
    turn_end = 1,             // a battle turn ended
    battle = 2,               // a battle finished (the result popup)
    heal_item = 3,            // a heal item collected
    cash_item = 4,            // a currency item collected
    ad_video = 5,             // the ad item's rewarded video watched to the end
    unit_draw = 6,            // a unit drawn in the roster
    kill_by_unit = 7,         // a monster killed by the unit the quest names
    turn_end_with_unit = 8,   // a turn ended with that unit
    battle_with_unit = 9,     // a battle finished with that unit chosen
    heal_item_by_unit = 10,   // a heal item collected by that unit
    cash_item_by_unit = 11,   // a currency item collected by that unit
    kill_of_kind = 12,        // a monster of the kind the quest names killed
};
inline constexpr int32_t k_questkinds = 13;

constexpr int32_t quest_value(quest_kind kind) { return static_cast<int32_t>(kind); }
// Whether a stored kind names a unit (7..11) or a monster kind (12) in value3.
constexpr bool quest_names_unit(int32_t kind) {
    return kind >= quest_value(quest_kind::kill_by_unit) && kind <= quest_value(quest_kind::cash_item_by_unit);
}
constexpr bool quest_names_monster(int32_t kind) { return kind == quest_value(quest_kind::kill_of_kind); }

class questdata {
public:
    int32_t index = 0;     // unused
    int32_t value1 = 0;    // quest kind: a quest_kind value, as stored (may be out of range)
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
