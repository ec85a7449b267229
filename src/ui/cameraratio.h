#pragma once
// Sizes the main camera, before the first frame, so that the visible width is
// 12.8 world units on any screen shape and the height follows the screen, but
// never shows less than the arena's 7.2 in height: a screen wider than 16:9
// shows more at the sides instead of cutting off the ceiling and the ground.
#include "platform/core/behaviour.h"

namespace pb {
struct camera;
}

class CameraRatio : public pb::behaviour {
public:
    void start() override;
    // Orthographic size (half the visible height) for a screen in pixels:
    // (h / (w / 18)) / 9 * 3.2, that is 6.4 * h / w, and at least 3.6; 0 for an empty screen.
    static float OrthoSize(float screenwidth, float screenheight);

private:
    pb::camera* mainCamera = nullptr;
};
