#pragma once
// Asks for the player's frame rate (60 by default) and a screen that never
// dims or sleeps, once, when created; the settings stay for the whole process.
#include "platform/core/behaviour.h"

class FrameStatic : public pb::behaviour {
public:
    static constexpr int k_targetframerate = 60;  // frames per second
    void awake() override;
};
