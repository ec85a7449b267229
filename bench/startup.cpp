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
//                    /warm:1 does what a window does: the renderer rasterises
//                    the pictures of the picture list ahead, in the time each
//                    frame leaves of its 16.7 ms, and the frames are paced at
//                    60 fps (the phases count only their busy time).
//   BM_TitleToBattle the frame that loads the battle from the title
//   BM_BattleToTitle the frame that loads the title from the battle
//                    (each without drawing, and drawn offscreen: /drawn:1;
//                    /drawn:2 also warms as a window does and sits on the
//                    title, paced, for 1 s before the first change)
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
#include <thread>
#include <vector>

#include "app/game_registry.h"
#include "platform/automation/harness.h"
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

constexpr double k_frame_ms = 1000.0 / 60.0;

// One frame as a window runs it: the game's frame, drawing, and the present
// (which warms pictures ahead when a warm-up has begun). Paced, the frame then
// waits out the rest of its 16.7 ms, as vsync would. Returns the busy time, ms.
double run_frame(pb::harness& h, pb::renderer* view, bool paced) {
    const auto t = clock_type::now();
    h.frames(1);
    if (view) {
        view->draw(h.eng());
        view->present(ms_since(t));
    }
    const double busy = ms_since(t);
    if (paced && busy < k_frame_ms)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(k_frame_ms - busy));
    return busy;
}

void warm_like_a_window(pb::renderer& view, const std::filesystem::path& dir) {
    view.begin_warmup(dir / pb::k_picture_list_name, std::filesystem::path(PB_BENCH_ASSET_DIR) / pb::k_picture_list_name);
}

struct phases {
    double store = 0, data = 0, intro_build = 0, intro_frames = 0, title_load = 0, title_first = 0;
    double intro_frame_max = 0;
    int intro_frame_count = 0;
    double total() const { return store + data + intro_build + intro_frames + title_load + title_first; }
};

// One start, as pb::run_app does it, up to the title's first interactive frame.
phases start_once(bool drawing, bool warm, const std::filesystem::path& dir) {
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
            if (warm) warm_like_a_window(*view, dir);
        }
        pb::register_game_scenes(h.eng());
        h.eng().main_camera().fit_width(12.8f);
        h.eng().load_scene("intro");
        p.intro_build = ms_since(t) + run_frame(h, view.get(), warm);

        // The logo's frames; the frame that unloads the intro and builds the
        // title is timed on its own.
        while (h.eng().scene_name() == "intro" && p.intro_frame_count < 600) {
            const double spent = run_frame(h, view.get(), warm);
            if (h.eng().scene_name() == "intro") {
                p.intro_frames += spent;
                p.intro_frame_max = std::max(p.intro_frame_max, spent);
                ++p.intro_frame_count;
            } else {
                p.title_load = spent;
            }
        }
        if (h.eng().scene_name() != "title") std::abort();
        // The title's next frame: every behaviour has started and the buttons take input.
        p.title_first = run_frame(h, view.get(), warm);
        fx.reset();
        view.reset();
    }
    SDL_Quit();
    return p;
}

void report(benchmark::State& state, bool drawing) {
    const bool first = state.range(0) != 0;
    const bool warm = drawing && state.range(1) != 0;
    phases sum;
    int runs = 0;
    std::filesystem::path kept = fresh_data_dir();
    if (!first) start_once(drawing, warm, kept);  // leaves the progress (and picture list) of a first start
    for (auto _ : state) {
        state.PauseTiming();
        const auto dir = first ? fresh_data_dir() : kept;
        state.ResumeTiming();
        const phases p = start_once(drawing, warm, dir);
        state.PauseTiming();
        if (first) std::filesystem::remove_all(dir);
        state.ResumeTiming();
        sum.store += p.store;
        sum.data += p.data;
        sum.intro_build += p.intro_build;
        sum.intro_frames += p.intro_frames;
        sum.title_load += p.title_load;
        sum.title_first += p.title_first;
        sum.intro_frame_max = std::max(sum.intro_frame_max, p.intro_frame_max);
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
    state.counters["intro_frame_max_ms"] = sum.intro_frame_max;
    state.counters["work_ms"] = sum.total() / runs;
    std::filesystem::remove_all(kept);
}

void BM_StartupWork(benchmark::State& state) { report(state, false); }
BENCHMARK(BM_StartupWork)->Args({1, 0})->Args({0, 0})->ArgNames({"first", "warm"})->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartupDrawn(benchmark::State& state) { report(state, true); }
BENCHMARK(BM_StartupDrawn)
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->ArgNames({"first", "warm"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The game as started, with the intro's persistent objects, sitting on the title.
struct on_title {
    std::filesystem::path dir = fresh_data_dir();
    std::unique_ptr<pb::harness> h;
    std::unique_ptr<pb::renderer> view;
    std::unique_ptr<pb::effect_passes> fx;

    bool warm = false;

    explicit on_title(bool drawing, bool warming) : warm(warming) {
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
            if (warm) warm_like_a_window(*view, dir);
        }
        pb::register_game_scenes(h->eng());
        h->eng().main_camera().fit_width(12.8f);
        h->eng().load_scene("intro");
        for (int i = 0; i < 600 && h->eng().scene_name() != "title"; ++i) frame();
        if (h->eng().scene_name() != "title") std::abort();
        globalsingleton::Instance().isfirstexcute = false;
        settle();
        // A player looks at the title for a moment before pressing a button.
        if (warm)
            for (int i = 0; i < 60; ++i) frame();
    }
    ~on_title() {
        fx.reset();
        view.reset();
        h.reset();
        SDL_Quit();
        std::filesystem::remove_all(dir);
    }
    double frame() { return run_frame(*h, view.get(), warm); }
    void settle() {
        for (int i = 0; i < 3; ++i) frame();
    }
    // Times the frame that loads `scene` (asked for before it, as a button does).
    double change_to(const char* scene) {
        h->eng().load_scene(scene);
        const double spent = frame();
        if (h->eng().scene_name() != scene) std::abort();
        return spent;
    }
};

// Alternates title -> battle -> title; the direction not measured runs outside the timing.
void scene_change(benchmark::State& state, bool to_battle) {
    on_title game(state.range(0) != 0, state.range(0) == 2);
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
BENCHMARK(BM_TitleToBattle)->Arg(0)->Arg(1)->Arg(2)->ArgName("drawn")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BattleToTitle(benchmark::State& state) { scene_change(state, false); }
BENCHMARK(BM_BattleToTitle)->Arg(0)->Arg(1)->Arg(2)->ArgName("drawn")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
