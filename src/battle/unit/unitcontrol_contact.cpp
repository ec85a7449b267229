// The unit's contacts and hit points: landing, bounces, items, monsters,
// combos, being hurt, healing, death, revival and the camera effects.
#include <algorithm>
#include <cmath>

#include "battle/battlerules.h"
#include "battle/gamemgr.h"
#include "battle/itemobj.h"
#include "battle/monster/monsterobj.h"
#include "battle/unit/unitcontrol.h"
#include "platform/base/random.h"
#include "platform/render/fx/camera_effects.h"
#include "platform/render/fx/particles.h"
#include "platform/render/sprite.h"
#include "platform/ui/ui_widgets.h"
#include "scenes/game_values.h"
#include "state/globalsingleton.h"
#include "state/saturate.h"
#include "ui/battlepopups.h"
#include "ui/object_names.h"
#include "ui/timescale.h"

namespace {

// 0.3 x maxhp and the like: a float product, raised to at least 1, truncated.
int32_t heal_amount(float fraction, int32_t maxhp) {
    // The volatile store rounds the product to a float before the truncation, so extra precision
    // cannot cost a point: 0.02f times 200 lies just under 4, rounds to 4.0f and gives 4, where a
    // wider intermediate would give 3.
    volatile float h = fraction * static_cast<float>(maxhp);
    return sat_trunc(std::max(static_cast<float>(h), 1.0f));
}

}  // namespace

// The landing test comes first and ends the call, so a landing does not reach the bounce, item and
// monster steps below. While iscollision is false, contacts are ignored.
void unitcontrol::on_contact_begin(const pb::contact_info& c) {
    if (!iscollision) return;
    const pb::vec2 me = owner().position();
    if (battlerules::IsLanding(c, me)) {
        // A landing contact is dropped, without a bounce sound either, when the unit already idles
        // or beforevectocityy is still above zero.
        if (unitstate == unit_idle || beforevectocityy > 0.0f) return;
        Land(c);
        return;
    }
    if (gmgrsc) gmgrsc->PlaySFX(sfxmgr::bounce);
    HideAimLines();
    if (sp && rigid2d) sp->set_flip_x(rigid2d->velocity().x < 0.0f);
    if (isslowtime) ShowAimLineForFacing();

    globalsingleton& g = globalsingleton::Instance();
    if (c.other_tag == "item") {
        if (unitstate == unit_dead) return;
        auto* item = c.other->get_component<itemobj>();
        if (!item) return;
        switch (item->getitem()) {
            case itemobj::item_hp:
                g.CheckQuest(quest_kind::heal_item, -1);
                g.CheckQuest(quest_kind::heal_item_by_unit, nowindex);
                break;
            case itemobj::item_cash:
                g.CheckQuest(quest_kind::cash_item, -1);
                g.CheckQuest(quest_kind::cash_item_by_unit, nowindex);
                if (gmgrsc) gmgrsc->PlaySFX(sfxmgr::cube);
                break;
            case itemobj::item_ad:
                // Set before the request, so the value is in place however soon the ad answers.
                g.rewardtype = 1;
                if (pb::game_object* v = pb::find_object(objectnames::videoadsmgr))
                    if (auto* req = v->get_component<videorequesterbase>()) req->ShowRewardedAd(0);
                break;
        }
        return;
    }
    if (c.other_tag == "monster" && unitstate != unit_dead) {
        auto* m = c.other->get_component<monsterobj>();
        if (!m || m->monstate == monsterobj::mon_dead) return;
        // Three cases: a monster in mon_damage deals nothing and is struck; one in mon_attack
        // hurts the unit and is not struck; in other live states both take a hit.
        bool strike = true;
        if (m->monstate != monsterobj::mon_damage) {
            // dmglength has to be set before SetDamage, because the change to unit_damage inside
            // it applies the knock-back.
            dmglength = {pb::rng().range(0, 2) == 0 ? -150.0f : 150.0f, 200.0f};
            SetDamage(m->nowatk);
            if (m->monstate == monsterobj::mon_attack) strike = false;
        }
        if (strike) {
            int32_t d = nowatk;
            // A unit not in unit_damage at this point scores a combo, as when the monster was
            // still in mon_damage and dealt nothing: with nowatk 7 the strike is 14. Otherwise it
            // is the plain 7.
            if (unitstate != unit_damage) {
                SetWowCameraEff();
                if (gmgrsc) gmgrsc->PlaySFX(sfxmgr::combo);
                g.totalcombook = sat_add(g.totalcombook, 1);
                d = sat_mul(2, nowatk);
                ShowComboTag();
            }
            m->SetDamage(d);
            if (m->rigid2d) m->rigid2d->add_force({0.0f, 100.0f});
        }
        PlayEff(0, owner().position());
    }
}

void unitcontrol::Land(const pb::contact_info& c) {
    if (gmgrsc) gmgrsc->PlaySFX(sfxmgr::step);
    if (rigid2d) {
        // A kinematic body is not moved by gravity or forces, so the unit stays where it is put
        // until its type changes again.
        rigid2d->set_type(pb::body_type::kinematic);
        rigid2d->set_velocity({0.0f, 0.0f});
        rigid2d->set_angular_velocity(0.0f);
    }
    owner().set_rotation(0.0f);
    owner().set_position({owner().position().x, battlerules::UnitStandY(c.other_position.y)});
    if (unitstate == unit_dead) return;
    SetUnitState(unit_idle);
    if (globalsingleton::Instance().tstate == globalsingleton::game_myturnend && gmgrsc) {
        // The flight is one pending action: a second landing in the same turn
        // (after a knock-back) only lets the turn move on if nothing is left.
        if (flightpending) {
            // Cleared before the call, so a landing that follows from it cannot end the same
            // flight token twice.
            flightpending = false;
            gmgrsc->EndMyAttack(flighttoken);
        } else {
            gmgrsc->EndMyAttack(0);
        }
    }
}

// Unlike Land, this keeps the height and does not call EndMyAttack: the pending flight is simply
// dropped, so the caller has to see to the turn itself.
void unitcontrol::ForceRest() {
    if (rigid2d) {
        rigid2d->set_type(pb::body_type::kinematic);
        rigid2d->set_velocity({0.0f, 0.0f});
        rigid2d->set_angular_velocity(0.0f);
    }
    owner().set_rotation(0.0f);
    if (unitstate == unit_dead) return;
    SetUnitState(unit_idle);
    flightpending = false;
}

void unitcontrol::SetDamage(int32_t atk) {
    if (unitstate == unit_dead) return;
    // monatk must be rolled before the state change, which takes the hit from it; myhp is read
    // only afterwards.
    monatk = battlerules::DamageRoll(atk);
    SetUnitState(unit_damage);
    if (myhpbar) myhpbar->set_value(static_cast<float>(myhp) / static_cast<float>(std::max(1, maxmyhp)), false);
    if (myhp > 0) {
        SetDamageCameraEff();
        return;
    }
    // The hit was taken above (hit points, number, knock-back, sound); the
    // death only changes the state, so nothing is counted twice.
    unitstate = unit_dead;
    firsttick = 0.0f;
    isidle1 = true;
    // alivecount steps from 1 to 0 to -1: the first death opens the alive popup, the second the
    // game over popup, and later ones open nothing.
    if (alivecount == 1) {
        if (pb::game_object* o = pb::find_object(objectnames::alivepopup))
            if (auto* p = o->get_component<baseui>()) p->SetOpenPopUp();
        alivecount = 0;
    } else if (alivecount == 0) {
        if (pb::game_object* o = pb::find_object(objectnames::gameoverpopup))
            if (auto* p = o->get_component<resultpopupbase>()) {
                p->isclear = false;
                p->SetOpenPopUp();
            }
        alivecount = -1;
    }
}

void unitcontrol::AddUnitHP(int32_t addstate) {
    if (unitstate == unit_dead) return;
    // With maxmyhp 200 the three cases heal 60, 4 and 100. Another addstate gives the fraction 0,
    // which heal_amount still raises to 1 point.
    const float fraction = addstate == 0 ? 0.3f : addstate == 1 ? 0.02f : addstate == 2 ? 0.5f : 0.0f;
    const int32_t h = heal_amount(fraction, maxmyhp);
    myhp = std::min(sat_add(myhp, h), maxmyhp);
    if (myhpbar) myhpbar->set_value(static_cast<float>(myhp) / static_cast<float>(std::max(1, maxmyhp)), false);
    PlayEff(2, owner().position());
    if (gmgrsc) gmgrsc->PlaySFX(sfxmgr::heal);
}

void unitcontrol::AliveUnit() {
    if (effs[3]) {
        effs[3]->owner().set_active(true);
        effs[3]->play_at(owner().position());
    }
    // alivecount is not restored, so the next death leads to the game over popup. Hit points are
    // filled before the state changes.
    myhp = maxmyhp;
    SetUnitState(unit_idle);
    if (myhpbar) myhpbar->set_value(1.0f, false);
}

void unitcontrol::SetGuardEff(pb::vec2 pos) { PlayEff(4, pos); }

void unitcontrol::SetWallEff(pb::vec2 pos) {
    PlayEff(wallcount, pos);
    // Slots 5 to 9 are used in turn (9 is followed by 5), so a new wall hit does not take over the
    // effect of the one before.
    wallcount = wallcount + 1 > 9 ? 5 : wallcount + 1;
}

void unitcontrol::ShowComboTag() {
    const pb::vec2 p = owner().position();
    if (gmgrsc) gmgrsc->events.report({.what = battle_event::combo, .at = {p.x, p.y + 1.1f}});
}

void unitcontrol::SetWowCameraEff() {
    timescale::of(eng()).set(timescale::hitstop, 0.01f);
    if (auto* fx = pb::camera_effects::find(eng())) fx->white_flash.enable();
    start_routine(WowCameraE());
}

pb::routine unitcontrol::WowCameraE() {
    co_await pb::wait_seconds(0.005f);
    if (auto* fx = pb::camera_effects::find(eng())) fx->white_flash.disable();
    timescale::of(eng()).release(timescale::hitstop);
}

void unitcontrol::SetDamageCameraEff() {
    if (auto* fx = pb::camera_effects::find(eng())) {
        fx->shake.strength = gamevalues::shake_strength;
        fx->shake.duration = 0.0f;
        fx->shake.enable();
        fx->colour_flash.enable();
    }
    start_routine(DamageCameraE());
}

pb::routine unitcontrol::DamageCameraE() {
    co_await pb::wait_seconds(0.2f);
    if (auto* fx = pb::camera_effects::find(eng())) {
        fx->shake.disable();
        fx->colour_flash.disable();
    }
}
