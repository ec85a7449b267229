#pragma once
// Switches the decorative lights off, before the first frame, when the game
// runs in low quality; high quality leaves them as the scene made them. The
// option therefore takes effect from the next scene start.
#include <vector>

#include "platform/core/behaviour.h"

namespace pb {
class game_object;
}

class qualitymgr : public pb::behaviour {
public:
    std::vector<pb::game_object*> lights;  // set by the scene
    void start() override;
};
