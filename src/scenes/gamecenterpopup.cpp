/*
 * Builds the popup's object tree under the given canvas and hands its buttons, labels and panel to
 * the gamecentermgr component on the root. The component receives them as pointers in lists, so
 * the order of creation fixes each index. The labels get no words here, and the tree is returned
 * with its panel hidden.
 */
#include "scenes/gamecenterpopup.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_popup.h"
#include "platform/ui/ui_widgets.h"
#include "scenes/ui_build.h"
#include "screens/gamecentermgr.h"

using uibuild::centred;
using uibuild::child;
using uibuild::image;
using uibuild::label;

gamecentermgr& BuildGameCenterPopup(pb::engine& e, pb::game_object& canvas) {
    pb::game_object& root = e.create_object("gamecentermgr", &canvas);
    root.add_component<pb::ui_rect>(uibuild::k_stretch);
    auto& mgr = root.add_component<gamecentermgr>();

    pb::game_object& panel = e.create_object("popuppanel", &root);
    panel.add_component<pb::ui_rect>(uibuild::k_stretch);
    panel.add_component<pb::ui_image>(pb::ui_image_def{.tint = uibuild::k_dim});
    pb::game_object& bg = child(panel, "bg", centred({0, 0}, {720, 480}));
    bg.add_component<pb::ui_image>(pb::ui_image_def{.picture = "ui/panel"});
    pb::add_popup_animations(bg);
    image(bg, "header", centred({0, 200}, {560, 120}), "ui/panel_header");
    image(bg, "headericon", centred({0, 206}, {84, 84}), "ui/icon_trophy");

    // Two rows: an icon button with its word under it.
    struct row { const char* name; const char* colour; const char* icon; float x; };
    const row rows[] = {{"lbbtn", "ui/button_round_blue", "ui/icon_trophy", -160.0f},
                        {"acbtn", "ui/button_round_orange", "ui/icon_medal", 160.0f}};
    pb::ui_text* words[2] = {};
    for (int i = 0; i < 2; ++i) {
        pb::game_object& b = child(bg, rows[i].name, centred({rows[i].x, 10}, {160, 160}));
        b.add_component<pb::ui_image>(pb::ui_image_def{.picture = rows[i].colour});
        image(b, "icon", centred({0, 0}, {104, 104}), rows[i].icon);
        // Push order fixes the indices in btns: 0 is lbbtn, 1 is acbtn, and closebtn, added after
        // the loop, is 2. Reordering rows would also swap the labels in texts.
        mgr.btns.push_back(&b.add_component<pb::ui_button>());
        words[i] = &label(bg, std::string(rows[i].name) + "text", centred({rows[i].x, -130}, {300, 70}), 38);
    }
    // texts[0] is word 10 (leaderboards), texts[1] word 11 (achievements).
    mgr.texts = {words[0], words[1]};

    // Centred at 330 and 112 wide, it reaches 386, so it overhangs the 720-wide bg's edge at 360
    // by 26.
    pb::game_object& close = child(bg, "closebtn", centred({330, 210}, {112, 112}));
    close.add_component<pb::ui_image>(pb::ui_image_def{.picture = "ui/button_round_red"});
    image(close, "icon", centred({0, 0}, {72, 72}), "ui/icon_close");
    mgr.btns.push_back(&close.add_component<pb::ui_button>());

    mgr.popuppanel = &panel;
    // Only the panel is switched off; the root stays active, so the object carrying mgr is not
    // disabled with it.
    panel.set_active(false);
    return mgr;
}
