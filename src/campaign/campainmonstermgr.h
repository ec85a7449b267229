#pragma once
// The decorative monsters of one stage on the campaign map, one child per wave
// (a sprite, a body whose gravity scale starts at 0, a scale tween). While the
// map walks they scroll left with it; one reaching x = −5 (where the unit
// walks) is knocked spinning into the air once, with the knock effect, a short
// slow-motion shake and the combo sound.
//
// monstermgrindex picks the stage relative to nowstage at set-up (0 the
// current one, 1 the next); a stage outside the table shows no monsters.
#include <cstdint>

#include "ui/baseui.h"

namespace pb {
class particle_emitter;
}

class campainmonstermgr : public baseui {
public:
    static constexpr float k_knockx = -5.0f;  // world x of the walking unit
    static constexpr float k_knockgravity = 2.0f;

    pb::particle_emitter* colleff = nullptr;
    int32_t monstermgrindex = 0;
    float scrollspeed = 1.0f;  // world units per second

    // Monsters knocked away in this visit.
    int32_t knockedcount() const { return knocked; }

    void update() override;

protected:
    // Replaces the screen base's set-up: this is scenery, not a screen.
    void start() override;

private:
    void Knock(pb::game_object& mob);
    int32_t knocked = 0;
};
