/*
 * Dresses the map's monsters for one stage and scrolls them towards the walking unit until each is
 * knocked away. While realwstate is real_run, update moves them by the same walkpace the
 * backgrounds use, and one that reaches k_knockx is passed to Knock. Knock hands it to physics by
 * raising its gravity scale, and that scale is also the mark by which update leaves it alone
 * afterwards.
 */
#include "campaign/campainmonstermgr.h"

#include <algorithm>
#include <string>

#include "campaign/campainmgr.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/physics.h"
#include "platform/render/fx/particles.h"
#include "platform/render/sprite.h"
#include "platform/ui/tween.h"
#include "state/globalsingleton.h"
#include "state/stagedata.h"
#include "ui/object_names.h"

void campainmonstermgr::start() {
    const pb::game_object& o = owner();
    const stagedata* row = campainmgr::StageRow(globalsingleton::Instance().nowstage + monstermgrindex);
    if (!row) {
        for (size_t i = 0; i < o.child_count(); ++i) o.child(i)->set_active(false);
        return;
    }
    // The smaller of the two counts wins: three waves on an object with five children dress the
    // first three. The clamp bounds the index into mobkinds.
    const size_t shown = std::min(o.child_count(), static_cast<size_t>(std::clamp(row->mobcount, 0, stagedata::MAXWAVES)));
    for (size_t i = 0; i < shown; ++i) {
        pb::game_object* c = o.child(i);
        c->set_active(true);
        if (auto* s = c->get_component<pb::sprite>()) s->set_picture("monsters/" + std::to_string(row->mobkinds[i]) + "/1");
    }
}

void campainmonstermgr::update() {
    if (globalsingleton::Instance().realwstate != globalsingleton::real_run) return;
    const pb::game_object& o = owner();
    const pb::game_object* m = pb::find_object(objectnames::campainmgr);
    const campainmgr* mgr = m ? m->get_component<campainmgr>() : nullptr;
    const float step = eng().time().delta * scrollspeed * (mgr ? mgr->walkpace : 1.0f);
    for (size_t i = 0; i < o.child_count(); ++i) {
        pb::game_object* c = o.child(i);
        auto* body = c->active_self() ? c->get_component<pb::rigid_body>() : nullptr;
        // The null test matters to Knock as well, which uses the body without checking it again.
        if (!body || body->gravity_scale() != 0.0f) continue;  // hidden, or already knocked away
        c->set_position({c->position().x - step, c->position().y});
        if (c->position().x <= k_knockx) Knock(*c);
    }
}

void campainmonstermgr::Knock(pb::game_object& mob) {
    pb::random_source& r = pb::rng();
    auto* body = mob.get_component<pb::rigid_body>();
    // From here on update skips this monster, so it is knocked only once and its flight is not
    // overwritten by the scroll.
    body->set_gravity_scale(k_knockgravity);
    // Both ranges are positive, so the push is always against the leftward scroll and upwards.
    const float fx = r.range(200.0f, 600.0f);
    const float fy = r.range(300.0f, 700.0f);
    body->add_force({fx, fy});
    body->add_torque(r.range(-600.0f, -300.0f));
    if (colleff) colleff->play();
    if (auto* tw = mob.get_component<pb::scale_tween>()) {
        const float grow = r.range(1.0f, 5.0f);
        tw->set_to(grow, grow, 1.0f);
        tw->duration = r.range(1.0f, 3.0f);
        tw->set_enabled(true);
        tw->restart();
    }
    ++knocked;
    // The slow motion and shake belong to the screen manager; without one the monster still flies
    // off.
    if (pb::game_object* m = pb::find_object(objectnames::campainmgr))
        if (auto* mgr = m->get_component<campainmgr>()) mgr->SetDamageCameraEff();
    PlaySFX(sfxmgr::combo);
}
