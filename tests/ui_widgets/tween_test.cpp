// Scale tweens in game and real time, their curves, and the popup panel's
// pop-in and closing shrink.
#include <algorithm>
#include <ostream>
#include <string>

#include "platform/ui/tween.h"
#include "platform/ui/ui_popup.h"
#include "widget_fixture.h"

namespace {

using ui_test::widgets;

// Table cases print as their names.
template <class T>
    requires requires(const T& t) { t.name; }
// Found by argument-dependent lookup, so it stays in the namespace of the case structs; types
// without a `name` keep the default printing.
void PrintTo(const T& c, std::ostream* os) {
    *os << c.name;
}

// Frames until `done` holds, or -1 within `limit`.
template <class F>
int frames_until(pb::harness& h, F&& done, int limit) {
    // The condition is tested after each frame, not before the first, so the smallest result is 1
    // even if it already held on entry.
    for (int i = 1; i <= limit; ++i) {
        h.frames(1);
        if (done()) return i;
    }
    return -1;
}

struct time_case {
    const char* name;
    float time_scale;
    bool unscaled;
    // Duration times 60, divided by the time scale if the tween follows game time: 0.5 s takes 30
    // frames at scale 1 and 60 at scale 0.5. At scale 0 game time stands still, while the unscaled
    // tween still needs 30.
    int frames;  // to reach the end; -1: never
};

// The widgets fixture already derives from Test, so the parameter comes in through
// WithParamInterface.
class TweenTime : public widgets, public ::testing::WithParamInterface<time_case> {};

TEST_P(TweenTime, ReachesItsEndAfterItsDurationAndNotBefore) {
    const time_case c = GetParam();
    h.eng().time().scale = c.time_scale;
    pb::game_object& obj = h.eng().create_object("banner");
    auto& tween = obj.add_component<pb::scale_tween>(
        pb::scale_tween_def{.from = {1, 0}, .to = {1, 1}, .duration = 0.5f, .unscaled_time = c.unscaled});
    int finished = 0;
    tween.on_finished = [&](pb::scale_tween&) { ++finished; };
    // The comparison is exact, so the tween has to land on its end value and not merely come near
    // it. The first matching frame is returned, which also catches an early arrival. The paused
    // case runs through all 400 frames and gives -1.
    const int n = frames_until(h, [&] { return obj.local_scale() == pb::vec2{1, 1}; }, 400);
    EXPECT_EQ(n, c.frames);
    if (c.frames < 0) {
        EXPECT_EQ(obj.local_scale(), (pb::vec2{1, 0})) << "held at its start";
        EXPECT_FALSE(tween.finished());
        return;
    }
    EXPECT_TRUE(tween.finished());
    EXPECT_FALSE(tween.enabled()) << "a one-shot tween switches itself off at its end";
    // Further frames would expose a callback that fires again after the end.
    h.frames(10);
    EXPECT_EQ(finished, 1);
}

// 0.5 s at 60 frames per second.
INSTANTIATE_TEST_SUITE_P(Clocks, TweenTime,
                         ::testing::Values(time_case{"game_time", 1.0f, false, 30}, time_case{"slow_motion", 0.5f, false, 60},
                                           time_case{"paused", 0.0f, false, -1}, time_case{"paused_real_time", 0.0f, true, 30}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(widgets, TweenIsReplayedWithNewEndsInEitherOrderOfCalls) {
    pb::game_object& obj = h.eng().create_object("warning");
    auto& tween = obj.add_component<pb::scale_tween>(pb::scale_tween_def{.duration = 0.2f, .enabled = false});
    int finished = 0;
    tween.on_finished = [&](pb::scale_tween&) { ++finished; };
    h.frames(5);
    EXPECT_EQ(obj.local_scale(), (pb::vec2{1, 1})) << "a disabled tween leaves the scale alone";

    // Unfold: ends, restart, enable.
    tween.set_from(1, 0, 1);
    tween.set_to(1, 1, 1);
    tween.restart();
    EXPECT_EQ(obj.local_scale(), (pb::vec2{1, 0})) << "restart puts the start on at once";
    tween.set_enabled(true);
    // 0.2 s at 60 frames per second is 12 frames, so the unfold has just ended.
    h.frames(12);
    EXPECT_EQ(obj.local_scale(), (pb::vec2{1, 1}));

    // Fold: enable, ends, restart.
    tween.set_enabled(true);
    tween.set_from(1, 1, 1);
    tween.set_to(1, 0, 1);
    tween.restart();
    // Half of the 12 frames: the height must be strictly between the two ends.
    h.frames(6);
    EXPECT_GT(obj.local_scale().y, 0.0f);
    EXPECT_LT(obj.local_scale().y, 1.0f);
    h.frames(6);
    EXPECT_EQ(obj.local_scale(), (pb::vec2{1, 0}));
    // One report for the unfold and one for the fold.
    EXPECT_EQ(finished, 2);

    // Enabled again without a restart: it holds its end and reports nothing new.
    obj.set_local_scale({3, 3});
    tween.set_enabled(true);
    h.frames(2);
    EXPECT_EQ(obj.local_scale(), (pb::vec2{1, 0}));
    EXPECT_EQ(finished, 2);
}

TEST_F(widgets, PingPongTweenPulsesWithoutEnding) {
    pb::game_object& obj = h.eng().create_object("monturntxt");
    // The duration covers one direction, so a full pulse takes 1 s, or 60 frames. After 45 frames
    // the tween is 0.25 s into its way back from 2 to 1, which gives 1.5.
    auto& tween = obj.add_component<pb::scale_tween>(
        pb::scale_tween_def{.from = {1, 1}, .to = {2, 2}, .duration = 0.5f, .loop = pb::tween_loop::ping_pong});
    h.frames(45);  // 0.75 s: half way back
    EXPECT_NEAR(obj.local_scale().x, 1.5f, 0.01f);
    h.frames(15);  // 1 s: back at the start
    EXPECT_NEAR(obj.local_scale().x, 1.0f, 0.01f);
    // Ten more full pulses, after which it must still be running.
    h.frames(600);
    EXPECT_TRUE(tween.enabled());
    EXPECT_FALSE(tween.finished());
    // Switched off and reset by hand, as the game does when the countdown moves on.
    tween.set_enabled(false);
    // Set after the tween is off; a running one would overwrite the value on the next frame.
    obj.set_local_scale({1, 1});
    h.frames(10);
    EXPECT_EQ(obj.local_scale(), (pb::vec2{1, 1}));
}

struct curve_case {
    const char* name;
    pb::tween_curve curve;
    float t, value;
};

class Curves : public ::testing::TestWithParam<curve_case> {};

// The tolerance allows for expected values rounded to four decimals, such as 1.0994. The simple
// eases can be checked by hand at 0.5: ease_in gives 0.5 squared, 0.25, and ease_out gives 1 -
// 0.25 = 0.75.
TEST_P(Curves, Evaluate) { EXPECT_NEAR(GetParam().curve.evaluate(GetParam().t), GetParam().value, 1e-3f); }

// Sorted by time, the points rise from 0 to 1 at 0.5 and fall back to 0 at 1. So 0.25 gives 0.5,
// and 0.9 is four fifths of the way down, which gives 0.2.
const pb::tween_curve k_hump = pb::tween_curve::sampled_points({{1, 0}, {0, 0}, {0.5f, 1}});  // given out of order

INSTANTIATE_TEST_SUITE_P(
    Shapes, Curves,
    ::testing::Values(curve_case{"linear", {}, 0.3f, 0.3f}, curve_case{"ease_in", {pb::tween_ease::ease_in, {}}, 0.5f, 0.25f},
                      curve_case{"ease_out", {pb::tween_ease::ease_out, {}}, 0.5f, 0.75f},
                      curve_case{"ease_in_out", {pb::tween_ease::ease_in_out, {}}, 0.25f, 0.125f},
                      curve_case{"back_overshoots", {pb::tween_ease::ease_out_back, {}}, 0.6f, 1.0994f},
                      curve_case{"back_ends_at_one", {pb::tween_ease::ease_out_back, {}}, 1.0f, 1.0f},
                      curve_case{"sampled_rising", k_hump, 0.25f, 0.5f}, curve_case{"sampled_falling", k_hump, 0.9f, 0.2f},
                      curve_case{"time_clamped", {}, 7.0f, 1.0f}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// popup panel
// ---------------------------------------------------------------------------

class popup : public widgets {
protected:
    void SetUp() override {
        // Runs first because it creates `root`, the parent of the panel.
        widgets::SetUp();
        panel = &h.eng().create_object("popuppanel", root);
        panel->add_component<pb::ui_rect>(ui_test::at({640, 360}, {800, 500}));
        bg = &h.eng().create_object("bg", panel);
        bg->add_component<pb::ui_rect>(pb::ui_rect_def{.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {0, 0}});
        // This call also puts the closing scale_tween on `bg`, which is why the next line can
        // fetch it.
        anim = &pb::add_popup_animations(*bg);
        tween = bg->get_component<pb::scale_tween>();
        // With game time stopped, the animations can only advance on real time, so each popup test
        // checks that too.
        h.eng().time().scale = 0.0f;  // popups open on the pause screen
        h.frames(1);
    }
    // The screens' opening: tween off, full size, opening animation.
    void open() {
        // The closing tween is switched off before the pop-in starts, so the two do not both write
        // the scale of `bg`. Setting full size undoes the zero left by an earlier close.
        panel->set_active(true);
        tween->set_enabled(false);
        bg->set_local_scale({1, 1});
        anim->play();
    }
    // The screens' closing: tween on, 1 -> 0, restarted.
    void close() {
        // `anim` is not told about this: the tests expect closing() and close_finished() to follow
        // from the state of the tween.
        tween->set_enabled(true);
        tween->set_from(1, 1, 1);
        tween->set_to(0, 0, 0);
        tween->restart();
    }
    pb::game_object* panel = nullptr;
    pb::game_object* bg = nullptr;
    pb::popup_animation* anim = nullptr;
    pb::scale_tween* tween = nullptr;
};

TEST_F(popup, OpeningPopsInOvershootingThenRestsAtFullSize) {
    EXPECT_EQ(bg->local_scale(), (pb::vec2{1, 1})) << "the closing tween starts switched off";
    open();
    // No frame has run since play(), so the starting scale must be applied at once, or the panel
    // would show at full size first.
    EXPECT_NEAR(bg->local_scale().x, 0.6f, 1e-4f);
    float largest = 0;
    // The predicate also records the largest scale seen, because the overshoot is over by the time
    // the animation stops.
    const int n = frames_until(h, [&] {
        largest = std::max(largest, bg->local_scale().x);
        return !anim->playing();
    }, 100);
    // Rejects the -1 of a timeout, which the upper limit below would let through. That limit is 15
    // frames for 0.25 s, plus one.
    EXPECT_GT(n, 0);
    EXPECT_LE(n, 16);  // 0.25 s of real time
    EXPECT_GT(largest, 1.02f) << "overshoots";
    EXPECT_EQ(bg->local_scale(), (pb::vec2{1, 1}));
    EXPECT_FALSE(anim->close_finished());
}

TEST_F(popup, ClosingShrinksToNothingAndSaysWhenItIsDone) {
    open();
    // Longer than the 16 frames a pop-in may take, so the close starts from rest.
    h.frames(20);
    close();
    EXPECT_TRUE(anim->closing());
    EXPECT_FALSE(anim->close_finished());
    const int n = frames_until(h, [&] { return anim->close_finished(); }, 100);
    EXPECT_EQ(n, 6);  // 0.1 s of real time
    EXPECT_FALSE(anim->closing());
    EXPECT_EQ(bg->local_scale(), (pb::vec2{0, 0}));

    // Opened again: full size, no longer closed.
    panel->set_active(false);
    open();
    h.frames(30);
    EXPECT_EQ(bg->local_scale(), (pb::vec2{1, 1}));
    EXPECT_FALSE(anim->close_finished());
}

TEST_F(popup, CloseDuringThePopInWins) {
    open();
    // Only 0.05 s into the 0.25 s pop-in, so both animations want the scale.
    h.frames(3);
    anim->play_close();
    EXPECT_TRUE(anim->closing());
    // Enough frames for the 0.1 s close and for the rest of the pop-in; a pop-in still alive would
    // have brought the scale back from zero by now.
    h.frames(30);
    EXPECT_TRUE(anim->close_finished());
    EXPECT_FALSE(anim->playing());
    EXPECT_EQ(bg->local_scale(), (pb::vec2{0, 0}));
}

}  // namespace
