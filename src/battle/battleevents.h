#pragma once
// What the battle's simulation reports: hits, kills, combos and the score.
// The battle manager owns the list; the damage numbers and the HUD listen,
// so the simulation never writes UI text itself. Listeners are called at
// once, in the order they were added, at the moment of the report (the
// numbers draw from the game's generator, so their order is part of play).
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/base/math.h"

struct battle_event {
    enum kind : uint8_t {
        unit_hurt,     // value: damage taken, at: where its number shows
        monster_hurt,  // value: damage dealt, at: where its number shows
        monster_killed,  // value: the kind's score, at: where the monster stood
        combo,         // at: where its tag shows
        score,         // value: the battle's score after a kill
    };
    kind what;
    int32_t value = 0;
    pb::vec2 at{};
};

class battleevents {
public:
    using listener = std::function<void(const battle_event&)>;
    void listen(listener l) { listeners_.push_back(std::move(l)); }
    void report(const battle_event& e) const {
        for (const listener& l : listeners_) l(e);
    }

private:
    std::vector<listener> listeners_;
};
