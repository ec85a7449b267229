#include "platform/display.h"

#include <SDL.h>

namespace pb {

namespace {
int g_target_fps = 0;
bool g_sleep_allowed = true;
}  // namespace

void set_target_frame_rate(int fps) { g_target_fps = fps > 0 ? fps : 0; }
int target_frame_rate() { return g_target_fps; }

void set_screen_sleep(bool allowed) {
    g_sleep_allowed = allowed;
    apply_display_settings();
}
bool screen_sleep_allowed() { return g_sleep_allowed; }

void apply_display_settings() {
    // Without video (headless, tests) there is no screen to keep awake.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (g_sleep_allowed)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

}  // namespace pb
