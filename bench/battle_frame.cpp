// A worst-case battle frame: 32 monsters, 10 unit projectiles in flight, 20
// items, 10 damage numbers, high quality with weather, the unit in flight.
//
//   BM_BattleFrame     one frame of the real battle without drawing
//   BM_BareBox2dBattle the same bodies in the same state, cloned into a bare
//                      b2World and stepped by the same fixed-step accumulator
//   BM_BattleDraw      drawing that frame offscreen through the renderer
//   BM_BareBattleCopy  bare SDL_RenderCopy calls of the same textures
//
// Every 30 frames both sides are refilled (outside the timing), so the frame
// stays full. Also counts heap allocations per battle frame once warm (the
// goal is zero). bench/compare_battle_instructions.sh counts instructions.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "battle/damagenummgr.h"
#include "battle/gamemgr.h"
#include "battle/itemmgr.h"
#include "battle/monster/monstermgr.h"
#include "battle/unit/unitcontrol.h"
#include "platform/automation/harness.h"
#include "platform/io/resources.h"
#include "platform/render/fx/fx_passes.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/ui/ui.h"
#include "scenes/game_scene.h"
#include "state/dataloader.h"
#include "state/globalsingleton.h"

#include "alloc_counter.h"

namespace {

constexpr float k_frame = 1.0f / 60.0f;
constexpr int k_refill_frames = 30;

// Fills every pool of the battle and sends the unit and its shots flying.
void fill(pb::harness& h) {
    auto* mm = h.find("monstermgr")->get_component<monstermgr>();
    auto* im = h.find("itemmgr")->get_component<itemmgr>();
    auto* dn = h.find("damagenummgr")->get_component<damagenummgr>();
    auto* u = h.find("unit")->get_component<unitcontrol>();
    for (int i = 0; i < 32; ++i) mm->MonsterCreate(i % 16, -5.6f + 0.36f * static_cast<float>(i));
    for (int i = 0; i < 20; ++i) im->ItemCreate(false);
    globalsingleton::Instance().tstate = globalsingleton::game_myturnend;
    // The unit does not die here: a death opens popups, a one-off cost that is not the frame's.
    u->maxmyhp = u->myhp = 1000000;
    if (u->unitstate == unitcontrol::unit_dead) u->AliveUnit();
    u->UnitRun({-1.2f, -0.8f});
    u->SetUnitState(unitcontrol::unit_jumping);
    for (int i = 0; i < 10; ++i) {
        u->owner().set_rotation(36.0f * static_cast<float>(i));
        u->SetBullet(false);
    }
    for (int i = 0; i < 10; ++i) dn->SetDamageNum(10 + i, {static_cast<float>(i) - 5.0f, 1.0f}, true);
}

struct battle {
    pb::harness h{9};
    std::unique_ptr<pb::renderer> view;
    std::unique_ptr<pb::effect_passes> fx;

    explicit battle(bool drawing) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_Init(SDL_INIT_EVENTS);
        pb::set_asset_root(PB_BENCH_ASSET_DIR);
        globalsingleton& g = globalsingleton::Instance();
        if (g.defaultmonster.empty()) {
            dataloader loader;
            if (!loader.LoadAll()) std::abort();
        }
        g.gmode = globalsingleton::infinity_mode;
        g.ishighquality = std::getenv("PB_BENCH_LOW") == nullptr;  // high quality: weather on, the costly path
        g.isfirstexcute = false;
        if (drawing) {
            view = std::move(*pb::renderer::create_offscreen(1280, 720));
            fx = pb::install_effect_passes(*view, h.eng());
        }
        gamescene::register_scene(h.eng());
        h.load_scene("game");
        h.frames(2);
        refill();
    }
    ~battle() {
        fx.reset();
        view.reset();
        SDL_Quit();
    }
    void refill() {
        fill(h);
        h.frames(3);  // the first frames after a refill warm the text caches
        if (view) view->draw(h.eng());
    }
};

// A bare copy of a b2World's bodies, fixtures and motion.
std::unique_ptr<b2World> clone_world(b2World& from) {
    auto to = std::make_unique<b2World>(from.GetGravity());
    for (b2Body* b = from.GetBodyList(); b; b = b->GetNext()) {
        b2BodyDef bd;
        bd.type = b->GetType();
        bd.position = b->GetPosition();
        bd.angle = b->GetAngle();
        bd.linearVelocity = b->GetLinearVelocity();
        bd.angularVelocity = b->GetAngularVelocity();
        bd.linearDamping = b->GetLinearDamping();
        bd.angularDamping = b->GetAngularDamping();
        bd.allowSleep = b->IsSleepingAllowed();
        bd.awake = b->IsAwake();
        bd.fixedRotation = b->IsFixedRotation();
        bd.bullet = b->IsBullet();
        bd.enabled = b->IsEnabled();
        bd.gravityScale = b->GetGravityScale();
        b2Body* c = to->CreateBody(&bd);
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.density = f->GetDensity();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            c->CreateFixture(&fd);
        }
        b2MassData m;
        b->GetMassData(&m);
        if (bd.type == b2_dynamicBody) c->SetMassData(&m);
    }
    return to;
}

void BM_BattleFrame(benchmark::State& state) {
    battle b(false);
    long frames = 0, allocated = 0;
    int since = 0;
    for (auto _ : state) {
        if (since == 0) {
            state.PauseTiming();
            b.refill();
            state.ResumeTiming();
        }
        const long before = pb_bench::allocations.load();
        b.h.eng().step_frame(k_frame);
        allocated += pb_bench::allocations.load() - before;
        ++frames;
        since = (since + 1) % k_refill_frames;
    }
    state.counters["allocs_per_frame"] = double(allocated) / double(frames);
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattleFrame)->Name("fixed/engine/1")->Iterations(1);
BENCHMARK(BM_BattleFrame)->Name("fixed/engine/301")->Iterations(301);

void BM_BareBox2dBattle(benchmark::State& state) {
    battle b(false);
    std::unique_ptr<b2World> world;
    double acc = 0.0;
    int since = 0;
    for (auto _ : state) {
        if (since == 0) {
            state.PauseTiming();
            b.refill();
            world = clone_world(b.h.eng().physics().native());
            state.ResumeTiming();
        }
        acc += k_frame;
        while (acc + 1e-9 >= 0.02) {
            world->Step(0.02f, 8, 3);
            acc -= 0.02;
        }
        since = (since + 1) % k_refill_frames;
    }
}
BENCHMARK(BM_BareBox2dBattle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareBox2dBattle)->Name("fixed/bare/1")->Iterations(1);
BENCHMARK(BM_BareBox2dBattle)->Name("fixed/bare/301")->Iterations(301);

void BM_BattleDraw(benchmark::State& state) {
    battle b(true);
    for (int i = 0; i < 3; ++i) b.view->draw(b.h.eng());
    const long before = pb_bench::allocations.load();
    long frames = 0;
    for (auto _ : state) {
        b.view->draw(b.h.eng());
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(pb_bench::allocations.load() - before) / double(frames);
    state.counters["sprites"] = b.view->sprites_drawn;
    state.counters["texts"] = b.view->texts_drawn;
}
BENCHMARK(BM_BattleDraw)->Unit(benchmark::kMicrosecond);

void BM_BareBattleCopy(benchmark::State& state) {
    battle b(true);
    // The textures the renderer drew, at their places, with nothing around them.
    // Sprites keep their turn and mirroring, which a bare copy of the same frame needs too.
    struct item { SDL_Texture* tex; SDL_FRect dst; double angle = 0.0; SDL_RendererFlip flip = SDL_FLIP_NONE; };
    std::vector<item> items;
    const pb::camera& cam = b.h.eng().main_camera();
    for (pb::sprite* s : pb::sprite::all()) {
        if (!s->owner().active_in_hierarchy() || !s->visible()) continue;
        const auto* t = static_cast<const pb::texture*>(s->draw_cache().texture);
        if (!t) continue;
        const pb::vec2 p = cam.world_to_screen(s->owner().position());
        const pb::vec2 sz = s->size() * cam.pixels_per_unit();
        items.push_back({t->handle, {p.x - sz.x / 2, p.y - sz.y / 2, sz.x, sz.y}, -double(s->owner().rotation()),
                         s->flip_x() ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE});
    }
    for (pb::game_object* o : b.h.eng().objects()) {
        if (!o->active_in_hierarchy()) continue;
        const pb::ui_rect* rect = o->get_component<pb::ui_rect>();
        if (!rect) continue;
        const pb::rect r = rect->screen_rect();
        if (auto* img = o->get_component<pb::ui_image>(); img && img->cache.texture)
            items.push_back({static_cast<const pb::texture*>(img->cache.texture)->handle, {r.x, r.y, r.w, r.h}});
        if (auto* t = o->get_component<pb::ui_text>(); t && t->cache.fill) {
            if (t->cache.outline) {
                int w = 0, h = 0;
                SDL_QueryTexture(static_cast<SDL_Texture*>(t->cache.outline), nullptr, nullptr, &w, &h);
                items.push_back({static_cast<SDL_Texture*>(t->cache.outline), {r.x, r.y, float(w), float(h)}});
            }
            items.push_back({static_cast<SDL_Texture*>(t->cache.fill), {r.x, r.y, float(t->cache.w), float(t->cache.h)}});
        }
    }
    SDL_Renderer* r = b.view->native();
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 0x22, 0x2a, 0x44, 0xff);
        SDL_RenderClear(r);
        for (const item& it : items) {
            if (it.angle != 0.0 || it.flip != SDL_FLIP_NONE)
                SDL_RenderCopyExF(r, it.tex, nullptr, &it.dst, it.angle, nullptr, it.flip);
            else
                SDL_RenderCopyF(r, it.tex, nullptr, &it.dst);
        }
    }
    state.counters["copies"] = double(items.size());
}
BENCHMARK(BM_BareBattleCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
