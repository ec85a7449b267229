/*
 * Assembles the title screen in layers: shared objects first, then the titlemgr, the world
 * sprites, the title canvas and a higher canvas for the popups. The two inner builders hand their
 * widgets to the titlemgr through its sprites, texts, images and btns lists. Those lists are
 * indexed, so a widget's slot matters as much as its place on the screen.
 */
#include "scenes/title_scene.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/render/sprite.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "scenes/gamecenterpopup.h"
#include "scenes/option_popups.h"
#include "scenes/popups.h"
#include "scenes/roster_popup.h"
#include "scenes/ui_build.h"
#include "screens/titlemgr.h"
#include "screens/videoadsmgr.h"
#include "ui/cameraratio.h"
#include "ui/framestatic.h"
#include "ui/object_names.h"
#include "ui/sfxmgr.h"

namespace titlescene {

namespace {

using uibuild::anchored;
using uibuild::child;
using uibuild::image;
using uibuild::label;

// A button: its picture, an optional icon over it; the object's name is what the screen hears.
pb::ui_button& button(pb::game_object& parent, const std::string& name, pb::ui_rect_def rect, const std::string& picture,
                      const std::string& icon = {}, pb::vec2 iconsize = {76, 76}) {
    pb::game_object& b = child(parent, name, rect);
    b.add_component<pb::ui_image>(pb::ui_image_def{.picture = picture});
    // The icon is a child centred on the button and does not block touches, so a press on it
    // reaches the button beneath.
    if (!icon.empty()) image(b, "icon", anchored({0.5f, 0.5f}, {0, 0}, iconsize), icon);
    return b.add_component<pb::ui_button>();
}

void build_world(pb::engine& e, titlemgr& tm) {
    e.create_object("Main Camera").add_component<CameraRatio>();
    e.create_object("framestatic").add_component<FrameStatic>();
    e.create_object("background").add_component<pb::sprite>(pb::sprite_def{.picture = "maps/1/bg", .size = {12.8f, 9.6f}, .layer = -100, .cover_view = true});
    pb::game_object& unit = e.create_object("titleunit");
    unit.set_position({-3.9f, -1.1f});
    // The manager keeps only the component's address; the sprite belongs to the "titleunit"
    // object.
    tm.sprites = {&unit.add_component<pb::sprite>(pb::sprite_def{.picture = "char/1/1", .size = {2.8f, 2.8f}, .layer = 10})};
}

// Texts and images are stored by index, while buttons get their index from the order of the
// push_back calls: 0 settings, 1 units, 2 quests, 3 centre, 4 infinity, 5 campain. A button
// inserted in between shifts all those after it.
void build_ui(titlemgr& tm, pb::game_object& canvas) {
    // Sized before use because the slots are filled out of order; images[2] is written first.
    tm.texts.assign(4, nullptr);
    tm.images.assign(3, nullptr);

    // The offset places the picture's centre: 196 below the top edge with a height of 320 leaves a
    // gap of 36 above it.
    tm.images[2] = &image(canvas, "titlepic", anchored({0.5f, 1.0f}, {0, -196}, {720, 320}), "image/en/title");

    // Currency, top left.
    pb::game_object& cash = image(canvas, "cashpanel", anchored({0, 1}, {200, -58}, {358, 80}), "ui/panel_inner").owner();
    image(cash, objectnames::cashicon, anchored({0, 0.5f}, {50, 0}, {64, 64}), "ui/icon_cash");
    tm.texts[0] = &label(cash, "cash", anchored({0, 0.5f}, {213, 0}, {270, 64}), 40.0f);

    // Options, top right; roster, quests and leaderboards down the right side.
    tm.btns.push_back(&button(canvas, "settingbtn", anchored({1, 1}, {-72, -64}, {112, 112}), "ui/button_round_blue", "ui/icon_settings"));
    // The three side buttons are 140 apart and 124 high, which leaves 16 between neighbours.
    tm.btns.push_back(&button(canvas, "unitbtn", anchored({1, 0.5f}, {-80, 100}, {124, 124}), "ui/button_round_orange", "ui/icon_units", {84, 84}));
    tm.btns.push_back(&button(canvas, "questbtn", anchored({1, 0.5f}, {-80, -40}, {124, 124}), "ui/button_round_green", "ui/icon_quest", {84, 84}));
    tm.btns.push_back(&button(canvas, "centerbtn", anchored({1, 0.5f}, {-80, -180}, {124, 124}), "ui/button_round_purple", "ui/icon_trophy", {84, 84}));
    // The badges sit on the upper right of their buttons.
    tm.images[0] = &image(tm.btns[1]->owner(), "drawbadge", anchored({1, 1}, {-10, -10}, {56, 56}), "ui/badge");
    // Both badges need their button already in the list, so they come after the pushes above. As
    // children they move and hide with it.
    tm.images[1] = &image(tm.btns[2]->owner(), "questbadge", anchored({1, 1}, {-10, -10}, {56, 56}), "ui/badge_check");

    // The two modes, bottom centre, each with its word.
    pb::ui_button& endless = button(canvas, "infinitybtn", anchored({0.5f, 0}, {0, 206}, {340, 112}), "ui/button_green");
    // The text slots run opposite to the button order: the upper button's word is texts[2], the
    // lower one's texts[1].
    tm.texts[2] = &label(endless.owner(), "text", anchored({0.5f, 0.5f}, {0, 4}, {300, 80}), 42.0f);
    pb::ui_button& campain = button(canvas, "campainbtn", anchored({0.5f, 0}, {0, 82}, {340, 112}), "ui/button_orange");
    tm.texts[1] = &label(campain.owner(), "text", anchored({0.5f, 0.5f}, {0, 4}, {300, 80}), 42.0f);
    tm.btns.push_back(&endless);
    tm.btns.push_back(&campain);

    // The pivot is the label's own lower right corner, held 18 left of and 14 above the canvas
    // corner, so the box extends left and up from there.
    tm.texts[3] = &label(canvas, "version", anchored({1, 0}, {-18, 14}, {420, 32}, {1, 0}), 20.0f, pb::text_align::lower_right);
}

}  // namespace

void build(pb::engine& e) {
    // Created only when none is found, so building the title again keeps the existing sound object
    // instead of adding a second.
    if (!e.find(objectnames::soundmgr)) e.instantiate(soundmgr_template, objectnames::soundmgr);
    EnsureVideoRequester(e);
    popups::EnsurePersistentPopups(e);

    pb::game_object& tmobj = e.create_object(objectnames::titlemgr);
    // Added before any widget exists, because build_world and build_ui both write into it.
    auto& tm = tmobj.add_component<titlemgr>();
    build_world(e, tm);

    pb::game_object& canvas = e.create_object("titlecanvas");
    canvas.add_component<pb::canvas>(pb::canvas_def{.sort_order = 2});
    build_ui(tm, canvas);

    // The title scene's popups, over the title and under the persistent quest and message popups.
    pb::game_object& popupcanvas = e.create_object("titlepopupcanvas");
    popupcanvas.add_component<pb::canvas>(pb::canvas_def{.sort_order = 10});
    BuildGameCenterPopup(e, popupcanvas);
    roster::BuildUnitPopup(e, popupcanvas);
    options::BuildOptionPopups(e, popupcanvas);
}

void register_scene(pb::engine& e) {
    popups::RegisterPopupAutomation();
    // Nothing is built here; the lambda uses the engine passed to it when the scene is built and
    // keeps no reference to `e`.
    e.register_scene("title", [](pb::engine& en) { build(en); });
}

}  // namespace titlescene
