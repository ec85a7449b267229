#include "screens/progresssaver.h"

#include "platform/game_object.h"
#include "state/globalsingleton.h"

void progresssaver::awake() { eng().dont_destroy_on_load(owner()); }

void progresssaver::on_app_pause(bool paused) {
    // A failed save is logged by the store; the game plays on.
    if (paused) (void)globalsingleton::Instance().SaveAll();
}

progresssaver& EnsureProgressSaver(pb::engine& e) {
    for (pb::game_object* o : e.objects())
        if (o->name() == "progresssaver")
            if (auto* s = o->get_component<progresssaver>()) return *s;
    return e.create_object("progresssaver").add_component<progresssaver>();
}
