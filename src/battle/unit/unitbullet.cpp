/*
 * Carries one pooled shot from set-up to its end. bulletinit fixes lifetime, body and collider for
 * a kind, bulletflip restarts the clock at firing, and from then on the lifetime or a contact
 * finishes the shot. Both endings go through SetBulletEff, which deactivates the object, so that
 * the unit's search for an inactive shot can find it again, and hands attacktoken back to the
 * battle.
 */
#include "battle/unit/unitbullet.h"

#include <string>

#include "battle/gamemgr.h"
#include "battle/monster/monsterobj.h"
#include "battle/unit/unitcontrol.h"
#include "platform/render/fx/particles.h"
#include "platform/render/sprite.h"

void bulletobj::awake() {
    sp = owner().get_component<pb::sprite>();
    if (effpre) {
        pb::game_object& e = eng().instantiate(effpre, owner().name() + "eff");
        eff = e.get_component<pb::particle_emitter>();
    }
}

void bulletobj::bulletinit(int32_t num) {
    bulletnum = num;
    if (sp) sp->set_picture("bullet/unit/" + std::to_string(num + 1));
    pb::rigid_body* body = owner().body();
    auto* col = owner().get_component<pb::collider>();
    // Kind 6 changes material, gravity and rotation further down, so the common values go in
    // first; a shot set up again for another kind would otherwise keep them.
    if (col) col->set_material(pmats[0]);
    if (body) {
        body->set_gravity_scale(0.0f);
        body->set_freeze_rotation(true);
    }
    bool trigger = true;
    // endstyle decides which contacts end the shot early: 0 and 3 end at a monster or a wall, 2
    // and 4 at a monster but not a wall, 1 at neither, so kind 4 lasts its full 1.5 seconds.
    switch (num) {
        case 4: endtime = 1.5f; endstyle = 1; break;
        case 5: endtime = 2.0f; endstyle = 2; trigger = false; break;
        case 6:
            endtime = 3.0f;
            endstyle = 4;
            trigger = false;
            if (body) {
                body->set_gravity_scale(2.0f);
                body->set_freeze_rotation(false);
            }
            if (col) col->set_material(pmats[1]);
            break;
        case 7: endtime = 0.2f; endstyle = 3; break;
        default: endtime = 5.0f; endstyle = 0; break;
    }
    if (col) col->set_trigger(trigger);
}

void bulletobj::bulletflip(bool isflip) {
    flipped = isflip;
    if (sp) sp->set_flip_x(isflip);
    // A shot ended by a hit leaves tick part-way; 4 seconds left over from a kind 0 shot would cut
    // the next one to 1 second.
    tick = 0.0f;
}

void bulletobj::update() {
    const float dt = eng().time().delta;
    tick += dt;
    if (tick >= endtime) {
        tick = 0.0f;
        SetBulletEff(true);
        return;
    }
    if (bulletnum == 5) owner().set_rotation(owner().rotation() - 1500.0f * dt);
}

void bulletobj::on_contact_begin(const pb::contact_info& c) { Touch(c, false); }
void bulletobj::on_trigger_enter(const pb::contact_info& c) { Touch(c, true); }

void bulletobj::Touch(const pb::contact_info& c, bool trigger) {
    // An ended shot is already inactive, so a second contact in the same step deals no damage to
    // another monster.
    if (!owner().active_self()) return;
    if (c.other_tag == "bullet" || c.other_tag == "Player") return;
    if (c.other_tag == "monster") {
        auto* m = c.other->get_component<monsterobj>();
        if (!m) return;
        const pb::vec2 r = pb::rotate({1.0f, 0.0f}, owner().rotation());
        pb::vec2 push{r.x, -1.2f * r.y};
        if (flipped) push = -push;
        if (m->rigid2d) m->rigid2d->add_force(push * 300.0f);
        if (endstyle != 1) SetBulletEff(false);
        if (unitsc && unitsc->owner().active_in_hierarchy()) m->SetDamage(unitsc->nowatk);
        return;
    }
    if (!trigger) {
        if (endstyle == 1 || endstyle == 2) {
            if (unitsc) unitsc->SetWallEff(owner().position());
        } else if (endstyle != 4) {
            SetBulletEff(false);
        }
    } else if (endstyle != 1 && endstyle != 2 && endstyle != 4) {
        SetBulletEff(false);
    }
}

void bulletobj::SetBulletEff(bool isselfend) {
    // Two contacts in one step, or a lifetime running out in the frame of a
    // hit, must not end the same shot twice.
    if (!owner().active_self()) return;
    if (isselfend) {
        if (gmgrsc) gmgrsc->PlaySFX(sfxmgr::pop);
    } else {
        if (eff) {
            eff->owner().set_active(true);
            eff->play_at(owner().position());
        }
        if (gmgrsc) gmgrsc->PlaySFX(sfxmgr::hit);
    }
    owner().set_active(false);
    if (gmgrsc) gmgrsc->EndMyAttack(attacktoken);
}
