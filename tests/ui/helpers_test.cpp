// The display helpers: frame rate and screen sleep, camera size by screen
// shape, low-quality lights, the endless strip and the texture scroll.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "platform/automation/harness.h"
#include "platform/render/display.h"
#include "platform/render/sprite.h"
#include "state/globalsingleton.h"
#include "ui/cameraratio.h"
#include "ui/framestatic.h"
#include "ui/qualitymgr.h"
#include "ui/scrollmgr.h"
#include "ui/uvscroll.h"

namespace {

class Helpers : public ::testing::Test {
protected:
    // The options live in a singleton shared by the whole test process, so they are reset on both
    // sides: a test neither inherits a changed value nor leaves one behind.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        globalsingleton::Instance().ishighquality = false;
        globalsingleton::Instance().realwstate = globalsingleton::real_start;
    }
    // One frame of `seconds` (longer than the engine's usual clamp).
    void frame(float seconds) {
        // The cap is raised to the step itself, so a 0.25 s or 1 s frame reaches the components in
        // full and the expected positions can be worked out by hand.
        h.eng().time().max_delta = seconds;
        h.eng().step_frame(seconds);
    }
    pb::harness h;
};

TEST_F(Helpers, FrameStaticAsksForSixtyFramesAndAWakeScreen) {
    // Both settings start at the opposite of what is expected, so the checks pass only if the
    // component changed them. No frame is stepped: adding the component has to be enough.
    pb::set_target_frame_rate(0);
    pb::set_screen_sleep(true);
    h.eng().create_object("frame").add_component<FrameStatic>();
    EXPECT_EQ(pb::target_frame_rate(), 60);
    EXPECT_FALSE(pb::screen_sleep_allowed());
}

struct screen_case {
    const char* name;
    float w, h, ortho;
};
void PrintTo(const screen_case& c, std::ostream* os) { *os << c.name; }

class CameraShape : public Helpers, public ::testing::WithParamInterface<screen_case> {};

TEST_P(CameraShape, ShowsTheWholeArena) {
    pb::camera& cam = h.eng().main_camera();
    // The screen size is in place before the component is added, so its first fit already works
    // with this shape.
    cam.screen_w = GetParam().w;
    cam.screen_h = GetParam().h;
    h.eng().create_object("Main Camera").add_component<CameraRatio>();
    h.frames(1);
    // The orthographic size is half the visible height. At 1000 x 2000, 12.8 units across need
    // 25.6 in height, so 12.8; at 2340 x 1080 the same rule would give about 2.95, so the 3.6 that
    // shows the full 7.2 applies.
    EXPECT_NEAR(cam.ortho_size, GetParam().ortho, 1e-4f);
    EXPECT_NEAR(CameraRatio::OrthoSize(GetParam().w, GetParam().h), GetParam().ortho, 1e-4f);
    // 12.8 across up to 16:9; a wider screen keeps the arena's 7.2 in height and shows more across.
    EXPECT_NEAR(cam.visible_width(), std::max(12.8f, 7.2f * GetParam().w / GetParam().h), 1e-4f);
    // A resized window is fitted by the same rule.
    cam.screen_w = GetParam().h;
    // Width and height are swapped, so a wide case becomes a tall one, and fit() is called
    // directly to show that the rule stays with the camera after start-up.
    cam.screen_h = GetParam().w;
    cam.fit();
    EXPECT_NEAR(cam.ortho_size, CameraRatio::OrthoSize(GetParam().h, GetParam().w), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Screens, CameraShape,
                         ::testing::Values(screen_case{"twice_as_high", 1000, 2000, 12.8f},
                                           screen_case{"square", 1000, 1000, 6.4f},
                                           screen_case{"wide_16_9", 1280, 720, 3.6f},
                                           screen_case{"phone_19_5_9", 2340, 1080, 3.6f},
                                           screen_case{"ultrawide_21_9", 2560, 1080, 3.6f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(CameraRatioSize, AnEmptyScreenGivesNoSize) {
    // A zero width or height has no usable aspect ratio; the result is 0 and not an infinity or
    // NaN from a division.
    EXPECT_EQ(CameraRatio::OrthoSize(0, 720), 0.0f);
    EXPECT_EQ(CameraRatio::OrthoSize(1280, 0), 0.0f);
}

TEST_F(Helpers, QualityMgrSwitchesLightsOffOnlyInLowQuality) {
    for (bool high : {false, true}) {
        globalsingleton::Instance().ishighquality = high;
        pb::game_object& lamp = h.eng().create_object("lamp");
        pb::game_object& spare = h.eng().create_object("spare");
        // This light is already off and has to stay off in high quality too: the component may
        // switch lights off but must not switch them on.
        spare.set_active(false);
        auto& q = h.eng().create_object("quality").add_component<qualitymgr>();
        // The null entry stands for an unassigned slot, which has to be skipped without stopping
        // the entries after it.
        q.lights = {&lamp, nullptr, &spare};
        h.frames(1);
        EXPECT_EQ(lamp.active_self(), high) << "high quality " << high;
        EXPECT_FALSE(spare.active_self());
    }
}

// Three children at x -10, -8, -6 (gap 2) on a strip that ends at -12, moving
// 1 unit per quarter-second frame.
class Strip : public Helpers {
protected:
    void SetUp() override {
        Helpers::SetUp();
        pb::game_object& root = h.eng().create_object("clouds");
        for (int i = 0; i < 3; ++i) {
            pb::game_object& c = h.eng().create_object("cloud" + std::to_string(i), &root);
            c.set_position({-10.0f + 2.0f * float(i), 1.5f + float(i)});
        }
        // Added after the children: the gap is measured when it is created.
        strip = &root.add_component<scrollmgr>();
        strip->scrollspeed = 4.0f;
        strip->endxpos = -12.0f;
    }
    // Looks the child up by its index, not by its place on screen, so x(0) follows the same cloud
    // even after it has moved behind the others.
    float x(int i) { return h.find("clouds")->child(static_cast<size_t>(i))->position().x; }
    scrollmgr* strip = nullptr;
};

// The first frame gives -11, -9, -7 and the second -12, -10, -8. Child 0 is then at the end mark,
// so it goes to the last child's -8 plus the gap of 2, which is -6. Its height of 1.5 must survive
// the move.
TEST_F(Strip, ChildReachingExactlyTheEndIsLinedUpBehindTheLast) {
    globalsingleton::Instance().realwstate = globalsingleton::real_run;
    frame(0.25f);
    EXPECT_FLOAT_EQ(x(0), -11.0f);
    frame(0.25f);  // child 0 reaches -12 exactly
    EXPECT_FLOAT_EQ(x(0), -6.0f);
    EXPECT_FLOAT_EQ(x(1), -10.0f);
    EXPECT_FLOAT_EQ(x(2), -8.0f);
    EXPECT_FLOAT_EQ(h.find("clouds")->child(0)->position().y, 1.5f);
    frame(0.25f);
    frame(0.25f);  // child 1 reaches -12: behind child 0
    EXPECT_FLOAT_EQ(x(1), -6.0f);
    EXPECT_FLOAT_EQ(x(0), -8.0f);
    EXPECT_FLOAT_EQ(x(2), -10.0f);
}

TEST_F(Strip, NothingMovesUnlessTheMapIsWalking) {
    for (auto state : {globalsingleton::real_start, globalsingleton::real_stop}) {
        globalsingleton::Instance().realwstate = state;
        // Four walking frames would carry a child 4 units and wrap two of them, so unchanged
        // positions show that the strip stood still.
        for (int i = 0; i < 4; ++i) frame(0.25f);
        EXPECT_FLOAT_EQ(x(0), -10.0f);
        EXPECT_FLOAT_EQ(x(1), -8.0f);
        EXPECT_FLOAT_EQ(x(2), -6.0f);
    }
}

struct uv_case {
    const char* name;
    float rate;
    float offsets[3];
};
void PrintTo(const uv_case& c, std::ostream* os) { *os << c.name; }

class TextureScroll : public Helpers, public ::testing::WithParamInterface<uv_case> {};

// At 0.4 per second the third frame reaches 1.2 and wraps to 0.2; at -0.4 it reaches -1.2 and
// wraps to -0.2, not to 0.8. The component and its sprite have to agree after each frame.
TEST_P(TextureScroll, OffsetWrapsKeepingItsSign) {
    pb::game_object& sky = h.eng().create_object("sky");
    pb::sprite& s = sky.add_component<pb::sprite>(pb::sprite_def{.picture = "campainmap/sky"});
    auto& uv = sky.add_component<uvscroll>();
    uv.UVaniRate = {GetParam().rate, 0.0f};
    for (float expected : GetParam().offsets) {
        frame(1.0f);
        EXPECT_NEAR(uv.offset().x, expected, 1e-5f);
        EXPECT_NEAR(s.uv_offset().x, expected, 1e-5f);
        EXPECT_EQ(s.uv_offset().y, 0.0f);
    }
    s.set_visible(false);  // a hidden sprite keeps its last offset
    frame(1.0f);
    EXPECT_NEAR(s.uv_offset().x, GetParam().offsets[2], 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Rates, TextureScroll,
                         ::testing::Values(uv_case{"rightward", 0.4f, {0.4f, 0.8f, 0.2f}},
                                           uv_case{"leftward", -0.4f, {-0.4f, -0.8f, -0.2f}}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
