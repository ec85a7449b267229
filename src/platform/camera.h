#pragma once
// Orthographic camera: converts between world units (y up) and screen pixels
// (origin top-left, y down). ortho_size is half the visible height, as usual.
#include "platform/math.h"

namespace pb {

struct camera {
    vec2 position{};
    float ortho_size = 3.6f;  // half height in world units: 12.8 wide at 16:9
    float screen_w = 1280.0f;
    float screen_h = 720.0f;

    float pixels_per_unit() const { return screen_h / (2.0f * ortho_size); }
    float visible_width() const { return 2.0f * ortho_size * screen_w / screen_h; }
    float visible_height() const { return 2.0f * ortho_size; }
    // Sets ortho_size so that the visible width is `width` at the current screen size.
    void fit_width(float width) { ortho_size = width * screen_h / screen_w * 0.5f; }

    vec2 world_to_screen(vec2 w) const {
        const float ppu = pixels_per_unit();
        return {(w.x - position.x) * ppu + screen_w * 0.5f, screen_h * 0.5f - (w.y - position.y) * ppu};
    }
    vec2 screen_to_world(vec2 s) const {
        const float ppu = pixels_per_unit();
        return {(s.x - screen_w * 0.5f) / ppu + position.x, (screen_h * 0.5f - s.y) / ppu + position.y};
    }
};

}  // namespace pb
