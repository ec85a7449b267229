#include "ui/cameraratio.h"

#include "platform/core/camera.h"
#include "platform/core/engine.h"

namespace {
// The arena: 12.8 across, 7.2 from the ground's foot to the ceiling.
constexpr pb::vec2 k_arena{12.8f, 7.2f};
}  // namespace

float CameraRatio::OrthoSize(float screenwidth, float screenheight) {
    if (!(screenwidth > 0.0f) || !(screenheight > 0.0f)) return 0.0f;
    return pb::camera::ortho_to_keep(k_arena, screenwidth, screenheight);
}

void CameraRatio::start() {
    mainCamera = &eng().main_camera();
    // Kept by the camera, so a resized window is fitted the same way.
    mainCamera->fit_area(k_arena);
}
