#pragma once
// An endless horizontal strip of its children: while the campaign map walks
// (globalsingleton.realwstate is real_run) every child moves left; a child at
// or left of endxpos is lined up behind the child before it in cyclic order.
// The children stand evenly spaced, left to right in child order (at least two).
#include <cstdint>

#include "platform/core/behaviour.h"

class scrollmgr : public pb::behaviour {
public:
    float scrollspeed = 1.0f;  // leftward speed, world units per second
    float endxpos = -12.8f;    // world x at or left of which a child leaves the strip

    void awake() override;
    void update() override;

private:
    float xposgap = 1.0f;  // distance between neighbouring children, measured at creation
    int32_t nextindex = 0;  // child to line up behind
    int32_t nowindex = 0;   // child that left the strip
    bool isnext = false;    // a child left the strip this frame
};
