// Records the pictures the game's scenes draw in their first frames (the
// intro, the title, and a battle on each of the four maps, at 1280 x 720)
// into the picture list shipped with the assets, which a window rasterises
// ahead on its first start (platform/picture_list.h).
//
// Usage: picturelist ASSET_DIR OUTPUT
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <map>
#include <string>

#include "app/game_registry.h"
#include "battle/gamemgr.h"
#include "platform/automation/harness.h"
#include "platform/base/random.h"
#include "platform/base/system.h"
#include "platform/io/resources.h"
#include "platform/render/fx/fx_passes.h"
#include "platform/render/picture_list.h"
#include "platform/render/renderer.h"
#include "platform/services/desktop_services.h"
#include "screens/intromgr.h"
#include "screens/servicetexts.h"
#include "state/globalsingleton.h"
#include "state/savestore.h"

namespace {

int fail(const char* what) {
    std::fprintf(stderr, "picturelist: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return fail("usage: picturelist ASSET_DIR OUTPUT");
    const std::filesystem::path assets = argv[1], out = argv[2];
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pb_picturelist_" + std::to_string(SDL_GetPerformanceCounter()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::error_code ec;
    std::filesystem::remove(out, ec);  // recorded from nothing, never from an older list

    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER);
    pb::set_asset_root(assets);
    int code = 0;
    {
        if (!OpenSaveStore(dir / "progress.db")) return fail("cannot open a progress store");
        pb::install_desktop_services({.data_dir = dir, .switches = {}});
        InstallServiceTexts();
        intromgr::ChooseLanguage(pb::system_language::english);
        if (!intromgr::LoadLanguageData()) return fail("cannot load the game's data");

        pb::harness h(1);
        auto made = pb::renderer::create_offscreen(1280, 720);
        if (!made) return fail("cannot create an offscreen renderer");
        std::unique_ptr<pb::renderer> view = std::move(*made);
        std::unique_ptr<pb::effect_passes> fx = pb::install_effect_passes(*view, h.eng());
        view->begin_warmup(out, {});
        pb::register_game_scenes(h.eng());
        h.eng().main_camera().fit_width(12.8f);
        const auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                h.frames(1);
                view->draw(h.eng());
            }
        };
        h.eng().load_scene("intro");
        for (int i = 0; i < 600 && h.eng().scene_name() != "title"; ++i) frames(1);
        if (h.eng().scene_name() != "title") return fail("the intro never reached the title");
        frames(pb::renderer::k_recorded_frames + 5);

        // Endless battles until each map has come up often enough to have shown
        // all its ground pieces (the first battle is the tutorial's). The first
        // runs through the frames that are noted; later ones only need the
        // frame that builds the map.
        globalsingleton::Instance().gmode = globalsingleton::infinity_mode;
        std::map<int, int> maps;
        const auto enough = [&] {
            if (maps.size() < 4) return false;
            for (const auto& [m, n] : maps)
                if (n < 12) return false;
            return true;
        };
        for (uint64_t seed = 1; seed < 400 && !enough(); ++seed) {
            const bool first = seed == 1;
            pb::rng().reseed(seed);
            h.eng().load_scene("game");
            frames(first ? pb::renderer::k_recorded_frames + 5 : 2);
            if (pb::game_object* o = h.find("gamemgr")) ++maps[o->get_component<gamemgr>()->mapnum];
            h.eng().load_scene("title");
            frames(2);
        }
        if (!enough()) code = fail("not every map came up");
        const size_t noted = view->textures().recorded().keys.size();
        fx.reset();
        view.reset();  // writes the list
        if (!std::filesystem::is_regular_file(out, ec)) code = fail("the list was not written");
        else std::printf("picturelist: %zu pictures\n", noted);
    }
    SDL_Quit();
    std::filesystem::remove_all(dir, ec);
    return code;
}
