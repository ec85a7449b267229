// The game's own triangle rasteriser (SDL's software renderer, windows
// without a GPU), per covered pixel: rain streaks (short spans, so each row's
// set-up counts), big textured quads (the inner loop alone), and the flash's
// speed lines and big quads with a fading alpha. Each runs four pixels at a
// time (/1) and a pixel at a time (/0, the path for CPUs without SSE2); the
// goal for the four-at-a-time path is 3 ns per covered pixel or less. Also
// counts heap allocations per call (the goal is zero).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/render/soft_raster.h"

#include "alloc_counter.h"

namespace {

constexpr int k_w = 1920, k_h = 1080;

struct scene {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    bool textured = false;
};

// Quads of half size (hx, hy) turned by `angle`, corner colours `a` (left)
// and `b` (right), on a grid 8 pixels apart; texture coordinates one shape of
// the particle atlas.
scene quads(int count, float hx, float hy, float angle, SDL_Color a, SDL_Color b, bool textured) {
    scene s;
    s.textured = textured;
    const float cs = std::cos(angle), sn = std::sin(angle);
    for (int i = 0; i < count; ++i) {
        const float cx = 100.0f + float(i % 20) * 8.0f + hx, cy = 100.0f + float(i / 20) * 8.0f + hx;
        const float ax = hx * cs, ay = hx * sn, bx = -hy * sn, by = hy * cs;
        const int at = int(s.vertices.size());
        s.vertices.push_back({{cx - ax - bx, cy - ay - by}, a, {0.01f, 0.01f}});
        s.vertices.push_back({{cx + ax - bx, cy + ay - by}, b, {0.16f, 0.01f}});
        s.vertices.push_back({{cx + ax + bx, cy + ay + by}, b, {0.16f, 0.99f}});
        s.vertices.push_back({{cx - ax + bx, cy - ay + by}, a, {0.01f, 0.99f}});
        for (int k : {0, 1, 2, 0, 2, 3}) s.indices.push_back(at + k);
    }
    return s;
}

// The flash's 40 speed lines: wedges from beyond the corners towards the
// centre, clear at the tip.
scene speed_lines() {
    scene s;
    const float cx = k_w * 0.5f, cy = k_h * 0.5f, reach = std::sqrt(float(k_w * k_w + k_h * k_h));
    const SDL_Color tip{255, 210, 63, 0}, body{255, 210, 63, 217};
    for (int i = 0; i < 40; ++i) {
        const float a = float(i) * 9.0f * 3.14159265f / 180.0f, half = (1.0f + float(i % 7) * 0.25f) * 3.14159265f / 180.0f;
        const float inner = (0.16f + float(i % 5) * 0.03f) * reach, outer = reach * 0.6f;
        s.vertices.push_back({{cx + inner * std::cos(a), cy + inner * std::sin(a)}, tip, {0, 0}});
        s.vertices.push_back({{cx + outer * std::cos(a - half), cy + outer * std::sin(a - half)}, body, {0, 0}});
        s.vertices.push_back({{cx + outer * std::cos(a + half), cy + outer * std::sin(a + half)}, body, {0, 0}});
    }
    return s;
}

const SDL_Color k_rain{226, 241, 255, 150}, k_gold{255, 210, 63, 217}, k_clear{255, 210, 63, 0};

// Pixels drawn, a pixel covered by two triangles counted twice: each
// triangle adds 1 to the pixels it covers.
double covered(const scene& s) {
    std::vector<uint32_t> px(size_t(k_w) * k_h, 0);
    std::vector<SDL_Vertex> ones = s.vertices;
    for (SDL_Vertex& v : ones) v.color = {1, 1, 1, 255};
    const pb::soft::target t{px.data(), k_w, k_w, k_h, 0, 0, k_w, k_h, false, {}};
    pb::soft::draw_triangles(t, nullptr, ones.data(), int(ones.size()), s.indices.empty() ? nullptr : s.indices.data(),
                             int(s.indices.size()), pb::soft::blend::add);
    double n = 0;
    for (uint32_t p : px) n += p & 255u;
    return n;
}

// range(0): 1 four at a time, 0 a pixel at a time.
void BM_SoftRaster(benchmark::State& state, const scene& s) {
    // The particle atlas's size: six shapes of 64 pixels.
    std::vector<uint32_t> texels(size_t(384) * 64, 0x80ffffffu);
    const pb::soft::texture_pixels atlas{texels.data(), 384, 384, 64};
    const pb::soft::texture_pixels* tex = s.textured ? &atlas : nullptr;
    std::vector<uint32_t> px(size_t(k_w) * k_h, 0x203040u);
    const pb::soft::target t{px.data(), k_w, k_w, k_h, 0, 0, k_w, k_h, false, {}};
    const auto draw = state.range(0) ? pb::soft::draw_triangles : pb::soft::draw_triangles_one_at_a_time;
    const int* ix = s.indices.empty() ? nullptr : s.indices.data();
    const long before = pb_bench::allocations.load();
    long calls = 0;
    for (auto _ : state) {
        draw(t, tex, s.vertices.data(), int(s.vertices.size()), ix, int(s.indices.size()), pb::soft::blend::blend);
        benchmark::DoNotOptimize(px.data());
        ++calls;
    }
    state.counters["allocs_per_call"] = double(pb_bench::allocations.load() - before) / double(calls);
    state.counters["per_px"] =
        benchmark::Counter(covered(s), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Rain: 200 streaks of 60 x 6 pixels, turned, textured and tinted.
BENCHMARK_CAPTURE(BM_SoftRaster, rain_streaks, quads(200, 30, 3, 0.3f, k_rain, k_rain, true))
    ->ArgName("wide")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SoftRaster, big_textured_quads, quads(20, 150, 150, 0.0f, k_rain, k_rain, true))
    ->ArgName("wide")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SoftRaster, speed_lines, speed_lines())
    ->ArgName("wide")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
// Big quads of one colour, opaque on the left and clear on the right.
BENCHMARK_CAPTURE(BM_SoftRaster, big_fading_quads, quads(20, 150, 150, 0.0f, k_gold, k_clear, false))
    ->ArgName("wide")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
