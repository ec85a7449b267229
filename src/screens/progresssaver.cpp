#include "screens/progresssaver.h"

#include <cstdint>

#include "platform/app/app.h"
#include "platform/core/game_object.h"
#include "platform/io/key_value_store.h"
#include "state/globalsingleton.h"

void SaveLeavingProgress() {
    globalsingleton& g = globalsingleton::Instance();
    if (!g.isloaded) return;
    // The save writes the stored stage and unit (a stage won in the run is
    // stored already); the battle goes on with the run's.
    const pb::app_options& o = pb::current_app_options();
    const int32_t runstage = g.nowstage, rununit = g.nowunit;
    if (o.stage > 0) g.nowstage = pb::progress_store().get_int("nowstage", g.nowstage);
    if (o.unit > 0) g.nowunit = pb::progress_store().get_int("nowunit", g.nowunit);
    // A failed save is logged by the store; the game goes on.
    (void)g.SaveAll();
    g.nowstage = runstage;
    g.nowunit = rununit;
}

void progresssaver::awake() { eng().dont_destroy_on_load(owner()); }

void progresssaver::on_app_pause(bool paused) {
    if (paused) SaveLeavingProgress();
}

progresssaver& EnsureProgressSaver(pb::engine& e) {
    for (pb::game_object* o : e.objects())
        if (o->name() == "progresssaver")
            if (auto* s = o->get_component<progresssaver>()) return *s;
    return e.create_object("progresssaver").add_component<progresssaver>();
}
