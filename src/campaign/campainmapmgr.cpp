#include "campaign/campainmapmgr.h"

#include <string>

#include "campaign/campainmgr.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/sprite.h"
#include "state/globalsingleton.h"
#include "state/stagedata.h"

void campainmapmgr::start() {
    const pb::game_object& o = owner();
    const int32_t nowstage = globalsingleton::Instance().nowstage;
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
    const float step = eng().time().delta * scrollspeed;
    for (size_t i = 0; i < o.child_count(); ++i) {
        pb::game_object* c = o.child(i);
        c->set_local_position({c->local_position().x - step, c->local_position().y});
    }
    walklength -= step;
    if (walklength > 0.0f) return;
    if (o.child_count() > 2) o.child(2)->set_local_position({0.0f, 0.0f});
    g.realwstate = globalsingleton::real_stop;
    if (pb::game_object* m = pb::find_object("campainmgr"))
        if (auto* mgr = m->get_component<campainmgr>()) {
            mgr->LoadUnitIdle();
            mgr->SetBottom(true);
            mgr->SetWeather();
        }
}
