// A worst-case battle frame without drawing: 32 monsters, 10 unit
// projectiles in flight, 20 items and 10 damage numbers, with the unit in
// flight. Reports the time per frame and the heap allocations per frame once
// warm (the goal is zero).
#include <benchmark/benchmark.h>

#include "battle/damagenummgr.h"
#include "battle/gamemgr.h"
#include "battle/itemmgr.h"
#include "monster/monstermgr.h"
#include "platform/harness.h"
#include "platform/resources.h"
#include "scenes/game_scene.h"
#include "state/dataloader.h"
#include "state/globalsingleton.h"
#include "unit/unitcontrol.h"

#include "alloc_counter.h"

namespace {

constexpr float k_frame = 1.0f / 60.0f;

// Fills every pool of the battle and sends the unit and its shots flying.
void fill(pb::harness& h) {
    auto* mm = h.find("monstermgr")->get_component<monstermgr>();
    auto* im = h.find("itemmgr")->get_component<itemmgr>();
    auto* dn = h.find("damagenummgr")->get_component<damagenummgr>();
    auto* u = h.find("unit")->get_component<unitcontrol>();
    for (int i = 0; i < 32; ++i) mm->MonsterCreate(i % 16, -5.6f + 0.36f * static_cast<float>(i));
    for (int i = 0; i < 20; ++i) im->ItemCreate(false);
    globalsingleton::Instance().tstate = globalsingleton::game_myturnend;
    u->UnitRun({-1.2f, -0.8f});
    u->SetUnitState(unitcontrol::unit_jumping);
    for (int i = 0; i < 10; ++i) {
        u->owner().set_rotation(36.0f * static_cast<float>(i));
        u->SetBullet(false);
    }
    for (int i = 0; i < 10; ++i) dn->SetDamageNum(10 + i, {static_cast<float>(i) - 5.0f, 1.0f}, true);
}

void BM_BattleFrame(benchmark::State& state) {
    pb::set_asset_root(PB_BENCH_ASSET_DIR);
    globalsingleton& g = globalsingleton::Instance();
    dataloader loader;
    if (!loader.LoadAll()) {
        state.SkipWithError("cannot load the game's data");
        return;
    }
    g.gmode = globalsingleton::infinity_mode;
    g.ishighquality = true;  // weather and blur on: the costly path
    pb::harness h(9);
    gamescene::register_scene(h.eng());
    h.load_scene("game");
    h.frames(2);
    long frames = 0;
    long allocated = 0;
    int since_fill = 0;
    for (auto _ : state) {
        if (since_fill == 0) {
            // Refill outside the measured allocations: spawning is not a per-frame cost.
            state.PauseTiming();
            fill(h);
            h.frames(3);  // first frames after a refill warm the text caches
            state.ResumeTiming();
        }
        const long before = pb_bench::allocations.load();
        h.eng().step_frame(k_frame);
        allocated += pb_bench::allocations.load() - before;
        ++frames;
        since_fill = (since_fill + 1) % 30;  // projectiles of some kinds end in 0.2 s; keep the frame full
    }
    state.counters["allocs_per_frame"] = double(allocated) / double(frames);
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
