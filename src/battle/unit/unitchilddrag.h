#pragma once
// Touch receiver on the unit's child collider: a press on the unit itself
// drags the aiming guide (pull limited to 0.6) and a release launches.
#include "platform/core/behaviour.h"
#include "platform/base/math.h"

class unitcontrol;

class unitchilddrag : public pb::behaviour {
public:
    pb::vec2 startPos{};
    unitcontrol* unitsc = nullptr;

    void start() override;
    void on_pointer_down() override;
    void on_pointer_drag() override;
    void on_pointer_up() override;

private:
    pb::vec2 TouchWorld() const;
    bool tracking = false;  // the press began in the player's turn
};
