/*
 * Builds a demonstration scene in two steps, the world's sprites and particles first and the
 * screen widgets second. The order matters, because the second step looks up the "logo" object
 * made by the first and hands its pixelation component to the effect cycle. After that two endless
 * routines keep the scene moving: one steps through the camera effects and writes each name into a
 * caption, the other replays the bursts placed under its own object. The widgets hold no game
 * state, and the tap count lives inside the button's own callback.
 */
#include "scenes/gallery.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/render/fx/camera_effects.h"
#include "platform/render/fx/fx_pixelation.h"
#include "platform/render/fx/particles.h"
#include "platform/render/sprite.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "scenes/ui_build.h"
#include "ui/particle_presets.h"

namespace gallery {

namespace {

using uibuild::child;

// A sample text held by its top-left corner at `pos` from the parent's, thinly outlined.
pb::ui_text& top_left_text(pb::game_object& parent, const char* name, std::string text, pb::vec2 pos, pb::vec2 size,
                           float font_size, pb::text_align align = pb::text_align::middle_center) {
    // Anchor and pivot are both the top-left corner, so a positive x moves right and a negative y
    // moves down: {20, -10} puts the text's corner 20 units in and 10 units below the parent's
    // corner.
    pb::game_object& o = child(parent, name, {.anchor_min = {0, 1}, .anchor_max = {0, 1}, .pivot = {0, 1}, .position = pos, .size = size});
    return o.add_component<pb::ui_text>(pb::ui_text_def{.text = std::move(text), .size = font_size, .align = align,
                                                       .outline = 2.0f, .outline_color = uibuild::k_ink});
}

// Scene values.
constexpr float k_effect_seconds = 2.0f;  // each camera effect is shown this long, game time

// Shows each camera effect in turn and names it on screen.
class effect_cycle : public pb::behaviour {
public:
    // Both pointers are borrowed from objects elsewhere in the scene and are filled in by build_ui
    // after the component is added. Either may stay null, so show() tests them before use.
    pb::ui_text* caption = nullptr;
    pb::sprite_pixelation* logo_pixels = nullptr;
    // Starts one before the first entry because the routine increments before it shows: (-1 + 1) %
    // 10 gives 0, the screen shake.
    int index = -1;

    void start() override { start_routine(cycle()); }

private:
    // Never finishes; it shows an effect, sleeps and moves on, so a whole round takes 10 * 2 = 20
    // seconds. The 10 in the modulo has to equal the number of names and of cases in show(): a
    // larger value would read past the end of the name table, a smaller one would leave the last
    // effects out.
    pb::routine cycle() {
        for (;;) {
            index = (index + 1) % 10;
            show(index);
            co_await pb::wait_seconds(k_effect_seconds);
        }
    }
    void show(int i) {
        pb::camera_effects& fx = pb::camera_effects::install(eng());
        // The previous effect is cleared before the next one starts, so that each is seen by
        // itself. The pixelation belongs to the logo's sprite and not to the camera effects, which
        // is why it is switched off separately on the next line.
        fx.reset();
        if (logo_pixels) logo_pixels->set_enabled(false);
        // Indexed by the same number as the switch below, so a name and its case must be moved
        // together.
        const char* names[] = {"Screen shake", "Colour comic flash", "White comic flash", "Radial blur", "Rain", "Snow",
                               "Blizzard", "Colour grade 1: lagoon", "Colour grade 2: moonlit", "Logo pixelation"};
        switch (i) {
            // The shake is given the full length of the slot, while the two flashes below use 0.8
            // and are set shorter than the 2 second slot.
            case 0: fx.shake.start(0.15f, k_effect_seconds); break;
            case 1: fx.colour_flash.duration = 0.8f; fx.colour_flash.enable(); break;
            case 2: fx.white_flash.duration = 0.8f; fx.white_flash.enable(); break;
            case 3: fx.blur.enable(); break;
            case 4: fx.rain.enable(); break;
            case 5: fx.snow.enable(); break;
            case 6: fx.blizzard.enable(); break;
            // Cases 7 and 8 share one grading effect and differ just in the preset, which is
            // chosen before the effect is enabled.
            case 7: fx.grading.preset = 1; fx.grading.enable(); break;
            case 8: fx.grading.preset = 2; fx.grading.enable(); break;
            case 9: if (logo_pixels) logo_pixels->set_enabled(true); break;
        }
        if (caption) caption->set_text(std::string("Effect: ") + names[i]);
    }
};

// Replays the particle bursts so there is always something flying.
class burst_loop : public pb::behaviour {
public:
    void start() override { start_routine(loop()); }

private:
    // Searches the engine's whole list of emitters on every pass instead of keeping pointers, so
    // an emitter added under this object later is picked up without registration. It plays before
    // the first wait, so the bursts appear at once and then every 1.2 seconds of waiting.
    pb::routine loop() {
        for (;;) {
            for (pb::particle_emitter* em : pb::particle_emitter::all())
                if (&em->owner() == &owner() || em->owner().parent() == &owner())
                    if (!em->def().looping) em->play();
            co_await pb::wait_seconds(1.2f);
        }
    }
};

// Places the backdrop, the characters and the particles. Layers decide what covers what: the
// backdrop is at -10, the floor pieces at -5 and the logo at 2. The object names matter too, since
// build_ui finds the logo by its name.
void build_world(pb::engine& e) {
    pb::game_object& bg = e.create_object("background");
    bg.add_component<pb::sprite>(pb::sprite_def{.picture = "maps/1/bg", .size = {12.8f, 9.6f}, .layer = -10, .cover_view = true});
    // Four pieces, each 3.2 wide, are centred at x = -4.8, -1.6, 1.6 and 4.8. They meet edge to
    // edge and span -6.4 to 6.4, the same 12.8 as the background picture's width.
    for (int i = 0; i < 4; ++i) {
        pb::game_object& piece = e.create_object("piece" + std::to_string(i));
        piece.set_position({-4.8f + 3.2f * float(i), -3.6f + 0.4f});
        piece.add_component<pb::sprite>(pb::sprite_def{.picture = "maps/1/piece/" + std::to_string(i + 1), .size = {3.2f, 4.8f}, .layer = -5});
        piece.set_position({-4.8f + 3.2f * float(i), -3.2f - 2.0f + 0.4f});
    }
    // A row of units and monsters standing on the floor (top edge at y = -3.2 + 0.4 - 0.4).
    for (int k = 1; k <= 4; ++k) {
        pb::game_object& u = e.create_object("unit" + std::to_string(k));
        u.set_position({-5.6f + 1.3f * float(k - 1), -2.55f});
        u.add_component<pb::sprite>(pb::sprite_def{.picture = "char/" + std::to_string(k) + "/1", .size = {1.2f, 1.2f}});
    }
    for (int k = 0; k < 4; ++k) {
        // Takes every tenth kind: k = 0, 1, 2, 3 gives pictures 1, 11, 21 and 31. Each is mirrored
        // by flip_x, unlike the units on the left.
        const int kind = 1 + k * 10;
        pb::game_object& m = e.create_object("monster" + std::to_string(kind));
        m.set_position({1.6f + 1.4f * float(k), -2.5f});
        m.add_component<pb::sprite>(pb::sprite_def{.picture = "monsters/" + std::to_string(kind) + "/1", .size = {1.3f, 1.3f}, .flip_x = true});
    }
    const char* items[] = {"items/hp", "items/cash", "items/ad"};
    for (int i = 0; i < 3; ++i) {
        // The picture path doubles as the object's name, so the table needs just one string for
        // each item.
        pb::game_object& it = e.create_object(items[i]);
        it.set_position({-1.2f + 1.0f * float(i), -2.6f});
        it.add_component<pb::sprite>(pb::sprite_def{.picture = items[i], .size = {0.7f, 0.7f}});
    }
    pb::game_object& logo = e.create_object("logo");
    logo.set_position({3.4f, 0.3f});
    logo.add_component<pb::sprite>(pb::sprite_def{.picture = "logo", .size = {2.4f, 1.5f}, .layer = 2});
    // Added in the disabled state; effect_cycle enables it in case 9 and disables it again at the
    // start of every other step.
    logo.add_component<pb::sprite_pixelation>(6.0f).set_enabled(false);

    pb::game_object& bursts = e.create_object("bursts");
    bursts.add_component<burst_loop>();
    const pb::particle_preset presets[] = {pb::particle_preset::burst, pb::particle_preset::sparkle, pb::particle_preset::combo};
    const pb::vec2 spots[] = {{0.2f, 0.3f}, {1.6f, -0.4f}, {-4.6f, -1.6f}};
    // Presets and spots are paired by index. The emitters are made children of "bursts" because
    // that is how burst_loop recognises them, and they are not played here since the loop does it.
    for (int i = 0; i < 3; ++i) {
        pb::game_object& b = e.create_object("burst" + std::to_string(i), &bursts);
        b.set_position(spots[i]);
        b.add_component<pb::particle_emitter>(pb::preset(presets[i]));
    }
    pb::game_object& swirl = e.create_object("portal_swirl");
    swirl.set_position({5.4f, -1.0f});
    // This emitter is outside the "bursts" parent, so burst_loop never touches it and it has to be
    // started here.
    swirl.add_component<pb::particle_emitter>(pb::preset(pb::particle_preset::portal_swirl)).play();

    pb::game_object& portal = e.create_object("portal");
    portal.set_position({5.4f, -1.0f});
    portal.add_component<pb::sprite>(pb::sprite_def{.picture = "fx/portal", .size = {1.6f, 1.6f}, .tint = pb::color{1, 1, 1, 0.85f}});
}

// Lays out the canvas and wires the effect cycle to its caption and to the logo. It has to run
// after build_world, otherwise the lookup of the logo finds nothing and the pixelation step shows
// only its caption.
void build_ui(pb::engine& e) {
    pb::game_object& root = e.create_object("galleryCanvas");
    root.add_component<pb::canvas>();

    // Panel with images: plain, horizontal fill, radial fill, greyed.
    pb::game_object& panel = child(root, "panel", {.anchor_min = {0, 1}, .anchor_max = {0, 1}, .pivot = {0, 1}, .position = {20, -20}, .size = {600, 400}});
    panel.add_component<pb::ui_image>(pb::ui_image_def{.picture = "ui/panel"});
    top_left_text(panel, "title", "Gallery", {0, -12}, {600, 60}, 40);

    pb::game_object& gauge_bg = child(panel, "gauge_bg", {.anchor_min = {0, 1}, .anchor_max = {0, 1}, .pivot = {0, 1}, .position = {40, -90}, .size = {320, 40}});
    gauge_bg.add_component<pb::ui_image>(pb::ui_image_def{.picture = "ui/gauge_bg"});
    // Anchors from 0 to 1 with a size of zero make the fill take its parent's whole 320 by 40
    // rectangle. A horizontal fill of 0.65 then shows 208 of the 320 units.
    pb::game_object& gauge = child(gauge_bg, "gauge_fill", {.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {0, 0}});
    gauge.add_component<pb::ui_image>(pb::ui_image_def{.picture = "ui/gauge_fill", .fill = pb::fill_method::horizontal, .fill_amount = 0.65f});

    pb::game_object& radial = child(panel, "radial", {.anchor_min = {0, 1}, .anchor_max = {0, 1}, .pivot = {0, 1}, .position = {400, -80}, .size = {96, 96}});
    radial.add_component<pb::ui_image>(pb::ui_image_def{.picture = "ui/button_round_blue", .fill = pb::fill_method::radial360, .fill_amount = 0.7f});

    const char* buttons[] = {"ui/button_green", "ui/button_orange", "ui/button_grey"};
    // Buttons of width 160 at a step of 180 start at x = 40, 220 and 400, leaving gaps of 20; the
    // last ends at 560 inside the 600 wide panel.
    for (int i = 0; i < 3; ++i) {
        pb::game_object& b = child(panel, buttons[i], {.anchor_min = {0, 1}, .anchor_max = {0, 1}, .pivot = {0, 1}, .position = {40.0f + 180.0f * float(i), -160}, .size = {160, 60}});
        b.add_component<pb::ui_image>(pb::ui_image_def{.picture = buttons[i], .greyed = i == 2});
        pb::game_object& t = child(b, "text", {.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {0, 0}});
        t.add_component<pb::ui_text>(pb::ui_text_def{.text = i == 2 ? "Greyed" : i == 0 ? "Play" : "Shop", .size = 28, .outline = 2});
    }
    const char* icons[] = {"ui/icon_cash", "ui/icon_energy", "ui/icon_pause", "ui/icon_sound_on", "ui/icon_trophy", "ui/badge"};
    for (int i = 0; i < 6; ++i) {
        pb::game_object& ic = child(panel, icons[i], {.anchor_min = {0, 1}, .anchor_max = {0, 1}, .pivot = {0, 1}, .position = {40.0f + 90.0f * float(i), -240}, .size = {72, 72}});
        ic.add_component<pb::ui_image>(pb::ui_image_def{.picture = icons[i]});
    }

    // Live widgets: a button that counts, a toggle, a slider, a scroll list, a pulsing badge.
    pb::game_object& widgets = child(root, "widgets", {.anchor_min = {0, 1}, .anchor_max = {0, 1}, .pivot = {0, 1}, .position = {20, -400}, .size = {1240, 140}});
    pb::ui_text& clicks = top_left_text(widgets, "clicks", "Clicks: 0", {20, -10}, {220, 40}, 26, pb::text_align::middle_left);
    pb::ui_button& button = pb::create_button(widgets, "countbtn", {.anchor_min = {0, 1}, .anchor_max = {0, 1}, .pivot = {0, 1}, .position = {20, -60}, .size = {200, 72}},
                                              {.picture = "ui/button_blue", .label = "Tap me", .label_text = {.text = "", .size = 30, .outline = 2}});
    // The count is kept in the closure itself, which is why the lambda is mutable; it is raised
    // before printing, so the first tap shows 1. The label is held by reference and must live as
    // long as the button can be tapped; both are children of "widgets".
    button.on_click = [&clicks, n = 0](pb::ui_button&) mutable { clicks.set_text("Clicks: " + std::to_string(++n)); };
    pb::create_toggle(widgets, "toggle", {.anchor_min = {0, 1}, .anchor_max = {0, 1}, .pivot = {0, 1}, .position = {260, -60}, .size = {200, 72}},
                      {.background = "ui/toggle_off", .checkmark = "ui/toggle_on", .box = {128, 64}}, {.is_on = true});
    pb::ui_slider& slider = pb::create_slider(widgets, "slider", {.anchor_min = {0, 1}, .anchor_max = {0, 1}, .pivot = {0, 1}, .position = {480, -80}, .size = {300, 36}},
                                              {.background = "ui/gauge_bg", .fill = "ui/gauge_fill", .handle = "ui/aim_handle",
                                               .background_tint = pb::color::white(), .fill_tint = pb::color::white(), .handle_size = {56, 56}});
    slider.set_value(0.4f, false);
    // The content is 6 * 56 = 336 tall against a view of 112, so two rows fit at a time and the
    // rest are reached by scrolling.
    pb::ui_scroll_view& list = pb::create_scroll_view(widgets, "list", {.anchor_min = {0, 1}, .anchor_max = {0, 1}, .pivot = {0, 1}, .position = {840, -30}, .size = {380, 112}},
                                                      {400, 6 * 56.0f});
    list.owner().get_component<pb::ui_rect>()->set_clip_children(true);
    // Dereferenced without a test: this relies on create_scroll_view having made a child with
    // exactly this name.
    pb::game_object& content = *list.owner().find_child("Content");
    for (int i = 0; i < 6; ++i) {
        // The row stretches across the content's width and is 8 units narrower, 392 of 400. It
        // hangs from its top edge at a step of 56, and its height of 52 leaves 4 units between
        // rows.
        pb::game_object& row = child(content, "row", {.anchor_min = {0, 1}, .anchor_max = {1, 1}, .pivot = {0.5f, 1}, .position = {0, -56.0f * float(i)}, .size = {-8, 52}});
        row.add_component<pb::ui_image>(pb::ui_image_def{.picture = "ui/panel_inner"});
        top_left_text(row, "rowtext", "Quest " + std::to_string(i + 1), {16, 0}, {300, 52}, 24, pb::text_align::middle_left);
    }
    pb::game_object& badge = child(root, "pulse", {.anchor_min = {0, 1}, .anchor_max = {0, 1}, .position = {590, -40}, .size = {56, 56}});
    badge.add_component<pb::ui_image>(pb::ui_image_def{.picture = "ui/badge_check"});
    auto& pulse = badge.add_component<pb::scale_tween>(pb::scale_tween_def{.from = {1, 1}, .to = {1.3f, 1.3f}, .duration = 0.6f, .loop = pb::tween_loop::ping_pong});
    (void)pulse;

    pb::ui_text& caption = top_left_text(panel, "effectname", "Effect:", {40, -335}, {540, 44}, 28, pb::text_align::middle_left);
    pb::game_object& director = e.create_object("effects");
    auto& cycle = director.add_component<effect_cycle>();
    cycle.caption = &caption;
    // With no logo in the scene the pointer stays null, which effect_cycle allows for.
    if (pb::game_object* logo = e.find("logo")) cycle.logo_pixels = logo->get_component<pb::sprite_pixelation>();

    // A line of text in each language, with outline and shadow.
    const char* lines[] = {"Drag, release, smash!", "당겨서 놓고, 부숴라!", "引いて、放して、ぶっ飛ばせ!", "拉开、松手、粉碎!"};
    // The lines start at x = 660, to the right of the panel that ends at 620, and step down by 52:
    // y = -30, -82, -134 and -186.
    for (int i = 0; i < 4; ++i) {
        pb::ui_text& t = top_left_text(root, "lang", lines[i], {660, -30.0f - 52.0f * float(i)}, {600, 50}, 36, pb::text_align::middle_left);
        t.shadow = {3, -3};
    }
}

}  // namespace

void register_scene(pb::engine& engine) {
    // Only stores the builder under its name; the objects are made when the builder is called,
    // with the engine passed to it then.
    engine.register_scene("gallery", [](pb::engine& e) {
        build_world(e);
        build_ui(e);
    });
}

}  // namespace gallery
