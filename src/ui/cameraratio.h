#pragma once
// Sizes the main camera, before the first frame, so that the visible width is
// 12.8 world units on any screen shape; the visible height follows the screen.
#include "platform/behaviour.h"

namespace pb {
struct camera;
}

class CameraRatio : public pb::behaviour {
public:
    void start() override;
    // Orthographic size (half the visible height) for a screen in pixels:
    // (h / (w / 18)) / 9 * 3.2, that is 6.4 * h / w.
    static float OrthoSize(float screenwidth, float screenheight);

private:
    pb::camera* mainCamera = nullptr;
};
