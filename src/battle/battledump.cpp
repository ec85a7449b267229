/*
 * Turns the live battle and the stored progress into JSON for state dumps, and answers three
 * yes-or-no questions that scripts wait on. RegisterBattleAutomation hands the platform callbacks,
 * which look up the managers by name on each call, so no pointer is kept from one scene to the
 * next. The two section builders only read: battle_section needs the game scene and its gamemgr,
 * while progress_section reads the shared globalsingleton alone. Kinds, levels and stages are
 * stored from 0 and written from 1, but slot numbers stay list indexes from 0. The JSON type is
 * the ordered one, so keys come out in the order they are assigned here.
 */
#include "battle/battledump.h"

#include <nlohmann/json.hpp>

#include "battle/damagenummgr.h"
#include "battle/gamemgr.h"
#include "battle/itemmgr.h"
#include "battle/itemobj.h"
#include "battle/monster/monstermgr.h"
#include "battle/monster/monsterobj.h"
#include "battle/unit/unitcontrol.h"
#include "platform/automation/script.h"
#include "platform/automation/state_dump.h"
#include "platform/base/system.h"
#include "platform/core/engine.h"
#include "platform/core/physics.h"
#include "platform/render/sprite.h"
#include "platform/ui/ui.h"
#include "state/globalsingleton.h"

namespace {

using json = nlohmann::ordered_json;

json point(pb::vec2 p) { return json::array({pb::dump_number(p.x), pb::dump_number(p.y)}); }

// The switch has no default, so a compiler can warn when a new state lacks a name; a value outside
// the four cases ends at "unknown".
const char* turn_name(globalsingleton::TURNSTATE t) {
    switch (t) {
        case globalsingleton::game_myturn: return "game_myturn";
        case globalsingleton::game_myturnend: return "game_myturnend";
        case globalsingleton::game_enemyturn: return "game_enemyturn";
        case globalsingleton::game_enemyturnend: return "game_enemyturnend";
    }
    return "unknown";
}

// Gives null both when no object has the name and when the object lacks the component, so callers
// need a single test.
template <class T>
T* find(const pb::engine& e, const char* name) {
    pb::game_object* o = e.find(name);
    return o ? o->get_component<T>() : nullptr;
}

json battle_section(const pb::engine& e) {
    const globalsingleton& g = globalsingleton::Instance();
    auto* gm = find<gamemgr>(e, "gamemgr");
    // Outside a running battle the section is an empty object. Everything below dereferences gm
    // without testing it again.
    if (e.scene_name() != "game" || !gm) return json::object();
    json b;
    b["mode"] = g.gmode == globalsingleton::campain_mode ? "campaign" : "endless";
    // StageIndex() counts from 0, so index 0 is written as stage 1, the same numbering --stage
    // takes.
    b["stage"] = gm->StageIndex() + 1;
    b["tstate"] = turn_name(g.tstate);
    b["turn"] = gm->totalturncount;
    b["score"] = gm->score;
    b["cash"] = g.totalcash;
    b["monsterdeadcount"] = gm->monsterdeadcount;
    b["myatkcount"] = gm->myatkcount;
    b["enemyatkcount"] = gm->enemyatkcount;
    b["paused"] = gm->IsPaused();
    b["over"] = gm->IsOver();
    b["time_scale"] = pb::dump_number(e.time().scale);
    // A braced list of pairs that each start with a string becomes a JSON object, not an array;
    // the nested lists below rely on this too.
    b["portal"] = {{"showing", gm->IsMonsterPortal()}, {"x", pb::dump_number(gm->PortalX())}, {"boss", gm->IsPortalBoss()}};
    json unit = json::object();
    json shots = json::array();
    // Without a unit object, "unit" stays an empty object and "unit_projectiles" an empty array,
    // so both keys are still present.
    if (auto* u = find<unitcontrol>(e, "unit")) {
        // The index is range-checked before the table is read. A stored level 0 is written as 1,
        // and an index outside the table gives 0.
        const int level = u->nowindex >= 0 && u->nowindex < static_cast<int>(g.defaultunit.size())
                              ? g.defaultunit[static_cast<size_t>(u->nowindex)].level + 1
                              : 0;
        unit["kind"] = u->nowindex + 1;
        unit["level"] = level;
        unit["hp"] = u->myhp;
        unit["maxhp"] = u->maxmyhp;
        unit["state"] = unitcontrol::StateName(u->unitstate);
        unit["alivecount"] = u->alivecount;
        unit["position"] = point(u->owner().position());
        unit["velocity"] = point(u->rigid2d ? u->rigid2d->velocity() : pb::vec2{});
        // Only active bullets are listed, each with its place in the pool, so slot numbers can
        // have gaps: with 0 and 2 in flight, the entries say slot 0 and slot 2.
        for (size_t i = 0; i < u->bullets.size(); ++i)
            if (u->bullets[i]->active_self()) shots.push_back({{"slot", i}, {"position", point(u->bullets[i]->position())}});
    }
    b["unit"] = std::move(unit);
    json monsters = json::array();
    json monshots = json::array();
    if (auto* mm = find<monstermgr>(e, "monstermgr")) {
        for (int i = 0; i < static_cast<int>(mm->monsterlist.size()); ++i) {
            monsterobj* m = mm->Slot(i);
            // An empty slot is skipped but still counted, so a monster keeps its slot number when
            // others before it are gone.
            if (!m) continue;
            monsters.push_back({{"slot", i},
                                {"kind", m->nowindex + 1},
                                {"boss", m->isboss},
                                {"hp", m->nowhp},
                                {"maxhp", m->maxhp},
                                {"atk", m->nowatk},
                                {"countdown", m->nowcooltime},
                                {"state", monsterobj::StateName(m->monstate)},
                                {"position", point(m->owner().position())}});
            // A projectile carries the slot of the monster that owns it, which ties it to that
            // monster's entry above.
            if (m->monbullet && m->monbullet->active_in_hierarchy())
                monshots.push_back({{"slot", i}, {"position", point(m->monbullet->position())}});
        }
    }
    b["monsters"] = std::move(monsters);
    json items = json::array();
    // An item needs both an active object and an itemobj component to be listed; the kind and
    // position come from the component.
    if (auto* im = find<itemmgr>(e, "itemmgr"))
        for (size_t i = 0; i < im->itemlist.size(); ++i)
            if (im->itemlist[i]->active_self())
                if (auto* io = im->itemlist[i]->get_component<itemobj>())
                    items.push_back({{"slot", i}, {"kind", itemobj::TypeName(io->itype)}, {"position", point(io->owner().position())}});
    b["items"] = std::move(items);
    b["unit_projectiles"] = std::move(shots);
    b["monster_projectiles"] = std::move(monshots);
    json numbers = json::array();
    if (auto* dn = find<damagenummgr>(e, "damagenummgr"))
        for (size_t i = 0; i < dn->damagelist.size(); ++i)
            if (dn->damagelist[i] && dn->damagelist[i]->owner().active_self())
                numbers.push_back({{"slot", i}, {"text", dn->damagelist[i]->text()}});
    b["damage_numbers"] = std::move(numbers);
    json pops = json::array();
    if (auto* dn = find<damagenummgr>(e, "damagenummgr"))
        for (size_t i = 0; i < dn->poplist.size(); ++i)
            if (dn->poplist[i] && dn->poplist[i]->owner().active_self())
                pops.push_back({{"slot", i}, {"text", dn->poplist[i]->text()}});
    b["pops"] = std::move(pops);
    // A missing hint and a hidden one both give an empty string, so the key's type never changes.
    b["hint"] = gm->readyhint && gm->readyhint->owner().active_self() ? gm->readyhint->text() : std::string{};
    // This is the tutorial image's opacity, not a flag: 0 means absent, hidden or fully
    // transparent.
    b["tutorial"] = pb::dump_number(gm->tuto && gm->tuto->owner().active_self() ? gm->tuto->tint().a : 0.0f);
    return b;
}

// Needs no scene object, so it gives the same keys in a menu as in a battle.
json progress_section() {
    const globalsingleton& g = globalsingleton::Instance();
    json p;
    p["cash"] = g.totalcash;
    p["energy"] = g.totalenergy;
    p["energynowtime"] = g.energynowtime;
    p["energyaddtime"] = g.energyaddtime;
    // The reference time read back, and the run's clock when it is fixed
    // (--now): a clock that follows the machine would make dumps differ.
    p["energynowtime_utc"] = pb::format_datetime_utc(g.energynowtime);
    // Both branches are wrapped in json because the conditional operator needs one common type.
    // The key is present either way, as null when the clock is not fixed.
    p["clock"] = pb::wall_clock_fixed() ? json(pb::format_utc(pb::wall_clock_now())) : json(nullptr);
    p["stage"] = g.nowstage + 1;
    p["wstate"] = g.wstate;
    p["unit"] = g.nowunit + 1;
    p["bestscore"] = g.bestscore;
    p["bestturn"] = g.bestturncount;
    p["totalscore"] = g.totalscore;
    p["monsterkills"] = g.totalmonsterkill;
    p["combos"] = g.totalcombook;
    json units = json::array();
    // A unit stored with index 0 and level 0 is written as unit 1, level 1; experience is written
    // as stored.
    for (const unitdata& u : g.defaultunit)
        units.push_back({{"unit", u.index + 1}, {"owned", u.isopen}, {"level", u.level + 1}, {"exp", u.nowexp}});
    p["units"] = std::move(units);
    json quests = json::array();
    for (const questdata& q : g.myquests)
        quests.push_back({{"kind", q.value1}, {"target", q.value2}, {"subject", q.value3}, {"progress", q.nowvalue},
                          {"reward", q.result}, {"done", q.iscelar}});
    p["quests"] = std::move(quests);
    // The language is written as the enum's number, so reordering that enum would change the
    // dumps.
    p["options"] = {{"music", g.isbgm}, {"sound", g.issfx}, {"highquality", g.ishighquality}, {"language", static_cast<int>(g.ltype)},
                    {"musicvolume", g.bgmvolume}, {"soundvolume", g.sfxvolume}, {"shake", g.isshake}, {"flashes", g.isflash},
                    {"fullscreen", g.isfullscreen}};
    return p;
}

}  // namespace

void RegisterBattleAutomation() {
    pb::register_dump_section("battle", [] {
        // A dump can be asked for when no engine exists; current() is reached only after exists()
        // has said yes.
        return pb::engine::exists() ? battle_section(pb::engine::current()) : json::object();
    });
    pb::register_dump_section("progress", [] { return progress_section(); });
    // Without a gamemgr the answer is false, not an error, so a script can start waiting before
    // the battle scene is up.
    pb::register_await_condition("player_turn", [](const pb::engine& e) {
        auto* gm = find<gamemgr>(e, "gamemgr");
        return gm && gm->IsPlayerTurnReady();
    });
    // Reads the shared turn state without looking for a gamemgr, and holds for game_enemyturn
    // only: game_enemyturnend already answers false.
    pb::register_await_condition("monsters_turn", [](const pb::engine&) {
        return globalsingleton::Instance().tstate == globalsingleton::game_enemyturn;
    });
    pb::register_await_condition("battle_over", [](const pb::engine& e) {
        auto* gm = find<gamemgr>(e, "gamemgr");
        return gm && gm->IsOver();
    });
}
