#include "scenes/gamecenterpopup.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_popup.h"
#include "platform/ui/ui_widgets.h"
#include "screens/gamecentermgr.h"

namespace {

pb::game_object& rect_child(pb::game_object& parent, const std::string& name, pb::vec2 centre, pb::vec2 size) {
    pb::game_object& o = parent.eng().create_object(name, &parent);
    o.add_component<pb::ui_rect>(pb::ui_rect_def{.position = centre, .size = size});
    return o;
}

pb::ui_image& picture(pb::game_object& parent, const std::string& name, pb::vec2 centre, pb::vec2 size,
                      std::string pic, bool touch = false) {
    return rect_child(parent, name, centre, size)
        .add_component<pb::ui_image>(pb::ui_image_def{.picture = std::move(pic), .raycast_target = touch});
}

pb::ui_text& label(pb::game_object& parent, const std::string& name, pb::vec2 centre, pb::vec2 size, float font) {
    return rect_child(parent, name, centre, size)
        .add_component<pb::ui_text>(pb::ui_text_def{.size = font, .outline = 3.0f,
                                                   .outline_color = pb::color::rgb(0x2a1f3d)});
}

}  // namespace

gamecentermgr& BuildGameCenterPopup(pb::engine& e, pb::game_object& canvas) {
    pb::game_object& root = e.create_object("gamecentermgr", &canvas);
    root.add_component<pb::ui_rect>(pb::ui_rect_def{.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {0, 0}});
    auto& mgr = root.add_component<gamecentermgr>();

    pb::game_object& panel = e.create_object("popuppanel", &root);
    panel.add_component<pb::ui_rect>(pb::ui_rect_def{.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {0, 0}});
    panel.add_component<pb::ui_image>(pb::ui_image_def{.tint = pb::color::rgb(0x000000, 0.55f)});
    pb::game_object& bg = rect_child(panel, "bg", {0, 0}, {720, 480});
    bg.add_component<pb::ui_image>(pb::ui_image_def{.picture = "ui/panel"});
    pb::add_popup_animations(bg);
    picture(bg, "header", {0, 200}, {560, 120}, "ui/panel_header");
    picture(bg, "headericon", {0, 206}, {84, 84}, "ui/icon_trophy");

    // Two rows: an icon button with its word under it.
    struct row { const char* name; const char* colour; const char* icon; float x; };
    const row rows[] = {{"lbbtn", "ui/button_round_blue", "ui/icon_trophy", -160.0f},
                        {"acbtn", "ui/button_round_orange", "ui/icon_medal", 160.0f}};
    pb::ui_text* words[2] = {};
    for (int i = 0; i < 2; ++i) {
        pb::game_object& b = rect_child(bg, rows[i].name, {rows[i].x, 10}, {160, 160});
        b.add_component<pb::ui_image>(pb::ui_image_def{.picture = rows[i].colour});
        picture(b, "icon", {0, 0}, {104, 104}, rows[i].icon);
        mgr.btns.push_back(&b.add_component<pb::ui_button>());
        words[i] = &label(bg, std::string(rows[i].name) + "text", {rows[i].x, -130}, {300, 70}, 38);
    }
    // texts[0] is word 10 (leaderboards), texts[1] word 11 (achievements).
    mgr.texts = {words[0], words[1]};

    pb::game_object& close = rect_child(bg, "closebtn", {330, 210}, {112, 112});
    close.add_component<pb::ui_image>(pb::ui_image_def{.picture = "ui/button_round_red"});
    picture(close, "icon", {0, 0}, {72, 72}, "ui/icon_close");
    mgr.btns.push_back(&close.add_component<pb::ui_button>());

    mgr.popuppanel = &panel;
    panel.set_active(false);
    return mgr;
}
