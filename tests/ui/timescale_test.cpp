// The time scale's one owner: pause and video over slow motion over
// hit-stop, whatever the order they are turned on and off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/automation/harness.h"
#include "ui/timescale.h"

namespace {

using hold = timescale::hold;

// Each hold at a scale of its own, so the scale in force names its hold.
float scale_for(hold h) {
    switch (h) {
        case timescale::pause: return 0.0f;
        case timescale::video: return 0.0f;
        case timescale::slowmotion: return 0.05f;
        case timescale::hitstop: return 0.01f;
        default: return 1.0f;
    }
}

const char* name_of(hold h) {
    static const char* const names[] = {"pause", "video", "slowmotion", "hitstop"};
    return names[h];
}

struct step {
    bool set;
    hold h;
};

std::string describe(const std::vector<step>& steps) {
    std::string s;
    for (const step& st : steps) s += std::string(st.set ? "+" : "-") + name_of(st.h) + " ";
    return s;
}

// What the ranking says: the first hold (in rank order) still on, else 1.
float expected(const std::vector<step>& steps) {
    bool on[timescale::hold_count] = {};
    for (const step& st : steps) on[st.h] = st.set;
    for (int h = 0; h < timescale::hold_count; ++h)
        if (on[h]) return scale_for(static_cast<hold>(h));
    return 1.0f;
}

TEST(TimeScale, EveryOrderOfTwoHoldsSetAndReleasedLeavesTheHigherOneOn) {
    // For each pair: both on in either order, then either one off, then the other.
    for (int a = 0; a < timescale::hold_count; ++a)
        for (int b = 0; b < timescale::hold_count; ++b) {
            if (a == b) continue;
            const hold ha = static_cast<hold>(a);
            const hold hb = static_cast<hold>(b);
            for (bool release_first_set : {true, false}) {
                const hold first_off = release_first_set ? ha : hb;
                const hold second_off = release_first_set ? hb : ha;
                const std::vector<step> order = {{true, ha}, {true, hb}, {false, first_off}, {false, second_off}};
                pb::harness h;
                timescale& ts = timescale::of(h.eng());
                std::vector<step> done;
                for (const step& st : order) {
                    done.push_back(st);
                    SCOPED_TRACE(describe(done));
                    if (st.set) ts.set(st.h, scale_for(st.h));
                    else ts.release(st.h);
                    EXPECT_FLOAT_EQ(h.eng().time().scale, expected(done));
                    EXPECT_FLOAT_EQ(ts.scale(), expected(done));
                }
            }
        }
}

TEST(TimeScale, FaultsOfTheLastWriterWinsAreGone) {
    struct fault_case {
        const char* name;
        std::vector<step> steps;
        float scale;
    };
    const std::vector<fault_case> cases = {
        // A combo's hit-stop ending mid slow motion used to set time to 1.
        {"hitstop_ends_inside_slow_motion", {{true, timescale::slowmotion}, {true, timescale::hitstop}, {false, timescale::hitstop}}, 0.05f},
        // Resuming from the pause screen over a video used to run time under the video.
        {"pause_closed_over_a_video", {{true, timescale::video}, {true, timescale::pause}, {false, timescale::pause}}, 0.0f},
        // A video that ended behind the pause screen used to give back the scale it found.
        {"video_ends_behind_the_pause", {{true, timescale::pause}, {true, timescale::video}, {false, timescale::video}}, 0.0f},
        // Slow motion released while a hit-stop still runs leaves the hit-stop.
        {"slow_motion_released_during_hitstop", {{true, timescale::hitstop}, {true, timescale::slowmotion}, {false, timescale::slowmotion}}, 0.01f},
        // Releasing what is not on changes nothing.
        {"release_of_a_hold_never_set", {{true, timescale::slowmotion}, {false, timescale::pause}}, 0.05f},
    };
    for (const fault_case& c : cases) {
        SCOPED_TRACE(c.name);
        pb::harness h;
        timescale& ts = timescale::of(h.eng());
        for (const step& st : c.steps) {
            if (st.set) ts.set(st.h, scale_for(st.h));
            else ts.release(st.h);
        }
        EXPECT_FLOAT_EQ(h.eng().time().scale, c.scale);
    }
}

TEST(TimeScale, ASlowMotionRampKeepsItsOwnValueUnderAPause) {
    pb::harness h;
    timescale& ts = timescale::of(h.eng());
    ts.set(timescale::slowmotion, 0.05f);
    ts.set(timescale::pause, 0.0f);
    ts.set(timescale::slowmotion, 0.3f);  // a ramp step while paused is held back
    EXPECT_FLOAT_EQ(h.eng().time().scale, 0.0f);
    ts.release(timescale::pause);
    EXPECT_FLOAT_EQ(h.eng().time().scale, 0.3f);
}

TEST(TimeScale, TheFixedStepFollowsTheScaleWhenTheFrameFixesIt) {
    pb::harness h;
    timescale& ts = timescale::of(h.eng());
    ts.set(timescale::slowmotion, 0.05f);
    EXPECT_FLOAT_EQ(h.eng().time().fixed_delta, 0.02f) << "the step changes only where the frame fixes it";
    ts.apply_fixed_step();
    EXPECT_FLOAT_EQ(h.eng().time().fixed_delta, 0.05f * 0.02f);
    ts.release(timescale::slowmotion);
    ts.apply_fixed_step();
    EXPECT_FLOAT_EQ(h.eng().time().fixed_delta, 0.02f);
}

TEST(TimeScale, ASceneLoadDropsEveryHold) {
    pb::harness h;
    h.eng().register_scene("empty", [](pb::engine&) {});
    timescale& ts = timescale::of(h.eng());
    ts.set(timescale::pause, 0.0f);
    ts.set(timescale::hitstop, 0.01f);
    ASSERT_TRUE(h.load_scene("empty"));
    EXPECT_FALSE(ts.on(timescale::pause));
    EXPECT_FALSE(ts.on(timescale::hitstop));
    EXPECT_FLOAT_EQ(h.eng().time().scale, 1.0f);
    ts.set(timescale::slowmotion, 0.05f);
    ts.release(timescale::slowmotion);
    EXPECT_FLOAT_EQ(h.eng().time().scale, 1.0f);
}

TEST(TimeScale, TheResumeRunsTimeAtFullSpeedExceptUnderAVideo) {
    struct resume_case {
        const char* name;
        std::vector<hold> on;
        float scale;
    };
    const std::vector<resume_case> cases = {
        {"pause_alone", {timescale::pause}, 1.0f},
        {"pause_over_slow_motion", {timescale::slowmotion, timescale::pause}, 1.0f},
        {"pause_over_hitstop", {timescale::hitstop, timescale::pause}, 1.0f},
        {"pause_and_video", {timescale::video, timescale::pause}, 0.0f},
    };
    for (const resume_case& c : cases) {
        SCOPED_TRACE(c.name);
        pb::harness h;
        timescale& ts = timescale::of(h.eng());
        for (hold x : c.on) ts.set(x, scale_for(x));
        ts.resume();
        EXPECT_FLOAT_EQ(h.eng().time().scale, c.scale);
        EXPECT_FALSE(ts.on(timescale::slowmotion));
        EXPECT_FALSE(ts.on(timescale::hitstop));
    }
}

TEST(TimeScale, WithNoHoldTimeRunsAtTheScaleFoundBeforeTheFirst) {
    pb::harness h;
    h.eng().time().scale = 0.5f;  // as a script sets it
    timescale& ts = timescale::of(h.eng());
    ts.set(timescale::video, 0.0f);
    ts.set(timescale::hitstop, 0.01f);
    ts.release(timescale::video);
    EXPECT_FLOAT_EQ(h.eng().time().scale, 0.01f);
    ts.release(timescale::hitstop);
    EXPECT_FLOAT_EQ(h.eng().time().scale, 0.5f);

    // A freeze found there is not kept: it is someone else's to end.
    h.eng().time().scale = 0.0f;
    ts.set(timescale::hitstop, 0.01f);
    ts.release(timescale::hitstop);
    EXPECT_FLOAT_EQ(h.eng().time().scale, 1.0f);
}

}  // namespace
