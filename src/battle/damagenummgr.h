#pragma once
// Damage numbers ("-12") over a hurt monster (white) or the unit (red), on
// the scene object "damagenummgr": ten pooled texts on a screen canvas, each
// shown for one second of game time.
#include <cstdint>
#include <vector>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/math.h"

namespace pb {
class ui_text;
}

class damagenummgr : public pb::behaviour {
public:
    pb::game_object* damagecanvas = nullptr;  // scene value
    pb::prefab damagepre;                     // scene value

    std::vector<pb::ui_text*> damagelist;

    void SetDamageNum(int32_t num, pb::vec2 pos, bool ismon);
    void start() override;

private:
    pb::routine HideE(pb::ui_text* slot, uint32_t shown);
    std::vector<uint32_t> generation;  // bumped when a slot is shown, so an old hide skips a reused slot
};
