// Callback order of behaviours: creation, first frame, per frame, activation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/automation/harness.h"

namespace {

// Shared by all recorders, so entries from different objects land in one list in call order, each
// as "id.event".
std::vector<std::string> g_log;

class recorder : public pb::behaviour {
public:
    explicit recorder(std::string id) : id_(std::move(id)) {}
    void awake() override { g_log.push_back(id_ + ".awake"); }
    void start() override { g_log.push_back(id_ + ".start"); }
    void update() override { g_log.push_back(id_ + ".update"); }
    void late_update() override { g_log.push_back(id_ + ".late"); }
    void on_enable() override { g_log.push_back(id_ + ".enable"); }
    void on_disable() override { g_log.push_back(id_ + ".disable"); }
    void on_destroy() override { g_log.push_back(id_ + ".destroy"); }

private:
    std::string id_;
};

// Counts exact matches since the log was last cleared, so a test can clear it midway and count
// only what follows.
int count(const std::string& entry) {
    int n = 0;
    for (const auto& e : g_log) n += e == entry;
    return n;
}

// GoogleTest builds a new fixture, and so a new harness, for each test. The log is global and
// would carry over, which is why SetUp empties it.
class Callbacks : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    pb::harness h;
};

TEST_F(Callbacks, CreationRunsAtInstantiationAndFirstFrameOnceBeforeFirstUpdate) {
    h.eng().instantiate([](pb::game_object& root) { root.add_component<recorder>("a"); }, "a");
    // Both calls happen inside instantiate, before any frame has run; start is held back until the
    // first frame.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.awake", "a.enable"}));
    h.frames(3);
    EXPECT_EQ(count("a.start"), 1);
    EXPECT_EQ(count("a.update"), 3);
    // Entries 0 and 1 are awake and enable, so start must be entry 2, directly ahead of the first
    // update.
    EXPECT_EQ(g_log[2], "a.start");
    EXPECT_EQ(g_log[3], "a.update");
}

TEST_F(Callbacks, InactiveObjectsGetNoCallsAndWakeOnFirstActivation) {
    pb::game_object& obj = h.eng().instantiate(
        [](pb::game_object& root) {
            // Switched off before the recorder is added, so the build ends with the object asleep
            // and even awake is put off.
            root.set_active(false);
            root.add_component<recorder>("p");
        },
        "pooled");
    h.frames(2);
    EXPECT_TRUE(g_log.empty());
    obj.set_active(true);
    h.frames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.awake", "p.enable", "p.start", "p.update", "p.late"}));
    // From here on the counts cover only the switch-off and the second activation.
    g_log.clear();
    obj.set_active(false);
    h.frames(2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.disable"}));
    obj.set_active(true);
    h.frames(1);
    // Second activation: no second awake or start.
    EXPECT_EQ(count("p.awake"), 0);
    EXPECT_EQ(count("p.start"), 0);
    EXPECT_EQ(count("p.update"), 1);
}

TEST_F(Callbacks, ChildOfInactiveParentIsInactiveInHierarchy) {
    pb::game_object& parent = h.eng().create_object("parent");
    pb::game_object& child = h.eng().create_object("child", &parent);
    child.add_component<recorder>("c");
    parent.set_active(false);
    EXPECT_TRUE(child.active_self());
    EXPECT_FALSE(child.active_in_hierarchy());
    // The lookup by name passes over an object whose parent is inactive, though its own flag is
    // still on.
    EXPECT_EQ(h.find("child"), nullptr);
    h.frames(1);
    EXPECT_EQ(count("c.update"), 0);
    parent.set_active(true);
    EXPECT_EQ(h.find("child"), &child);
}

TEST_F(Callbacks, StatedSetUpOrderIsHonouredOverCreationOrder) {
    h.eng().register_scene("battle", [](pb::engine& e) {
        // The manager is created first but states that it sets up after the pools.
        auto& mgr = e.create_object("gamemgr").add_component<recorder>("mgr");
        mgr.set_execution_order(100);
        e.create_object("monstermgr").add_component<recorder>("pool");
        e.create_object("unit").add_component<recorder>("unit");
    });
    ASSERT_TRUE(h.load_scene("battle"));
    h.frames(1);
    std::vector<std::string> starts;
    for (const auto& e : g_log)
        if (e.ends_with(".start")) starts.push_back(e);
    // By creation order mgr would start first. Its order of 100 moves it behind the other two,
    // which state none and keep their creation order.
    EXPECT_EQ(starts, (std::vector<std::string>{"pool.start", "unit.start", "mgr.start"}));
}

TEST_F(Callbacks, DestroyedObjectStopsAtOnceAndIsFreedAtFrameEnd) {
    pb::game_object& obj = h.eng().create_object("doomed");
    obj.add_component<recorder>("d");
    h.frames(1);
    h.eng().destroy(obj);
    EXPECT_EQ(h.find("doomed"), nullptr);
    // The destroyed object can't be found any more but is still counted; the next frame brings the
    // count down by one.
    const size_t before = h.eng().object_count();
    h.frames(1);
    EXPECT_EQ(h.eng().object_count(), before - 1);
    EXPECT_EQ(count("d.destroy"), 1);
    EXPECT_EQ(count("d.update"), 1);
}

TEST_F(Callbacks, TransformFollowsParent) {
    pb::game_object& parent = h.eng().create_object("p");
    pb::game_object& child = h.eng().create_object("c", &parent);
    child.set_local_position({1.0f, 0.0f});
    parent.set_position({2.0f, 3.0f});
    parent.set_rotation(90.0f);
    // Turned by 90 degrees, the child's offset (1, 0) becomes (0, 1); added to the parent's (2, 3)
    // that gives (2, 4).
    EXPECT_NEAR(child.position().x, 2.0f, 1e-5f);
    EXPECT_NEAR(child.position().y, 4.0f, 1e-5f);
    child.set_position({0.0f, 0.0f});
    // The way back: the world offset (-2, -3) turned by -90 degrees is (-3, 2).
    EXPECT_NEAR(child.local_position().x, -3.0f, 1e-5f);
    EXPECT_NEAR(child.local_position().y, 2.0f, 1e-5f);
    EXPECT_EQ(parent.find_child("c"), &child);
}

}  // namespace
