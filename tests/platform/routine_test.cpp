// Timed routines: game-time waits, time scale, and their lifetime.
#include <gtest/gtest.h>

#include <string>

#include "platform/automation/harness.h"

namespace {

// Runs coroutines that suspend on engine waits and are resumed as the harness steps frames. A
// behaviour offers the coroutine and a counter, a test hands the coroutine to start_routine, and
// the counter after some frames shows how far it got. Between them the tests fix that waits use
// scaled game time, that deactivating the owner drops its routines for good, and that the engine's
// routine count falls back to zero.
class waiter : public pb::behaviour {
public:
    int done = 0;
    int ticks = 0;
    pb::routine wait_then_count(float seconds) {
        co_await pb::wait_seconds(seconds);
        ++done;
    }
    pb::routine tick_forever() {
        for (;;) {
            co_await pb::next_frame();
            ++ticks;
        }
    }
};

// Returns the 1-based frame on which the wait finished, or -1 if the limit passes first, matching
// the "never ends" value in the cases. The counter is not reset here, so pass a waiter that has
// not finished anything yet.
int frames_until_done(pb::harness& h, waiter& w, int limit) {
    for (int i = 1; i <= limit; ++i) {
        h.frames(1);
        if (w.done) return i;
    }
    return -1;
}

struct scale_case {
    float scale;
    int frames;  // -1: never ends
};

class RoutineWaits : public ::testing::TestWithParam<scale_case> {};

TEST_P(RoutineWaits, HalfSecondTakesGameTime) {
    pb::harness h;
    h.eng().time().scale = GetParam().scale;
    auto& w = h.eng().create_object("w").add_component<waiter>();
    h.frames(1);
    w.start_routine(w.wait_then_count(0.5f));
    // The limit of 2000 is well above the slowest finite case. Half a second at 1/60 s per frame
    // is 30 frames, and at scale 0.05 it is 0.5 * 60 / 0.05 = 600.
    EXPECT_EQ(frames_until_done(h, w, 2000), GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, RoutineWaits,
                         ::testing::Values(scale_case{1.0f, 30}, scale_case{0.05f, 600}, scale_case{0.0f, -1}),
                         [](const ::testing::TestParamInfo<scale_case>& p) {
                             // Test names cannot contain a dot, so 0.05 is spelled with an
                             // underscore.
                             return p.param.scale == 1.0f ? std::string("scale_1")
                                  : p.param.scale == 0.0f ? std::string("scale_0")
                                                             : std::string("scale_0_05");
                         });

TEST(Routines, DeactivationDropsThemAndReactivationDoesNotRevive) {
    pb::harness h;
    pb::game_object& obj = h.eng().create_object("pooled");
    auto& w = obj.add_component<waiter>();
    h.frames(1);
    w.start_routine(w.wait_then_count(0.5f));
    w.start_routine(w.tick_forever());
    EXPECT_EQ(h.eng().routine_count(), 2u);
    h.frames(10);
    // One resume per frame, the first on the frame after the start.
    EXPECT_EQ(w.ticks, 10);
    obj.set_active(false);
    EXPECT_EQ(h.eng().routine_count(), 0u);
    // Reused from the pool: the previous life's routines must not run.
    obj.set_active(true);
    // Twice the half-second wait, so a timer that survived deactivation would have fired by now.
    h.frames(60);
    EXPECT_EQ(w.done, 0);
    EXPECT_EQ(w.ticks, 10);
}

TEST(Routines, SeveralPerObjectRunIndependently) {
    pb::harness h;
    auto& w = h.eng().create_object("w").add_component<waiter>();
    h.frames(1);
    w.start_routine(w.wait_then_count(0.1f));
    w.start_routine(w.wait_then_count(0.2f));
    // 0.1 s is 6 frames and 0.2 s is 12, so only the shorter wait has ended at this point.
    h.frames(6);
    EXPECT_EQ(w.done, 1);
    h.frames(6);
    EXPECT_EQ(w.done, 2);
    EXPECT_EQ(h.eng().routine_count(), 0u);
}

class self_stopper : public pb::behaviour {
public:
    int after = 0;
    bool flag = false;
    pb::routine run() {
        co_await pb::wait_until([this] { return flag; });
        // The coroutine is still executing when its owner goes inactive, so it carries on to its
        // next co_await and is dropped there. That is why the counter ends at exactly 1.
        owner().set_active(false);  // deactivates its own object mid-routine
        ++after;
        co_await pb::next_frame();
        ++after;  // never reached
    }
    pb::routine end_of_frame_marker(int* out) {
        co_await pb::end_of_frame();
        *out = static_cast<int>(eng().time().frame);
    }
};

TEST(Routines, RoutineThatDeactivatesItsOwnerStopsSafely) {
    pb::harness h;
    auto& s = h.eng().create_object("s").add_component<self_stopper>();
    h.frames(1);
    s.start_routine(s.run());
    h.frames(5);
    EXPECT_EQ(s.after, 0);
    s.flag = true;
    h.frames(3);
    EXPECT_EQ(s.after, 1);
    EXPECT_EQ(h.eng().routine_count(), 0u);
}

TEST(Routines, EndOfFrameResumesInTheSameFrame) {
    pb::harness h;
    auto& s = h.eng().create_object("s").add_component<self_stopper>();
    h.frames(1);
    int frame = -1;
    s.start_routine(s.end_of_frame_marker(&frame));
    h.frames(1);
    // One frame ran before the start, so the routine begins and finishes in frame 2; a late resume
    // would not have written the value yet.
    EXPECT_EQ(frame, 2);
}

TEST(Routines, StartingOnAnInactiveBehaviourIsIgnored) {
    pb::harness h;
    pb::game_object& obj = h.eng().create_object("w");
    auto& w = obj.add_component<waiter>();
    obj.set_active(false);
    w.start_routine(w.wait_then_count(0.0f));
    EXPECT_EQ(h.eng().routine_count(), 0u);
}

}  // namespace
