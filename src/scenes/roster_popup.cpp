#include "scenes/roster_popup.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_popup.h"
#include "platform/ui/ui_widgets.h"
#include "scenes/ui_build.h"
#include "screens/unitpopupmgr.h"
#include "ui/object_names.h"

namespace roster {

namespace {

// --- layout, canvas units (1280 x 720 reference) ------------------------------------------

using uibuild::centred;
using uibuild::child;
using uibuild::k_dim;
using uibuild::k_ink;
using uibuild::k_outline;
using uibuild::k_stretch;

constexpr pb::color k_gold = pb::color::rgb(0xffd23f);

// Narrow enough that its close button keeps clear of the title's settings
// button in a 16:9 window.
constexpr pb::vec2 k_card{980, 640};
constexpr pb::vec2 k_list_centre{-222, -25};  // the slot list, left half of the card
constexpr pb::vec2 k_list{464, 392};          // four columns and three rows at a pitch of 112
constexpr pb::vec2 k_slot{88, 108};           // ui/slot is 176 x 216: the same shape inside the list's pitch
constexpr float k_right_x = 245.0f;           // centre line of the chosen kind's side
constexpr float k_right_w = 420.0f;           // its width
constexpr pb::vec2 k_info{k_right_w, 210};    // stats background (ui/panel_inner)
constexpr float k_info_y = -55.0f;
constexpr float k_stat_gap = 38.0f;           // five stat lines in the info panel
constexpr pb::vec2 k_buy_btn{200, 84};
constexpr float k_buy_gap = 106.0f;           // the two draw buttons' centres from the right side's centre line
constexpr float k_buy_y = -216.0f;            // above the card's inner frame line
constexpr pb::vec2 k_cashbox{240, 56};        // the cube balance, top left inside the card


pb::ui_image& image(pb::game_object& parent, std::string name, pb::ui_rect_def rect, std::string picture,
                    pb::ui_image_def def = {}) {
    def.picture = std::move(picture);
    def.raycast_target = false;
    return child(parent, std::move(name), rect).add_component<pb::ui_image>(def);
}

// White with a dark outline: on buttons, ribbons and over pictures.
pb::ui_text& label(pb::game_object& parent, std::string name, pb::ui_rect_def rect, float size,
                   pb::text_align align = pb::text_align::middle_center) {
    return child(parent, std::move(name), rect)
        .add_component<pb::ui_text>(pb::ui_text_def{.size = size, .align = align, .outline = k_outline, .outline_color = k_ink});
}

// Dark text on the panel.
pb::ui_text& ink(pb::game_object& parent, std::string name, pb::ui_rect_def rect, float size,
                 pb::text_align align = pb::text_align::middle_left) {
    return child(parent, std::move(name), rect)
        .add_component<pb::ui_text>(pb::ui_text_def{.size = size, .tint = k_ink, .align = align});
}

// A flourish over a slot: hidden until played, pops in and hides itself.
rostereffect& effect(pb::game_object& parent, std::string name, pb::vec2 size, std::string picture, pb::color tint) {
    pb::ui_image& img = image(parent, std::move(name), centred({0, 0}, size), std::move(picture), {.tint = tint});
    pb::game_object& o = img.owner();
    o.add_component<pb::scale_tween>(pb::scale_tween_def{
        .from = {0.2f, 0.2f}, .to = {1.0f, 1.0f}, .duration = 0.3f, .curve = {.ease = pb::tween_ease::ease_out_back, .points = {}}});
    auto& fx = o.add_component<rostereffect>();
    o.set_active(false);
    return fx;
}

pb::ui_button& buy_button(pb::game_object& bg, std::string name, float x, std::string picture, std::string icon) {
    pb::ui_button& b = pb::create_button(bg, std::move(name), centred({x, k_buy_y}, k_buy_btn), {.picture = std::move(picture)});
    image(b.owner(), "icon", centred({-72, 2}, {48, 48}), std::move(icon));
    return b;
}

}  // namespace

void slot_template(pb::game_object& root) {
    root.add_component<pb::ui_rect>(centred({0, 0}, k_slot));
    root.add_component<pb::ui_image>(pb::ui_image_def{.picture = "ui/slot"});
    root.add_component<pb::ui_button>();
    // ui/select is 192 x 232 around the 176 x 216 slot.
    image(root, "selectpic", centred({0, 0}, {k_slot.x * 192 / 176, k_slot.y * 232 / 216}), "ui/select");
    image(root, "unitpic", centred({0, 14}, {76, 76}), "", {.greyed = true, .preserve_aspect = true});
    label(root, "lvtxt", centred({0, -30}, {90, 24}), 20.0f);
    image(root, "gaugebg", centred({0, -47}, {78, 12}), "ui/gauge_bg");
    image(root, "gauge", centred({0, -47}, {78, 12}), "ui/gauge_fill", {.fill = pb::fill_method::horizontal});
}

unitpopupmgr& BuildUnitPopup(pb::engine& e, pb::game_object& canvas) {
    pb::game_object& root = e.create_object("unitpopupmgr", &canvas);
    root.add_component<pb::ui_rect>(k_stretch);
    auto& mgr = root.add_component<unitpopupmgr>();
    mgr.slotpre = slot_template;

    // The dimming layer takes every touch; "bg" is the card with the popup animations.
    pb::game_object& panel = child(root, "unitpanel", k_stretch);
    panel.add_component<pb::ui_image>(pb::ui_image_def{.tint = k_dim});
    pb::game_object& bg = child(panel, "bg", centred({0, 0}, k_card));
    bg.add_component<pb::ui_image>(pb::ui_image_def{.picture = "ui/panel"});
    pb::add_popup_animations(bg);
    panel.set_active(false);
    mgr.popuppanel = &panel;
    const float top = k_card.y * 0.5f;

    mgr.texts.assign(unitpopupmgr::k_textcount, nullptr);
    mgr.images.assign(3, nullptr);

    image(bg, "unitsicon", centred({-k_card.x * 0.5f + 40.0f, top - 24.0f}, {96, 96}), "ui/button_round_blue");
    image(bg, "unitsglyph", centred({-k_card.x * 0.5f + 40.0f, top - 24.0f}, {56, 56}), "ui/icon_units");
    // The cube balance, where the draws spend it (the title's counter is under the card).
    pb::game_object& cashbox = image(bg, "cashbox", centred({-k_card.x * 0.5f + 220.0f, top - 62.0f}, k_cashbox), "ui/panel_inner").owner();
    image(cashbox, objectnames::cashicon, centred({-k_cashbox.x * 0.5f + 30.0f, 0}, {44, 44}), "ui/icon_cash");
    mgr.texts[unitpopupmgr::k_cashtext] = &ink(cashbox, "rostercash", centred({22, 0}, {172, 46}), 32.0f, pb::text_align::middle_right);

    // The slot list.
    image(bg, "listback", centred(k_list_centre, k_list + pb::vec2{16, 16}), "ui/panel_inner");
    pb::ui_scroll_view& list = pb::create_scroll_view(bg, "unitscroll", centred(k_list_centre, k_list), k_list);
    mgr.scrollcontent = list.content();
    pb::game_object& content = list.content()->owner();
    mgr.effs = {&effect(content, "effexp", {64, 64}, "ui/icon_star", pb::color::white()),
                &effect(content, "efflevelup", {120, 120}, "ui/icon_star", k_gold),
                &effect(content, "effnew1", {k_slot.x * 192 / 176 + 12, k_slot.y * 232 / 216 + 12}, "ui/select", k_gold),
                &effect(content, "effnew2", {96, 96}, "ui/icon_star", k_gold)};

    // The chosen kind: name, picture, level and gauge.
    mgr.texts[5] = &ink(bg, "unitname", centred({k_right_x, top - 70.0f}, {k_right_w - 60.0f, 56}), 38.0f, pb::text_align::middle_center);
    image(bg, "unitwell", centred({k_right_x - 120.0f, 120}, {170, 170}), "ui/slot_small");
    mgr.images[0] = &image(bg, "unitimage", centred({k_right_x - 120.0f, 120}, {140, 140}), "", {.preserve_aspect = true});
    mgr.texts[0] = &ink(bg, "unitlevel", centred({k_right_x + 95.0f, 150}, {210, 48}), 34.0f);
    image(bg, "unitgaugebg", centred({k_right_x + 95.0f, 100}, {210, 30}), "ui/gauge_bg");
    mgr.images[1] = &image(bg, "unitgauge", centred({k_right_x + 95.0f, 100}, {210, 30}), "ui/gauge_fill",
                           {.fill = pb::fill_method::horizontal});

    // The stats, on a background that wipes in.
    mgr.images[2] = &image(bg, "infobg", centred({k_right_x, k_info_y}, k_info), "ui/panel_inner",
                           {.fill = pb::fill_method::horizontal});
    pb::game_object& info = child(bg, "unitinfo", centred({k_right_x, k_info_y}, k_info));
    mgr.unitinfo = &info;
    const size_t statorder[5] = {1, 2, 3, 4, 6};  // hit points, attack, attack type, spin, power
    for (size_t row = 0; row < 5; ++row)
        mgr.texts[statorder[row]] = &ink(info, "stat" + std::to_string(row),
                                         centred({0, k_stat_gap * (2.0f - static_cast<float>(row))}, {k_info.x - 40.0f, 36}), 24.0f);

    // The draws: for currency, or by watching a video.
    // The cube button: the cube and its price, then the word, each clear of the button's rim.
    pb::ui_button& buy1 = buy_button(bg, "buy1btn", k_right_x - k_buy_gap, "ui/button_green", "ui/icon_cash");
    mgr.texts[8] = &label(buy1.owner(), "price", centred({-26, 2}, {40, 50}), 26.0f);
    mgr.texts[7] = &label(buy1.owner(), "label", centred({46, 2}, {100, 50}), 22.0f);
    pb::ui_button& buy2 = buy_button(bg, "buy2btn", k_right_x + k_buy_gap, "ui/button_purple", "ui/icon_video");
    mgr.texts[10] = &label(buy2.owner(), "label", centred({24, 2}, {124, 50}), 22.0f);

    // What a draw gave: the unit, its name and a new unit or the experience
    // and level it gained, over the chosen kind's side for a moment.
    pb::game_object& reveal = child(bg, "drawreveal", centred({k_right_x, 40}, {k_right_w, 220}));
    reveal.add_component<pb::ui_image>(pb::ui_image_def{.picture = "ui/panel", .raycast_target = false});
    image(reveal, "revealglow", centred({-120, 0}, {170, 170}), "ui/select", {.tint = k_gold});
    mgr.revealpic = &image(reveal, "revealpic", centred({-120, 0}, {140, 140}), "", {.preserve_aspect = true});
    mgr.texts[unitpopupmgr::k_revealname] = &ink(reveal, "revealname", centred({80, 36}, {220, 52}), 34.0f, pb::text_align::middle_center);
    mgr.texts[unitpopupmgr::k_revealline] = &ink(reveal, "revealline", centred({80, -30}, {220, 70}), 26.0f, pb::text_align::middle_center);
    mgr.texts[unitpopupmgr::k_revealline]->wrap = true;
    reveal.add_component<pb::scale_tween>(pb::scale_tween_def{
        .from = {0.3f, 0.3f}, .to = {1.0f, 1.0f}, .duration = 0.3f, .curve = {.ease = pb::tween_ease::ease_out_back, .points = {}},
        .unscaled_time = true});
    mgr.reveal = &reveal;
    reveal.set_active(false);

    pb::ui_button& close = pb::create_button(bg, "closebtn", centred({k_card.x * 0.5f - 30.0f, top - 24.0f}, {88, 88}),
                                             {.picture = "ui/button_round_red"});
    image(close.owner(), "icon", centred({0, 0}, {52, 52}), "ui/icon_close");
    mgr.btns = {&buy1, &buy2, &close};
    return mgr;
}

}  // namespace roster
