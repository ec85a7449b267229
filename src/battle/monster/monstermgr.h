#pragma once
// The battle's pool of 32 monsters on the scene object "monstermgr": spawning
// by tier or by stage row, the alive and at-rest questions, and the monsters'
// turn.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"

namespace pb {
class particle_emitter;
}
class gamemgr;
class monsterobj;

class monstermgr : public pb::behaviour {
public:
    // --- scene values ---
    pb::game_object* moncanvas = nullptr;
    pb::prefab monhppre;
    pb::prefab monturntxtpre;
    pb::prefab monturntxt2pre;
    pb::particle_emitter* eff = nullptr;
    pb::prefab monpre;
    gamemgr* gmgrsc = nullptr;  // wired by the scene; passed on to each monster
    // A monster's death burst; several may die in one hit, so they take turns.
    std::array<pb::particle_emitter*, 4> deatheffs{};

    std::vector<pb::game_object*> monsterlist;

    void MonsterCreate(int32_t tear, float xpos);
    void MonsterCreateStage(int32_t mobnum, float xpos, bool isboss);
    bool IsAliveMonster() const;
    bool IsMonsterAttackReadyOk() const;
    void MonsterAttack();
    void SetMonIdle();
    // Every active monster's behaviour, by slot (for the settle cap and the dump).
    monsterobj* Slot(int i) const;
    // Plays the next death burst at a world position.
    void PlayDeathEff(pb::vec2 pos);

    void start() override;
    void late_update() override;

private:
    pb::game_object* FreeSlot() const;
    void LayoutBadges();
    // The last layout's input and result: while no monster has moved, the
    // same places are set again without the search.
    struct badge_layout {
        int n = -1;
        float limit = 0.0f;
        std::array<int, 32> order{};
        std::array<pb::vec2, 32> base{}, placed{};
        std::array<float, 32> feet{};
    };
    badge_layout lastbadges;
    void Spawn(pb::game_object& slot, int32_t kind, float xpos, bool isboss);
    std::vector<monsterobj*> mons;
    size_t nextdeatheff = 0;
};
