#pragma once
// Damage numbers ("-12") over a hurt monster (white) or the unit (red), on
// the scene object "damagenummgr": ten pooled texts on a screen canvas, each
// shown for one second of game time.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/battleevents.h"
#include "platform/base/color.h"
#include "platform/base/math.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"

namespace pb {
class ui_text;
}

class damagenummgr : public pb::behaviour {
public:
    pb::game_object* damagecanvas = nullptr;  // scene value
    pb::prefab damagepre;                     // scene value

    std::vector<pb::ui_text*> damagelist;

    void SetDamageNum(int32_t num, pb::vec2 pos, bool ismon);
    // A kill's score ("+10", gold) or a short tag ("Combo!") at a world
    // position, from a pool of its own beside the ten damage numbers.
    void SetScorePop(int32_t score, pb::vec2 pos);
    void SetTag(const std::string& text, pb::vec2 pos);
    // Shows what a battle event calls for: a hit's number, a kill's score, the combo's tag.
    void Consume(const battle_event& e);
    void start() override;

    std::vector<pb::ui_text*> poplist;  // the pops' slots, named "pop0" ...

private:
    // Canvas units a number takes on screen: numbers closer than this overlap.
    static constexpr float k_numberwidth = 96.0f;
    static constexpr float k_numberheight = 44.0f;
    static constexpr int k_pops = 6;
    // Where a number of slot `self` wanted at `want` shows clear of the others.
    pb::vec2 FreeSpot(pb::vec2 want, size_t self) const;
    void ShowPop(const std::string& text, pb::vec2 pos, pb::color tint);
    pb::routine HidePopE(pb::ui_text* slot, uint32_t shown);
    std::vector<uint32_t> popgeneration;
    pb::routine HideE(pb::ui_text* slot, uint32_t shown);
    std::vector<uint32_t> generation;  // bumped when a slot is shown, so an old hide skips a reused slot
};
