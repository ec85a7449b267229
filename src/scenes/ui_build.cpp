/*
 * Turns placing rules into rectangles and rectangles into UI objects. The rectangle functions set
 * both anchors to one point, so a size stays fixed when the parent is resized. The object
 * functions go through `child` and then add one graphic, returning that component; its owner()
 * leads back to the object for nesting.
 */
#include "scenes/ui_build.h"

#include <utility>

namespace uibuild {

pb::ui_rect_def centred(pb::vec2 position, pb::vec2 size) {
    return {.anchor_min = {0.5f, 0.5f}, .anchor_max = {0.5f, 0.5f}, .position = position, .size = size};
}

pb::ui_rect_def at(pb::vec2 centre, pb::vec2 size, pb::vec2 pivot) {
    return {.anchor_min = {0, 0}, .anchor_max = {0, 0}, .pivot = pivot, .position = centre, .size = size};
}

pb::ui_rect_def top_at(pb::vec2 from_top_left, pb::vec2 size) {
    return {.anchor_min = {0, 1}, .anchor_max = {0, 1}, .pivot = {0.5f, 0.5f}, .position = from_top_left, .size = size};
}

// With anchor {1, 1} and offset {-72, -64}, the default pivot puts the centre 72 left of and 64
// below the parent's top right corner.
pb::ui_rect_def anchored(pb::vec2 anchor, pb::vec2 offset, pb::vec2 size, pb::vec2 pivot) {
    return {.anchor_min = anchor, .anchor_max = anchor, .pivot = pivot, .position = offset, .size = size};
}

// Example: anchor {1, 0} and centre {1200, 80} give the position {-80, 80}. On a canvas 1600 wide
// the centre is then at x = 1520, still 80 from the right edge.
pb::ui_rect_def pinned_to_reference(pb::vec2 anchor, pb::vec2 centre, pb::vec2 size) {
    return {.anchor_min = anchor, .anchor_max = anchor, .pivot = {0.5f, 0.5f},
            .position = {centre.x - anchor.x * 1280.0f, centre.y - anchor.y * 720.0f}, .size = size};
}

pb::game_object& child(pb::game_object& parent, std::string name, pb::ui_rect_def rect) {
    // The parent supplies the engine, so builders need only the object they attach to.
    pb::game_object& o = parent.eng().create_object(std::move(name), &parent);
    o.add_component<pb::ui_rect>(rect);
    return o;
}

pb::ui_image& image(pb::game_object& parent, std::string name, pb::ui_rect_def rect, std::string picture, bool blocks) {
    return child(parent, std::move(name), rect)
        .add_component<pb::ui_image>(pb::ui_image_def{.picture = std::move(picture), .raycast_target = blocks});
}

pb::ui_image& tinted_image(pb::game_object& parent, std::string name, pb::ui_rect_def rect, std::string picture,
                           pb::color tint, bool blocks) {
    return child(parent, std::move(name), rect)
        .add_component<pb::ui_image>(pb::ui_image_def{.picture = std::move(picture), .tint = tint, .raycast_target = blocks});
}

pb::ui_text& label(pb::game_object& parent, std::string name, pb::ui_rect_def rect, float size, pb::text_align align,
                   pb::color tint) {
    return child(parent, std::move(name), rect)
        .add_component<pb::ui_text>(
            pb::ui_text_def{.size = size, .tint = tint, .align = align, .outline = k_outline, .outline_color = k_ink});
}

// Unlike `label`, this has no outline and turns wrapping on.
pb::ui_text& ink(pb::game_object& parent, std::string name, pb::ui_rect_def rect, float size, pb::text_align align) {
    return child(parent, std::move(name), rect)
        .add_component<pb::ui_text>(pb::ui_text_def{.size = size, .tint = k_ink, .align = align, .wrap = true});
}

pb::ui_button& button(pb::game_object& parent, std::string name, pb::ui_rect_def rect, std::string picture) {
    return pb::create_button(parent, std::move(name), rect, {.picture = std::move(picture)});
}

pb::game_object& popup_card(pb::game_object& root, std::string panelname, pb::vec2 cardsize, baseui& screen,
                            std::string picture) {
    pb::game_object& panel = child(root, std::move(panelname), k_stretch);
    panel.add_component<pb::ui_image>(pb::ui_image_def{.tint = k_dim});
    pb::game_object& bg = child(panel, "bg", centred({0, 0}, cardsize));
    // Decided before `picture` is moved from below; testing it afterwards could find it empty and
    // make a pictured card invisible.
    const pb::color tint = picture.empty() ? pb::color::clear() : pb::color::white();
    bg.add_component<pb::ui_image>(pb::ui_image_def{.picture = std::move(picture), .tint = tint});
    pb::add_popup_animations(bg);
    // Only the panel is hidden, while `root` stays active. Callers fill the returned card while it
    // is closed, and the screen opens it through popuppanel.
    panel.set_active(false);
    screen.popuppanel = &panel;
    return bg;
}

}  // namespace uibuild
