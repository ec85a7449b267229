#pragma once
// Saves the player's progress when the game is left: as it quits and when the
// app goes to the background (focus lost, minimised), so a process killed
// there keeps what was earned or chosen.
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"

// Saves everything, if this run restored progress from the store (a sandbox or
// gallery run writes nothing). The stage and unit picked on the command line
// for a direct battle are the run's, not the player's: the stored ones stay.
void SaveLeavingProgress();

class progresssaver : public pb::behaviour {
public:
    void on_app_pause(bool paused) override;

protected:
    void awake() override;
};

// The one "progresssaver" of the process, created on the first call.
progresssaver& EnsureProgressSaver(pb::engine& e);
