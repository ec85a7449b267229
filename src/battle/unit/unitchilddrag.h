#pragma once
// Release receiver on the unit's child collider. The aiming guide is dragged
// by the unit's screen-wide handler alone (pull limited to 1.2, once a frame);
// a press that began on the unit itself launches here on release, in the
// pointer hooks before the frame's physics step, as a launch from the unit
// always has.
#include "platform/base/math.h"
#include "platform/core/behaviour.h"

class unitcontrol;

class unitchilddrag : public pb::behaviour {
public:
    pb::vec2 startPos{};
    unitcontrol* unitsc = nullptr;  // wired by the scene

    void on_pointer_down() override;
    void on_pointer_up() override;

private:
    pb::vec2 TouchWorld() const;
    bool tracking = false;  // the press began in the player's turn
};
