// The effect passes on an offscreen frame: each effect changes the picture
// while it is on, and the frame is the plain one again once it is off.
// Set PB_FX_SHOTS=<folder> to also save every checked frame as a PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "platform/automation/harness.h"
#include "platform/io/resources.h"
#include "platform/render/fx/camera_effects.h"
#include "platform/render/fx/fx_passes.h"
#include "platform/render/fx/fx_pixelation.h"
#include "platform/render/sprite.h"
#include "ui/particle_presets.h"

namespace {

// With the camera fitted to 12.8 units across, 1280 pixels give 100 pixels a unit, which the pixel
// positions worked out in the tests below rely on.
constexpr int k_w = 1280, k_h = 720;

// Builds one scene per test and keeps its undecorated picture in `plain`, the reference for most
// comparisons. Tests switch effects through `fx`, advance time with h.frames() and take pictures
// with frame().
class EffectFrames : public ::testing::Test {
protected:
    void SetUp() override {
        pb::set_asset_root(PB_TEST_ASSET_DIR);
        auto r = pb::renderer::create_offscreen(k_w, k_h);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
        // renderer. TearDown still runs, and resetting empty pointers does nothing.
        ASSERT_TRUE(r) << r.message();
        view = std::move(*r);
        view->refresh_size(h.eng());
        h.eng().main_camera().fit_width(12.8f);
        passes = pb::install_effect_passes(*view, h.eng());
        fx = pb::camera_effects::find(h.eng());
        ASSERT_NE(fx, nullptr);

        // A battle-like view: the meadow background, the ground and a few props.
        add_sprite("maps/1/bg", {0.0f, 0.0f}, {12.8f, 9.6f}, 0);
        // The four pieces are centred at -4.8, -1.6, 1.6 and 4.8. At 3.2 units wide each, they
        // cover the whole view from -6.4 to 6.4 without a gap.
        for (int i = 0; i < 4; ++i) add_sprite("maps/1/piece/" + std::to_string(i + 1), {-4.8f + 3.2f * float(i), -3.6f}, {3.2f, 4.8f}, 1);
        add_sprite("items/hp", {-3.0f, 0.5f}, {1.0f, 1.0f}, 2);
        add_sprite("items/cash", {2.5f, -0.2f}, {1.0f, 1.0f}, 2);
        h.frames(1);
        // Taken before any effect is switched on; a sprite added to the scene later would count as
        // a change against it.
        plain = frame("plain");
    }
    void TearDown() override {
        passes.reset();  // before the renderer
        view.reset();
    }

    // The picture path doubles as the object's name. The engine owns the object, so the reference
    // is good until the object is destroyed.
    pb::game_object& add_sprite(const std::string& picture, pb::vec2 at, pb::vec2 size, int layer) {
        pb::game_object& o = h.eng().create_object(picture);
        o.set_position(at);
        o.add_component<pb::sprite>(pb::sprite_def{.picture = picture, .size = size, .layer = layer});
        return o;
    }

    // Draws the current moment without advancing time, so two calls with no h.frames() between
    // them show the same instant. A failed capture fails the test and returns an empty picture,
    // which the comparisons below report as -1.
    pb::frame_pixels frame(const std::string& name) {
        view->draw(h.eng());
        if (const char* dir = std::getenv("PB_FX_SHOTS")) (void)view->save_png(std::string(dir) + "/" + name + ".png");
        auto f = pb::capture_frame(*view);
        EXPECT_TRUE(f) << f.message();
        return f ? *f : pb::frame_pixels{};
    }

    // Fraction of pixels that differ from `base` by more than a rounding step.
    static double changed(const pb::frame_pixels& a, const pb::frame_pixels& base) {
        // Pictures that cannot be compared give -1, which fails a check for exactly 0 as well as
        // one for a minimum change.
        if (a.rgba.size() != base.rgba.size() || a.rgba.empty()) return -1.0;
        long n = 0;
        for (size_t i = 0; i < a.rgba.size(); i += 4) {
            int d = 0;
            // A pixel is judged by its most different colour channel, and alpha is ignored. For
            // example, red going from 100 to 106 is still a rounding step, while 107 counts as a
            // change.
            for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a.rgba[i + c]) - int(base.rgba[i + c])));
            n += d > 6;
        }
        return double(n) / double(a.rgba.size() / 4);
    }

    // Fraction of pixels of `a` with no pixel within one step of them in `base`
    // that matches to a rounding step: what a shift of less than a pixel cannot explain.
    static double changed_beyond_a_pixel(const pb::frame_pixels& a, const pb::frame_pixels& base) {
        // The measure has a direction: a detail found only in `base` may go unnoticed because each
        // pixel of `a` still finds a match. Comparing both ways round needs two calls.
        if (a.w != base.w || a.h != base.h || a.rgba.empty()) return -1.0;
        long n = 0;
        for (int y = 0; y < a.h; ++y)
            for (int x = 0; x < a.w; ++x) {
                bool near = false;
                // Searches the 3 by 3 neighbourhood and leaves both loops at the first match.
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) {
                        // Clamping keeps the search inside the picture; at a border the edge pixel
                        // is simply tested more than once.
                        const int bx = std::clamp(x + dx, 0, a.w - 1), by = std::clamp(y + dy, 0, a.h - 1);
                        int d = 0;
                        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a.at(x, y)[c]) - int(base.at(bx, by)[c])));
                        near = d <= 6;
                    }
                n += !near;
            }
        return double(n) / double(a.w * a.h);
    }

    // Declared first so that it is destroyed last: the renderer and the passes are both set up
    // with its engine.
    pb::harness h;
    std::unique_ptr<pb::renderer> view;
    std::unique_ptr<pb::effect_passes> passes;
    pb::camera_effects* fx = nullptr;
    pb::frame_pixels plain;
};

TEST_F(EffectFrames, ThePlainSceneDrawsAndIsStable) {
    // No frame runs in between, so drawing alone must not change the picture. The exact zeros in
    // the other tests depend on this.
    EXPECT_EQ(changed(frame("plain_again"), plain), 0.0);
    EXPECT_GT(view->sprites_drawn, 4);
}

// One effect to switch on, with the least share of the picture it has to alter.
struct effect_case {
    // Also becomes part of the gtest name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::function<void(pb::camera_effects&)> enable;
    double min_changed;  // fraction of the frame the effect must change
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one EffectFrames already has.
class EffectCases : public EffectFrames, public ::testing::WithParamInterface<effect_case> {};

TEST_P(EffectCases, ChangesTheFrameWhileOnAndLeavesItPlainWhenOff) {
    const effect_case& c = GetParam();
    c.enable(*fx);
    h.frames(3);
    const double on = changed(frame(c.name), plain);
    EXPECT_GT(on, c.min_changed) << c.name;
    // After the reset and one frame the picture must match exactly, so an effect that leaves any
    // visible state behind fails here.
    fx->reset();
    h.frames(1);
    EXPECT_EQ(changed(frame(std::string(c.name) + "_off"), plain), 0.0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Effects, EffectCases,
    ::testing::Values(
        effect_case{"rain", [](pb::camera_effects& f) { f.rain.enable(); }, 0.5},
        effect_case{"snow", [](pb::camera_effects& f) { f.snow.enable(); }, 0.3},
        effect_case{"blizzard", [](pb::camera_effects& f) { f.blizzard.enable(); }, 0.8},
        effect_case{"grade_lagoon", [](pb::camera_effects& f) { f.grading.preset = 1; f.grading.enable(); }, 0.8},
        effect_case{"grade_moonlit", [](pb::camera_effects& f) { f.grading.preset = 2; f.grading.enable(); }, 0.9},
        effect_case{"grade_dusk", [](pb::camera_effects& f) { f.grading.preset = 3; f.grading.enable(); }, 0.5},
        effect_case{"radial_blur", [](pb::camera_effects& f) {
            f.blur.intensity = 0.05f;
            f.blur.centre = {0.3f, 0.55f};
            f.blur.enable();
        }, 0.05},
        effect_case{"shake", [](pb::camera_effects& f) { f.shake.strength = 0.3f; f.shake.enable(); }, 0.05},
        effect_case{"colour_flash", [](pb::camera_effects& f) { f.colour_flash.enable(); }, 0.99},
        // The sky's white clouds stay white under a white flash.
        effect_case{"white_flash", [](pb::camera_effects& f) { f.white_flash.enable(); }, 0.95}),
    [](const ::testing::TestParamInfo<effect_case>& i) { return std::string(i.param.name); });

TEST_F(EffectFrames, ReducedMotionDrawsNeitherShakeNorFlashesWhileTheGameSwitchesThemOn) {
    // These settings are given without an engine or effects object, so the test puts the defaults
    // back itself before it ends.
    pb::set_motion_settings({.shake = false, .flashes = false});
    fx->shake.strength = 0.3f;
    fx->shake.enable();
    fx->colour_flash.enable();
    fx->white_flash.enable();
    h.frames(3);
    const double changed_off = changed(frame("reduced_motion"), plain);
    // The settings hold back what is shown, not what the game asked for: the switches still read
    // as on while the shake's offset is zero.
    EXPECT_TRUE(fx->shake.enabled() && fx->white_flash.enabled()) << "the game's own switches are untouched";
    EXPECT_EQ(fx->shake.offset(), pb::vec2{});
    // Allowing them again shows the running effects at once.
    pb::set_motion_settings({.shake = true, .flashes = false});
    h.frames(1);
    const double shake_only = changed(frame("shake_allowed"), plain);
    pb::set_motion_settings({});
    EXPECT_EQ(changed_off, 0.0);
    EXPECT_GT(shake_only, 0.05);
    // Either flash alone changes at least 95 percent of the frame at its start, so staying below
    // that shows neither is drawn.
    EXPECT_LT(shake_only, 0.95) << "the flashes stay away while only the shake is allowed";
    // No frame runs after the defaults are restored, so the settings must take effect at the next
    // draw.
    EXPECT_GT(changed(frame("all_allowed"), plain), 0.99);
}

TEST_F(EffectFrames, LagoonAndMoonlitGradesLookDifferent) {
    fx->grading.preset = 1;
    fx->grading.enable();
    const pb::frame_pixels lagoon = frame("lagoon");
    // Changing the preset needs no new frame, because the grade is chosen when the picture is
    // drawn.
    fx->grading.preset = 2;
    const pb::frame_pixels moon = frame("moonlit");
    EXPECT_GT(changed(moon, lagoon), 0.8);
    // Moonlight darkens the sky; the lagoon keeps it bright.
    const uint8_t* m = moon.at(k_w / 2, 10);
    // Both samples are ten rows below the top edge in the middle of the screen, where the sky is.
    // The bytes are in red, green, blue order and are widened to int before being added, so the
    // sums cannot wrap.
    const uint8_t* l = lagoon.at(k_w / 2, 10);
    EXPECT_LT(m[0] + m[1] + m[2], l[0] + l[1] + l[2]);
    EXPECT_GT(m[2], m[0]) << "moonlight is blue";
}

TEST_F(EffectFrames, AnUnknownGradePresetDrawsThePlainFrame) {
    // Selects no known grade, and the pass must then leave the picture alone even though grading
    // is switched on.
    fx->grading.preset = 9;
    fx->grading.enable();
    EXPECT_EQ(changed(frame("grade_unknown"), plain), 0.0);
}

TEST_F(EffectFrames, FlashCoversTheScreenThenFadesAway) {
    fx->white_flash.enable();
    h.frames(1);
    const pb::frame_pixels bright = frame("flash_start");
    EXPECT_GT(changed(bright, plain), 0.95);
    double brightness = 0;
    // Adds up the three colour channels of every pixel. The total is at most about 705 million,
    // which a double holds exactly.
    for (size_t i = 0; i < bright.rgba.size(); i += 4) brightness += bright.rgba[i] + bright.rgba[i + 1] + bright.rgba[i + 2];
    double base = 0;
    for (size_t i = 0; i < plain.rgba.size(); i += 4) base += plain.rgba[i] + plain.rgba[i + 1] + plain.rgba[i + 2];
    EXPECT_GT(brightness, base * 1.3) << "a white flash brightens the screen";
    h.frames(12);  // 0.2 s into the 0.5 s fade
    const double middle = changed(frame("flash_middle"), plain);
    EXPECT_GT(middle, 0.5);
    // 43 frames have now run, about 0.72 s, which is past the 0.5 s fade. The flash must stay away
    // without being switched off, so it does not start over by itself.
    h.frames(30);  // past the fade, though still switched on
    EXPECT_TRUE(fx->white_flash.enabled());
    EXPECT_EQ(changed(frame("flash_faded"), plain), 0.0);
}

TEST_F(EffectFrames, ParticlesDrawAroundTheirEmitterOnly) {
    pb::game_object& o = h.eng().create_object("spark");
    auto& em = o.add_component<pb::particle_emitter>(preset(pb::particle_preset::combo));
    h.frames(1);
    em.play_at({-3.0f, 1.5f});
    h.frames(8);
    const pb::frame_pixels f = frame("particles_combo");
    // The count belongs to the latest draw, so it must be read after frame().
    EXPECT_GT(passes->particles_drawn, 0);
    EXPECT_GT(changed(f, plain), 0.002);
    // The far right of the screen is untouched.
    pb::frame_pixels right = f, right_plain = plain;
    long diff = 0;
    for (int y = 0; y < k_h; ++y)
        for (int x = k_w - 40; x < k_w; ++x)
            for (int c = 0; c < 3; ++c) diff += std::abs(int(f.at(x, y)[c]) - int(plain.at(x, y)[c])) > 6;
    EXPECT_EQ(diff, 0);
    h.frames(120);
    EXPECT_EQ(changed(frame("particles_gone"), plain), 0.0);
}

TEST_F(EffectFrames, EveryPresetDrawsAtItsSpot) {
    // One emitter per preset on a grid; each must change the picture in its own cell.
    constexpr int k_cols = 5;
    // rain_drops and snow_flakes are not in this list, so a pass here says nothing about them.
    constexpr pb::particle_preset kinds[] = {
        pb::particle_preset::burst,     pb::particle_preset::sparkle,    pb::particle_preset::smoke_puff,
        pb::particle_preset::portal_swirl, pb::particle_preset::hit_spark, pb::particle_preset::heal,
        pb::particle_preset::explosion, pb::particle_preset::guard_block, pb::particle_preset::combo,
        pb::particle_preset::revive,    pb::particle_preset::pickup};
    std::vector<pb::vec2> spots;
    for (size_t i = 0; i < std::size(kinds); ++i) {
        // Integer division gives the row and the remainder gives the column. For example, i = 7 is
        // column 2 of row 1, at (0, -0.4).
        const pb::vec2 at{-5.0f + 2.5f * float(i % k_cols), 2.0f - 2.4f * float(i / k_cols)};
        pb::game_object& o = h.eng().create_object("preset");
        o.add_component<pb::particle_emitter>(preset(kinds[i]));
        o.set_position(at);
        spots.push_back(at);
    }
    h.frames(1);
    for (pb::particle_emitter* em : pb::particle_emitter::all()) em->play();
    h.frames(9);
    const pb::frame_pixels f = frame("presets");
    const pb::camera& cam = h.eng().main_camera();
    for (size_t i = 0; i < spots.size(); ++i) {
        const pb::vec2 c = cam.world_to_screen(spots[i]);
        // 1.25 units is 125 pixels, half the column spacing, so cells in a row meet without
        // overlapping. Rows are only 2.4 units apart, so cells above one another share about ten
        // pixel rows.
        const int r = int(1.25f * cam.pixels_per_unit());
        long diff = 0;
        // The cell is cut to the picture before it is read. The lowest row of spots is centred at
        // about y = 640, and 640 + 125 would run past the last row.
        for (int y = std::max(0, int(c.y) - r); y < std::min(k_h, int(c.y) + r); ++y)
            for (int x = std::max(0, int(c.x) - r); x < std::min(k_w, int(c.x) + r); ++x)
                for (int ch = 0; ch < 3; ++ch) diff += std::abs(int(f.at(x, y)[ch]) - int(plain.at(x, y)[ch])) > 6;
        // The count is of colour channels, not pixels, so passing takes at least 14 changed
        // pixels.
        EXPECT_GT(diff, 40) << "preset " << i;
    }
}

TEST_F(EffectFrames, PictureParticlesDrawTintedAndAMissingPictureFallsBackToTheShape) {
    for (const char* picture : {"fx/spark", "fx/no_such_picture"}) {
        pb::particle_def d = preset(pb::particle_preset::sparkle);
        d.picture = picture;
        // Equal start and end values fix the size and colour over the whole life, so the result
        // does not depend on a particle's age.
        d.size_start = d.size_end = 0.6f;
        d.color_start = d.color_end = pb::color::rgb(0xff3030);
        pb::game_object& o = h.eng().create_object(picture);
        auto& em = o.add_component<pb::particle_emitter>(d);
        h.frames(1);
        em.play_at({0.0f, 0.0f});
        // Skips the three characters of "fx/", so a saved picture's name does not point into a
        // subfolder. No frame runs after play_at(), so newborn particles must already be drawn.
        const pb::frame_pixels f = frame(std::string("picture_") + (picture + 3));
        EXPECT_GT(passes->particles_drawn, 0) << picture;
        EXPECT_GT(changed(f, plain), 0.005) << picture;
        h.eng().destroy(o);
        // Lets the destroyed object go before the next round, so its particles cannot make the
        // second picture pass.
        h.frames(1);
    }
}

TEST_F(EffectFrames, PixelatedSpriteIsDrawnInBlocksUntilSwitchedOff) {
    // On the plain background colour, so only the logo's own blocks show.
    for (pb::sprite* s : pb::sprite::all()) s->set_visible(false);
    pb::game_object& logo = add_sprite("logo", {0.0f, 0.5f}, {6.4f, 4.0f}, 5);
    h.frames(1);
    const pb::frame_pixels sharp = frame("logo_sharp");
    auto& px = logo.add_component<pb::sprite_pixelation>(10.0f);
    const pb::frame_pixels blocky = frame("logo_pixelated");
    EXPECT_GT(changed(blocky, sharp), 0.02);
    // Ten blocks across the logo: along a row through its lettering the colour
    // changes at block edges only, where the sharp picture changes many times.
    const float ppu = h.eng().main_camera().pixels_per_unit();
    // The logo is centred 0.5 units above the middle, at row 310. One unit lower is row 410, and
    // screen rows count downwards.
    const int y = int(float(k_h) * 0.5f - 0.5f * ppu + 1.0f * ppu);
    // The logo spans 640 - 320 to 640 + 320. Moving in one pixel at each end keeps the background
    // out of the count.
    const int x0 = int(float(k_w) * 0.5f - 3.2f * ppu) + 1, x1 = int(float(k_w) * 0.5f + 3.2f * ppu) - 1;
    // Counts stretches of equal colour along the row: one to begin with, plus one for each pixel
    // that differs from its left neighbour. Ten blocks give at most ten stretches, and the limit
    // of 12 leaves a little room.
    const auto runs = [&](const pb::frame_pixels& f) {
        int n = 1;
        for (int x = x0 + 1; x < x1; ++x) n += std::memcmp(f.at(x, y), f.at(x - 1, y), 3) != 0;
        return n;
    };
    EXPECT_LE(runs(blocky), 12);
    EXPECT_GT(runs(sharp), 30);

    // The amount can be changed on a live component. This picture is not compared with another; it
    // only has to be drawn and captured.
    px.amount = 128.0f;
    (void)frame("logo_fine");
    px.set_enabled(false);
    EXPECT_EQ(changed(frame("logo_off"), sharp), 0.0);
    px.set_enabled(true);
    px.amount = 4.0f;
    EXPECT_GT(changed(frame("logo_again"), sharp), 0.02);
    // `px` belongs to the logo and must not be used from here on. The frame that follows lets the
    // logo go before the other sprites are shown again and compared with the plain picture.
    h.eng().destroy(logo);
    h.frames(1);
    for (pb::sprite* s : pb::sprite::all()) s->set_visible(true);
    EXPECT_EQ(changed(frame("logo_gone"), plain), 0.0);
}

TEST_F(EffectFrames, DrawingEffectsAllocatesNothingOnceWarm) {
    for (auto k : {pb::particle_preset::portal_swirl, pb::particle_preset::explosion, pb::particle_preset::rain_drops}) {
        pb::game_object& o = h.eng().create_object("fx");
        o.add_component<pb::particle_emitter>(preset(k)).play();
    }
    fx->blizzard.enable();
    fx->grading.enable();
    fx->blur.enable();
    fx->shake.enable();
    fx->colour_flash.enable();
    // Draws directly rather than through frame(), which builds strings and a copy of the picture
    // and so would allocate. Replaying every 20 frames keeps the one-shot explosion going.
    const auto run = [&](int n) {
        for (int i = 0; i < n; ++i) {
            h.frames(1);
            if (i % 20 == 0)
                for (pb::particle_emitter* em : pb::particle_emitter::all()) em->play();
            view->draw(h.eng());
        }
    };
    // The warm-up has the same length as the measured run and replays at the same frames, 0 and
    // 20, so it goes through the same kind of work first.
    run(40);
    const long before = allocation_count();
    run(40);
    EXPECT_EQ(allocation_count() - before, 0);
    EXPECT_GT(passes->particles_drawn, 0);
}

// A window on the software renderer draws upright and round particles as
// scaled copies instead of triangles: the frame must look the same.
TEST_F(EffectFrames, ParticlesDrawnAsCopiesLookAsTheirTriangles) {
    for (pb::sprite* s : pb::sprite::all()) s->set_visible(false);  // only the particles differ between the two ways
    const pb::frame_pixels empty = frame("particles_none");
    const pb::particle_preset kinds[] = {pb::particle_preset::portal_swirl, pb::particle_preset::explosion,
                                         pb::particle_preset::burst, pb::particle_preset::smoke_puff};
    float x = -4.5f;
    for (auto k : kinds) {
        pb::game_object& o = h.eng().create_object("fx");
        o.set_position({x, 0.5f});
        x += 3.0f;
        o.add_component<pb::particle_emitter>(preset(k)).play();
    }
    fx->rain.enable();
    fx->snow.enable();
    h.frames(12);
    // Only this switch changes between the two pictures. No frame runs between them, so both ways
    // draw the same particles at the same moment.
    view->copies_without_temporaries = false;
    const pb::frame_pixels triangles = frame("particles_triangles");
    view->copies_without_temporaries = true;
    const pb::frame_pixels copies = frame("particles_copies");
    view->copies_without_temporaries = false;
    EXPECT_GT(passes->particles_drawn, 50);
    // Without this check, two pictures that both lacked particles would agree and the test would
    // pass.
    EXPECT_GT(changed(copies, empty), 0.3);  // the weather and particles are there
    // Copies start on whole pixels, so edges move by less than a pixel (where
    // rims overlap, two moved edges can differ by a little more); nothing else changes.
    EXPECT_LT(changed(copies, triangles), 0.02);
    // Checked both ways round, because something missing from the copies shows only when the
    // triangles are searched for in them.
    EXPECT_LT(changed_beyond_a_pixel(copies, triangles), 0.008);
    EXPECT_LT(changed_beyond_a_pixel(triangles, copies), 0.008);
}

TEST_F(EffectFrames, DestroyingThePassesGivesBackThePlainFrame) {
    fx->grading.enable();
    fx->white_flash.enable();
    // The effects are still switched on; only the passes that draw them are gone. TearDown resets
    // the pointer again, which does nothing when it is already empty.
    passes.reset();
    EXPECT_EQ(changed(frame("no_passes"), plain), 0.0);
}

}  // namespace
