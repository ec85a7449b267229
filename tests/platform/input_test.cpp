// Pointer, back key, app pause and touch hooks on colliders.
#include <SDL_events.h>
#include <gtest/gtest.h>

#include "platform/automation/harness.h"

namespace {

// Counts the calls made to one object, so a test can tell a missed hook from a repeated one.
struct touch_log : pb::behaviour {
    int downs = 0, drags = 0, ups = 0, pauses = 0, resumes = 0;
    void on_pointer_down() override { ++downs; }
    void on_pointer_drag() override { ++drags; }
    void on_pointer_up() override { ++ups; }
    // The conditional picks which counter to raise: pauses when the app pauses, resumes when it
    // comes back.
    void on_app_pause(bool paused) override { (paused ? pauses : resumes) += 1; }
};

// Events given to the harness show up in the next frame. Began, ended and back last for that one
// frame, while held stays true until the release.
TEST(Input, PressHoldReleaseAreSeenForOneFrameEach) {
    pb::harness h;
    h.pointer_down({100, 100});
    h.frames(1);
    EXPECT_TRUE(h.eng().input().pointer_began());
    EXPECT_TRUE(h.eng().input().pointer_held());
    h.frames(1);
    EXPECT_FALSE(h.eng().input().pointer_began());
    EXPECT_TRUE(h.eng().input().pointer_held());
    h.pointer_up({120, 100});
    h.frames(1);
    EXPECT_TRUE(h.eng().input().pointer_ended());
    EXPECT_FALSE(h.eng().input().pointer_held());
    EXPECT_EQ(h.eng().input().pointer_position(), (pb::vec2{120, 100}));
    h.back();
    h.frames(1);
    EXPECT_TRUE(h.eng().input().back_pressed());
    h.frames(1);
    EXPECT_FALSE(h.eng().input().back_pressed());
}

TEST(Input, LosingFocusEndsTheTouchAndFreezesTime) {
    pb::harness h;
    auto& log = h.eng().create_object("listener").add_component<touch_log>();
    h.pointer_down({10, 10});
    h.frames(1);
    const double before = h.eng().time().time;
    h.app_pause(true);
    h.frames(1);
    // No release was sent: the pause itself must end the press, or the game would go on seeing a
    // finger held down.
    EXPECT_TRUE(h.eng().input().pointer_ended());
    EXPECT_FALSE(h.eng().input().pointer_held());
    EXPECT_EQ(log.pauses, 1);
    h.frames(100);
    EXPECT_DOUBLE_EQ(h.eng().time().time, before);
    h.app_pause(false);
    h.frames(1);
    EXPECT_EQ(log.resumes, 1);
    // The clock moves by one frame of 1/60 second. The 101 frames run while paused are not made up
    // for on return.
    EXPECT_NEAR(h.eng().time().time - before, 1.0 / 60.0, 1e-6);
}

TEST(Input, TouchHooksFollowThePressThatBeganOnTheCollider) {
    pb::harness h;
    pb::game_object& target = h.eng().create_object("target");
    target.add_component<pb::collider>(pb::collider_def{.radius = 0.5f});
    auto& log = target.add_component<touch_log>();
    const pb::vec2 centre = h.eng().main_camera().world_to_screen({0.0f, 0.0f});
    // The point (4, 2) lies far outside the circle of radius 0.5 at the origin, so a tap there
    // must not reach the hooks.
    const pb::vec2 elsewhere = h.eng().main_camera().world_to_screen({4.0f, 2.0f});
    h.tap(elsewhere);
    EXPECT_EQ(log.downs, 0);
    h.drag(centre, elsewhere, 5);  // released away from the collider: still ends on it
    EXPECT_EQ(log.downs, 1);
    // The lower bound leaves room for one of the five steps to bring no drag call.
    EXPECT_GE(log.drags, 4);
    EXPECT_EQ(log.ups, 1);
}

// Builds a touch event with every other field zero. SDL gives finger positions as fractions of the
// window, from 0 to 1, not in pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST(Input, SecondFingerNeitherMovesNorEndsTheFirstFingersDrag) {
    // Finger ids are arbitrary: the first finger here is not id 0.
    pb::input_state in;
    // Feeds events as if to a 1000 by 500 window, so (0.1, 0.2) becomes pixel (100, 100). The
    // result tells whether the event was taken.
    const auto feed = [&in](const SDL_Event& e) { return in.push_sdl_event(e, 1000, 500); };
    EXPECT_TRUE(feed(finger(SDL_FINGERDOWN, 42, 0.1f, 0.2f)));
    EXPECT_FALSE(feed(finger(SDL_FINGERDOWN, 43, 0.9f, 0.9f)));  // same frame as the first
    in.begin_frame();
    EXPECT_TRUE(in.pointer_began());
    EXPECT_EQ(in.pointer_position(), (pb::vec2{100, 100}));
    EXPECT_FALSE(feed(finger(SDL_FINGERMOTION, 43, 0.8f, 0.8f)));
    EXPECT_FALSE(feed(finger(SDL_FINGERUP, 43, 0.8f, 0.8f)));
    EXPECT_TRUE(feed(finger(SDL_FINGERMOTION, 42, 0.3f, 0.2f)));
    in.begin_frame();
    EXPECT_TRUE(in.pointer_held());
    EXPECT_FALSE(in.pointer_ended());
    // Only finger 42 counts: 0.3 of 1000 and 0.2 of 500 give (300, 100), with no trace of finger
    // 43 at 0.8.
    EXPECT_EQ(in.pointer_position(), (pb::vec2{300, 100}));
    EXPECT_TRUE(feed(finger(SDL_FINGERUP, 42, 0.3f, 0.2f)));
    in.begin_frame();
    EXPECT_TRUE(in.pointer_ended());
    // Once it has lifted, any finger can take over; so can one after a pause cut the touch off.
    EXPECT_TRUE(feed(finger(SDL_FINGERDOWN, 43, 0.5f, 0.5f)));
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // Losing focus lets go of finger 43, which never lifted; without that, finger 44 on the next
    // line would be refused.
    EXPECT_TRUE(feed(focus));
    EXPECT_TRUE(feed(finger(SDL_FINGERDOWN, 44, 0.5f, 0.5f)));
}

TEST(Input, CameraShowsFixedWidthAndRoundTrips) {
    // Three window shapes, 16:9, 4:3 and 2:1: the visible width must stay 12.8 units in each of
    // them.
    for (const pb::vec2 size : {pb::vec2{1280, 720}, pb::vec2{1024, 768}, pb::vec2{1440, 720}}) {
        pb::camera cam;
        cam.screen_w = size.x;
        cam.screen_h = size.y;
        cam.fit_width(12.8f);
        EXPECT_NEAR(cam.visible_width(), 12.8f, 1e-4f);
        const pb::vec2 w{3.3f, -1.7f};
        const pb::vec2 back = cam.screen_to_world(cam.world_to_screen(w));
        EXPECT_NEAR(back.x, w.x, 1e-4f);
        EXPECT_NEAR(back.y, w.y, 1e-4f);
        // Half of 12.8 is 6.4, so with the camera at the origin x = -6.4 is the left edge of the
        // screen, pixel 0.
        EXPECT_NEAR(cam.world_to_screen({-6.4f, 0.0f}).x, 0.0f, 1e-3f);
    }
}

}  // namespace
