/*
 * Holds the templates of two popups that outlive scenes, and the calls that create them and make
 * them known to automation scripts. Each template turns an empty root into a complete popup: its
 * own canvas, a manager component, then a card whose widgets are stored in the manager's lists by
 * fixed index. EnsurePersistentPopups looks both up by object name and instantiates a template
 * only where nothing is found, so it can be called again. The quest popup has one set of quest
 * rows and two interchangeable backgrounds, one for the title and one for the battle.
 */
#include "scenes/popups.h"

#include <string>
#include <string_view>

#include "platform/automation/script.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_popup.h"
#include "platform/ui/ui_widgets.h"
#include "scenes/ui_build.h"
#include "screens/messagemgr.h"
#include "screens/questmgr.h"
#include "ui/object_names.h"

namespace popups {

namespace {

// --- layout, canvas units ---------------------------------------------------------------

using namespace uibuild;

// --- message popup -------------------------------------------------------------------------

constexpr pb::vec2 k_message_card{760, 420};
constexpr pb::vec2 k_message_btn{250, 92};
// Buttons of 250 centred at -160 and 160 leave a gap of 70.
constexpr float k_message_btn_x = 160.0f;
constexpr float k_message_btn_y = -130.0f;

// --- quest popup -----------------------------------------------------------------------------

constexpr pb::vec2 k_quest_card{940, 640};
// Row centres are 170, 42 and -86. Rows are 116 high, so 12 units separate them and the last one
// ends at -144.
constexpr float k_row_top = 170.0f;  // centre of the first quest row
constexpr float k_row_gap = 128.0f;
constexpr pb::vec2 k_row{860, 116};
constexpr pb::vec2 k_quest_text{520, 104};
constexpr float k_quest_text_x = -150.0f;
constexpr pb::vec2 k_collect_btn{136, 76};
constexpr float k_collect_x = 350.0f;
// These buttons cover -296 to -204, inside the full card, which ends at -320, but below the short
// one, which ends at -200.
constexpr float k_bottom_y = -250.0f;  // the battle's resume and home buttons
constexpr pb::vec2 k_bottom_btn{300, 92};
constexpr float k_title_card_h = 520.0f;  // the card without the bottom buttons
constexpr float k_mode_icon_x = -390.0f;  // the mode's icon, left of the headline

}  // namespace

// The root becomes a canvas of its own, so the popup does not depend on a scene's canvas.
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

    // Text 0 is the message; the labels follow in the same order as the buttons, confirm before
    // cancel.
    mgr.texts = {&message, &oklabel, &cancellabel};
    mgr.btns = {&ok, &cancel};
}

void quest_template(pb::game_object& root) {
    root.add_component<pb::canvas>(pb::canvas_def{.sort_order = k_quest_sort_order});
    auto& mgr = root.add_component<questpopupmgr>();
    pb::game_object& bg = popup_card(root, "questpanel", k_quest_card, mgr, "");
    // Nine text slots: 0 to 2 the quests, 3 to 5 their rewards, 6 the headline, 7 resume and 8
    // home. They are filled out of order below, so the list is sized first.
    mgr.texts.assign(9, nullptr);
    // Only the three collect buttons have reserved slots, so that button q belongs to quest q. The
    // others are added at the end.
    mgr.btns.assign(3, nullptr);
    const float top = k_quest_card.y * 0.5f;

    // Each mode brings its own card under the shared rows: from the title a
    // shorter one with the quest icon; in a battle the full one with the
    // pause icon and the resume and home buttons.
    pb::game_object& titlepart = child(bg, "titlepart", k_stretch);
    // Moving the centre down by half the height keeps the top edge level with the full card: 320 -
    // 260 puts it at 60, and the card spans 320 to -200.
    image(titlepart, "card", centred({0, top - k_title_card_h * 0.5f}, {k_quest_card.x, k_title_card_h}), "ui/panel");
    image(titlepart, "questicon", centred({k_mode_icon_x, top - 20.0f}, {96, 96}), "ui/icon_quest");
    pb::game_object& battlepart = child(bg, "battlepart", k_stretch);
    image(battlepart, "card", k_stretch, "ui/panel");
    image(battlepart, "pauseicon", centred({k_mode_icon_x, top - 20.0f}, {84, 84}), "ui/button_round_blue");
    image(battlepart, "pauseglyph", centred({k_mode_icon_x, top - 20.0f}, {48, 48}), "ui/icon_pause");
    // Resume and home hang below the battle part, so they appear and disappear with it.
    pb::ui_button& resume = button(battlepart, "resumebtn", centred({-180, k_bottom_y}, k_bottom_btn), "ui/button_green");
    image(resume.owner(), "icon", centred({-110, 0}, {52, 52}), "ui/icon_play");
    mgr.texts[7] = &label(resume.owner(), "label", centred({30, 2}, {200, 70}), 36.0f);
    pb::ui_button& home = button(battlepart, "titlebtn", centred({180, k_bottom_y}, k_bottom_btn), "ui/button_blue");
    image(home.owner(), "icon", centred({-110, 0}, {52, 52}), "ui/icon_home");
    mgr.texts[8] = &label(home.owner(), "label", centred({30, 2}, {200, 70}), 36.0f);
    // Index 0 is the title's part and index 1 the battle's. The headline, rows and close button
    // are outside both and serve either mode.
    mgr.panelstates = {&titlepart, &battlepart};

    pb::game_object& header = image(bg, "header", centred({0, top - 20.0f}, {560, 110}), "ui/panel_header").owner();
    mgr.texts[6] = &label(header, "headertext", centred({0, 6}, {440, 70}), 44.0f);

    for (size_t q = 0; q < 3; ++q) {
        const std::string n = std::to_string(q + 1);
        pb::game_object& row = image(bg, "questrow" + n, centred({0, k_row_top - k_row_gap * static_cast<float>(q)}, k_row),
                                     "ui/panel_inner").owner();
        // Along a row, the quest text ends at 110, the icon covers 136 to 184, the reward 188 to
        // 276, and the button starts at 282. Widening one of them means moving its neighbours.
        mgr.texts[q] = &ink(row, "questtext" + n, centred({k_quest_text_x, 0}, k_quest_text), 26.0f, pb::text_align::middle_left);
        image(row, "rewardicon" + n, centred({160, 0}, {48, 48}), "ui/icon_cash");
        mgr.texts[q + 3] = &ink(row, "rewardtext" + n, centred({232, 0}, {88, 60}), 32.0f, pb::text_align::middle_left);
        // The pulse added to this button is created disabled, so the button stays still until the
        // tween is enabled. It runs on unscaled time, so a changed game time scale does not slow
        // it, and one swing out and back takes 0.9 seconds.
        pb::ui_button& collect = button(row, "okbtn" + n, centred({k_collect_x, 0}, k_collect_btn), "ui/button_green");
        mgr.collectlabels[q] = &label(collect.owner(), "label", centred({0, 3}, {k_collect_btn.x - 20, 56}), 28.0f);
        // A collectable quest's button breathes, so it reads at a glance.
        collect.owner().add_component<pb::scale_tween>(pb::scale_tween_def{
            .to = {1.08f, 1.08f}, .duration = 0.45f, .curve = {.ease = pb::tween_ease::ease_in_out, .points = {}},
            .loop = pb::tween_loop::ping_pong, .unscaled_time = true, .enabled = false});
        mgr.btns[q] = &collect;
    }

    pb::ui_button& close = button(bg, "closebtn", centred({k_quest_card.x * 0.5f - 24.0f, top - 24.0f}, {88, 88}),
                                  "ui/button_round_red");
    image(close.owner(), "icon", centred({0, 0}, {52, 52}), "ui/icon_close");
    // Appended after the three collect buttons, which makes resume 3, home 4 and close 5.
    mgr.btns.insert(mgr.btns.end(), {&resume, &home, &close});
}

void EnsurePersistentPopups(pb::engine& e) {
    // Each popup is checked separately, so if only one exists, just the other is created. The name
    // searched for is also the name given to the new object, which is what makes the next call
    // find it.
    if (!e.find(objectnames::messagecanvas)) e.instantiate(message_template, objectnames::messagecanvas);
    if (!e.find(objectnames::questcanvas)) e.instantiate(quest_template, objectnames::questcanvas);
}

void RegisterPopupAutomation() {
    // The NAME written in the script is the argument passed to PanelOpen, which answers whether
    // the wait is over.
    pb::register_await_condition_with_argument("popup", PanelOpen);
}

}  // namespace popups
