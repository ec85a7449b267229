#include "platform/app/frame_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/app/app.h"

namespace {

// Deadlines in ticks of a clock with a period of 100 ticks a frame.
TEST(FramePacer, DeadlinesKeepTheRateWithoutDriftAndRestartAfterALongStall) {
    struct deadline_case {
        const char* what;
        uint64_t last, now, expected;
    };
    const deadline_case cases[] = {
        {"first frame: one period from now", 0, 5000, 5100},
        {"a short frame waits for the next period", 1000, 1030, 1100},
        {"a frame ending right on its deadline", 1000, 1100, 1100},
        {"slightly late: the next deadline stays on the grid, no drift", 1000, 1150, 1100},
        {"late by less than a period: no wait, back on the grid", 1000, 1199, 1100},
        {"late by more than a period: a fresh start from now", 1000, 1250, 1350},
    };
    for (const deadline_case& c : cases) EXPECT_EQ(pb::frame_pacer::next_deadline(c.last, c.now, 100), c.expected) << c.what;

    // Sixty frames of uneven work still end on the sixtieth deadline.
    uint64_t deadline = 1000;
    uint64_t now = 1000;
    for (int i = 0; i < 60; ++i) {
        now += (i % 3 == 0) ? 90 : 20;  // some frames nearly full, others short
        deadline = pb::frame_pacer::next_deadline(deadline, now, 100);
        now = std::max(now, deadline);
    }
    EXPECT_EQ(deadline, 1000u + 60u * 100u);
}

TEST(FramePacer, PacesWhereVsyncDoesNotHoldTheRate) {
    struct pacing_case {
        int fps;
        bool vsync;
        int refresh;
        bool paced;
    };
    const pacing_case cases[] = {
        {60, false, 60, true},    // no vsync (the software renderer): the pacer
        {60, true, 60, false},    // vsync at the rate asked for
        {60, true, 59, false},    // a 59.94 Hz display reports 59
        {120, true, 60, false},   // the display is slower than the rate: vsync holds it
        {60, true, 144, true},    // a faster display: the pacer holds 60
        {30, true, 60, true},
        {0, false, 60, false},    // unlimited
        {0, true, 144, false},
        {60, true, 0, false},     // refresh unknown: trust vsync
    };
    for (const pacing_case& c : cases)
        EXPECT_EQ(pb::needs_pacer(c.fps, c.vsync, c.refresh), c.paced)
            << c.fps << " fps, vsync " << c.vsync << ", " << c.refresh << " Hz";
}

TEST(FramePacer, WaitHoldsTheAskedRateOverManyFrames) {
    // Real time, but only as a check of the arithmetic: 30 frames at 200 fps
    // take at least 29 periods (the first call starts the clock).
    pb::frame_pacer pacer;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 30; ++i) pacer.wait(200);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 29 * 5.0 - 0.5);
    EXPECT_EQ(pacer.wait(0), 0.0) << "unlimited never waits";
}

}  // namespace

namespace {

TEST(RendererOption, TakesSoftwareOrGpuAndRefusesAnythingElseWithTheChoices) {
    struct option_case {
        std::vector<std::string> args;
        const char* renderer;  // null: refused
    };
    const option_case cases[] = {
        {{}, ""},
        {{"--renderer", "software"}, "software"},
        {{"--renderer", "gpu"}, "gpu"},
        {{"--renderer", "vulkan"}, nullptr},
        {{"--renderer"}, nullptr},
        {{"--renderer", "--headless"}, nullptr},
    };
    for (const option_case& c : cases) {
        auto o = pb::parse_app_options(c.args);
        if (c.renderer) {
            ASSERT_TRUE(o) << o.message();
            EXPECT_EQ(o->renderer, c.renderer);
        } else {
            ASSERT_FALSE(o);
            EXPECT_NE(o.message().find("--renderer"), std::string::npos) << o.message();
            EXPECT_NE(o.message().find("software or gpu"), std::string::npos) << o.message();
        }
    }
}

}  // namespace
