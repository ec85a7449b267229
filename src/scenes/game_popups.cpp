/*
 * Builds two hidden popups on one shared canvas and exposes their state to the state dump. Each
 * popup has a manager component on an object of its own, while its panel hangs under the canvas;
 * the builders create the widgets and store pointers to them in the manager's numbered slots.
 * Those slot numbers are the contract between this layout and the managers, so a widget may move
 * on screen but must keep its index. The dump reads the same slots back when it is asked for.
 */
#include "scenes/game_popups.h"

#include <string>

#include <nlohmann/json.hpp>

#include "platform/automation/script.h"
#include "platform/automation/state_dump.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_popup.h"
#include "platform/ui/ui_widgets.h"
#include "scenes/ui_build.h"
#include "screens/alivepopupmgr.h"
#include "screens/gameoverpopup.h"
#include "ui/object_names.h"

namespace gamescene {

namespace {

// Above the battle's canvases (monsters 1, HUD 2, damage numbers 3).
constexpr int k_popup_sort_order = 5;
// The battle's dimming layer, darker and cooler than the menus'.
const pb::color k_battle_dim = {0.05f, 0.03f, 0.1f, 0.6f};

using uibuild::at;
using uibuild::child;
using uibuild::image;
using uibuild::k_stretch;
using uibuild::tinted_image;

// A full-screen panel that dims the battle and takes its touches, with the
// popup's picture "bg" in the middle (its animations pop it in and out).
pb::game_object& popup_panel(pb::game_object& canvas, const std::string& name, pb::game_object*& bg) {
    pb::game_object& panel = child(canvas, name, k_stretch);
    // Made before the picture, so it lies beneath it and darkens only what is behind the popup.
    tinted_image(panel, "dim", k_stretch, "", k_battle_dim, true);
    // The caller receives the picture's object through the reference parameter and hangs its own
    // content on it, so that the content moves with the pop animations.
    bg = &image(panel, "bg", {.size = {720, 480}}, "ui/panel", true).owner();
    pb::add_popup_animations(*bg);
    // Centred 10 units below the top of the 480 high picture and 120 tall, the header spans 410 to
    // 530 and so sticks out 50 units above the edge.
    image(*bg, "header", at({360, 470}, {560, 120}), "ui/panel_header");
    return panel;
}

// A pill button with an optional icon on its left and a label.
pb::ui_button& pill(pb::game_object& parent, const std::string& name, pb::vec2 centre, const std::string& colour,
                    const std::string& icon, pb::ui_text*& label, float label_size = 34.0f) {
    pb::ui_button& b = pb::create_button(parent, name, at(centre, {256, 96}), {.picture = "ui/button_" + colour});
    // With an icon, which covers x = 16 to 76, the text box moves right and shrinks to 63 to 233.
    // Without one it is centred on the 256 wide button.
    const float text_x = icon.empty() ? 128.0f : 148.0f;
    const float text_w = icon.empty() ? 220.0f : 170.0f;
    if (!icon.empty()) image(b.owner(), "icon", at({46, 50}, {60, 60}), icon);
    label = &uibuild::label(b.owner(), "label", at({text_x, 50}, {text_w, 70}), label_size);
    return b;
}

void build_revive(pb::engine& e, pb::game_object& canvas) {
    // The manager sits on its own object and not on the panel, so hiding the panel does not
    // deactivate the manager.
    auto& mgr = e.create_object(objectnames::alivepopup).add_component<alivepopupmgr>();
    pb::game_object* bg = nullptr;
    pb::game_object& panel = popup_panel(canvas, "alivepanel", bg);
    mgr.popuppanel = &panel;
    // Sized before any widget is made, because pill() writes through a reference to a slot;
    // growing the vector during such a call would leave that reference dangling.
    mgr.texts.assign(4, nullptr);
    mgr.texts[0] = &uibuild::label(*bg->find_child("header"), "title", at({280, 64}, {460, 70}), 44.0f);

    image(*bg, "heart", at({360, 318}, {128, 128}), "ui/icon_heart");
    pb::ui_button& cash = pill(*bg, "cashbtn", {210, 180}, "green", "ui/icon_cash", mgr.texts[3], 40.0f);
    mgr.texts[3]->set_text(std::to_string(alivepopupmgr::k_revivecost));
    pb::ui_button& video = pill(*bg, "addbtn", {510, 180}, "blue", "ui/icon_video", mgr.texts[1]);
    pb::ui_button& end = pill(*bg, "endbtn", {360, 70}, "red", "", mgr.texts[2]);
    // Button order is cash, video, end, whereas their labels are in text slots 3, 1 and 2. The two
    // numberings are independent.
    mgr.btns = {&cash, &video, &end};
    panel.set_active(false);
}

void build_result(pb::engine& e, pb::game_object& canvas) {
    // Ten text slots, each filled below: 0, 1 and 7 for the rows, 2 the headline, 3 and 5 the
    // buttons, 4 and 6 the cleared stage, 8 and 9 the record marks.
    auto& mgr = e.create_object(objectnames::gameoverpopup).add_component<gameoverpopup>();
    pb::game_object* bg = nullptr;
    pb::game_object& panel = popup_panel(canvas, "resultpanel", bg);
    mgr.popuppanel = &panel;
    mgr.texts.assign(10, nullptr);
    mgr.texts[2] = &uibuild::label(*bg->find_child("header"), "headline", at({280, 64}, {460, 70}), 44.0f);

    // Defeat: the best score, this battle's score and, after an endless
    // battle, the turns survived; a gold mark on a record broken.
    pb::game_object& defeat = child(*bg, "defeatpanel", k_stretch);
    const char* rows[] = {"bestrow", "scorerow", "turnsrow"};
    const char* icons[] = {"ui/icon_trophy", "ui/icon_star", "ui/icon_check"};
    // Text slot for each row in turn, since the turns row uses slot 7 and not 2, which is the
    // headline.
    const size_t textof[] = {0, 1, 7};
    for (int i = 0; i < 3; ++i) {
        const float y = 346.0f - 90.0f * static_cast<float>(i);
        pb::game_object& row = image(defeat, rows[i], at({360, y}, {580, 82}), "ui/panel_inner").owner();
        image(row, "icon", at({52, 41}, {56, 56}), icons[i]);
        mgr.texts[textof[i]] = &uibuild::label(row, "text", at({320, 41}, {420, 62}), 34.0f, pb::text_align::middle_left);
        // The score row has no record mark. The best row's mark goes to slot 8 and the turns row's
        // to slot 9, both hidden at first.
        if (i == 1) continue;
        pb::ui_text& mark = uibuild::label(row, "newbest", at({500, 62}, {200, 40}), 26.0f);
        mark.tint = pb::color::rgb(0xffd84a);
        mark.owner().set_local_rotation(-8.0f);
        mark.owner().set_active(false);
        mgr.texts[i == 0 ? 8 : 9] = &mark;
        if (i == 2) mgr.turnsrow = &row;
    }

    // Cleared stage: the stage and its reward.
    pb::game_object& clear = child(*bg, "clearpanel", k_stretch);
    pb::game_object& stagerow = image(clear, "stagerow", at({360, 330}, {580, 100}), "ui/panel_inner").owner();
    image(stagerow, "icon", at({60, 50}, {64, 64}), "ui/icon_check");
    mgr.texts[4] = &uibuild::label(stagerow, "text", at({340, 50}, {440, 70}), 40.0f, pb::text_align::middle_left);
    pb::game_object& rewardrow = image(clear, "rewardrow", at({360, 214}, {580, 100}), "ui/panel_inner").owner();
    image(rewardrow, "icon", at({60, 50}, {64, 64}), "ui/icon_cash");
    mgr.texts[6] = &uibuild::label(rewardrow, "text", at({340, 50}, {440, 70}), 40.0f, pb::text_align::middle_left);
    mgr.texts[6]->set_text("+" + std::to_string(gameoverpopup::k_clear_reward));
    // Index 0 is defeat and index 1 is a cleared stage. Both panels stretch over the same picture,
    // while the two buttons below belong to the picture itself and so serve either outcome.
    mgr.panels = {&defeat, &clear};

    pb::ui_button& share = pill(*bg, "sharebtn", {210, 70}, "blue", "ui/icon_share", mgr.texts[5]);
    pb::ui_button& title = pill(*bg, "titlebtn", {510, 70}, "green", "", mgr.texts[3]);
    mgr.btns = {&share, &title};
    panel.set_active(false);
}

// Gives an empty string for a slot that is out of range or still null, so a dump can be taken from
// a partly filled popup.
std::string text_of(const std::vector<pb::ui_text*>& texts, size_t i) {
    return i < texts.size() && texts[i] ? texts[i]->text() : std::string{};
}

}  // namespace

void BuildBattlePopups(pb::engine& e) {
    pb::game_object& canvas = e.create_object("popupcanvas");
    canvas.add_component<pb::canvas>(pb::canvas_def{.sort_order = k_popup_sort_order});
    build_revive(e, canvas);
    build_result(e, canvas);
}

void RegisterBattlePopupAutomation() {
    // Looks the engine and both managers up afresh at every dump and keeps no pointers between
    // scenes. If a manager is absent, its keys are simply left out.
    pb::register_dump_section("result", [] {
        nlohmann::ordered_json r = nlohmann::ordered_json::object();
        pb::engine& e = pb::engine::current();
        if (pb::game_object* o = e.find("alivepopupmgr"))
            if (auto* revive = o->get_component<alivepopupmgr>())
                r["revive"] = {{"open", PanelOpen(e, objectnames::alivepopup)}, {"waitingvideo", revive->waitingvideo()}};
        if (pb::game_object* o = e.find("gameoverpopup"))
            if (auto* result = o->get_component<gameoverpopup>()) {
                r["open"] = PanelOpen(e, objectnames::gameoverpopup);
                r["opened"] = result->isopened();
                r["clear"] = result->isclear;
                r["headline"] = text_of(result->texts, 2);
                // The row's own active flag decides: when the row is hidden, an empty string is
                // reported in place of whatever text the label still holds.
                r["turns"] = result->turnsrow && result->turnsrow->active_self() ? text_of(result->texts, 7) : std::string{};
                r["newbest"] = {{"score", result->newbestscore()}, {"turns", result->newbestturns()}};
                r["best"] = text_of(result->texts, 0);
                r["score"] = text_of(result->texts, 1);
                r["share"] = result->message();
            }
        return r;
    });
    // "popup NAME" is registered once, with the persistent popups (scenes/popups.cpp).
}

}  // namespace gamescene
