#include "ui/cameraratio.h"

#include "platform/camera.h"
#include "platform/engine.h"

float CameraRatio::OrthoSize(float screenwidth, float screenheight) {
    if (!(screenwidth > 0.0f) || !(screenheight > 0.0f)) return 0.0f;
    return (screenheight / (screenwidth / 18.0f)) / 9.0f * 3.2f;
}

void CameraRatio::start() {
    mainCamera = &eng().main_camera();
    // A zero-sized screen (a minimised window) keeps the size it has.
    if (const float size = OrthoSize(mainCamera->screen_w, mainCamera->screen_h); size > 0.0f)
        mainCamera->ortho_size = size;
}
