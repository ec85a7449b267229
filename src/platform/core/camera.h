#pragma once
// Orthographic camera: converts between world units (y up) and screen pixels
// (origin top-left, y down). ortho_size is half the visible height, as usual.
#include <algorithm>

#include "platform/base/math.h"

namespace pb {

struct camera {
    vec2 position{};
    float ortho_size = 3.6f;  // half height in world units: 12.8 wide at 16:9
    float screen_w = 1280.0f;
    float screen_h = 720.0f;
    // The world area the view keeps whole, centred on the position: always its
    // full width, and at least its height (a wider screen shows more at the
    // sides instead of cutting the top and bottom). fit() reapplies it after a
    // resize; a zero height keeps the width only. By default the 16:9 view.
    vec2 keep{12.8f, 7.2f};

    float pixels_per_unit() const { return screen_h / (2.0f * ortho_size); }
    float visible_width() const { return 2.0f * ortho_size * screen_w / screen_h; }
    float visible_height() const { return 2.0f * ortho_size; }
    // Half the visible height that keeps `area` whole on a screen of w x h pixels.
    static float ortho_to_keep(vec2 area, float w, float h) { return 0.5f * std::max(area.x * h / w, area.y); }
    // Sizes the view for `keep` at the current screen size (a zero-sized screen keeps the size it has).
    void fit() {
        if (screen_w > 0.0f && screen_h > 0.0f) ortho_size = ortho_to_keep(keep, screen_w, screen_h);
    }
    // Keeps exactly `width` across, whatever the height.
    void fit_width(float width) { fit_area({width, 0.0f}); }
    // Keeps `area` whole (see keep).
    void fit_area(vec2 area) {
        keep = area;
        fit();
    }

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
