/*
 * Turns a press and release on the unit's collider into a launch through MouseUp, which takes the
 * pull from the guide's position and ignores the point passed in.
 */
#include "battle/unit/unitchilddrag.h"

#include "battle/gamemgr.h"
#include "battle/unit/unitcontrol.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "state/globalsingleton.h"

namespace {
// The collider's hooks fire whatever the turn: only the player's turn, unpaused, may aim.
bool may_aim(const unitcontrol* u) {
    return u && globalsingleton::Instance().tstate == globalsingleton::game_myturn &&
           !(u->gmgrsc && u->gmgrsc->IsPaused());
}
}  // namespace

pb::vec2 unitchilddrag::TouchWorld() const {
    return eng().main_camera().screen_to_world(eng().input().pointer_position());
}

void unitchilddrag::on_pointer_down() {
    startPos = TouchWorld();
    tracking = may_aim(unitsc);
}

void unitchilddrag::on_pointer_up() {
    // A pause or a change of turn can come between press and release, so may_aim is asked again.
    if (tracking && may_aim(unitsc)) unitsc->MouseUp(startPos);
    tracking = false;
}
