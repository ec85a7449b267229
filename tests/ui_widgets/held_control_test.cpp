// A control held down whose object goes away before the release: the UI event
// system must let go of it, never touch the freed object (the sanitizer build
// catches a use after free here), and never click anything on the release.
#include <gtest/gtest.h>

#include "platform/automation/harness.h"
#include "platform/automation/script.h"
#include "platform/io/resources.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "scenes/game_scene.h"
#include "scenes/title_scene.h"
#include "state/dataloader.h"
#include "state/globalsingleton.h"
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

// The same in the game: a title button held down while a script loads the
// battle, and a battle button held while it goes back to the title.
TEST(HeldControlLostInTheGame, AScriptLoadsAnotherSceneWhileAButtonIsHeld) {
    pb::set_asset_root(PB_TEST_ASSET_DIR);
    globalsingleton::Instance().ltype = globalsingleton::lng_en;
    ASSERT_TRUE(dataloader().LoadAll());
    for (const char* script : {"wait 30\ndown infinitybtn\nwait 2\nscene game\nwait 5\nup 640 360\nwait 5\n",
                               "scene game\nwait 60\ndown pausebtn\nwait 2\nscene title\nwait 5\nmove 10 10\nwait 2\n"
                               "up 10 10\nwait 5\n"}) {
        SCOPED_TRACE(script);
        pb::harness h;
        titlescene::register_scene(h.eng());
        gamescene::register_scene(h.eng());
        ASSERT_TRUE(h.load_scene("title"));
        h.frames(1);
        // "down NAME": press where the control is on screen, then hold.
        std::string text = script;
        for (const char* name : {"infinitybtn", "pausebtn"}) {
            const std::string from = std::string("down ") + name;
            if (const size_t at = text.find(from); at != std::string::npos) {
                const std::string before = text.substr(0, at);
                auto head = pb::parse_script(before, "s.txt");
                ASSERT_TRUE(head) << head.message();
                pb::script_runner first(std::move(*head), "s.txt");
                for (int guard = 0; guard < 400 && !first.finished(); ++guard) {
                    first.before_frame(h.eng());
                    h.frames(1);
                }
                pb::game_object* o = h.find(name);
                ASSERT_NE(o, nullptr) << name;
                h.pointer_down(ui_test::screen_point(*o));
                text = text.substr(at + from.size() + 1);
            }
        }
        auto rest = pb::parse_script(text, "s.txt");
        ASSERT_TRUE(rest) << rest.message();
        pb::script_runner runner(std::move(*rest), "s.txt");
        for (int guard = 0; guard < 400 && !runner.finished(); ++guard) {
            runner.before_frame(h.eng());
            ASSERT_FALSE(runner.failure()) << runner.failure()->message;
            h.frames(1);
        }
        EXPECT_TRUE(runner.finished());
    }
}

}  // namespace
