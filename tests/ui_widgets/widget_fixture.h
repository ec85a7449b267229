#pragma once
// A harness with one canvas at 1280 x 720 (one canvas unit = one pixel; canvas
// y up, screen y down) and helpers to find points on controls.
#include <gtest/gtest.h>

#include "platform/automation/harness.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"

namespace ui_test {

// A rectangle of `size` whose centre is at canvas point `centre`.
inline pb::ui_rect_def at(pb::vec2 centre, pb::vec2 size) {
    return {.anchor_min = {0, 0}, .anchor_max = {0, 0}, .pivot = {0.5f, 0.5f}, .position = centre, .size = size};
}

// Screen point at fractions (fx, fy) of a control's screen rectangle (0, 0 top-left).
inline pb::vec2 screen_point(const pb::game_object& o, float fx = 0.5f, float fy = 0.5f) {
    const pb::rect r = o.get_component<pb::ui_rect>()->screen_rect();
    return {r.x + r.w * fx, r.y + r.h * fy};
}

class widgets : public ::testing::Test {
protected:
    void SetUp() override {
        root = &h.eng().create_object("canvas");
        root->add_component<pb::canvas>();
    }
    pb::harness h;
    pb::game_object* root = nullptr;
};

}  // namespace ui_test
