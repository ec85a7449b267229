// Scene loading, persistent objects and find-by-name.
#include <gtest/gtest.h>

#include "platform/automation/harness.h"

namespace {

// Loads scenes registered as builder functions and checks which objects outlive the change. The
// ticker starts an endless 0.1 s routine from start(), so a count that keeps rising after a load
// proves that the routine survived along with its object. Lookup by name is tested here too, since
// the scene checks rely on it.
struct ticker : pb::behaviour {
    int ticks = 0;
    pb::routine tick() {
        for (;;) {
            co_await pb::wait_seconds(0.1f);
            ++ticks;
        }
    }
    void start() override { start_routine(tick()); }
};

TEST(Scenes, LoadingKeepsPersistentObjectsAndTheirRoutines) {
    pb::harness h;
    h.eng().register_scene("intro", [](pb::engine& e) {
        pb::game_object& sound = e.create_object("SoundMgr");
        sound.add_component<ticker>();
        e.dont_destroy_on_load(sound);
        // Not marked persistent itself: it survives the load through its parent.
        e.create_object("channel", &sound);
        e.create_object("intromgr");
    });
    h.eng().register_scene("title", [](pb::engine& e) { e.create_object("titlemgr"); });
    ASSERT_TRUE(h.load_scene("intro"));
    h.frames(30);
    pb::game_object* sound = h.find("SoundMgr");
    ASSERT_NE(sound, nullptr);
    const int ticks = sound->get_component<ticker>()->ticks;
    EXPECT_GT(ticks, 0);

    ASSERT_TRUE(h.load_scene("title"));
    EXPECT_EQ(h.find("intromgr"), nullptr);
    EXPECT_NE(h.find("titlemgr"), nullptr);
    // Compares addresses, so a rebuilt object with the same name would not pass.
    EXPECT_EQ(h.find("SoundMgr"), sound);
    EXPECT_NE(h.find("channel"), nullptr);
    h.frames(30);
    // 30 frames are 0.5 s, or about five ticks; asking for at least four allows for where in its
    // wait the routine stood.
    EXPECT_GT(sound->get_component<ticker>()->ticks, ticks + 3);
    EXPECT_EQ(h.eng().scene_name(), "title");
}

TEST(Scenes, UnknownSceneIsRefused) {
    pb::harness h;
    EXPECT_FALSE(h.eng().load_scene("nowhere"));
}

TEST(Scenes, FindSeesOnlyActiveObjectsInCreationOrder) {
    pb::harness h;
    pb::game_object& first = h.eng().create_object("twin");
    pb::game_object& second = h.eng().create_object("twin");
    EXPECT_EQ(h.find("twin"), &first);
    first.set_active(false);
    EXPECT_EQ(h.find("twin"), &second);
    second.set_active(false);
    EXPECT_EQ(h.find("twin"), nullptr);
}

}  // namespace
