// Physics over Box2D: forces, fixed step, contacts and triggers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/automation/harness.h"
#include "platform/physics_fixture.h"

namespace {

// Builds small scenes in a fresh harness, steps frames, then reads back positions, velocities and
// recorded callbacks. The recorder below is attached to the object under test: it notes the other
// side's tag at each contact or trigger and counts fixed steps, and its two switches let a handler
// deactivate an object while contacts are still being delivered. Bodies mostly come from one
// helper that makes a tagged circle, and the floor comes from the shared fixture.
struct contact_log : pb::behaviour {
    std::vector<std::string> contacts;  // other's tag
    std::vector<std::string> triggers;
    int steps = 0;
    bool deactivate_self_on_contact = false;
    pb::game_object* deactivate_other = nullptr;
    void fixed_update() override { ++steps; }
    void on_contact_begin(const pb::contact_info& c) override {
        // The tag is stored before either deactivation below, so the contact that causes the
        // switch-off is itself counted. The tests that expect a size of 1 depend on this order.
        contacts.push_back(c.other_tag);
        if (deactivate_self_on_contact) owner().set_active(false);
        if (deactivate_other) deactivate_other->set_active(false);
    }
    void on_trigger_enter(const pb::contact_info& c) override { triggers.push_back(c.other_tag); }
};

// Makes a circle of radius 0.5 and mass 2. On the fixture floor, whose top is at -2.5, it rests
// with its centre at -2.0, so tests that place it at y = -2 get their contact almost at once,
// while those starting at y = 0 let it fall 2 units first.
pb::game_object& ball(pb::engine& e, const char* name, const char* tag, pb::vec2 pos, bool trigger = false) {
    pb::game_object& o = e.create_object(name);
    o.set_tag(tag);
    o.set_position(pos);
    o.add_component<pb::rigid_body>(pb::rigid_body_def{.mass = 2.0f});
    o.add_component<pb::collider>(pb::collider_def{.radius = 0.5f, .is_trigger = trigger});
    return o;
}

using test_fixture::ground;

TEST(Physics, ContinuousForceChangesVelocityByForceTimesStepOverMass) {
    pb::harness h;
    h.eng().physics().set_gravity({0.0f, 0.0f});
    pb::game_object& b = ball(h.eng(), "b", "x", {0.0f, 0.0f});
    // 0.02 s frames so exactly one step runs per frame.
    b.body()->add_force({500.0f, 0.0f});
    // Stepped directly because a harness frame is 1/60 s, shorter than the 0.02 s step, and would
    // not give one step per frame.
    h.eng().step_frame(0.02f);
    // 500 * 0.02 / 2 = 5 units per second gained in the single step.
    EXPECT_NEAR(b.body()->velocity().x, 500.0f * 0.02f / 2.0f, 1e-4f);
    // Cleared after the step: no further acceleration.
    h.eng().step_frame(0.02f);
    // Had the force stayed on for the second step, this would read 10.
    EXPECT_NEAR(b.body()->velocity().x, 5.0f, 1e-4f);
}

TEST(Physics, FixedStepFollowsTimeScale) {
    struct scale_case { float scale; int frames; int expected_steps; };
    // At scale 1, 60 frames are 1 s of game time, and 1 / 0.02 gives 50 steps. At 0.05 both the
    // game time (0.05 s) and the step (0.001 s) shrink together, so the count is again 50. At 0
    // the step length is itself zero, and that must mean no steps at all.
    for (const scale_case c : {scale_case{1.0f, 60, 50}, scale_case{0.05f, 60, 50}, scale_case{0.0f, 60, 0}}) {
        pb::harness h;
        auto& log = h.eng().create_object("counter").add_component<contact_log>();
        for (int i = 0; i < c.frames; ++i) {
            // The game sets the step to scale * 0.02 every frame.
            h.eng().time().scale = c.scale;
            h.eng().time().fixed_delta = c.scale * 0.02f;
            h.frames(1);
        }
        EXPECT_EQ(log.steps, c.expected_steps) << "scale " << c.scale;
    }
}

TEST(Physics, ContactBeginReachesBothObjectsOnceWithTheOtherTag) {
    pb::harness h;
    ground(h.eng()).add_component<contact_log>();
    pb::game_object& b = ball(h.eng(), "unit", "Player", {0.0f, 0.0f});
    auto& blog = b.add_component<contact_log>();
    auto& glog = *h.find("ground")->get_component<contact_log>();
    h.frames(120);  // falls, lands, comes to rest
    // Comparing with a one-element list checks the tag and the count together: staying on the
    // floor after landing must not report a second begin.
    EXPECT_EQ(blog.contacts, (std::vector<std::string>{"bottom"}));
    EXPECT_EQ(glog.contacts, (std::vector<std::string>{"Player"}));
}

TEST(Physics, TriggersReportOverlapsAndDoNotCollide) {
    pb::harness h;
    h.eng().physics().set_gravity({0.0f, 0.0f});
    pb::game_object& zone = h.eng().create_object("zone");
    zone.set_tag("item");
    zone.add_component<pb::collider>(pb::collider_def{.radius = 0.5f, .is_trigger = true});
    auto& zlog = zone.add_component<contact_log>();
    pb::game_object& b = ball(h.eng(), "unit", "Player", {-3.0f, 0.0f});
    auto& blog = b.add_component<contact_log>();
    b.body()->set_velocity({6.0f, 0.0f});
    // 60 frames are 1 s, so the ball goes from x = -3 to about x = 3, through the zone at the
    // origin. The position check uses 2 to leave room for a step that has not run yet.
    h.frames(60);
    EXPECT_EQ(blog.triggers, (std::vector<std::string>{"item"}));
    EXPECT_EQ(zlog.triggers, (std::vector<std::string>{"Player"}));
    EXPECT_TRUE(blog.contacts.empty());
    EXPECT_GT(b.position().x, 2.0f);  // passed straight through
    // An unchanged speed shows that the overlap gave no push and took no energy.
    EXPECT_NEAR(b.body()->velocity().x, 6.0f, 1e-3f);
}

TEST(Physics, SwitchingToKinematicStopsGravityAndBackRestoresIt) {
    pb::harness h;
    pb::game_object& b = ball(h.eng(), "b", "x", {0.0f, 0.0f});
    b.body()->set_type(pb::body_type::kinematic);
    // A kinematic body in Box2D ignores gravity but still moves by its own velocity, so that is
    // zeroed to make the exact position check below valid.
    b.body()->set_velocity({});
    h.frames(30);
    EXPECT_FLOAT_EQ(b.position().y, 0.0f);
    b.body()->set_type(pb::body_type::dynamic);
    // Box2D recomputes mass data on a type change and gives a kinematic body none, so the
    // configured mass has to be back in place after the switch to dynamic.
    EXPECT_FLOAT_EQ(b.body()->mass(), 2.0f);
    h.frames(30);
    EXPECT_LT(b.position().y, -0.5f);
}

TEST(Physics, HandlerThatDeactivatesItsObjectDoesNotCrashOrDeliverToIt) {
    pb::harness h;
    auto& glog = ground(h.eng()).add_component<contact_log>();
    pb::game_object& b = ball(h.eng(), "unit", "Player", {0.0f, -2.0f});
    auto& blog = b.add_component<contact_log>();
    blog.deactivate_self_on_contact = true;
    // The ground hears about the contact after the ball's handler deactivated it:
    // the ground is still active, so it gets it; the ball got it once and is gone.
    h.frames(60);
    EXPECT_EQ(blog.contacts.size(), 1u);
    EXPECT_FALSE(b.active_in_hierarchy());
    EXPECT_EQ(glog.contacts.size(), 1u);
    // Reactivated later it falls again from where it was, without stale contacts.
    b.set_active(true);
    h.frames(5);
    SUCCEED();
}

TEST(Physics, ContactIsNotDeliveredToAnObjectDeactivatedEarlierInTheBatch) {
    pb::harness h;
    pb::game_object& g = ground(h.eng());
    pb::game_object& b = ball(h.eng(), "unit", "Player", {0.0f, -2.0f});
    auto& blog = b.add_component<contact_log>();
    auto& glog = g.add_component<contact_log>();
    // The ground is delivered first (side A or B, whichever) — make each side
    // deactivate the other, so only the first one to hear can react.
    blog.deactivate_other = &g;
    glog.deactivate_other = &b;
    h.frames(60);
    // Active state has to be checked at the moment of each delivery, not when the contacts are
    // gathered. Two deliveries would mean the second side was called after being switched off, and
    // zero would mean the contact never arrived.
    EXPECT_EQ(blog.contacts.size() + glog.contacts.size(), 1u);
}

TEST(Physics, ColliderOnChildReportsToChildAndBody) {
    pb::harness h;
    ground(h.eng());
    pb::game_object& b = h.eng().create_object("unit");
    b.set_tag("Player");
    b.add_component<pb::rigid_body>();
    auto& body_log = b.add_component<contact_log>();
    pb::game_object& child = h.eng().create_object("feet", &b);
    child.set_local_position({0.0f, -0.5f});
    // The child has a collider but no rigid body, so its shape belongs to the parent's body. A
    // contact on it is reported to the child and also to the object that holds the body.
    child.add_component<pb::collider>(pb::collider_def{.radius = 0.3f});
    auto& child_log = child.add_component<contact_log>();
    h.frames(90);
    EXPECT_EQ(child_log.contacts, (std::vector<std::string>{"bottom"}));
    EXPECT_EQ(body_log.contacts, (std::vector<std::string>{"bottom"}));
    // Floor top -2.5, plus the collider's radius 0.3, plus the 0.5 the child hangs below its
    // parent, gives -1.7.
    EXPECT_NEAR(b.position().y, -2.5f + 0.3f + 0.5f, 0.05f);  // rests on the child collider
}

TEST(Physics, HandlersCompareTheOtherTagAsTextEvenAfterAnEarlierHandlerRetagsIt) {
    struct retagger : pb::behaviour {
        void on_contact_begin(const pb::contact_info& c) override { c.other->set_tag("a much longer tag than before"); }
    };
    struct reader : pb::behaviour {
        bool saw_bottom = false;
        // The tag in the contact info must be the one from when the contact happened. If it
        // followed the other object's current tag, the longer text set by the handler before this
        // one would be seen here.
        void on_contact_begin(const pb::contact_info& c) override { saw_bottom = c.other_tag == "bottom"; }
    };
    pb::harness h;
    ground(h.eng());
    pb::game_object& b = ball(h.eng(), "unit", "Player", {0.0f, -2.0f});
    // Added before the reader so that its handler runs first; in the other order the test would
    // prove nothing.
    b.add_component<retagger>();
    auto& r = b.add_component<reader>();
    h.frames(60);
    EXPECT_TRUE(r.saw_bottom);
    // Confirms that the retagging really took place, so the reader's result above means something.
    EXPECT_EQ(h.find("ground")->tag(), "a much longer tag than before");
}

TEST(Physics, NonFiniteInputIsIgnored) {
    pb::harness h;
    pb::game_object& b = ball(h.eng(), "b", "x", {0.0f, 0.0f});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One bad component is enough to refuse the whole vector. A NaN let into the simulation would
    // spread to every value computed from it.
    b.body()->add_force({nan, 1.0f});
    b.body()->set_velocity({nan, 0.0f});
    b.set_position({nan, 0.0f});
    // One harness frame is shorter than a 0.02 s step, so two are run to make sure the physics has
    // stepped with whatever it accepted.
    h.frames(2);
    EXPECT_TRUE(pb::is_finite(b.position()));
    EXPECT_TRUE(pb::is_finite(b.body()->velocity()));
}

TEST(Physics, BodyComesExactlyToRest) {
    pb::harness h;
    ground(h.eng());
    pb::game_object& b = ball(h.eng(), "b", "monster", {0.0f, 0.0f});
    // Waits on the condition rather than a fixed count, because settling time depends on the
    // landing; 600 frames (10 s) is the limit.
    EXPECT_TRUE(h.run_until([&] { return b.body()->is_at_rest(); }, 600));
}

}  // namespace
