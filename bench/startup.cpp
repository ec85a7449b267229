// Start-up and scene changes, the work only (the headless clock is virtual, so
// the intro's 1.75 s of logo cost nothing but their frames' own work).
//
//   BM_StartupWork   the front door's start in-process: the save store and the
//                    services (store_ms), the language's texts and tables
//                    (data_ms), building the intro, its frames through the
//                    logo, the frame that loads the title and the title's
//                    first (interactive) frame. Counters give each phase in ms.
//                    /first:1 starts with an empty data folder (the first
//                    start writes the new progress), /first:0 with the folder
//                    a previous start left.
//   BM_StartupDrawn  the same with an offscreen renderer drawing every frame,
//                    so fonts are opened and texts rasterised as in a window.
//   BM_TitleToBattle the frame that loads the battle from the title
//   BM_BattleToTitle the frame that loads the title from the battle
//                    (each without drawing, and drawn offscreen: /drawn:1)
//
// bench/startup_time.sh measures the whole process to the title.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_registry.h"
#include "platform/desktop_services.h"
#include "platform/fx_passes.h"
#include "platform/harness.h"
#include "platform/renderer.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "screens/intromgr.h"
#include "screens/servicetexts.h"
#include "state/globalsingleton.h"
#include "state/savestore.h"

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
}

// An empty data folder of its own, as on a new install.
std::filesystem::path fresh_data_dir() {
    static int n = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("pb_bench_startup_" + std::to_string(SDL_GetTicks64()) + "_" + std::to_string(n++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

struct phases {
    double store = 0, data = 0, intro_build = 0, intro_frames = 0, title_load = 0, title_first = 0;
    int intro_frame_count = 0;
    double total() const { return store + data + intro_build + intro_frames + title_load + title_first; }
};

// One start, as pb::run_app does it, up to the title's first interactive frame.
phases start_once(bool drawing, const std::filesystem::path& dir) {
    phases p;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER);
    pb::set_asset_root(PB_BENCH_ASSET_DIR);
    {
        auto t = clock_type::now();
        intromgr::ForgetLoadedLanguage();
        if (!OpenSaveStore(dir / "progress.db")) std::abort();
        pb::install_desktop_services({.data_dir = dir, .switches = {}});
        InstallServiceTexts();
        intromgr::ChooseLanguage(pb::device_language());  // the first start stores the language
        p.store = ms_since(t);
        t = clock_type::now();
        if (!intromgr::LoadLanguageData()) std::abort();
        p.data = ms_since(t);

        pb::harness h(1);
        std::unique_ptr<pb::renderer> view;
        std::unique_ptr<pb::effect_passes> fx;
        t = clock_type::now();
        if (drawing) {
            view = std::move(*pb::renderer::create_offscreen(1280, 720));
            fx = pb::install_effect_passes(*view, h.eng());
        }
        pb::register_game_scenes(h.eng());
        h.eng().main_camera().fit_width(12.8f);
        h.eng().load_scene("intro");
        h.frames(1);
        if (view) view->draw(h.eng());
        p.intro_build = ms_since(t);

        // The logo's frames; the frame that unloads the intro and builds the
        // title is timed on its own.
        while (h.eng().scene_name() == "intro" && p.intro_frame_count < 600) {
            t = clock_type::now();
            h.frames(1);
            if (view) view->draw(h.eng());
            const double spent = ms_since(t);
            if (h.eng().scene_name() == "intro") {
                p.intro_frames += spent;
                ++p.intro_frame_count;
            } else {
                p.title_load = spent;
            }
        }
        if (h.eng().scene_name() != "title") std::abort();
        // The title's next frame: every behaviour has started and the buttons take input.
        t = clock_type::now();
        h.frames(1);
        if (view) view->draw(h.eng());
        p.title_first = ms_since(t);
        fx.reset();
        view.reset();
    }
    SDL_Quit();
    return p;
}

void report(benchmark::State& state, bool drawing) {
    const bool first = state.range(0) != 0;
    phases sum;
    int runs = 0;
    std::filesystem::path kept = fresh_data_dir();
    if (!first) start_once(drawing, kept);  // leaves the progress of a first start
    for (auto _ : state) {
        state.PauseTiming();
        const auto dir = first ? fresh_data_dir() : kept;
        state.ResumeTiming();
        const phases p = start_once(drawing, dir);
        state.PauseTiming();
        if (first) std::filesystem::remove_all(dir);
        state.ResumeTiming();
        sum.store += p.store;
        sum.data += p.data;
        sum.intro_build += p.intro_build;
        sum.intro_frames += p.intro_frames;
        sum.title_load += p.title_load;
        sum.title_first += p.title_first;
        sum.intro_frame_count = p.intro_frame_count;
        ++runs;
    }
    state.counters["store_ms"] = sum.store / runs;
    state.counters["data_ms"] = sum.data / runs;
    state.counters["intro_build_ms"] = sum.intro_build / runs;
    state.counters["intro_frames_ms"] = sum.intro_frames / runs;
    state.counters["intro_frames"] = sum.intro_frame_count;
    state.counters["title_load_ms"] = sum.title_load / runs;
    state.counters["title_first_ms"] = sum.title_first / runs;
    state.counters["work_ms"] = sum.total() / runs;
    std::filesystem::remove_all(kept);
}

void BM_StartupWork(benchmark::State& state) { report(state, false); }
BENCHMARK(BM_StartupWork)->Arg(1)->Arg(0)->ArgName("first")->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartupDrawn(benchmark::State& state) { report(state, true); }
BENCHMARK(BM_StartupDrawn)->Arg(1)->Arg(0)->ArgName("first")->Unit(benchmark::kMillisecond)->Iterations(3);

// The game as started, with the intro's persistent objects, sitting on the title.
struct on_title {
    std::filesystem::path dir = fresh_data_dir();
    std::unique_ptr<pb::harness> h;
    std::unique_ptr<pb::renderer> view;
    std::unique_ptr<pb::effect_passes> fx;

    explicit on_title(bool drawing) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER);
        pb::set_asset_root(PB_BENCH_ASSET_DIR);
        intromgr::ForgetLoadedLanguage();
        if (!OpenSaveStore(dir / "progress.db")) std::abort();
        pb::install_desktop_services({.data_dir = dir, .switches = {}});
        InstallServiceTexts();
        intromgr::ChooseLanguage(pb::device_language());
        if (!intromgr::LoadLanguageData()) std::abort();
        h = std::make_unique<pb::harness>(1);
        if (drawing) {
            view = std::move(*pb::renderer::create_offscreen(1280, 720));
            fx = pb::install_effect_passes(*view, h->eng());
        }
        pb::register_game_scenes(h->eng());
        h->eng().main_camera().fit_width(12.8f);
        h->eng().load_scene("intro");
        if (!h->run_until([&] { return h->eng().scene_name() == "title"; }, 600)) std::abort();
        globalsingleton::Instance().isfirstexcute = false;
        settle();
    }
    ~on_title() {
        fx.reset();
        view.reset();
        h.reset();
        SDL_Quit();
        std::filesystem::remove_all(dir);
    }
    void frame() {
        h->frames(1);
        if (view) view->draw(h->eng());
    }
    void settle() {
        for (int i = 0; i < 3; ++i) frame();
    }
    // Times the frame that loads `scene` (asked for before it, as a button does).
    double change_to(const char* scene) {
        h->eng().load_scene(scene);
        const auto t = clock_type::now();
        frame();
        const double spent = ms_since(t);
        if (h->eng().scene_name() != scene) std::abort();
        return spent;
    }
};

// Alternates title -> battle -> title; the direction not measured runs outside the timing.
void scene_change(benchmark::State& state, bool to_battle) {
    on_title game(state.range(0) != 0);
    globalsingleton::Instance().gmode = globalsingleton::infinity_mode;
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        if (!to_battle) {
            game.change_to("game");
            game.settle();
        }
        state.ResumeTiming();
        const double spent = game.change_to(to_battle ? "game" : "title");
        state.SetIterationTime(spent / 1000.0);
        times.push_back(spent);
        state.PauseTiming();
        game.settle();
        if (to_battle) {
            game.change_to("title");
            game.settle();
        }
        state.ResumeTiming();
    }
    // The first change of the run loads the new scene's pictures; later ones find them cached.
    state.counters["first_ms"] = times.front();
    std::vector<double> warm(times.begin() + 1, times.end());
    std::sort(warm.begin(), warm.end());
    state.counters["warm_median_ms"] = warm.empty() ? 0.0 : warm[warm.size() / 2];
    state.counters["warm_max_ms"] = warm.empty() ? 0.0 : warm.back();
}

void BM_TitleToBattle(benchmark::State& state) { scene_change(state, true); }
BENCHMARK(BM_TitleToBattle)->Arg(0)->Arg(1)->ArgName("drawn")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BattleToTitle(benchmark::State& state) { scene_change(state, false); }
BENCHMARK(BM_BattleToTitle)->Arg(0)->Arg(1)->ArgName("drawn")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
