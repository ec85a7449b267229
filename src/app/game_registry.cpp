#include "app/game_registry.h"

#include "battle/battlestart.h"
#include "platform/app/app.h"
#include "platform/base/log.h"
#include "platform/base/system.h"
#include "platform/io/key_value_store.h"
#include "platform/render/picture_list.h"
#include "platform/services/desktop_services.h"
#include "platform/services/online_services.h"
#include "scenes/campaign_scene.h"
#include "scenes/gallery.h"
#include "scenes/game_scene.h"
#include "scenes/intro_scene.h"
#include "scenes/popups.h"
#include "scenes/sandbox.h"
#include "scenes/title_scene.h"
#include "screens/intromgr.h"
#include "screens/progresssaver.h"
#include "screens/servicetexts.h"
#include "state/savestore.h"

namespace pb {

namespace {

// The game's art in the desktop's placeholder video and interstitial card.
desktop_ad_art ad_art() {
    return {.video_scene = "maps/2/bg",
            .video_monster = "monsters/3/1",
            .video_hero = "char/1/1",
            .card_scene = "maps/1/bg",
            .card_hero = "char/2/1",
            .logo = "logo",
            .tv = "items/ad"};
}

}  // namespace

status load_game() {
    // Progress first: the language choice lives in it. The front door has taken
    // the data folder for this copy of the game. A store that cannot be opened
    // is reported (by the store, in one line) and the game plays on in memory,
    // as on a first start.
    const auto& dir = app_data_dir();
    if (!dir) {
        PB_LOG_WARN("progress will not be kept: %s", dir.message().c_str());
    } else {
        // A file that cannot be opened is reported by the store, which then
        // plays in memory; the session's end says that nothing was kept.
        (void)OpenSaveStore(*dir / std::string(progress_store_file));
        // A window keeps which pictures the scenes draw first beside the progress.
        set_picture_list_file(*dir / k_picture_list_name);
    }
    // The outside services: the desktop's own, with the run's switches (checked by the front door).
    auto switches = parse_service_switches(current_app_options().services);
    set_desktop_ad_art(ad_art());
    install_desktop_services({.data_dir = dir ? *dir : std::filesystem::path{},
                              .switches = switches ? *switches : service_switches{}});
    // The online leaderboards beside them, except while a replay plays (it must
    // never reach a server, and plays on a scratch folder).
    if (current_app_options().replay_file.empty() && dir)
        install_online_services({.data_dir = *dir, .server_for_run = current_app_options().server});
    InstallServiceTexts();
    // The language (chosen from the device on the first start) and its texts
    // and tables, loaded here once so bad data ends the run before any scene;
    // the intro finds them loaded.
    intromgr::ChooseLanguage(device_language());
    status loaded = intromgr::LoadLanguageData();
    if (!loaded) return loaded;
    // A battle started directly (--scene game, or --mode, --stage or --unit)
    // plays from the stored progress, with the run's own choices on top; the
    // normal start leaves restoring progress to the intro.
    const app_options& o = current_app_options();
    if (DirectBattleStart()) return ApplyBattleStart(o.mode, o.stage, o.unit);
    if (!o.mode.empty() || o.stage > 0 || o.unit > 0) return error{"--mode, --stage and --unit need --scene game"};
    return {};
}

bool DirectBattleStart() {
    const app_options& o = current_app_options();
    return o.scene == "game" || (o.scene.empty() && (o.bot || !o.mode.empty() || o.stage > 0 || o.unit > 0));
}

void register_game_scenes(engine& e) {
    sandbox::register_scene(e);
    gallery::register_scene(e);
    gamescene::register_scene(e);
    introscene::register_scene(e, DirectBattleStart);
    titlescene::register_scene(e);
    campaignscene::register_scene(e);
    popups::RegisterPopupAutomation();
    // The intro creates the saver on a normal start; a direct battle skips it.
    if (DirectBattleStart()) EnsureProgressSaver(e);
}

void save_on_quit(engine&) {
    SaveLeavingProgress();
    // What still waits for the server stays in the store for the next run.
    uninstall_online_services();
}

const char* first_scene_name() { return "intro"; }

}  // namespace pb
