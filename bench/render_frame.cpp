// A battle-sized frame drawn offscreen at 1280x720: 150 sprites, 40 texts and
// two particle bursts through the renderer, against the same number of bare
// SDL_RenderCopy calls of the same textures in the same run. Also counts heap
// allocations per frame once warm (the goal is zero). The same frame with a
// view-covering backdrop at other window shapes (4:3, 21:9, 4K), where the
// layout scales the canvas and the camera keeps the arena whole.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/automation/harness.h"
#include "platform/io/resources.h"
#include "platform/render/fx/fx_passes.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/ui/ui.h"
#include "ui/particle_presets.h"

#include "alloc_counter.h"

namespace {

constexpr int k_sprites = 150;
constexpr int k_texts = 40;

struct scene_fixture {
    pb::harness h;
    std::unique_ptr<pb::renderer> view;
    std::unique_ptr<pb::effect_passes> fx;

    explicit scene_fixture(int w = 1280, int h_px = 720, bool backdrop = false) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_Init(SDL_INIT_EVENTS);
        pb::set_asset_root(PB_BENCH_ASSET_DIR);
        view = std::move(*pb::renderer::create_offscreen(w, h_px));
        fx = pb::install_effect_passes(*view, h.eng());
        pb::engine& e = h.eng();
        if (backdrop) {
            h.eng().main_camera().fit_area({12.8f, 7.2f});
            e.create_object("backdrop").add_component<pb::sprite>(
                pb::sprite_def{.picture = "maps/1/bg", .size = {12.8f, 9.6f}, .layer = -100, .cover_view = true});
        }
        for (int i = 0; i < k_sprites; ++i) {
            pb::game_object& o = e.create_object("sprite");
            o.set_position({-6.0f + float(i % 15) * 0.85f, -3.0f + float(i / 15) * 0.65f});
            const std::string pic = i % 2 ? "monsters/" + std::to_string(1 + i % 32) + "/1" : "char/" + std::to_string(1 + i % 9) + "/1";
            o.add_component<pb::sprite>(pb::sprite_def{.picture = pic, .size = {0.9f, 0.9f}, .order = i});
        }
        pb::game_object& canvas_obj = e.create_object("canvas");
        canvas_obj.add_component<pb::canvas>();
        for (int i = 0; i < k_texts; ++i) {
            pb::game_object& t = e.create_object("text", &canvas_obj);
            t.add_component<pb::ui_rect>(pb::ui_rect_def{.anchor_min = {0, 1}, .anchor_max = {0, 1}, .pivot = {0, 1},
                                                         .position = {20.0f + float(i % 8) * 150.0f, -20.0f - float(i / 8) * 60.0f}, .size = {140, 50}});
            t.add_component<pb::ui_text>(pb::ui_text_def{.text = std::to_string(1000 + i * 37), .size = 30, .outline = 2});
        }
        for (int i = 0; i < 2; ++i) {
            pb::game_object& b = e.create_object("burst");
            b.set_position({-2.0f + 4.0f * float(i), 0.0f});
            b.add_component<pb::particle_emitter>(pb::preset(pb::particle_preset::burst)).play();
        }
        h.frames(1);
        view->draw(e);  // warm: every texture rasterised, every text rendered
    }
    ~scene_fixture() {
        fx.reset();
        view.reset();
        SDL_Quit();
    }
};

void BM_RendererFrame(benchmark::State& state) {
    scene_fixture f;
    // Keep the bursts alive: replay them when they die out, outside the timing.
    auto replay = [&] {
        for (pb::particle_emitter* em : pb::particle_emitter::all())
            if (!em->is_playing()) em->play();
    };
    for (int i = 0; i < 5; ++i) f.view->draw(f.h.eng());
    const long before = pb_bench::allocations.load();
    long frames = 0;
    for (auto _ : state) {
        f.view->draw(f.h.eng());
        ++frames;
        state.PauseTiming();
        replay();
        state.ResumeTiming();
    }
    state.counters["allocs_per_frame"] = double(pb_bench::allocations.load() - before) / double(frames);
    state.counters["sprites"] = f.view->sprites_drawn;
    state.counters["texts"] = f.view->texts_drawn;
}
BENCHMARK(BM_RendererFrame)->Unit(benchmark::kMicrosecond);

void BM_RendererFrameWindow(benchmark::State& state) {
    scene_fixture f(int(state.range(0)), int(state.range(1)), true);
    for (int i = 0; i < 5; ++i) f.view->draw(f.h.eng());
    const long before = pb_bench::allocations.load();
    long frames = 0;
    for (auto _ : state) {
        f.view->draw(f.h.eng());
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(pb_bench::allocations.load() - before) / double(frames);
}
BENCHMARK(BM_RendererFrameWindow)->Args({1280, 720})->Args({1024, 768})->Args({2560, 1080})->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);

void BM_BareRenderCopy(benchmark::State& state) {
    scene_fixture f;
    // The same textures at the same places, drawn with nothing around them.
    struct item { SDL_Texture* tex; SDL_FRect dst; };
    std::vector<item> items;
    const pb::camera& cam = f.h.eng().main_camera();
    for (pb::sprite* s : pb::sprite::all()) {
        const auto* t = static_cast<const pb::texture*>(s->draw_cache().texture);
        if (!t) continue;
        const pb::vec2 p = cam.world_to_screen(s->owner().position());
        const float w = s->size().x * cam.pixels_per_unit();
        items.push_back({t->handle, {p.x - w / 2, p.y - w / 2, w, w}});
    }
    for (pb::game_object* o : f.h.eng().objects())
        if (auto* t = o->get_component<pb::ui_text>(); t && t->cache.fill) {
            // A text with an outline is two textures: the outline and the fill.
            const pb::rect r = o->get_component<pb::ui_rect>()->screen_rect();
            if (t->cache.outline) {
                int w = 0, h = 0;
                SDL_QueryTexture(static_cast<SDL_Texture*>(t->cache.outline), nullptr, nullptr, &w, &h);
                items.push_back({static_cast<SDL_Texture*>(t->cache.outline), {r.x, r.y, float(w), float(h)}});
            }
            items.push_back({static_cast<SDL_Texture*>(t->cache.fill), {r.x, r.y, float(t->cache.w), float(t->cache.h)}});
        }
    SDL_Renderer* r = f.view->native();
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 0x22, 0x2a, 0x44, 0xff);
        SDL_RenderClear(r);
        for (const item& it : items) SDL_RenderCopyF(r, it.tex, nullptr, &it.dst);
    }
    state.counters["copies"] = double(items.size());
}
BENCHMARK(BM_BareRenderCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
