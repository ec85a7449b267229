#pragma once
// Building blocks of the popups' layouts: cream cards with dark text, white
// outlined labels, picture buttons and the dimmed panel that opens and closes.
// Shared by the popup builders, so their cards look alike.
#include <string>
#include <utility>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_popup.h"
#include "platform/ui/ui_widgets.h"
#include "ui/baseui.h"

namespace panelui {

inline constexpr pb::color k_ink = pb::color::rgb(0x2a1f3d);  // dark text on the cream panels
inline constexpr pb::color k_dim = pb::color::rgb(0x000000, 0.55f);
inline constexpr float k_outline = 3.0f;

inline const pb::ui_rect_def k_stretch{.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {0, 0}};

inline pb::ui_rect_def centred(pb::vec2 position, pb::vec2 size) {
    return {.anchor_min = {0.5f, 0.5f}, .anchor_max = {0.5f, 0.5f}, .position = position, .size = size};
}

inline pb::game_object& child(pb::game_object& parent, std::string name, pb::ui_rect_def rect) {
    pb::game_object& o = parent.eng().create_object(std::move(name), &parent);
    o.add_component<pb::ui_rect>(rect);
    return o;
}

// A picture; with `blocks` it takes the touches that land on it.
inline pb::ui_image& image(pb::game_object& parent, std::string name, pb::ui_rect_def rect, std::string picture,
                           bool blocks = false) {
    return child(parent, std::move(name), rect)
        .add_component<pb::ui_image>(pb::ui_image_def{.picture = std::move(picture), .raycast_target = blocks});
}

// A label on a coloured button or ribbon: white with a dark outline.
inline pb::ui_text& label(pb::game_object& parent, std::string name, pb::ui_rect_def rect, float size) {
    return child(parent, std::move(name), rect)
        .add_component<pb::ui_text>(pb::ui_text_def{.size = size, .outline = k_outline, .outline_color = k_ink});
}

// Plain dark text on the panel, wrapped at its rectangle.
inline pb::ui_text& ink(pb::game_object& parent, std::string name, pb::ui_rect_def rect, float size, pb::text_align align) {
    return child(parent, std::move(name), rect)
        .add_component<pb::ui_text>(pb::ui_text_def{.size = size, .tint = k_ink, .align = align, .wrap = true});
}

inline pb::ui_button& button(pb::game_object& parent, std::string name, pb::ui_rect_def rect, std::string picture) {
    return pb::create_button(parent, std::move(name), rect, {.picture = std::move(picture)});
}

// The panel that opens and closes: a dimming layer over the whole screen that
// takes every touch, and the "bg" card with the popup animations. Without a
// picture the card is drawn by the panel's parts.
inline pb::game_object& popup_card(pb::game_object& root, std::string panelname, pb::vec2 cardsize, baseui& screen,
                                   std::string picture = "ui/panel") {
    pb::game_object& panel = child(root, std::move(panelname), k_stretch);
    panel.add_component<pb::ui_image>(pb::ui_image_def{.tint = k_dim});
    pb::game_object& bg = child(panel, "bg", centred({0, 0}, cardsize));
    const pb::color tint = picture.empty() ? pb::color::clear() : pb::color::white();
    bg.add_component<pb::ui_image>(pb::ui_image_def{.picture = std::move(picture), .tint = tint});
    pb::add_popup_animations(bg);
    panel.set_active(false);
    screen.popuppanel = &panel;
    return bg;
}

}  // namespace panelui
