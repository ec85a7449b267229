/*
 * Builds small UI pieces out of engine objects, each helper adding its components and returning a
 * reference to an object or component that the engine keeps. A screen starts with make_canvas, and
 * its parts are then hung under the returned root, so destroying the root removes them together.
 * Image, text and icon_button all place themselves through child.
 */
#include "platform/services/desktop_overlay.h"

namespace pb::overlay {

game_object& make_canvas(engine& e, const std::string& name, int sort_order, bool modal, color shade) {
    game_object& root = e.create_object(name);
    root.add_component<canvas>(canvas_def{.sort_order = sort_order});
    e.dont_destroy_on_load(root);
    if (modal) {
        game_object& s = e.create_object("shade", &root);
        // Anchors at opposite corners with zero size stretch the shade over the whole canvas at
        // any resolution.
        s.add_component<ui_rect>(ui_rect_def{.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {0, 0}});
        s.add_component<ui_image>(ui_image_def{.tint = shade, .raycast_target = true});
    }
    return root;
}

game_object& child(game_object& parent, const std::string& name, vec2 centre, vec2 size) {
    game_object& o = parent.eng().create_object(name, &parent);
    o.add_component<ui_rect>(ui_rect_def{.position = centre, .size = size});
    return o;
}

ui_image& image(game_object& parent, const std::string& name, vec2 centre, vec2 size, std::string picture) {
    return child(parent, name, centre, size)
        .add_component<ui_image>(ui_image_def{.picture = std::move(picture), .raycast_target = false});
}

ui_text& text(game_object& parent, const std::string& name, vec2 centre, vec2 size, std::string words, float font_size,
              const std::string& font, text_align align) {
    ui_text_def def{.text = std::move(words), .size = font_size, .align = align, .outline = 3.0f,
                    .outline_color = color::rgb(0x2a1f3d)};
    // An empty name keeps the default font of ui_text_def instead of asking for a font with no
    // name.
    if (!font.empty()) def.font = font;
    return child(parent, name, centre, size).add_component<ui_text>(def);
}

ui_button& icon_button(game_object& parent, const std::string& name, vec2 centre, std::string icon,
                       std::function<void()> on_click) {
    game_object& b = child(parent, name, centre, {112, 112});
    b.add_component<ui_image>(ui_image_def{.picture = "ui/button_round_red"});
    // The 72-unit icon leaves a 20-unit rim on the 112-unit button. It is no raycast target, so
    // touches on it fall to the button.
    image(b, "icon", {0, 0}, {72, 72}, std::move(icon));
    auto& btn = b.add_component<ui_button>();
    // Drops the button argument that callers do not need. The function is called unchecked, so
    // on_click must not be empty.
    btn.on_click = [f = std::move(on_click)](ui_button&) { f(); };
    return btn;
}

}  // namespace pb::overlay
