#include "scenes/gallery.h"

#include <string>

#include "platform/engine.h"
#include "platform/sprite.h"
#include "platform/ui.h"

namespace gallery {

namespace {

pb::game_object& ui_object(pb::engine& e, pb::game_object& parent, const char* name, pb::ui_rect_def rect) {
    pb::game_object& o = e.create_object(name, &parent);
    o.add_component<pb::ui_rect>(rect);
    return o;
}

pb::ui_text& label(pb::engine& e, pb::game_object& parent, const char* name, std::string text, pb::vec2 pos,
                   pb::vec2 size, float font_size, pb::text_align align = pb::text_align::middle_center) {
    pb::game_object& o = ui_object(e, parent, name, {.anchor_min = {0, 1}, .anchor_max = {0, 1}, .pivot = {0, 1}, .position = pos, .size = size});
    return o.add_component<pb::ui_text>(pb::ui_text_def{.text = std::move(text), .size = font_size, .align = align,
                                                       .outline = 2.0f, .outline_color = pb::color::rgb(0x2a1f3d)});
}

void build_world(pb::engine& e) {
    pb::game_object& bg = e.create_object("background");
    bg.add_component<pb::sprite>(pb::sprite_def{.picture = "maps/1/bg", .size = {12.8f, 9.6f}, .layer = -10});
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
        const int kind = 1 + k * 10;
        pb::game_object& m = e.create_object("monster" + std::to_string(kind));
        m.set_position({1.6f + 1.4f * float(k), -2.5f});
        m.add_component<pb::sprite>(pb::sprite_def{.picture = "monsters/" + std::to_string(kind) + "/1", .size = {1.3f, 1.3f}, .flip_x = true});
    }
    const char* items[] = {"items/hp", "items/cash", "items/ad"};
    for (int i = 0; i < 3; ++i) {
        pb::game_object& it = e.create_object(items[i]);
        it.set_position({-1.2f + 1.0f * float(i), -2.6f});
        it.add_component<pb::sprite>(pb::sprite_def{.picture = items[i], .size = {0.7f, 0.7f}});
    }
    pb::game_object& portal = e.create_object("portal");
    portal.set_position({5.4f, -1.0f});
    portal.add_component<pb::sprite>(pb::sprite_def{.picture = "fx/portal", .size = {1.6f, 1.6f}, .tint = pb::color{1, 1, 1, 0.85f}});
}

void build_ui(pb::engine& e) {
    pb::game_object& root = e.create_object("galleryCanvas");
    root.add_component<pb::canvas>();

    // Panel with images: plain, horizontal fill, radial fill, greyed.
    pb::game_object& panel = ui_object(e, root, "panel", {.anchor_min = {0, 1}, .anchor_max = {0, 1}, .pivot = {0, 1}, .position = {20, -20}, .size = {600, 400}});
    panel.add_component<pb::ui_image>(pb::ui_image_def{.picture = "ui/panel"});
    label(e, panel, "title", "Gallery", {0, -12}, {600, 60}, 40);

    pb::game_object& gauge_bg = ui_object(e, panel, "gauge_bg", {.anchor_min = {0, 1}, .anchor_max = {0, 1}, .pivot = {0, 1}, .position = {40, -90}, .size = {320, 40}});
    gauge_bg.add_component<pb::ui_image>(pb::ui_image_def{.picture = "ui/gauge_bg"});
    pb::game_object& gauge = ui_object(e, gauge_bg, "gauge_fill", {.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {0, 0}});
    gauge.add_component<pb::ui_image>(pb::ui_image_def{.picture = "ui/gauge_fill", .fill = pb::fill_method::horizontal, .fill_amount = 0.65f});

    pb::game_object& radial = ui_object(e, panel, "radial", {.anchor_min = {0, 1}, .anchor_max = {0, 1}, .pivot = {0, 1}, .position = {400, -80}, .size = {96, 96}});
    radial.add_component<pb::ui_image>(pb::ui_image_def{.picture = "ui/button_round_blue", .fill = pb::fill_method::radial360, .fill_amount = 0.7f});

    const char* buttons[] = {"ui/button_green", "ui/button_orange", "ui/button_grey"};
    for (int i = 0; i < 3; ++i) {
        pb::game_object& b = ui_object(e, panel, buttons[i], {.anchor_min = {0, 1}, .anchor_max = {0, 1}, .pivot = {0, 1}, .position = {40.0f + 180.0f * float(i), -160}, .size = {160, 60}});
        b.add_component<pb::ui_image>(pb::ui_image_def{.picture = buttons[i], .greyed = i == 2});
        pb::game_object& t = ui_object(e, b, "text", {.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {0, 0}});
        t.add_component<pb::ui_text>(pb::ui_text_def{.text = i == 2 ? "Greyed" : i == 0 ? "Play" : "Shop", .size = 28, .outline = 2});
    }
    const char* icons[] = {"ui/icon_cash", "ui/icon_energy", "ui/icon_pause", "ui/icon_sound_on", "ui/icon_trophy", "ui/badge"};
    for (int i = 0; i < 6; ++i) {
        pb::game_object& ic = ui_object(e, panel, icons[i], {.anchor_min = {0, 1}, .anchor_max = {0, 1}, .pivot = {0, 1}, .position = {40.0f + 90.0f * float(i), -240}, .size = {72, 72}});
        ic.add_component<pb::ui_image>(pb::ui_image_def{.picture = icons[i]});
    }

    // A line of text in each language, with outline and shadow.
    const char* lines[] = {"Drag, release, smash!", "당겨서 놓고, 부숴라!", "引いて、放して、ぶっ飛ばせ!", "拉开、松手、粉碎!"};
    for (int i = 0; i < 4; ++i) {
        pb::ui_text& t = label(e, root, "lang", lines[i], {660, -30.0f - 52.0f * float(i)}, {600, 50}, 36, pb::text_align::middle_left);
        t.shadow = {3, -3};
    }
}

}  // namespace

void register_scene(pb::engine& engine) {
    engine.register_scene("gallery", [](pb::engine& e) {
        build_world(e);
        build_ui(e);
    });
}

}  // namespace gallery
