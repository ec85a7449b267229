// Camera effects without a renderer: switches, timers and their clocks.
#include <gtest/gtest.h>

#include "platform/automation/harness.h"
#include "platform/render/fx/camera_effects.h"

namespace {

TEST(CameraEffects, InstallIsIdempotentAndEverythingStartsOff) {
    pb::harness h;
    pb::camera_effects& fx = pb::camera_effects::install(h.eng());
    // Addresses are compared, so a second install has to return the existing object and not an
    // equal new one; references taken earlier stay valid.
    EXPECT_EQ(&pb::camera_effects::install(h.eng()), &fx);
    EXPECT_EQ(pb::camera_effects::find(h.eng()), &fx);
    EXPECT_FALSE(fx.any_enabled());
}

TEST(CameraEffects, TimedShakeOffsetsTheViewThenReturnsToZero) {
    pb::harness h;
    pb::camera_effects& fx = pb::camera_effects::install(h.eng());
    // Taken by value before the shake starts, to compare with the position afterwards.
    const pb::vec2 camera = h.eng().main_camera().position;
    fx.shake.start(0.2f, 0.3f);
    float largest = 0.0f;
    for (int i = 0; i < 15; ++i) {  // 0.25 s
        h.frames(1);
        // The largest offset is kept over all frames, because in any single frame the shake may
        // pass close to zero.
        largest = std::max(largest, fx.shake.offset().length());
        // The strength given to start is the limit of the offset; the small extra allows for float
        // rounding.
        EXPECT_LE(fx.shake.offset().length(), 0.2f + 1e-4f);
    }
    EXPECT_GT(largest, 0.05f);
    EXPECT_EQ(h.eng().main_camera().position, camera) << "the camera itself stays put (touch conversion)";
    // 19 frames of 1/60 s make about 0.317 s, just past the 0.3 s asked for.
    h.frames(4);
    EXPECT_FALSE(fx.shake.enabled());
    EXPECT_EQ(fx.shake.offset(), pb::vec2{});
}

TEST(CameraEffects, ShakeAndFlashRunInRealTimeWhileTheGameIsSlowed) {
    // The combo flash is shown at time scale 0.01 and the map's shake at 0.1.
    pb::harness h;
    pb::camera_effects& fx = pb::camera_effects::install(h.eng());
    h.eng().time().scale = 0.01f;
    fx.shake.enable();
    fx.white_flash.enable();
    // Three frames are 0.05 s of real time but 0.0005 s of game time, and the flash is still at
    // full strength.
    h.frames(3);
    EXPECT_GT(fx.shake.offset().length(), 0.0f);
    EXPECT_EQ(fx.white_flash.strength(), 1.0f);
    h.frames(60);  // one second of real time: the flash has faded even though game time barely moved
    // Strength and switch are separate: a faded flash stays enabled until its duration ends or it
    // is switched off.
    EXPECT_TRUE(fx.white_flash.enabled());
    EXPECT_EQ(fx.white_flash.strength(), 0.0f);
    // Disabling clears the offset at once, without another frame.
    fx.shake.disable();
    EXPECT_EQ(fx.shake.offset(), pb::vec2{});
}

TEST(CameraEffects, FlashFadesOverItsFadeTimeAndEndsAfterItsDuration) {
    // No engine is used here; the test moves the clocks by hand. The second argument of advance
    // stays 0, so the flash can only be driven by the first.
    pb::camera_effects fx;
    pb::comic_flash& f = fx.colour_flash;
    f.fade = 0.4f;
    f.duration = 0.5f;
    f.enable();
    EXPECT_EQ(f.strength(), 1.0f);
    fx.advance(0.2f, 0.0f);
    const float middle = f.strength();
    EXPECT_GT(middle, 0.0f);
    EXPECT_LT(middle, 1.0f);
    // The total is now 0.41 s, past the fade of 0.4 but short of the duration of 0.5, so the flash
    // is invisible yet still on. The next step brings it to 0.51 s and switches it off.
    fx.advance(0.21f, 0.0f);
    EXPECT_EQ(f.strength(), 0.0f);
    EXPECT_TRUE(f.enabled());
    fx.advance(0.1f, 0.0f);
    EXPECT_FALSE(f.enabled());
    f.enable();
    EXPECT_EQ(f.strength(), 1.0f) << "switching on again restarts the flash";
}

TEST(CameraEffects, WeatherFallsInGameTimeAndStopsWhenPaused) {
    pb::harness h;
    pb::camera_effects& fx = pb::camera_effects::install(h.eng());
    fx.rain.enable();
    // Fatal on failure, because the lines below read particle 0.
    ASSERT_GT(fx.rain.count(), 0);
    EXPECT_LE(fx.rain.count(), pb::weather_overlay::k_capacity);
    const pb::vec2 first = fx.rain.particles()[0].position;
    h.eng().time().scale = 0.0f;
    h.frames(30);
    EXPECT_EQ(fx.rain.particles()[0].position, first);
    h.eng().time().scale = 1.0f;
    h.frames(1);
    // Falling means a growing y, so the top of the screen is y = 0.
    EXPECT_GT(fx.rain.particles()[0].position.y, first.y);
    // Drops that leave the screen come back at the top: the screen stays full.
    h.frames(300);
    int on_screen = 0;
    for (int i = 0; i < fx.rain.count(); ++i) {
        const pb::vec2 p = fx.rain.particles()[i].position;
        // The screen spans 0 to 1 on both axes, and each drop inside it adds 1.
        on_screen += p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f;
    }
    // Half is enough, since some drops may be outside the edges at any moment.
    EXPECT_GT(on_screen, fx.rain.count() / 2);
}

TEST(CameraEffects, LoadingAnotherSceneSwitchesOffTheOldScenesEffects) {
    pb::harness h;
    pb::camera_effects& fx = pb::camera_effects::install(h.eng());
    h.eng().register_scene("game", [](pb::engine&) {});
    // This scene switches on rain while it is being built, which fixes the order: old effects must
    // go off before the builder runs, or the rain would be lost with them.
    h.eng().register_scene("campainmap", [&fx](pb::engine&) { fx.rain.enable(); });
    ASSERT_TRUE(h.load_scene("game"));
    fx.snow.enable();
    fx.grading.preset = 2;
    fx.grading.enable();
    h.frames(5);
    EXPECT_TRUE(fx.snow.enabled() && fx.grading.enabled()) << "frames within a scene keep the effects";
    ASSERT_TRUE(h.load_scene("campainmap"));
    h.frames(1);
    EXPECT_FALSE(fx.snow.enabled());
    EXPECT_FALSE(fx.grading.enabled());
    EXPECT_TRUE(fx.rain.enabled()) << "switched on while the new scene was built";
    // Reloading the same scene starts it afresh too.
    fx.snow.enable();
    // Rain comes back through the builder, but snow was enabled from outside it and must be gone.
    ASSERT_TRUE(h.load_scene("campainmap"));
    EXPECT_FALSE(fx.snow.enabled());
}

TEST(CameraEffects, GradingPresetsAreDistinctAndUnknownOnesAreIdentity) {
    const pb::grade_look lagoon = pb::colour_grading::look(1);
    const pb::grade_look moon = pb::colour_grading::look(2);
    // Presets are compared by the relation between their channels, so exact colours can be tuned
    // without touching the test.
    EXPECT_GT(lagoon.multiply.g, lagoon.multiply.r) << "lagoon keeps green over red";
    EXPECT_GT(moon.multiply.b, moon.multiply.r) << "moonlight keeps blue over red";
    EXPECT_LT(moon.multiply.r + moon.multiply.g, lagoon.multiply.r + lagoon.multiply.g) << "moonlight is darker";
    const pb::grade_look none = pb::colour_grading::look(7);
    // Multiplying by white leaves a colour as it is, so an unknown preset changes nothing on
    // screen.
    EXPECT_EQ(none.multiply, pb::color::white());
    EXPECT_FALSE(pb::colour_grading::known(0));
    EXPECT_FALSE(pb::colour_grading::known(7));
}

}  // namespace
