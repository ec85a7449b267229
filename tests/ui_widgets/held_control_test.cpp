// A control held down whose object goes away before the release: the UI event
// system must let go of it, never touch the freed object (the sanitizer build
// catches a use after free here), and never click anything on the release.
#include <gtest/gtest.h>

#include "platform/harness.h"
#include "platform/ui.h"
#include "platform/ui_widgets.h"
#include "widget_fixture.h"

namespace {

using ui_test::at;

struct held_case {
    const char* name;
    bool by_scene_load;  // else the button alone is destroyed
    int frames_held;     // frames between the loss and the release
};

class HeldControlLost : public ::testing::TestWithParam<held_case> {};

TEST_P(HeldControlLost, ReleaseAfterItsObjectWasFreedReachesNothing) {
    const held_case c = GetParam();
    pb::harness h;
    int clicks = 0;
    const auto build = [&clicks](pb::engine& e) {
        pb::game_object& root = e.create_object("canvas");
        root.add_component<pb::canvas>();
        pb::ui_button& b = pb::create_button(root, "btn", at({640, 360}, {300, 200}), {}, {});
        b.on_click = [&clicks](pb::ui_button&) { ++clicks; };
    };
    h.eng().register_scene("one", build);
    h.eng().register_scene("two", build);
    ASSERT_TRUE(h.load_scene("one"));
    h.frames(1);
    pb::game_object* btn = h.find("btn");
    ASSERT_NE(btn, nullptr);
    const pb::vec2 p = ui_test::screen_point(*btn);
    h.pointer_down(p);
    h.frames(1);
    if (c.by_scene_load)
        ASSERT_TRUE(h.load_scene("two"));
    else
        h.eng().destroy(*btn);
    for (int i = 0; i < c.frames_held; ++i) {
        h.pointer_move(p);
        h.frames(1);
    }
    h.pointer_up(p);
    h.frames(2);
    EXPECT_EQ(clicks, 0);
    if (!c.by_scene_load) return;
    // The new scene's button takes the next tap.
    ASSERT_NE(h.find("btn"), nullptr);
    h.tap(ui_test::screen_point(*h.find("btn")));
    h.frames(1);
    EXPECT_EQ(clicks, 1);
}

INSTANTIATE_TEST_SUITE_P(Memory, HeldControlLost,
                         ::testing::Values(held_case{"scene_load_then_release", true, 0},
                                           held_case{"scene_load_then_drag", true, 3},
                                           held_case{"destroyed_then_release", false, 0},
                                           held_case{"destroyed_then_drag", false, 3}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
