#include "scenes/popups.h"

#include <string>
#include <string_view>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/script.h"
#include "platform/ui.h"
#include "platform/ui_popup.h"
#include "platform/ui_widgets.h"
#include "screens/messagemgr.h"
#include "screens/questmgr.h"

namespace popups {

namespace {

// --- layout, canvas units ---------------------------------------------------------------

constexpr pb::color k_ink = pb::color::rgb(0x2a1f3d);  // dark text on the cream panels
constexpr pb::color k_dim = pb::color::rgb(0x000000, 0.55f);
constexpr float k_outline = 3.0f;

const pb::ui_rect_def k_stretch{.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {0, 0}};

pb::ui_rect_def centred(pb::vec2 position, pb::vec2 size) {
    return {.anchor_min = {0.5f, 0.5f}, .anchor_max = {0.5f, 0.5f}, .position = position, .size = size};
}

pb::game_object& child(pb::game_object& parent, std::string name, pb::ui_rect_def rect) {
    pb::game_object& o = parent.eng().create_object(std::move(name), &parent);
    o.add_component<pb::ui_rect>(rect);
    return o;
}

pb::ui_image& image(pb::game_object& parent, std::string name, pb::ui_rect_def rect, std::string picture,
                    bool blocks = false) {
    return child(parent, std::move(name), rect)
        .add_component<pb::ui_image>(pb::ui_image_def{.picture = std::move(picture), .raycast_target = blocks});
}

// A label on a coloured button or ribbon: white with a dark outline.
pb::ui_text& label(pb::game_object& parent, std::string name, pb::ui_rect_def rect, float size) {
    return child(parent, std::move(name), rect)
        .add_component<pb::ui_text>(pb::ui_text_def{.size = size, .outline = k_outline, .outline_color = k_ink});
}

// Plain dark text on the panel.
pb::ui_text& ink(pb::game_object& parent, std::string name, pb::ui_rect_def rect, float size, pb::text_align align) {
    return child(parent, std::move(name), rect)
        .add_component<pb::ui_text>(pb::ui_text_def{.size = size, .tint = k_ink, .align = align, .wrap = true});
}

pb::ui_button& button(pb::game_object& parent, std::string name, pb::ui_rect_def rect, std::string picture) {
    return pb::create_button(parent, std::move(name), rect, {.picture = std::move(picture)});
}

// The panel that opens and closes: a dimming layer over the whole screen that
// takes every touch, and the "bg" card with the popup animations.
pb::game_object& popup_card(pb::game_object& root, std::string panelname, pb::vec2 cardsize, baseui& screen,
                            std::string picture = "ui/panel") {
    pb::game_object& panel = child(root, std::move(panelname), k_stretch);
    panel.add_component<pb::ui_image>(pb::ui_image_def{.tint = k_dim});
    pb::game_object& bg = child(panel, "bg", centred({0, 0}, cardsize));
    // Without a picture the card is drawn by the panel's parts.
    const pb::color tint = picture.empty() ? pb::color::clear() : pb::color::white();
    bg.add_component<pb::ui_image>(pb::ui_image_def{.picture = std::move(picture), .tint = tint});
    pb::add_popup_animations(bg);
    panel.set_active(false);
    screen.popuppanel = &panel;
    return bg;
}

// --- message popup -------------------------------------------------------------------------

constexpr pb::vec2 k_message_card{760, 420};
constexpr pb::vec2 k_message_btn{250, 92};
constexpr float k_message_btn_x = 160.0f;
constexpr float k_message_btn_y = -130.0f;

// --- quest popup -----------------------------------------------------------------------------

constexpr pb::vec2 k_quest_card{940, 640};
constexpr float k_row_top = 170.0f;  // centre of the first quest row
constexpr float k_row_gap = 128.0f;
constexpr pb::vec2 k_row{860, 116};
constexpr pb::vec2 k_quest_text{520, 104};
constexpr float k_quest_text_x = -150.0f;
constexpr pb::vec2 k_collect_btn{136, 76};
constexpr float k_collect_x = 350.0f;
constexpr float k_bottom_y = -250.0f;  // the battle's resume and home buttons
constexpr pb::vec2 k_bottom_btn{300, 92};
constexpr float k_title_card_h = 520.0f;  // the card without the bottom buttons
constexpr float k_mode_icon_x = -390.0f;  // the mode's icon, left of the headline

}  // namespace

void message_template(pb::game_object& root) {
    root.add_component<pb::canvas>(pb::canvas_def{.sort_order = k_message_sort_order});
    auto& mgr = root.add_component<messagepopupmgr>();
    mgr.storelink = k_review_store_link;
    pb::game_object& bg = popup_card(root, "messagepanel", k_message_card, mgr);

    pb::ui_text& message = ink(bg, "messagetext", centred({0, 50}, {600, 220}), 32.0f, pb::text_align::middle_center);
    pb::ui_button& ok = button(bg, "okbtn", centred({-k_message_btn_x, k_message_btn_y}, k_message_btn), "ui/button_green");
    pb::ui_text& oklabel = label(ok.owner(), "label", k_stretch, 34.0f);
    pb::ui_button& cancel = button(bg, "canclebtn", centred({k_message_btn_x, k_message_btn_y}, k_message_btn), "ui/button_red");
    pb::ui_text& cancellabel = label(cancel.owner(), "label", k_stretch, 34.0f);

    mgr.texts = {&message, &oklabel, &cancellabel};
    mgr.btns = {&ok, &cancel};
}

void quest_template(pb::game_object& root) {
    root.add_component<pb::canvas>(pb::canvas_def{.sort_order = k_quest_sort_order});
    auto& mgr = root.add_component<questpopupmgr>();
    pb::game_object& bg = popup_card(root, "questpanel", k_quest_card, mgr, "");
    mgr.texts.assign(9, nullptr);
    mgr.btns.assign(3, nullptr);
    const float top = k_quest_card.y * 0.5f;

    // Each mode brings its own card under the shared rows: from the title a
    // shorter one with the quest icon; in a battle the full one with the
    // pause icon and the resume and home buttons.
    pb::game_object& titlepart = child(bg, "titlepart", k_stretch);
    image(titlepart, "card", centred({0, top - k_title_card_h * 0.5f}, {k_quest_card.x, k_title_card_h}), "ui/panel");
    image(titlepart, "questicon", centred({k_mode_icon_x, top - 20.0f}, {96, 96}), "ui/icon_quest");
    pb::game_object& battlepart = child(bg, "battlepart", k_stretch);
    image(battlepart, "card", k_stretch, "ui/panel");
    image(battlepart, "pauseicon", centred({k_mode_icon_x, top - 20.0f}, {84, 84}), "ui/button_round_blue");
    image(battlepart, "pauseglyph", centred({k_mode_icon_x, top - 20.0f}, {48, 48}), "ui/icon_pause");
    pb::ui_button& resume = button(battlepart, "resumebtn", centred({-180, k_bottom_y}, k_bottom_btn), "ui/button_green");
    image(resume.owner(), "icon", centred({-110, 0}, {52, 52}), "ui/icon_play");
    mgr.texts[7] = &label(resume.owner(), "label", centred({30, 2}, {200, 70}), 36.0f);
    pb::ui_button& home = button(battlepart, "titlebtn", centred({180, k_bottom_y}, k_bottom_btn), "ui/button_blue");
    image(home.owner(), "icon", centred({-110, 0}, {52, 52}), "ui/icon_home");
    mgr.texts[8] = &label(home.owner(), "label", centred({30, 2}, {200, 70}), 36.0f);
    mgr.panelstates = {&titlepart, &battlepart};

    pb::game_object& header = image(bg, "header", centred({0, top - 20.0f}, {560, 110}), "ui/panel_header").owner();
    mgr.texts[6] = &label(header, "headertext", centred({0, 6}, {440, 70}), 44.0f);

    for (size_t q = 0; q < 3; ++q) {
        const std::string n = std::to_string(q + 1);
        pb::game_object& row = image(bg, "questrow" + n, centred({0, k_row_top - k_row_gap * static_cast<float>(q)}, k_row),
                                     "ui/panel_inner").owner();
        mgr.texts[q] = &ink(row, "questtext" + n, centred({k_quest_text_x, 0}, k_quest_text), 26.0f, pb::text_align::middle_left);
        image(row, "rewardicon" + n, centred({160, 0}, {48, 48}), "ui/icon_cash");
        mgr.texts[q + 3] = &ink(row, "rewardtext" + n, centred({232, 0}, {88, 60}), 32.0f, pb::text_align::middle_left);
        pb::ui_button& collect = button(row, "okbtn" + n, centred({k_collect_x, 0}, k_collect_btn), "ui/button_green");
        image(collect.owner(), "icon", centred({0, 2}, {52, 52}), "ui/icon_check");
        mgr.btns[q] = &collect;
    }

    pb::ui_button& close = button(bg, "closebtn", centred({k_quest_card.x * 0.5f - 24.0f, top - 24.0f}, {88, 88}),
                                  "ui/button_round_red");
    image(close.owner(), "icon", centred({0, 0}, {52, 52}), "ui/icon_close");
    mgr.btns.insert(mgr.btns.end(), {&resume, &home, &close});
}

void EnsurePersistentPopups(pb::engine& e) {
    if (!e.find("messageCanvas")) e.instantiate(message_template, "messageCanvas");
    if (!e.find("questCanvas")) e.instantiate(quest_template, "questCanvas");
}

void RegisterPopupAutomation() {
    pb::register_await_condition_with_argument("popup", [](const pb::engine& e, std::string_view name) {
        const pb::game_object* o = e.find(name);
        if (!o) return false;
        for (const auto& c : o->components())
            if (const auto* screen = dynamic_cast<const baseui*>(c.get()))
                if (screen->popuppanel && screen->popuppanel->active_in_hierarchy()) return true;
        return false;
    });
}

}  // namespace popups
