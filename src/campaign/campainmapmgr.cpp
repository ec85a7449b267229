#include "campaign/campainmapmgr.h"

#include <algorithm>
#include <string>

#include "campaign/campainmgr.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/sprite.h"
#include "state/globalsingleton.h"
#include "state/stagedata.h"
#include "ui/object_names.h"

void campainmapmgr::start() {
    const pb::game_object& o = owner();
    const int32_t nowstage = globalsingleton::Instance().nowstage;
    walklength_at_start = walklength;
    sprites.assign(o.child_count(), nullptr);
    for (size_t i = 0; i < o.child_count(); ++i) {
        sprites[i] = o.child(i)->get_component<pb::sprite>();
        const stagedata* row = campainmgr::StageRow(nowstage + static_cast<int32_t>(i) - 1);
        if (row && sprites[i]) sprites[i]->set_picture("campainmap/" + std::to_string(row->worldbgkind));
    }
}

void campainmapmgr::update() {
    globalsingleton& g = globalsingleton::Instance();
    if (g.realwstate != globalsingleton::real_run) return;
    const pb::game_object& o = owner();
    const pb::game_object* screen = pb::find_object(objectnames::campainmgr);
    const campainmgr* walk = screen ? screen->get_component<campainmgr>() : nullptr;
    // Never past the arrival: a hurried walk ends where an unhurried one does.
    const float step = std::min(eng().time().delta * scrollspeed * (walk ? walk->walkpace : 1.0f), std::max(walklength, 0.0f));
    for (size_t i = 0; i < o.child_count(); ++i) {
        pb::game_object* c = o.child(i);
        c->set_local_position({c->local_position().x - step, c->local_position().y});
    }
    walklength -= step;
    if (walklength > 0.0f) return;
    if (o.child_count() > 2) {
        // The new stage's tile at the origin and its neighbours laid exactly
        // beside it, as a fresh visit shows them: the tile just passed stays on
        // the left, and the one that scrolled off the left comes round on the
        // right as the stage after the new one (a wide window sees both sides).
        o.child(2)->set_local_position({0.0f, 0.0f});
        o.child(1)->set_local_position({-walklength_at_start, o.child(1)->local_position().y});
        o.child(0)->set_local_position({walklength_at_start, o.child(0)->local_position().y});
        const stagedata* after = campainmgr::StageRow(g.nowstage + 1);
        if (sprites.size() > 2 && sprites[0] && sprites[2])
            sprites[0]->set_picture(after ? "campainmap/" + std::to_string(after->worldbgkind) : sprites[2]->picture());
    }
    g.realwstate = globalsingleton::real_stop;
    if (pb::game_object* m = pb::find_object(objectnames::campainmgr))
        if (auto* mgr = m->get_component<campainmgr>()) {
            mgr->LoadUnitIdle();
            mgr->SetBottom(true);
            mgr->SetWeather();
        }
}
