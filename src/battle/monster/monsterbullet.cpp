/*
 * Launches a monster's projectile and settles what it hits. SetBullet() fires straight at the unit
 * and SetBullet2() throws in an arc, both reusing the monster's one bullet object. The contact
 * handler applies damage or a guard, then SetBulletEff() switches the bullet off and tells its
 * monster that the attack is over.
 */
#include "battle/monster/monsterbullet.h"

#include <cmath>
#include <string>

#include "battle/gamemgr.h"
#include "battle/monster/monsterobj.h"
#include "battle/unit/unitcontrol.h"
#include "platform/base/random.h"
#include "platform/core/physics.h"
#include "platform/render/fx/particles.h"
#include "platform/render/sprite.h"
#include "state/globalsingleton.h"

// ---------------------------------------------------------------------------
// Firing (monsterobj)
// ---------------------------------------------------------------------------

float monsterobj::GetAngle(pb::vec2 vstart, pb::vec2 vend) {
    // The result is in degrees, from -180 to 180: a target straight above gives 90, one straight
    // to the left 180.
    const pb::vec2 d = vend - vstart;
    return std::atan2(d.y, d.x) * 57.29578f;
}

void monsterobj::SetBullet() {
    if (!monbullet || !monbullet->body()) return;
    pb::rigid_body& body = *monbullet->body();
    // The same body flies every time, so old speed must go before the new force is added.
    body.set_velocity({0.0f, 0.0f});
    body.set_gravity_scale(0.0f);
    monbullet->set_position(owner().position());
    monbullet->set_active(true);
    // Without a unit the shot goes left, since the target is then one unit to the left of the
    // monster.
    const pb::vec2 target = unitsc ? unitsc->owner().position() : owner().position() + pb::vec2{-1.0f, 0.0f};
    const float a = pb::deg_to_rad(GetAngle(owner().position(), target));
    // The direction has length one, so the push is 500 however far away the target is.
    body.add_force(pb::vec2{std::cos(a), std::sin(a)} * 500.0f);
    monbullet->set_rotation(owner().rotation());
    if (bulletsp && sp) bulletsp->set_flip_x(sp->flip_x());
}

void monsterobj::SetBullet2() {
    if (!monbullet || !monbullet->body()) return;
    pb::rigid_body& body = *monbullet->body();
    body.set_velocity({0.0f, 0.0f});
    body.set_gravity_scale(1.0f);
    monbullet->set_position(owner().position());
    monbullet->set_active(true);
    const globalsingleton& g = globalsingleton::Instance();
    // These powers stand in when nowindex has no row in the table.
    float xpower = 200.0f, ypower = 300.0f;
    if (nowindex >= 0 && nowindex < static_cast<int32_t>(g.defaultmonster.size())) {
        xpower = g.defaultmonster[nowindex].xpower;
        ypower = g.defaultmonster[nowindex].ypower;
    }
    // Each throw uses 60 to 100 percent of the power: an xpower of 200 gives 120 to 200.
    const float rx = pb::rng().range(0.6f * xpower, xpower);
    const float ry = pb::rng().range(0.6f * ypower, ypower);
    const bool flipped = sp && sp->flip_x();
    // IsMonsterAttack() flips the picture when the unit is on the left, so a negative x throws
    // towards it.
    body.add_force({flipped ? -rx : rx, ry});
    if (bulletsp) bulletsp->set_flip_x(flipped);
}

// ---------------------------------------------------------------------------
// The projectile
// ---------------------------------------------------------------------------

void monbulletobj::awake() {
    if (effpre) {
        pb::game_object& e = eng().instantiate(effpre, "monbulleteff");
        eff = e.get_component<pb::particle_emitter>();
    }
}

void monbulletobj::bulletinit(int32_t num) {
    sp = owner().get_component<pb::sprite>();
    if (sp) sp->set_picture("bullet/monster/" + std::to_string(num + 1));
}

void monbulletobj::on_trigger_enter(const pb::contact_info& c) {
    // An earlier contact may already have ended this shot; a second one must not hit again.
    if (!owner().active_self()) return;
    if (c.other_tag == "monster") return;
    if (c.other_tag != "Player") {
        SetBulletEff();
        return;
    }
    // dx is the horizontal flight direction for the knock-back. An unrotated, flipped bullet gives
    // -1, so the unit is pushed with {-150, 200}.
    float dx = pb::rotate({1.0f, 0.0f}, owner().rotation()).x;
    if (sp && sp->flip_x()) dx = -dx;
    // The hit lands before the attack is reported over: a report that ends
    // the monsters' turn must not come before the damage of that turn.
    const bool owneractive = monsc && monsc->owner().active_in_hierarchy();
    if (owneractive)
        if (unitcontrol* unit = gmgrsc ? gmgrsc->ActiveUnit() : nullptr) {
            // Opposite flips mean that bullet and unit face each other, which is what the guard
            // needs.
            const bool facing = sp && sp->flip_x() != unit->GetFlipX();
            if (unit->ukind == unitcontrol::unit_9 && facing) {
                if (gmgrsc) gmgrsc->PlaySFX(sfxmgr::guard);
                unit->SetGuardEff(owner().position());
            } else {
                unit->dmglength = {dx * 150.0f, 200.0f};
                unit->SetDamage(monsc->nowatk);
            }
        }
    SetBulletEff();
}

void monbulletobj::SetBulletEff() {
    if (!owner().active_self()) return;
    if (eff) {
        eff->owner().set_active(true);
        eff->play_at(owner().position());
    }
    // Switched off before the report, so a further call stops at the check above.
    owner().set_active(false);
    if (gmgrsc) gmgrsc->PlaySFX(sfxmgr::hit);
    if (monsc) monsc->EndAttack();
}
