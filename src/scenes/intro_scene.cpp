/*
 * Registers the scene "intro" and builds it: a camera, a pixelated logo and an intromgr that is
 * given the logo's sprite and the sound and popup templates. When the supplied check says so, the
 * build goes to the scene "game" instead.
 */
#include "scenes/intro_scene.h"

#include <utility>

#include "platform/core/engine.h"
#include "platform/render/fx/fx_pixelation.h"
#include "platform/render/sprite.h"
#include "scenes/popups.h"
#include "screens/intromgr.h"
#include "ui/sfxmgr.h"

namespace introscene {

namespace {

void build(pb::engine& e, const direct_battle_check& direct_battle) {
    // A battle asked for on the command line skips the intro: the front door
    // has already restored progress and applied the run's choices.
    if (direct_battle && direct_battle()) {
        // An empty direct_battle never gets here, so the intro plays. Returning at once keeps the
        // logo and intromgr from being created.
        e.load_scene("game");
        return;
    }
    pb::camera& cam = e.main_camera();
    cam.position = {0.0f, 0.0f};
    cam.fit_width(12.8f);

    pb::game_object& logo = e.create_object("logo");
    logo.add_component<pb::sprite>(pb::sprite_def{.picture = "logo", .size = {6.4f, 4.0f}});
    logo.add_component<pb::sprite_pixelation>(k_logopixels);

    pb::game_object& mgrobj = e.create_object("intromgr");
    auto& mgr = mgrobj.add_component<intromgr>();
    mgr.sprites.push_back(logo.get_component<pb::sprite>());
    mgr.soundtotal = soundmgr_template;
    mgr.massagepopup = popups::message_template;
    mgr.questpopup = popups::quest_template;
}

}  // namespace

void register_scene(pb::engine& e, direct_battle_check direct_battle) {
    popups::RegisterPopupAutomation();
    // The callback owns the check, since it can run after this function's parameter is gone.
    e.register_scene("intro", [direct_battle = std::move(direct_battle)](pb::engine& en) { build(en, direct_battle); });
}

}  // namespace introscene
