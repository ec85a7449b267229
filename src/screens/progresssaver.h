#pragma once
// Saves the player's progress when the app goes to the background (focus lost,
// minimised): a process killed there keeps what was earned or chosen.
#include "platform/behaviour.h"
#include "platform/engine.h"

class progresssaver : public pb::behaviour {
public:
    void on_app_pause(bool paused) override;

protected:
    void awake() override;
};

// The one "progresssaver" of the process, created on the first call.
progresssaver& EnsureProgressSaver(pb::engine& e);
