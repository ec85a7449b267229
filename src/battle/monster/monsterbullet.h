#pragma once
// A monster's own projectile (behaviour `monbulletobj`), reused for every
// shot: what it does to the unit (with the ninth kind's guard) and to
// anything else, and the impact that ends the owner's attack.
#include <cstdint>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"

namespace pb {
class particle_emitter;
class sprite;
}  // namespace pb
class gamemgr;
class monsterobj;

class monbulletobj : public pb::behaviour {
public:
    pb::prefab effpre;  // scene value: the impact effect

    pb::particle_emitter* eff = nullptr;
    pb::sprite* sp = nullptr;
    gamemgr* gmgrsc = nullptr;
    monsterobj* monsc = nullptr;

    void bulletinit(int32_t num);
    void SetBulletEff();

    void awake() override;
    void on_trigger_enter(const pb::contact_info& c) override;
};
