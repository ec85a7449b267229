/*
 * Moves the children left each frame and, after the whole pass, puts one that reached the limit
 * behind its cyclic predecessor, using the spacing measured in awake().
 */
#include "ui/scrollmgr.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "state/globalsingleton.h"

void scrollmgr::awake() {
    // With fewer than two children there is nothing to measure and the gap stays 1.
    const pb::game_object& o = owner();
    if (o.child_count() >= 2) xposgap = o.child(1)->position().x - o.child(0)->position().x;
}

void scrollmgr::update() {
    if (globalsingleton::Instance().realwstate != globalsingleton::real_run) return;
    const pb::game_object& o = owner();
    const int32_t count = static_cast<int32_t>(o.child_count());
    if (count == 0) return;
    const float step = eng().time().delta * scrollspeed;
    for (int32_t i = 0; i < count; ++i) {
        pb::game_object* c = o.child(static_cast<size_t>(i));
        pb::vec2 p = c->position();
        p.x -= step;
        c->set_position(p);
        if (p.x <= endxpos) {
            nowindex = i;
            // Adding count keeps the remainder from going negative: with three children, child 0
            // lines up behind (0 - 1 + 3) % 3 = 2.
            nextindex = (i - 1 + count) % count;
            isnext = true;
        }
    }
    // Only the last child to leave this frame moves; others follow on later frames.
    if (isnext) {
        // Done after the loop, when every child has taken this frame's step, so the gap comes out
        // exact.
        isnext = false;
        pb::game_object* leaving = o.child(static_cast<size_t>(nowindex));
        const pb::game_object* last = o.child(static_cast<size_t>(nextindex));
        leaving->set_position({last->position().x + xposgap, leaving->position().y});
    }
}
