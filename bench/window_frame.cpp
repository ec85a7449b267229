// A worst-case battle drawn in a real window (run it under X, e.g. Xvfb, with
// the process on one core: bench/window_frame.sh does both): 32 monsters, 10
// unit shots, 20 items, 10 damage numbers, the unit in flight, high quality
// with weather, refilled every 30 frames so it keeps moving.
//
// Frames alternate between the game (logic, drawing, present) and a bare SDL
// side that replays, call for call, what the game's last frame sent to SDL's
// renderer: the same textures, tints, blend modes, fills and geometry, in the
// same order and at the same places, then presents. The calls are recorded
// by wrappers of SDL's functions defined here (the executable's own
// definitions take the place of the library's; the real ones are found with
// dlsym). malloc, calloc, realloc and the aligned allocations are counted in
// the same way, so SDL's and the X library's allocations count too.
//
// Prints one table: per window size the game's and the bare side's frame time
// (p50, p99), the game's frames per second and CPU time per frame, the ratio
// of the medians and the game frame's malloc calls: all of them, and the
// median frame's before its present (logic, drawing, SDL drawing its queue)
// and in it (the window system's). On SDL's software renderer on X11 the game
// presents the frame itself (platform/render/window_present.h); --sdl-present
// has SDL present it instead. --check exits with 2 when the median frame
// allocates before its present, or in the game's own; --costs prints what the bare side's
// calls cost, by kind. Triangles, copies and fills the game draws with its own
// rasteriser and blitter are recorded too: the bare side draws them through SDL.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <SDL.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/damagenummgr.h"
#include "battle/itemmgr.h"
#include "battle/monster/monstermgr.h"
#include "battle/unit/unitcontrol.h"
#include "platform/automation/harness.h"
#include "platform/io/resources.h"
#include "platform/render/display.h"
#include "platform/render/fx/fx_passes.h"
#include "platform/render/renderer.h"
#include "scenes/game_scene.h"
#include "state/dataloader.h"
#include "state/globalsingleton.h"

// ---------------------------------------------------------------------------
// malloc counting
// ---------------------------------------------------------------------------

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<long> g_mallocs{0};
// PB_BENCH_TRACE=N: the call stacks of the first N mallocs in measured game
// frames of the second half that follow a frame of over PB_BENCH_TRACE_AFTER
// mallocs (100 unless set; -1 traces every frame), printed
// at the end (to find what allocates).
bool g_tracing = false;
constexpr int k_trace_depth = 28;
void* g_traces[256][k_trace_depth];
int g_trace_sizes[256];
int g_trace_count = 0, g_trace_limit = 0;
long g_trace_after = 100;  // PB_BENCH_TRACE_AFTER: the malloc count a frame must pass
// PB_BENCH_TRACE_BELOW=M: only the stacks of frames of at most M mallocs are
// kept (the steady frames, not those that first show a picture).
long g_trace_below = 1L << 30;
void trace() {
    if (!g_tracing || g_trace_count >= g_trace_limit) return;
    g_tracing = false;  // backtrace itself may allocate
    const int i = g_trace_count++;
    g_trace_sizes[i] = backtrace(g_traces[i], k_trace_depth);
    g_tracing = true;
}
}

extern "C" {
void* malloc(size_t n) {
    g_mallocs.fetch_add(1, std::memory_order_relaxed);
    trace();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t k) {
    g_mallocs.fetch_add(1, std::memory_order_relaxed);
    trace();
    return __libc_calloc(n, k);
}
void* realloc(void* p, size_t n) {
    g_mallocs.fetch_add(1, std::memory_order_relaxed);
    trace();
    return __libc_realloc(p, n);
}
void* memalign(size_t a, size_t n) {
    g_mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(a, n);
}
void* aligned_alloc(size_t a, size_t n) { return memalign(a, n); }
int posix_memalign(void** out, size_t a, size_t n) {
    void* p = memalign(a, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p) { __libc_free(p); }
}

// ---------------------------------------------------------------------------
// Recording SDL's drawing calls
// ---------------------------------------------------------------------------

namespace {

enum class op { clear, copy, copy_f, copy_ex_f, fill_f, geometry, clip, draw_color, draw_blend, tex_color, tex_alpha, tex_blend, target };

struct call {
    op what;
    SDL_Texture* tex = nullptr;
    bool has_src = false, has_dst = false;
    SDL_Rect src{}, dst{};
    SDL_FRect fdst{};
    double angle = 0.0;
    bool has_centre = false;
    SDL_FPoint centre{};
    int flip = 0;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    int blend = 0;
    int first_vertex = 0, vertices = 0, first_index = 0, indices = 0;
};

struct recording {
    bool on = false;
    std::vector<call> calls;
    std::vector<SDL_Vertex> verts;
    std::vector<int> idx;
    void reserve() {
        calls.reserve(1 << 16);
        verts.reserve(1 << 18);
        idx.reserve(1 << 19);
    }
    void clear() {
        calls.clear();
        verts.clear();
        idx.clear();
    }
};
recording g_rec;

template <class F>
F real(const char* name) {
    static_assert(sizeof(F) == sizeof(void*));
    void* p = dlsym(RTLD_NEXT, name);
    if (!p) {
        std::fprintf(stderr, "bench: no %s in SDL\n", name);
        std::abort();
    }
    F f;
    std::memcpy(&f, &p, sizeof f);
    return f;
}

#define PB_REAL(name) static const auto real_##name = real<decltype(&name)>(#name)

void push(const call& c) {
    if (g_rec.on && g_rec.calls.size() < g_rec.calls.capacity()) g_rec.calls.push_back(c);
}

// Triangles, with their vertices and indices kept in the recording.
void record_geometry(SDL_Texture* t, const SDL_Vertex* v, int nv, const int* ix, int ni) {
    if (!g_rec.on || g_rec.verts.size() + size_t(nv) > g_rec.verts.capacity() ||
        g_rec.idx.size() + size_t(ni) > g_rec.idx.capacity())
        return;
    call c{.what = op::geometry, .tex = t};
    c.first_vertex = int(g_rec.verts.size());
    c.vertices = nv;
    c.first_index = int(g_rec.idx.size());
    c.indices = ix ? ni : 0;
    g_rec.verts.insert(g_rec.verts.end(), v, v + nv);
    if (ix) g_rec.idx.insert(g_rec.idx.end(), ix, ix + ni);
    push(c);
}

}  // namespace

extern "C" {
int SDL_RenderClear(SDL_Renderer* r) {
    PB_REAL(SDL_RenderClear);
    push({.what = op::clear});
    return real_SDL_RenderClear(r);
}
int SDL_RenderCopy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* s, const SDL_Rect* d) {
    PB_REAL(SDL_RenderCopy);
    call c{.what = op::copy, .tex = t, .has_src = s != nullptr, .has_dst = d != nullptr};
    if (s) c.src = *s;
    if (d) c.dst = *d;
    push(c);
    return real_SDL_RenderCopy(r, t, s, d);
}
int SDL_RenderCopyF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* s, const SDL_FRect* d) {
    PB_REAL(SDL_RenderCopyF);
    call c{.what = op::copy_f, .tex = t, .has_src = s != nullptr, .has_dst = d != nullptr};
    if (s) c.src = *s;
    if (d) c.fdst = *d;
    push(c);
    return real_SDL_RenderCopyF(r, t, s, d);
}
int SDL_RenderCopyExF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* s, const SDL_FRect* d, const double angle,
                      const SDL_FPoint* centre, const SDL_RendererFlip flip) {
    PB_REAL(SDL_RenderCopyExF);
    call c{.what = op::copy_ex_f, .tex = t, .has_src = s != nullptr, .has_dst = d != nullptr, .angle = angle,
           .has_centre = centre != nullptr, .flip = int(flip)};
    if (s) c.src = *s;
    if (d) c.fdst = *d;
    if (centre) c.centre = *centre;
    push(c);
    return real_SDL_RenderCopyExF(r, t, s, d, angle, centre, flip);
}
int SDL_RenderFillRectF(SDL_Renderer* r, const SDL_FRect* d) {
    PB_REAL(SDL_RenderFillRectF);
    call c{.what = op::fill_f, .has_dst = d != nullptr};
    if (d) c.fdst = *d;
    push(c);
    return real_SDL_RenderFillRectF(r, d);
}
int SDL_RenderGeometry(SDL_Renderer* r, SDL_Texture* t, const SDL_Vertex* v, int nv, const int* ix, int ni) {
    PB_REAL(SDL_RenderGeometry);
    record_geometry(t, v, nv, ix, ni);
    return real_SDL_RenderGeometry(r, t, v, nv, ix, ni);
}
int SDL_RenderSetClipRect(SDL_Renderer* r, const SDL_Rect* d) {
    PB_REAL(SDL_RenderSetClipRect);
    call c{.what = op::clip, .has_dst = d != nullptr};
    if (d) c.dst = *d;
    push(c);
    return real_SDL_RenderSetClipRect(r, d);
}
int SDL_SetRenderDrawColor(SDL_Renderer* r, Uint8 cr, Uint8 cg, Uint8 cb, Uint8 ca) {
    PB_REAL(SDL_SetRenderDrawColor);
    push({.what = op::draw_color, .r = cr, .g = cg, .b = cb, .a = ca});
    return real_SDL_SetRenderDrawColor(r, cr, cg, cb, ca);
}
int SDL_SetRenderDrawBlendMode(SDL_Renderer* r, SDL_BlendMode m) {
    PB_REAL(SDL_SetRenderDrawBlendMode);
    push({.what = op::draw_blend, .blend = int(m)});
    return real_SDL_SetRenderDrawBlendMode(r, m);
}
int SDL_SetTextureColorMod(SDL_Texture* t, Uint8 cr, Uint8 cg, Uint8 cb) {
    PB_REAL(SDL_SetTextureColorMod);
    push({.what = op::tex_color, .tex = t, .r = cr, .g = cg, .b = cb});
    return real_SDL_SetTextureColorMod(t, cr, cg, cb);
}
int SDL_SetTextureAlphaMod(SDL_Texture* t, Uint8 ca) {
    PB_REAL(SDL_SetTextureAlphaMod);
    push({.what = op::tex_alpha, .tex = t, .a = ca});
    return real_SDL_SetTextureAlphaMod(t, ca);
}
int SDL_SetTextureBlendMode(SDL_Texture* t, SDL_BlendMode m) {
    PB_REAL(SDL_SetTextureBlendMode);
    push({.what = op::tex_blend, .tex = t, .blend = int(m)});
    return real_SDL_SetTextureBlendMode(t, m);
}
int SDL_SetRenderTarget(SDL_Renderer* r, SDL_Texture* t) {
    PB_REAL(SDL_SetRenderTarget);
    push({.what = op::target, .tex = t});
    return real_SDL_SetRenderTarget(r, t);
}
}

namespace {

double now_ms();
// --costs: the time of each recorded call, flushed on its own, summed by what
// it asks (kind, blend mode, tint, texture size), over every fifth frame.
bool g_costs = false;
int g_costed = 0;
struct cost {
    std::string what;
    double ms = 0, px = 0;
    long calls = 0;
};
std::vector<cost> g_cost_rows;
void note_cost(const call& c, int kind, double ms) {
    static const char* names[16] = {"clear", "copy", "copy_f", "copy_ex_f", "fill_f", "geometry", "clip", "draw_color",
                                    "draw_blend", "tex_color", "tex_alpha", "tex_blend", "target", "scaled copy", "turned copy",
                                    "present"};
    char key[160];
    double px = 0;
    if (c.tex && (kind == 1 || kind == 2 || kind == 3 || kind == 13 || kind == 14 || kind == 5)) {
        SDL_BlendMode bm = SDL_BLENDMODE_NONE;
        Uint8 r = 255, g = 255, b = 255, a = 255;
        int tw = 0, th = 0;
        SDL_GetTextureBlendMode(c.tex, &bm);
        SDL_GetTextureColorMod(c.tex, &r, &g, &b);
        SDL_GetTextureAlphaMod(c.tex, &a);
        SDL_QueryTexture(c.tex, nullptr, nullptr, &tw, &th);
        const bool tint = r != 255 || g != 255 || b != 255, fade = a != 255;
        if (kind != 5) px = c.what == op::copy ? double(c.dst.w) * c.dst.h : double(c.fdst.w) * c.fdst.h;
        const int big = tw * th >= 256 * 256 ? 2 : tw * th >= 64 * 64 ? 1 : 0;
        std::snprintf(key, sizeof key, "%s blend %d%s%s tex %s", names[kind], int(bm), tint ? " tint" : "",
                      fade ? " fade" : "", big == 2 ? "large" : big == 1 ? "mid" : "small");
    } else if (kind == 4) {
        px = double(c.fdst.w) * c.fdst.h;
        std::snprintf(key, sizeof key, "fill");
    } else {
        std::snprintf(key, sizeof key, "%s", names[kind]);
    }
    for (cost& row : g_cost_rows)
        if (row.what == key) {
            row.ms += ms;
            row.px += px;
            ++row.calls;
            return;
        }
    g_cost_rows.push_back({key, ms, px, 1});
}

// The game's own rasteriser draws some triangles without SDL: the bare side
// draws them through SDL, as the game would without it.
SDL_Texture* g_white = nullptr;
void record_own_geometry(SDL_Texture* t, const SDL_Vertex* v, int nv, const int* ix, int ni, bool additive) {
    if (!g_rec.on || g_rec.verts.size() + size_t(nv) > g_rec.verts.capacity() ||
        g_rec.idx.size() + size_t(ni) > g_rec.idx.capacity())
        return;
    SDL_Texture* tex = t ? t : g_white;
    const int mode = additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    push({.what = op::tex_blend, .tex = tex, .blend = mode});
    push({.what = op::draw_blend, .blend = mode});
    record_geometry(tex, v, nv, ix, ni);
    push({.what = op::draw_blend, .blend = SDL_BLENDMODE_BLEND});
}

void record_own_copy(SDL_Texture* t, const SDL_Rect& src, const pb::rect& d) {
    call c{.what = op::copy_f, .tex = t, .has_src = true, .has_dst = true};
    c.src = src;
    c.fdst = {d.x, d.y, d.w, d.h};
    push(c);
}

void record_own_fill(const SDL_FRect& r) {
    call c{.what = op::fill_f, .has_dst = true};
    c.fdst = r;
    push(c);
}

// The bare side: the recorded frame, straight to SDL. With `per_call`, each
// call is flushed on its own and the mallocs it costs are added up by kind.
long g_op_mallocs[16] = {}, g_op_calls[16] = {};
void replay(SDL_Renderer* r, const recording& rec, bool per_call = false) {
    PB_REAL(SDL_RenderClear);
    PB_REAL(SDL_RenderCopy);
    PB_REAL(SDL_RenderCopyF);
    PB_REAL(SDL_RenderCopyExF);
    PB_REAL(SDL_RenderFillRectF);
    PB_REAL(SDL_RenderGeometry);
    PB_REAL(SDL_RenderSetClipRect);
    PB_REAL(SDL_SetRenderDrawColor);
    PB_REAL(SDL_SetRenderDrawBlendMode);
    PB_REAL(SDL_SetTextureColorMod);
    PB_REAL(SDL_SetTextureAlphaMod);
    PB_REAL(SDL_SetTextureBlendMode);
    PB_REAL(SDL_SetRenderTarget);
    for (const call& c : rec.calls) {
        const long before = g_mallocs.load();
        const double started = per_call ? now_ms() : 0.0;
        const SDL_Rect* src = c.has_src ? &c.src : nullptr;
        switch (c.what) {
        case op::clear: real_SDL_RenderClear(r); break;
        case op::copy: real_SDL_RenderCopy(r, c.tex, src, c.has_dst ? &c.dst : nullptr); break;
        case op::copy_f: real_SDL_RenderCopyF(r, c.tex, src, c.has_dst ? &c.fdst : nullptr); break;
        case op::copy_ex_f:
            real_SDL_RenderCopyExF(r, c.tex, src, c.has_dst ? &c.fdst : nullptr, c.angle, c.has_centre ? &c.centre : nullptr,
                                   SDL_RendererFlip(c.flip));
            break;
        case op::fill_f: real_SDL_RenderFillRectF(r, c.has_dst ? &c.fdst : nullptr); break;
        case op::geometry:
            real_SDL_RenderGeometry(r, c.tex, rec.verts.data() + c.first_vertex, c.vertices,
                                    c.indices ? rec.idx.data() + c.first_index : nullptr, c.indices);
            break;
        case op::clip: real_SDL_RenderSetClipRect(r, c.has_dst ? &c.dst : nullptr); break;
        case op::draw_color: real_SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a); break;
        case op::draw_blend: real_SDL_SetRenderDrawBlendMode(r, SDL_BlendMode(c.blend)); break;
        case op::tex_color: real_SDL_SetTextureColorMod(c.tex, c.r, c.g, c.b); break;
        case op::tex_alpha: real_SDL_SetTextureAlphaMod(c.tex, c.a); break;
        case op::tex_blend: real_SDL_SetTextureBlendMode(c.tex, SDL_BlendMode(c.blend)); break;
        case op::target: real_SDL_SetRenderTarget(r, c.tex); break;
        }
        if (per_call) {
            SDL_RenderFlush(r);
            int kind = int(c.what);
            // Copies split by what they ask: 13 scaled, 14 turned or mirrored.
            if (c.what == op::copy_f || c.what == op::copy_ex_f) {
                int tw = 0, th = 0;
                SDL_QueryTexture(c.tex, nullptr, nullptr, &tw, &th);
                const int sw = c.has_src ? c.src.w : tw, sh = c.has_src ? c.src.h : th;
                if (c.what == op::copy_ex_f && (c.flip || std::fmod(c.angle, 360.0) != 0.0)) kind = 14;
                else if (c.has_dst && (int(c.fdst.w) != sw || int(c.fdst.h) != sh)) kind = 13;
            }
            const long spent = g_mallocs.load() - before;
            if (g_costs) note_cost(c, kind, now_ms() - started);
            if (spent > 0 && !g_costs) {
                SDL_BlendMode bm = SDL_BLENDMODE_NONE;
                int tw = 0, th = 0;
                if (c.tex) {
                    SDL_GetTextureBlendMode(c.tex, &bm);
                    SDL_QueryTexture(c.tex, nullptr, nullptr, &tw, &th);
                }
                std::fprintf(stderr,
                             "  call %d (kind %d): %ld mallocs, texture %p %dx%d blend %d, src %d %d %d %d (%d), dst %.1f %.1f %.1f %.1f / %d %d %d %d, %d vertices\n",
                             int(&c - rec.calls.data()), kind, spent, static_cast<void*>(c.tex), tw, th, int(bm), c.src.x, c.src.y,
                             c.src.w, c.src.h, int(c.has_src), c.fdst.x, c.fdst.y, c.fdst.w, c.fdst.h, c.dst.x, c.dst.y, c.dst.w,
                             c.dst.h, c.vertices);
            }
            g_op_mallocs[kind] += spent;
            ++g_op_calls[kind];
        }
    }
}

// ---------------------------------------------------------------------------
// The battle
// ---------------------------------------------------------------------------

void fill(pb::harness& h) {
    auto* mm = h.find("monstermgr")->get_component<monstermgr>();
    auto* im = h.find("itemmgr")->get_component<itemmgr>();
    auto* dn = h.find("damagenummgr")->get_component<damagenummgr>();
    auto* u = h.find("unit")->get_component<unitcontrol>();
    for (int i = 0; i < 32; ++i) mm->MonsterCreate(i % 16, -5.6f + 0.36f * static_cast<float>(i));
    for (int i = 0; i < 20; ++i) im->ItemCreate(false);
    globalsingleton::Instance().tstate = globalsingleton::game_myturnend;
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

double now_ms() {
    return double(SDL_GetPerformanceCounter()) * 1000.0 / double(SDL_GetPerformanceFrequency());
}
double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

struct row {
    int w, h;
    double game_p50, game_p99, game_fps, game_cpu, bare_p50, bare_p99, bare_cpu, mallocs, mallocs_p50, drawn_p50, shown_p50;
    std::string name;
    bool own_present = false;  // the game presented its frames itself
};

constexpr int k_refill_frames = 30;

bool g_stats = false;

// What the recorded frame asks of SDL (--stats): copies that stretch, turn or
// mirror, and fills, with the pixels each touches.
void print_stats(const recording& rec) {
    int copies = 0, stretched = 0, turned = 0, mirrored = 0, fills = 0, tris = 0;
    double stretched_px = 0, plain_px = 0, fill_px = 0;
    for (const call& c : rec.calls) {
        if (c.what == op::copy_f || c.what == op::copy_ex_f || c.what == op::copy) {
            ++copies;
            int tw = 0, th = 0;
            SDL_QueryTexture(c.tex, nullptr, nullptr, &tw, &th);
            const int sw = c.has_src ? c.src.w : tw, sh = c.has_src ? c.src.h : th;
            const float dw = c.what == op::copy ? float(c.dst.w) : c.fdst.w, dh = c.what == op::copy ? float(c.dst.h) : c.fdst.h;
            const bool st = c.has_dst && (int(dw) != sw || int(dh) != sh);
            if (st) { ++stretched; stretched_px += double(dw) * dh; } else plain_px += double(dw) * dh;
            if (c.what == op::copy_ex_f && std::fmod(c.angle, 360.0) != 0.0) ++turned;
            if (c.what == op::copy_ex_f && c.flip) ++mirrored;
        } else if (c.what == op::fill_f) {
            ++fills;
            if (c.has_dst) fill_px += double(c.fdst.w) * c.fdst.h;
        } else if (c.what == op::geometry) {
            tris += (c.indices ? c.indices : c.vertices) / 3;
        }
    }
    std::fprintf(stderr, "copies %d (stretched %d: %.0f kpx, plain %.0f kpx), turned %d, mirrored %d, fills %d (%.0f kpx), triangles %d\n",
                 copies, stretched, stretched_px / 1000, plain_px / 1000, turned, mirrored, fills, fill_px / 1000, tris);
}

bool g_sdl_present = false;  // --sdl-present: SDL's present even where the game has its own

row measure(int w, int h, int pairs, pb::renderer::choice which) {
    pb::harness battle{9};
    auto made = pb::renderer::create_window("bench", w, h, which);
    if (!made) {
        std::fprintf(stderr, "bench: %s\n", made.message().c_str());
        std::exit(1);
    }
    std::unique_ptr<pb::renderer> view = std::move(*made);
    if (g_sdl_present) view->presents_itself = false;
    auto fx = pb::install_effect_passes(*view, battle.eng());
    view->refresh_size(battle.eng());
    gamescene::register_scene(battle.eng());
    battle.load_scene("game");
    const auto frame = [&] {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {}
        battle.eng().step_frame(1.0f / 60.0f);
        view->draw(battle.eng());
        view->present(0.0);
    };
    for (int i = 0; i < 2; ++i) frame();
    // Warm: every picture, text and size the frame uses, rasterised and uploaded.
    // The worker makes the exact-size rasters at low priority, which a loop
    // that never sleeps starves on one core: here it gets the time a paced
    // game leaves it between frames.
    // Long enough for the battle to show every picture it will: a steady
    // frame is measured, not the first showing of a monster's attack.
    const int rounds = std::getenv("PB_BENCH_WARM_ROUNDS") ? std::max(1, std::atoi(std::getenv("PB_BENCH_WARM_ROUNDS"))) : 24;
    for (int round = 0; round < rounds; ++round) {
        fill(battle);
        for (int i = 0; i < k_refill_frames; ++i) {
            frame();
            for (int wait = 0; wait < 200 && view->textures().pending() > 0; ++wait) {
                SDL_Delay(2);
                view->present(0.0);
            }
        }
    }
    SDL_Renderer* sr = view->native();
    g_white = view->white_texture();
    pb::renderer::observe_own_geometry = record_own_geometry;
    pb::renderer::observe_own_copy = record_own_copy;
    pb::renderer::observe_own_fill = record_own_fill;
    std::vector<double> game, bare, frame_mallocs, drawn_mallocs, shown_mallocs;
    double game_cpu = 0, bare_cpu = 0;
    long mallocs = 0;
    g_rec.reserve();
    int since = 0;
    for (int i = 0; i < pairs; ++i) {
        if (since == 0) fill(battle);  // outside the timing
        since = (since + 1) % k_refill_frames;
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {}
        g_rec.clear();
        // The game's frame.
        const long m0 = g_mallocs.load();
        static long last_frame = 0;
        g_tracing = g_trace_limit > 0 && i > pairs / 2 && last_frame > g_trace_after;
        const int traces_before = g_trace_count;
        double c0 = cpu_ms(), t0 = now_ms();
        g_rec.on = true;
        battle.eng().step_frame(1.0f / 60.0f);
        const double tl = now_ms();
        view->draw(battle.eng());
        const double td = now_ms();
        g_rec.on = false;
        // SDL's queue drawn first (the present would), so its allocations
        // count apart from those of the window system's present.
        SDL_RenderFlush(sr);
        const long m1 = g_mallocs.load();
        // PB_BENCH_SHOT=file: the game's frame at PB_BENCH_SHOT_AT (default the 20th), to look at.
        if (const char* shot = std::getenv("PB_BENCH_SHOT"); shot && i == (std::getenv("PB_BENCH_SHOT_AT") ? std::atoi(std::getenv("PB_BENCH_SHOT_AT")) : 20))
            (void)view->save_png(shot);
        view->present(0.0);
        g_tracing = false;
        double t1 = now_ms(), c1 = cpu_ms();
        mallocs += g_mallocs.load() - m0;
        last_frame = g_mallocs.load() - m0;
        if (last_frame > g_trace_below) g_trace_count = traces_before;
        frame_mallocs.push_back(double(last_frame));
        drawn_mallocs.push_back(double(m1 - m0));
        shown_mallocs.push_back(double(g_mallocs.load() - m1));
        game.push_back(t1 - t0);
        if (std::getenv("PB_BENCH_FRAMES")) std::fprintf(stderr, "frame %d phase %d: %.2f ms (logic %.2f, drawing %.2f, mallocs %ld)\n", i, (since + k_refill_frames - 1) % k_refill_frames, t1 - t0, tl - t0, td - tl, m1 - m0);
        game_cpu += c1 - c0;
        // The bare side draws the same frame.
        c0 = cpu_ms();
        t0 = now_ms();
        // PB_BENCH_EXPLAIN=N: the bare side of the first N game frames of 4 to 40
        // mallocs replays call by call, printing those that allocate.
        static int explain = std::getenv("PB_BENCH_EXPLAIN") ? std::atoi(std::getenv("PB_BENCH_EXPLAIN")) : 0;
        const bool explaining = explain > 0 && i > pairs / 2 && last_frame > 3 && last_frame <= 40;
        if (explaining) {
            --explain;
            std::fprintf(stderr, "frame %d: %ld mallocs\n", i, last_frame);
        }
        // PB_BENCH_NO_BARE: the game's frames only (for profiling them).
        static const bool no_bare = std::getenv("PB_BENCH_NO_BARE") != nullptr;
        if (!no_bare) {
            replay(sr, g_rec, explaining);
            SDL_RenderPresent(sr);
        }
        t1 = now_ms();
        c1 = cpu_ms();
        bare.push_back(t1 - t0);
        bare_cpu += c1 - c0;
        // --costs: every fifth frame is replayed once more, call by call, outside the timing.
        if (g_costs && i % 5 == 0) {
            replay(sr, g_rec, true);
            const double p0 = now_ms();
            SDL_RenderPresent(sr);
            note_cost({.what = op::clip}, 15, now_ms() - p0);
            ++g_costed;
        }
    }
    if (g_costs) {
        std::sort(g_cost_rows.begin(), g_cost_rows.end(), [](const cost& a, const cost& b) { return a.ms > b.ms; });
        double total = 0;
        for (const cost& row : g_cost_rows) total += row.ms;
        const int times = std::max(1, g_costed);
        std::fprintf(stderr, "bare side, per frame, over %d frames: %.2f ms with every call flushed\n", times, total / times);
        for (const cost& row : g_cost_rows)
            std::fprintf(stderr, "%7.3f ms %7.1f calls %8.0f kpx  %s\n", row.ms / times, double(row.calls) / times,
                         row.px / 1000 / times, row.what.c_str());
    }
    if (g_stats) {
        print_stats(g_rec);
        replay(sr, g_rec, true);
        const long before = g_mallocs.load();
        SDL_RenderPresent(sr);
        static const char* names[16] = {"clear", "copy", "copy_f", "copy_ex_f", "fill_f", "geometry", "clip", "draw_color",
                                        "draw_blend", "tex_color", "tex_alpha", "tex_blend", "target", "scaled copy", "turned copy"};
        for (int k = 0; k < 15; ++k)
            if (g_op_calls[k]) std::fprintf(stderr, "%-12s %5ld calls %6ld mallocs\n", names[k], g_op_calls[k], g_op_mallocs[k]);
        std::fprintf(stderr, "present      %ld mallocs\n", g_mallocs.load() - before);
    }
    for (int t = 0; t < g_trace_count; ++t) {
        std::fprintf(stderr, "--- malloc %d\n", t);
        backtrace_symbols_fd(g_traces[t], g_trace_sizes[t], 2);
    }
    g_trace_count = 0;
    row r{w, h, percentile(game, 0.5), percentile(game, 0.99), 0, game_cpu / pairs, percentile(bare, 0.5),
          percentile(bare, 0.99), bare_cpu / pairs, double(mallocs) / pairs, percentile(frame_mallocs, 0.5),
          percentile(drawn_mallocs, 0.5), percentile(shown_mallocs, 0.5), view->renderer_name(), view->presents_itself};
    double sum = 0;
    for (double g : game) sum += g;
    r.game_fps = 1000.0 * double(game.size()) / sum;
    if (view->presents_itself)
        std::fprintf(stderr, "%dx%d: the own present asked the server outright %d times\n", w, h, view->present_round_trips());
    pb::renderer::observe_own_geometry = nullptr;
    pb::renderer::observe_own_copy = nullptr;
    pb::renderer::observe_own_fill = nullptr;
    fx.reset();
    view.reset();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    int pairs = 300;
    bool check = false;
    pb::renderer::choice which = pb::renderer::choice::automatic;
    std::vector<std::pair<int, int>> sizes = {{1280, 720}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--pairs" && i + 1 < argc) pairs = std::max(10, std::atoi(argv[++i]));
        else if (a == "--stats") g_stats = true;
        else if (a == "--costs") g_costs = true;
        else if (a == "--check") check = true;
        else if (a == "--sdl-present") g_sdl_present = true;
        else if (a == "--software") which = pb::renderer::choice::software;
        else if (a == "--gpu") which = pb::renderer::choice::gpu;
        else if (a == "--size" && i + 1 < argc) {
            int w = 0, h = 0;
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) == 2) sizes = {{w, h}};
        }
    }
    if (const char* t = std::getenv("PB_BENCH_TRACE")) g_trace_limit = std::clamp(std::atoi(t), 0, 256);
    if (const char* t = std::getenv("PB_BENCH_TRACE_AFTER")) g_trace_after = std::atol(t);
    if (const char* t = std::getenv("PB_BENCH_TRACE_BELOW")) g_trace_below = std::atol(t);
    if (SDL_Init(SDL_INIT_EVENTS) != 0) return 1;
    pb::set_asset_root(PB_BENCH_ASSET_DIR);
    globalsingleton& g = globalsingleton::Instance();
    dataloader loader;
    if (!loader.LoadAll()) return 1;
    g.gmode = globalsingleton::infinity_mode;
    g.ishighquality = true;
    g.isfirstexcute = false;
    std::vector<row> rows;
    for (auto [w, h] : sizes) rows.push_back(measure(w, h, pairs, which));
    std::printf("| window | renderer | game p50 | game p99 | game fps | game CPU/frame | bare p50 | bare p99 | ratio p50 | ratio p99 |"
                " mallocs/frame (mean, median) | median: logic, drawing and SDL's queue | median: present |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    bool drawn_clean = true;
    for (const row& r : rows) {
        std::printf("| %dx%d | %s | %.2f ms | %.2f ms | %.0f | %.2f ms | %.2f ms | %.2f ms | %.2f | %.2f | %.1f, %.0f | %.0f | %.0f |\n", r.w,
                    r.h, (r.name + (r.own_present ? ", own present" : "")).c_str(), r.game_p50, r.game_p99, r.game_fps, r.game_cpu, r.bare_p50, r.bare_p99,
                    r.game_p50 / r.bare_p50, r.game_p99 / r.bare_p99, r.mallocs, r.mallocs_p50, r.drawn_p50, r.shown_p50);
        drawn_clean = drawn_clean && r.drawn_p50 == 0 && (!r.own_present || r.shown_p50 == 0);
    }
    SDL_Quit();
    // --check: fails when the median frame allocates before its present, or
    // in it where the game presents itself.
    if (check && !drawn_clean) {
        std::fprintf(stderr, "bench: the median frame allocates in its logic, drawing, SDL's queue or the game's own present\n");
        return 2;
    }
    return 0;
}
