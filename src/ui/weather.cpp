/*
 * Turns a weather number into one enabled camera effect and never disables another, so calls with
 * different kinds add up.
 */
#include "ui/weather.h"

#include "platform/render/fx/camera_effects.h"

void SwitchOnWeather(pb::camera_effects& fx, int32_t weatherkind) {
    switch (weatherkind) {
        case 1: fx.rain.enable(); break;
        case 2: fx.snow.enable(); break;
        case 3: fx.blizzard.enable(); break;
        case 4:
            fx.grading.preset = 2;
            fx.grading.enable();
            break;
        // Shares the grading effect with kind 4, so the later call's preset replaces the earlier
        // one.
        case 5:
            fx.grading.preset = 1;
            fx.grading.enable();
            break;
        default: break;
    }
}
