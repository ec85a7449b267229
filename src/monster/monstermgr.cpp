/*
 * Runs the battle's monsters from a fixed pool: start() builds the inactive objects and their
 * canvas widgets, and a spawn wakes a free one instead of creating another. monsterlist and mons
 * run in parallel, one index giving an object and its component. The active flag alone marks a
 * slot as taken, so the queries and the attack round pass over inactive slots.
 */
#include "monster/monstermgr.h"

#include <string>

#include "battle/gamemgr.h"
#include "monster/monsterobj.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/routine.h"
#include "state/constants.h"
#include "state/globalsingleton.h"

void monstermgr::start() {
    // Every monster may run its wind-up, hurt check and turn pop-up at once,
    // beside the battle's own routines: their frames are ready before play.
    pb::reserve_routine_frames(4 * Constants::TOTALMON + 32);
    monsterlist.clear();
    mons.clear();
    for (int i = 0; i < Constants::TOTALMON; ++i) {
        pb::game_object& m = eng().instantiate(monpre, "monster" + std::to_string(i), &owner());
        m.set_active(false);
        monsterlist.push_back(&m);
        // Pushed even when the component is null, so that indices stay aligned with monsterlist;
        // users of mons check for null.
        mons.push_back(m.get_component<monsterobj>());
        // The offsets keep widget names distinct while the pool holds at most 100 slots: slot 3
        // gets "3", "103" and "203".
        pb::game_object& hp = eng().instantiate(monhppre, std::to_string(i), moncanvas);
        pb::game_object& t1 = eng().instantiate(monturntxtpre, std::to_string(i + 100), moncanvas);
        pb::game_object& t2 = eng().instantiate(monturntxt2pre, std::to_string(i + 200), moncanvas);
        if (monsterobj* mo = mons.back()) {
            mo->AddHpSlider(hp);
            mo->AddMonTurnTxt(t1);
            mo->AddMonTurnTxt2(t2);
        }
    }
    // Must follow the loop: before it the pool is empty and the spawn would find no slot.
    if (globalsingleton::Instance().gmode == globalsingleton::infinity_mode) MonsterCreate(0, 3.0f);
}

// Takes the lowest inactive index; with every slot active it returns nullptr and the spawn is
// dropped silently.
pb::game_object* monstermgr::FreeSlot() const {
    for (pb::game_object* m : monsterlist)
        if (!m->active_self()) return m;
    return nullptr;
}

void monstermgr::Spawn(pb::game_object& slot, int32_t kind, float xpos, bool isboss) {
    slot.set_active(true);
    if (auto* m = slot.get_component<monsterobj>()) m->Init(kind, xpos, isboss);
    if (eff) eff->play_at(slot.position());
}

void monstermgr::MonsterCreate(int32_t tear, float xpos) {
    pb::game_object* slot = FreeSlot();
    if (!slot) return;
    // Activation first: the drawn kind does not depend on it, but the order is the game's.
    slot->set_active(true);
    const int32_t kind = globalsingleton::Instance().GetMobnum(tear);
    if (auto* m = slot->get_component<monsterobj>()) m->Init(kind, xpos, false);
    if (eff) eff->play_at(slot->position());
}

// mobnum counts from 0 but the warning from 1: with 40 kinds, 39 is the last valid one and 40 is
// logged as 41. The check precedes the slot search, so a bad kind activates nothing.
void monstermgr::MonsterCreateStage(int32_t mobnum, float xpos, bool isboss) {
    const auto& table = globalsingleton::Instance().defaultmonster;
    if (mobnum < 0 || mobnum >= static_cast<int32_t>(table.size())) {
        PB_LOG_WARN("stage wave names monster kind %d, which the table does not have; no monster comes", mobnum + 1);
        return;
    }
    pb::game_object* slot = FreeSlot();
    if (!slot) return;
    Spawn(*slot, mobnum, xpos, isboss);
}

bool monstermgr::IsAliveMonster() const {
    for (pb::game_object* m : monsterlist)
        if (m->active_self()) return true;
    return false;
}

// Also true when no monster is active.
bool monstermgr::IsMonsterAttackReadyOk() const {
    for (size_t i = 0; i < monsterlist.size(); ++i)
        if (monsterlist[i]->active_self() && mons[i] && mons[i]->monstate != monsterobj::mon_idle) return false;
    return true;
}

void monstermgr::MonsterAttack() {
    gamemgr* gm = nullptr;
    if (pb::game_object* g = pb::find_object("gamemgr")) gm = g->get_component<gamemgr>();
    int started = 0;
    for (size_t i = 0; i < monsterlist.size(); ++i) {
        if (!monsterlist[i]->active_self() || !mons[i]) continue;
        if (mons[i]->IsMonsterAttack()) ++started;
    }
    // Reached with an empty field too, not just when every monster declines to attack.
    if (started == 0 && gm) gm->NowNonEnemy();
}

void monstermgr::SetMonIdle() {
    for (size_t i = 0; i < monsterlist.size(); ++i)
        if (monsterlist[i]->active_self() && mons[i]) mons[i]->SetMonState(monsterobj::mon_idle);
}

// Takes the emitters in turn, so close deaths use different ones: with three, 0, 1, 2, then 0. A
// null entry still uses up its turn.
void monstermgr::PlayDeathEff(pb::vec2 pos) {
    pb::particle_emitter* fx = deatheffs[nextdeatheff];
    nextdeatheff = (nextdeatheff + 1) % deatheffs.size();
    if (fx) fx->play_at(pos);
}

monsterobj* monstermgr::Slot(int i) const {
    if (i < 0 || i >= static_cast<int>(monsterlist.size()) || !monsterlist[i]->active_self()) return nullptr;
    return mons[i];
}
