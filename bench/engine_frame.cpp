// One frame of the sandbox with 64 dynamic circles and 100 behaviours' per-frame
// callbacks, against the same Box2D world stepped bare. Also counts heap
// allocations per frame once warm (the goal is zero).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>


#include "platform/automation/harness.h"
#include "platform/base/random.h"
#include "scenes/sandbox.h"

#include "alloc_counter.h"

namespace {

constexpr int k_balls = 64;
constexpr int k_behaviours = 100;
constexpr float k_frame = 1.0f / 60.0f;

// A behaviour doing a little per-frame work, like a monster reading its body.
struct worker : pb::behaviour {
    float sum = 0.0f;
    void update() override { sum += owner().position().x * eng().time().delta; }
};

void BM_EngineFrame(benchmark::State& state) {
    pb::harness h(3);
    sandbox::register_scene(h.eng(), k_balls);
    h.load_scene("sandbox");
    for (int i = 0; i < k_behaviours; ++i) h.eng().create_object("worker").add_component<worker>();
    h.frames(static_cast<int>(state.range(0)));  // warm: every pool and list has its capacity
    const long before = pb_bench::allocations.load();
    long frames = 0;
    for (auto _ : state) {
        h.eng().step_frame(k_frame);
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(pb_bench::allocations.load() - before) / double(frames);
}
// The argument is the warm-up in frames: after 120 the balls are still bouncing,
// after 1800 (30 s) they have all come to rest and Box2D has little to do.
BENCHMARK(BM_EngineFrame)->Arg(120)->Arg(1800);
// Fixed runs for instruction counting (bench/compare_instructions.sh): the same
// frames of the same simulation on both sides.
BENCHMARK(BM_EngineFrame)->Name("fixed/engine/moving/1")->Arg(120)->Iterations(1);
BENCHMARK(BM_EngineFrame)->Name("fixed/engine/moving/601")->Arg(120)->Iterations(601);
BENCHMARK(BM_EngineFrame)->Name("fixed/engine/resting/1")->Arg(1800)->Iterations(1);
BENCHMARK(BM_EngineFrame)->Name("fixed/engine/resting/601")->Arg(1800)->Iterations(601);

void BM_BareBox2dFrame(benchmark::State& state) {
    // The same arena and balls, driven by the same fixed-step accumulator.
    b2World world({0.0f, -9.81f});
    const auto wall = [&](float x, float y, float hw, float hh) {
        b2BodyDef bd;
        bd.position = {x, y};
        b2Body* b = world.CreateBody(&bd);
        b2PolygonShape s;
        s.SetAsBox(hw, hh);
        b2FixtureDef fd;
        fd.shape = &s;
        fd.restitution = 0.6f;
        fd.friction = 0.3f;
        b->CreateFixture(&fd);
    };
    wall(0, -3.4f, 6.4f, 0.2f);
    wall(0, 3.4f, 6.4f, 0.2f);
    wall(-6.2f, 0, 0.2f, 3.6f);
    wall(6.2f, 0, 0.2f, 3.6f);
    pb::random_source r(3);
    // The same draws in the same order as the sandbox, then its sling ball (a bullet).
    for (int i = 0; i <= k_balls; ++i) {
        const bool sling = i == k_balls;
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.bullet = sling;
        bd.angularDamping = 0.05f;
        bd.fixedRotation = !sling;  // the sandbox's balls stay upright
        if (sling) {
            bd.position = {-4.0f, -2.5f};
        } else {
            const float x = r.range(-5.0f, 5.0f);
            bd.position = {x, r.range(-1.0f, 2.5f)};
        }
        b2CircleShape c;
        c.m_radius = sling ? 0.5f : 0.35f * r.range(0.7f, 1.4f);
        if (!sling) {
            const float vx = r.range(-4.0f, 4.0f);
            bd.linearVelocity = {vx, r.range(-1.0f, 4.0f)};
        }
        b2Body* b = world.CreateBody(&bd);
        b2FixtureDef fd;
        fd.shape = &c;
        // The sandbox's masses: 0.5 kg balls, a 1 kg sling ball.
        fd.density = (sling ? 1.0f : 0.5f) / (3.14159265f * c.m_radius * c.m_radius);
        fd.restitution = 0.6f;
        fd.friction = 0.3f;
        b->CreateFixture(&fd);
    }
    double acc = 0.0;
    const auto frame = [&] {
        acc += k_frame;
        while (acc + 1e-9 >= 0.02) {
            world.Step(0.02f, 8, 3);
            acc -= 0.02;
        }
    };
    for (int i = 0; i < state.range(0); ++i) frame();
    for (auto _ : state) frame();
}
BENCHMARK(BM_BareBox2dFrame)->Arg(120)->Arg(1800);
BENCHMARK(BM_BareBox2dFrame)->Name("fixed/bare/moving/1")->Arg(120)->Iterations(1);
BENCHMARK(BM_BareBox2dFrame)->Name("fixed/bare/moving/601")->Arg(120)->Iterations(601);
BENCHMARK(BM_BareBox2dFrame)->Name("fixed/bare/resting/1")->Arg(1800)->Iterations(1);
BENCHMARK(BM_BareBox2dFrame)->Name("fixed/bare/resting/601")->Arg(1800)->Iterations(601);

}  // namespace

BENCHMARK_MAIN();
