// Object lifecycle under stress: objects created, destroyed, activated and
// reparented from inside the engine's own callbacks and routines.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/harness.h"
#include "platform/physics_fixture.h"

namespace {

// A behaviour whose callbacks run whatever the test gives them.
struct hooks : pb::behaviour {
    // Each of these may stay empty, in which case the callback only counts. They receive the
    // behaviour itself, so a hook can reach its owner and the engine without capturing them.
    std::function<void(hooks&)> on_awake, on_start, on_update, on_enabled, on_disabled;
    std::function<void(hooks&, const pb::contact_info&)> on_contact;
    // Raised before the matching hook runs, so a call is counted even when its hook switches off
    // or destroys the object.
    int awakes = 0, starts = 0, updates = 0, enables = 0, disables = 0, destroys = 0, contacts = 0;
    void awake() override {
        ++awakes;
        if (on_awake) on_awake(*this);
    }
    void start() override {
        ++starts;
        if (on_start) on_start(*this);
    }
    void update() override {
        ++updates;
        if (on_update) on_update(*this);
    }
    void on_enable() override {
        ++enables;
        if (on_enabled) on_enabled(*this);
    }
    void on_disable() override {
        ++disables;
        if (on_disabled) on_disabled(*this);
    }
    void on_destroy() override { ++destroys; }
    void on_contact_begin(const pb::contact_info& c) override {
        ++contacts;
        if (on_contact) on_contact(*this, c);
    }
};

// A plain counter, for behaviours added from inside another's callback.
struct counter : pb::behaviour {
    // Has no hooks, so whatever these counts show was caused by the engine and not by the counter
    // itself.
    int awakes = 0, enables = 0, updates = 0;
    void awake() override { ++awakes; }
    void on_enable() override { ++enables; }
    void update() override { ++updates; }
};

TEST(Lifecycle, AwakeThatAddsComponentsOnFirstActivationWakesThemOnce) {
    // A pooled object's behaviour builds the rest of the object in awake(); the
    // activation that wakes it is walking the same component list.
    pb::harness h;
    pb::game_object& pooled = h.eng().create_object("pooled");
    // Must come before the components are added: on an active object the builder would wake at
    // once, before its hook is set below.
    pooled.set_active(false);
    auto& builder = pooled.add_component<hooks>();
    pooled.add_component<counter>();  // already there, told after the builder
    builder.on_awake = [](hooks& self) {
        // Adds eight entries to the list that the activation is walking. If the list moves as it
        // grows, an iterator held across this call would be left dangling.
        for (int i = 0; i < 8; ++i) self.owner().add_component<counter>();
    };
    pooled.set_active(true);
    h.frames(1);
    // One builder, the counter added by hand and eight from awake make ten.
    ASSERT_EQ(pooled.behaviours().size(), 10u);
    // Starts at 1 because entry 0 is the builder, which is not a counter.
    for (size_t i = 1; i < pooled.behaviours().size(); ++i) {
        const auto* c = dynamic_cast<const counter*>(pooled.behaviours()[i]);
        ASSERT_NE(c, nullptr);
        // Exactly one, since a new component could be woken both when it is added and again by the
        // walk that reaches it, or by neither.
        EXPECT_EQ(c->awakes, 1);
        EXPECT_EQ(c->enables, 1);
        EXPECT_EQ(c->updates, 1);
    }
}

TEST(Lifecycle, AwakeThatDeactivatesItsObjectLeavesTheRestAsleep) {
    pb::harness h;
    pb::game_object& obj = h.eng().create_object("obj");
    obj.set_active(false);
    auto& first = obj.add_component<hooks>();
    auto& second = obj.add_component<hooks>();
    pb::game_object& child = h.eng().create_object("child", &obj);
    auto& child_hooks = child.add_component<hooks>();
    // Switches the object off from inside the activation that is still handing out calls to its
    // other components and its child.
    first.on_awake = [](hooks& self) { self.owner().set_active(false); };
    obj.set_active(true);
    EXPECT_FALSE(obj.active_in_hierarchy());
    EXPECT_FALSE(child.active_in_hierarchy());
    h.frames(2);
    // Second comes after first in the same activation, so the engine has to look at the active
    // state again before each call instead of finishing its round.
    EXPECT_EQ(second.awakes, 0);
    EXPECT_EQ(second.enables, 0);
    EXPECT_EQ(child_hooks.awakes, 0);
    EXPECT_EQ(child_hooks.updates, 0);
    EXPECT_EQ(h.find("child"), nullptr);
}

TEST(Lifecycle, ChildThatMovesItselfAwayOnEnableDoesNotHideItsSibling) {
    pb::harness h;
    pb::game_object& parent = h.eng().create_object("parent");
    pb::game_object& elsewhere = h.eng().create_object("elsewhere");
    // With the parent asleep first, all three children are enabled by the single set_active(true)
    // below, in one walk over its child list.
    parent.set_active(false);
    pb::game_object& leaver = h.eng().create_object("leaver", &parent);
    pb::game_object& first = h.eng().create_object("first", &parent);
    pb::game_object& second = h.eng().create_object("second", &parent);
    auto& leaver_hooks = leaver.add_component<hooks>();
    auto& first_hooks = first.add_component<hooks>();
    auto& second_hooks = second.add_component<hooks>();
    // Takes the leaver out of the parent's child list during that walk. A plain index would then
    // step over the child that moves into its place, here "first".
    leaver_hooks.on_enabled = [&elsewhere](hooks& self) { self.owner().set_parent(&elsewhere); };
    parent.set_active(true);
    EXPECT_EQ(leaver.parent(), &elsewhere);
    EXPECT_TRUE(first.active_in_hierarchy());
    EXPECT_TRUE(second.active_in_hierarchy());
    h.frames(1);
    for (const hooks* c : {&leaver_hooks, &first_hooks, &second_hooks}) {
        // The leaver went from one active parent to another, so the move must not enable it a
        // second time.
        EXPECT_EQ(c->enables, 1);
        EXPECT_EQ(c->updates, 1);
    }
}

TEST(Lifecycle, StartThatDestroysItsObjectGetsNoUpdate) {
    // Created during a physics step, so its start() runs lazily just before its
    // first update; destroying itself there must cancel that update.
    pb::harness h;
    bool spawned = false;
    int starts = 0, updates = 0;
    auto& spawner = h.eng().create_object("spawner").add_component<hooks>();
    struct stepper : pb::behaviour {
        std::function<void()> f;
        void fixed_update() override {
            // The function is taken out before it is called, so it runs once even if the frame
            // holds more than one physics step.
            if (f) std::exchange(f, nullptr)();
        }
    };
    auto& s = spawner.owner().add_component<stepper>();
    s.f = [&] {
        spawned = true;
        auto& b = h.eng().create_object("short-lived").add_component<hooks>();
        b.on_start = [&starts](hooks& self) {
            ++starts;
            // Destroys the object during its start. The engine then has to check again before the
            // update that would follow directly.
            self.eng().destroy(self.owner());
        };
        b.on_update = [&updates](hooks&) { ++updates; };
    };
    h.eng().step_frame(0.02f);
    // Proves that the frame contained a physics step; without one the counts below would say
    // nothing.
    ASSERT_TRUE(spawned);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(updates, 0);
}

TEST(Lifecycle, ObjectActivatedWhileATemplateIsBuiltStillWakes) {
    pb::harness h;
    pb::game_object& pooled = h.eng().create_object("pooled");
    pooled.set_active(false);
    auto& pooled_hooks = pooled.add_component<hooks>();
    // A frame spent inactive: the hooks have had no call so far, so every count below comes from
    // the activation inside the template.
    h.frames(1);
    // The template takes an object from the pool as part of its build.
    h.eng().instantiate([&pooled](pb::game_object&) { pooled.set_active(true); }, "user");
    h.frames(1);
    // All four are exactly one: the wake-up must neither be lost because a build is in progress
    // nor be repeated when the build ends.
    EXPECT_EQ(pooled_hooks.awakes, 1);
    EXPECT_EQ(pooled_hooks.enables, 1);
    EXPECT_EQ(pooled_hooks.starts, 1);
    EXPECT_EQ(pooled_hooks.updates, 1);
}

TEST(Lifecycle, SceneLoadedFromAwakeBeforeTheFirstFrameWaitsForThatFrame) {
    pb::harness h;
    h.eng().register_scene("splash", [](pb::engine& e) {
        auto& mgr = e.create_object("splashmgr").add_component<hooks>();
        // Asks for another scene while "splash" is still being loaded, so the request has to wait
        // until the load under way is done.
        mgr.on_awake = [](hooks& self) { self.eng().load_scene("title"); };
        e.create_object("logo");
    });
    h.eng().register_scene("title", [](pb::engine& e) { e.create_object("titlemgr"); });
    ASSERT_TRUE(h.eng().load_scene("splash"));
    EXPECT_EQ(h.eng().scene_name(), "splash");
    // The logo is created after the manager, so finding it shows that the splash scene was
    // completed and not cut short by the request.
    EXPECT_NE(h.find("logo"), nullptr);
    h.frames(1);
    EXPECT_EQ(h.eng().scene_name(), "title");
    // The first frame carries out the waiting request, and the objects of the old scene are gone
    // by its end.
    EXPECT_EQ(h.find("splashmgr"), nullptr);
    EXPECT_NE(h.find("titlemgr"), nullptr);
}

TEST(Lifecycle, SceneBuilderThatLoadsAnotherSceneBeforeTheFirstFrame) {
    pb::harness h;
    h.eng().register_scene("boot", [](pb::engine& e) {
        pb::game_object& obj = e.create_object("bootmgr");
        // If this replaced the scene at once, obj would be freed here and the next line would
        // write through a dead reference.
        e.load_scene("title");
        obj.set_tag("built");  // the builder goes on using what it made
    });
    h.eng().register_scene("title", [](pb::engine& e) { e.create_object("titlemgr"); });
    ASSERT_TRUE(h.eng().load_scene("boot"));
    h.frames(1);
    EXPECT_EQ(h.eng().scene_name(), "title");
    EXPECT_NE(h.find("titlemgr"), nullptr);
}

TEST(Lifecycle, UnloadingObjectThatSpawnsOnDisableIsCleanedUpWithTheScene) {
    pb::harness h;
    h.eng().register_scene("battle", [](pb::engine& e) {
        for (int i = 0; i < 4; ++i) {
            auto& unit = e.create_object("unit").add_component<hooks>();
            // Leaves a marker behind when it goes (a corpse, a puff of smoke).
            unit.on_disabled = [](hooks& self) {
                // Four units with 300 markers each add 1200 objects to the engine while it is
                // taking the scene apart, so its list of objects grows during the walk.
                for (int j = 0; j < 300; ++j) self.eng().create_object("marker");
            };
        }
    });
    h.eng().register_scene("result", [](pb::engine& e) { e.create_object("resultmgr"); });
    ASSERT_TRUE(h.load_scene("battle"));
    h.frames(1);
    ASSERT_TRUE(h.load_scene("result"));
    // The markers were born after the unloading began but still belong to the old scene and must
    // not turn up in the new one.
    EXPECT_EQ(h.find("marker"), nullptr);
    EXPECT_NE(h.find("resultmgr"), nullptr);
}

// Engines may go in any order. The current one must always be an engine that still exists, and
// there must be none once the last is gone.
TEST(Lifecycle, EnginesDestroyedOutOfOrderLeaveTheLiveOneCurrent) {
    auto first = std::make_unique<pb::engine>();
    auto second = std::make_unique<pb::engine>();
    auto third = std::make_unique<pb::engine>();
    second.reset();  // neither the newest nor the oldest
    third.reset();
    // When the third goes, falling back on the one created before it would give the second, which
    // is already destroyed; the first is the only one left.
    EXPECT_EQ(&pb::engine::current(), first.get());
    first.reset();
    auto a = std::make_unique<pb::engine>();
    auto b = std::make_unique<pb::engine>();
    a.reset();  // a fixture replaced before the new one goes
    b.reset();
    EXPECT_FALSE(pb::engine::exists());
}

// A manager that keeps a list of its units; each unit leaves the list when it goes.
struct roster : pb::behaviour {
    // Plain pointers that own nothing: each member must take itself out before it is freed.
    std::vector<pb::behaviour*> units;
};
int g_left = 0;
struct member : pb::behaviour {
    // Set by the scene builder and read in on_destroy, so the roster has to be alive at that
    // moment.
    roster* team = nullptr;
    void on_destroy() override {
        // Writes into the roster's list. This holds only if on_destroy runs for every object in
        // the pass before any of them is freed, since the roster was created first.
        std::erase(team->units, this);
        ++g_left;
    }
};

TEST(Lifecycle, OnDestroyCanStillReachAnotherObjectGoingInTheSamePass) {
    pb::harness h;
    h.eng().register_scene("battle", [](pb::engine& e) {
        auto& team = e.create_object("gamemgr").add_component<roster>();  // created first, freed first
        for (int i = 0; i < 3; ++i) {
            auto& m = e.create_object("unit").add_component<member>();
            m.team = &team;
            team.units.push_back(&m);
        }
    });
    h.eng().register_scene("result", [](pb::engine& e) { e.create_object("resultmgr"); });
    // The manager and the units that report to it destroyed in the same frame...
    g_left = 0;
    ASSERT_TRUE(h.load_scene("battle"));
    h.frames(1);
    // The manager is destroyed ahead of its units but freed only later in the frame. The loop
    // below ends because a destroyed unit is no longer found by name.
    h.eng().destroy(*h.find("gamemgr"));
    while (pb::game_object* unit = h.find("unit")) h.eng().destroy(*unit);
    h.frames(1);
    EXPECT_EQ(g_left, 3);
    // ...and a whole scene unloaded at once.
    g_left = 0;
    ASSERT_TRUE(h.load_scene("battle"));
    ASSERT_TRUE(h.load_scene("result"));
    // Unloading goes a different way from single destroy calls, with no frame run in between, and
    // has to keep the same order.
    EXPECT_EQ(g_left, 3);
    EXPECT_EQ(h.find("unit"), nullptr);
}

// --- routines ---

struct runner : pb::behaviour {
    // Counts how often the routines below have got past a wait, which shows the frame each of them
    // reached.
    int steps = 0;
    pb::routine destroy_self_then_wait() {
        co_await pb::next_frame();
        // Only marks the object: it is freed at the end of the frame, so the next line may still
        // write to this behaviour.
        eng().destroy(owner());
        ++steps;
        // Hands control back for the last time. The routine goes with its object and is not
        // resumed from here.
        co_await pb::next_frame();
        ++steps;  // never reached
    }
    // Starts more routines than the scheduler holds room for while it is resuming this one.
    pb::routine spawn_and_wait(std::vector<runner*>* out) {
        co_await pb::next_frame();
        for (int i = 0; i < 300; ++i) {
            runner& r = eng().create_object("spawned").add_component<runner>();
            // Each new object owns its own routine, so the scheduler takes in 300 entries while it
            // is in the middle of resuming this one.
            r.start_routine(r.count_frames());
            out->push_back(&r);
        }
        ++steps;
        // Coming back from this wait shows that the routine's own entry survived the growth of the
        // scheduler's list.
        co_await pb::next_frame();
        ++steps;
    }
    // Never ends by itself; it stops when its owner is destroyed. One step per frame makes it a
    // measure of how many frames it was resumed in.
    pb::routine count_frames() {
        for (;;) {
            co_await pb::next_frame();
            ++steps;
        }
    }
    // The routine keeps the pointer, not the text, across the wait, so the name must outlive it;
    // the string literal passed in does.
    pb::routine load_then_count(const char* scene) {
        co_await pb::wait_seconds(0.05f);
        eng().load_scene(scene);
        for (;;) {
            co_await pb::next_frame();
            ++steps;
        }
    }
};

TEST(Lifecycle, RoutineThatDestroysItsOwnObjectStopsSafely) {
    pb::harness h;
    pb::game_object& obj = h.eng().create_object("self-destruct");
    auto& r = obj.add_component<runner>();
    auto& other = h.eng().create_object("other").add_component<runner>();
    // Started before the other routine, so its removal happens next to an entry that is still in
    // use.
    r.start_routine(r.destroy_self_then_wait());
    other.start_routine(other.count_frames());
    h.frames(5);
    EXPECT_EQ(h.eng().find("self-destruct"), nullptr);
    EXPECT_EQ(h.eng().routine_count(), 1u);
    // One step for each of the five frames: the neighbour lost no turn when the first routine was
    // dropped.
    EXPECT_EQ(other.steps, 5);
}

TEST(Lifecycle, RoutinesStartedFromARoutineRunAndItCarriesOn) {
    pb::harness h;
    auto& r = h.eng().create_object("spawner").add_component<runner>();
    std::vector<runner*> spawned;
    r.start_routine(r.spawn_and_wait(&spawned));
    h.frames(4);
    // Frame 1 resumes it, spawns the objects and counts one; frame 2 counts two and ends it.
    EXPECT_EQ(r.steps, 2);
    ASSERT_EQ(spawned.size(), 300u);
    // Started during frame 1, the new routines first wait and are resumed in frames 2, 3 and 4,
    // which makes three steps.
    for (const runner* s : spawned) EXPECT_EQ(s->steps, 3);
    // The spawner's own routine has finished, so only the 300 counting ones are left.
    EXPECT_EQ(h.eng().routine_count(), 300u);
}

TEST(Lifecycle, PersistentRoutineLoadingASceneKeepsRunningAcrossIt) {
    // Started from start(): a routine started inside the builder, before awake, is dropped.
    struct keeper_runner : runner {
        void start() override { start_routine(load_then_count("b")); }
    };
    struct local_runner : runner {
        void start() override { start_routine(count_frames()); }
    };
    pb::harness h;
    runner* keeper = nullptr;
    h.eng().register_scene("a", [&](pb::engine& e) {
        pb::game_object& p = e.create_object("keeper");
        // Keeps this object when scene "b" replaces "a". The child created below has to survive
        // with it, as the test checks later.
        e.dont_destroy_on_load(p);
        pb::game_object& body_child = e.create_object("keeper-body", &p);
        // Gives the child a physics body, to show that the body is carried across the scene change
        // and not only the object.
        body_child.add_component<pb::rigid_body>(pb::rigid_body_def{.type = pb::body_type::kinematic});
        body_child.add_component<pb::collider>();
        // The pointer is used after the scene has changed, which is valid because its object
        // persists.
        keeper = &p.add_component<keeper_runner>();
        e.create_object("local").add_component<local_runner>();
    });
    h.eng().register_scene("b", [](pb::engine& e) { e.create_object("bmgr"); });
    ASSERT_TRUE(h.load_scene("a"));
    // The wait of 0.05 seconds is about three frames at 60 a second, so ten frames leave plenty
    // after the load.
    h.frames(10);
    EXPECT_EQ(h.eng().scene_name(), "b");
    EXPECT_EQ(h.find("local"), nullptr);
    ASSERT_NE(h.find("keeper-body"), nullptr);
    EXPECT_NE(h.find("keeper-body")->body(), nullptr);
    // Measured from here, so the test does not depend on the exact frame in which the scene
    // changed.
    const int before = keeper->steps;
    h.frames(5);
    EXPECT_EQ(keeper->steps, before + 5);
    // The keeper's routine alone remains; the endless one on "local" went with its object.
    EXPECT_EQ(h.eng().routine_count(), 1u);
}

// --- physics ---

using test_fixture::ground;

TEST(Lifecycle, ChildColliderAddedBeforeTheParentsBodyRidesOnIt) {
    pb::harness h;
    ground(h.eng());
    // A template that builds the feet before giving the unit its body.
    pb::game_object& unit = h.eng().instantiate(
        [](pb::game_object& root) {
            // At this point the root has no body, so the collider finds nothing above it to attach
            // to.
            pb::game_object& feet = root.eng().create_object("feet", &root);
            feet.set_local_position({0.0f, -0.5f});
            feet.add_component<pb::collider>(pb::collider_def{.radius = 0.3f});
            root.add_component<pb::rigid_body>();
        },
        "unit");
    pb::collider* feet = unit.find_child("feet")->get_component<pb::collider>();
    // Adding the body afterwards has to pick up colliders that already exist on children.
    EXPECT_EQ(feet->attached_body(), unit.body());
    h.frames(90);
    // The ground's top is at -2.5. Add the radius 0.3 and the 0.5 by which the feet hang below the
    // unit: it rests at -1.7.
    EXPECT_NEAR(unit.position().y, -2.5f + 0.3f + 0.5f, 0.05f);  // stands on its feet
}

TEST(Lifecycle, ChildColliderOnAScaledBodySitsWhereItIsDrawn) {
    pb::harness h;
    // Without gravity the body stays at the origin, so the points tested below can be fixed
    // numbers.
    h.eng().physics().set_gravity({0.0f, 0.0f});
    pb::game_object& unit = h.eng().create_object("unit");
    unit.set_local_scale({2.0f, 2.0f});
    unit.add_component<pb::rigid_body>();
    pb::game_object& arm = h.eng().create_object("arm", &unit);
    arm.set_local_position({1.0f, 0.0f});  // 2 world units right of the body, at scale 2
    arm.add_component<pb::collider>(pb::collider_def{.radius = 0.25f});
    pb::collider& c = *arm.get_component<pb::collider>();
    EXPECT_NEAR(arm.position().x, 2.0f, 1e-5f);
    // The shape must lie at the scaled offset. Were the parent's scale left out, it would sit at
    // (1, 0), the point the next line rules out.
    EXPECT_TRUE(c.contains({2.0f, 0.0f}));
    EXPECT_FALSE(c.contains({1.0f, 0.0f}));
}

TEST(Lifecycle, ChildColliderMovedToAnotherParentLeavesTheOldBody) {
    // A stone held in a sling's pouch (attached to the sling's body) is let go,
    // then the sling is destroyed: the stone's collider must not go with it.
    pb::harness h;
    h.eng().physics().set_gravity({0.0f, 0.0f});
    pb::game_object& sling = h.eng().create_object("sling");
    sling.add_component<pb::rigid_body>(pb::rigid_body_def{.type = pb::body_type::kinematic});
    pb::game_object& stone = h.eng().create_object("stone", &sling);
    stone.set_local_position({1.0f, 0.0f});
    stone.add_component<pb::collider>(pb::collider_def{.radius = 0.2f});
    pb::collider& c = *stone.get_component<pb::collider>();
    ASSERT_EQ(c.attached_body(), sling.body());
    // The collider has to leave the sling's body here, while that body still exists; a later
    // destroy would take the attached shape along.
    stone.set_parent(nullptr);
    EXPECT_EQ(c.attached_body(), nullptr);
    h.eng().destroy(sling);
    h.frames(2);
    // After the sling and its body are gone, the shape still answers at the place where the stone
    // was.
    EXPECT_TRUE(c.contains({1.0f, 0.0f}));
    // And the other way: let go onto a body, it rides on that body.
    pb::game_object& cart = h.eng().create_object("cart");
    cart.add_component<pb::rigid_body>();
    stone.set_parent(&cart);
    EXPECT_EQ(c.attached_body(), cart.body());
    // Here the rider goes and the body stays. The frame that follows has no check of its own: it
    // only has to free the stone without disturbing the cart.
    h.eng().destroy(stone);
    h.frames(1);
}

TEST(Lifecycle, ContactHandlerThatDestroysABodyWithAChildCollider) {
    pb::harness h;
    ground(h.eng());
    pb::game_object& unit = h.eng().create_object("unit");
    // The lowest point of the feet is at -1.5 - 0.5 - 0.3 = -2.3, which is 0.2 above the ground,
    // so the contact comes from a short fall.
    unit.set_position({0.0f, -1.5f});
    unit.add_component<pb::rigid_body>();
    pb::game_object& feet = h.eng().create_object("feet", &unit);
    feet.set_local_position({0.0f, -0.5f});
    feet.add_component<pb::collider>(pb::collider_def{.radius = 0.3f});
    auto& feet_hooks = feet.add_component<hooks>();
    auto& unit_hooks = unit.add_component<hooks>();
    int feet_contacts = 0, unit_contacts = 0;
    // The body's owner would be told of the same contact after the child that has the collider;
    // this counter shows whether that second call is made.
    unit_hooks.on_contact = [&unit_contacts](hooks&, const pb::contact_info&) { ++unit_contacts; };
    // The feet hear first and take the whole unit down, retyping and moving it on the way.
    feet_hooks.on_contact = [&feet_contacts](hooks& self, const pb::contact_info&) {
        ++feet_contacts;
        pb::game_object& u = *self.owner().parent();
        // Changes the body from inside the contact callback, while contacts are still being handed
        // out, and then moves and destroys its owner.
        u.body()->set_type(pb::body_type::static_body);
        u.set_position({0.0f, 5.0f});
        self.eng().destroy(u);
    };
    h.frames(60);
    // One contact only: no further one may be reported for a unit that has been destroyed.
    EXPECT_EQ(feet_contacts, 1);
    // The unit was destroyed by its feet before its own turn came, so the call meant for it must
    // be dropped.
    EXPECT_EQ(unit_contacts, 0);
    EXPECT_EQ(h.find("unit"), nullptr);
}

// Counts entries only, so a test can tell one report from a repeated one.
struct trigger_count : pb::behaviour {
    int entered = 0;
    void on_trigger_enter(const pb::contact_info&) override { ++entered; }
};

TEST(Lifecycle, StaticTriggerGrownBySetRadiusReportsWhatIsAlreadyInside) {
    pb::harness h;
    h.eng().physics().set_gravity({0.0f, 0.0f});
    pb::game_object& zone = h.eng().create_object("zone");
    // The zone has no rigid body, so its shape is static and nothing but set_radius changes it
    // during the test.
    auto& shape = zone.add_component<pb::collider>(pb::collider_def{.radius = 0.5f, .is_trigger = true});
    auto& zone_log = zone.add_component<trigger_count>();
    pb::game_object& b = h.eng().create_object("b");
    // The centres are 2 apart and the radii add up to 1, so there is no overlap at the start.
    b.set_position({2.0f, 0.0f});
    b.add_component<pb::rigid_body>();
    b.add_component<pb::collider>(pb::collider_def{.radius = 0.5f});
    h.frames(10);
    EXPECT_EQ(zone_log.entered, 0);
    // The radii now add up to 2.5, more than the distance of 2. Neither object moves, so the new
    // overlap has to be noticed from the change of shape alone.
    shape.set_radius(2.0f);
    h.frames(10);
    // Entered once, not once per frame, though the overlap lasts through all ten frames.
    EXPECT_EQ(zone_log.entered, 1);
}

}  // namespace
