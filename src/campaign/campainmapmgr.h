#pragma once
// The world backgrounds of the campaign map: child i shows stage nowstage + i − 1
// (child 0 the previous stage, 1 the current one, centred, 2 the next). While
// the map walks (realwstate real_run) they scroll left until child 2 reaches
// the origin; then the walk ends and the screen shows the new stage, with
// child 1 beside it on the left and child 0 come round on the right showing
// the stage after it.
//
// The children stand 12.8 apart (the walk length), in the object's own
// frame: the object itself may sit higher or lower to frame the art. A child
// whose stage is outside the table keeps its scene picture.
#include <vector>

#include "platform/core/behaviour.h"

namespace pb {
class sprite;
}

class campainmapmgr : public pb::behaviour {
public:
    float scrollspeed = 1.0f;   // world units per second
    float walklength = 12.8f;   // world units still to scroll
    std::vector<pb::sprite*> sprites;
    float walklength_at_start = 12.8f;  // the spacing of the tiles

    void start() override;
    void update() override;
};
