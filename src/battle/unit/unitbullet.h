#pragma once
// One of the unit's ten pooled projectiles (behaviour `bulletobj`): its
// per-kind set-up, its lifetime, what ends it and the push and damage it
// deals to monsters.
#include <array>
#include <cstdint>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/physics.h"

namespace pb {
class particle_emitter;
class sprite;
}  // namespace pb
class gamemgr;
class unitcontrol;

class bulletobj : public pb::behaviour {
public:
    // --- scene values ---
    std::array<pb::physics_material, 2> pmats{};
    pb::prefab effpre;

    pb::particle_emitter* eff = nullptr;
    pb::sprite* sp = nullptr;
    gamemgr* gmgrsc = nullptr;
    unitcontrol* unitsc = nullptr;
    float tick = 0.0f;
    float endtime = 0.0f;
    int32_t endstyle = 0;
    int32_t bulletnum = 0;

    void bulletinit(int32_t num);
    void bulletflip(bool isflip);
    // Ends the projectile once: the hit effect (or the pop of a spent one),
    // then back into the pool and one pending action less.
    void SetBulletEff(bool isselfend);
    // The pending action this shot stands for (set when fired).
    uint32_t attacktoken = 0;

    void awake() override;
    void update() override;
    void on_contact_begin(const pb::contact_info& c) override;
    void on_trigger_enter(const pb::contact_info& c) override;

private:
    void Touch(const pb::contact_info& c, bool trigger);
    bool flipped = false;
};
