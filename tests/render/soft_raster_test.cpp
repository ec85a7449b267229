// The game's own triangle rasteriser against SDL's software renderer drawing
// the same triangles into the same pixels: the two may differ on the
// triangles' edges, and inside only by a texel's step.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/render/soft_raster.h"
#include "render/soft_pixels.h"

namespace {

using soft_test::channel_gap;
using soft_test::k_h;
using soft_test::k_w;

// A texture like the particle shapes: a soft round spot, white with alpha.
SDL_Surface* spot(int n) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* px = static_cast<uint32_t*>(s->pixels);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float u = (float(x) + 0.5f) / float(n) * 2 - 1, v = (float(y) + 0.5f) / float(n) * 2 - 1;
            const float a = std::max(0.0f, 1.0f - std::sqrt(u * u + v * v));
            px[y * (s->pitch / 4) + x] = SDL_MapRGBA(s->format, 255, uint8_t(200 + x % 50), 255, uint8_t(a * 255));
        }
    return s;
}

struct raster_case {
    const char* what;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    bool textured;
    bool additive;
    SDL_Rect clip;  // w == 0: none
};

SDL_Vertex vtx(float x, float y, SDL_Color c, float u = 0, float v = 0) { return {{x, y}, c, {u, v}}; }

TEST(SoftRaster, TrianglesLookAsSdlDrawsThemButForTheirEdges) {
    const SDL_Color gold{255, 210, 63, 217}, clear{255, 210, 63, 0}, rain{226, 241, 255, 150};
    const raster_case cases[] = {
        // A speed line: a long wedge from beyond the corner, fading to its tip.
        {"wedge with a fading tip", {vtx(150, 110, clear), vtx(-200, -300, gold), vtx(-160, -330, gold)}, {}, false, false, {}},
        // A rain streak: a turned quad of a textured, tinted shape.
        {"turned textured quad",
         {vtx(100, 60, rain, 0.02f, 0.02f), vtx(190, 100, rain, 0.98f, 0.02f), vtx(180, 122, rain, 0.98f, 0.98f),
          vtx(90, 82, rain, 0.02f, 0.98f)},
         {0, 1, 2, 0, 2, 3},
         true,
         false,
         {}},
        {"added, with colours that differ per corner",
         {vtx(20, 200, {255, 0, 0, 255}, 0, 1), vtx(160, 150, {0, 255, 0, 128}, 1, 1), vtx(60, 120, {0, 0, 255, 60}, 0.5f, 0)},
         {},
         true,
         true,
         {}},
        {"clipped, and across the bottom edge", {vtx(200, 100, gold), vtx(330, 260, gold), vtx(250, 300, rain)}, {}, false, false,
         {210, 110, 80, 100}},
    };
    SDL_Surface* tex = spot(64);
    for (const raster_case& c : cases) {
        SCOPED_TRACE(c.what);
        soft_test::outputs o;
        SDL_Renderer* r = o.sdl;
        ASSERT_NE(r, nullptr);
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, c.textured ? tex : nullptr);
        if (!c.textured) {
            SDL_Surface* white = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
            *static_cast<uint32_t*>(white->pixels) = 0xffffffffu;
            t = SDL_CreateTextureFromSurface(r, white);
            SDL_FreeSurface(white);
        }
        const SDL_BlendMode mode = c.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        SDL_SetTextureBlendMode(t, mode);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
        if (c.clip.w) SDL_RenderSetClipRect(r, &c.clip);
        const int* ix = c.indices.empty() ? nullptr : c.indices.data();
        ASSERT_EQ(SDL_RenderGeometry(r, t, c.vertices.data(), int(c.vertices.size()), ix, int(c.indices.size())), 0);
        SDL_RenderFlush(r);

        pb::soft::target out = o.target();
        if (c.clip.w) out.clip_x0 = c.clip.x, out.clip_y0 = c.clip.y, out.clip_x1 = c.clip.x + c.clip.w, out.clip_y1 = c.clip.y + c.clip.h;
        const pb::soft::texture_pixels tp{static_cast<const uint32_t*>(tex->pixels), tex->pitch / 4, tex->w, tex->h};
        pb::soft::draw_triangles(out, c.textured ? &tp : nullptr, c.vertices.data(), int(c.vertices.size()), ix,
                                 int(c.indices.size()), c.additive ? pb::soft::blend::add : pb::soft::blend::blend);

        // A pixel whose four neighbours SDL drew as it drew the pixel itself
        // lies inside; only pixels on an edge may differ.
        int drawn = 0, inside_off = 0, edge_off = 0;
        const auto touched = [&](int x, int y) { return o.sdl_at(y * k_w + x) != o.plain_at(y * k_w + x); };
        for (int y = 1; y + 1 < k_h; ++y)
            for (int x = 1; x + 1 < k_w; ++x) {
                const int i = y * k_w + x;
                const bool by_sdl = touched(x, y);
                drawn += by_sdl;
                const int gap = channel_gap(o.sdl_at(i), o.own_at(i));
                if (gap <= 2) continue;
                const bool inner = by_sdl && touched(x - 1, y) && touched(x + 1, y) && touched(x, y - 1) && touched(x, y + 1);
                // Inside, SDL samples from texture coordinates it snaps to whole
                // texels at the corners: the two may differ by the step to a
                // neighbouring texel (this texture's is at most 17), no more.
                if (inner && gap > 24) ++inside_off;
                else if (!inner) ++edge_off;
            }
        EXPECT_GT(drawn, 300) << "SDL drew the triangles";
        EXPECT_EQ(inside_off, 0) << "pixels inside that differ";
        EXPECT_LE(edge_off, drawn / 4 + 40) << "edge pixels that differ, of " << drawn;
        SDL_DestroyTexture(t);
    }
    SDL_FreeSurface(tex);
}

// Where SSE2 is there, draw_triangles works four pixels at a time, with its
// own handling of a span's last pixels, of a clip's edges and of clear
// texels; it must write exactly what the pixel-at-a-time path writes.
struct lcg {
    uint32_t state;
    uint32_t next() { return state = state * 1664525u + 1013904223u; }
    float in(float lo, float hi) { return lo + (hi - lo) * float(next() >> 8) / 16777216.0f; }
    uint8_t byte() { return uint8_t(next() >> 24); }
};

struct wide_case {
    const char* what;
    bool alpha_target;
    int tex_size;  // 0: untextured; 300: more texels than 16 bits can count
    pb::soft::blend mode;
    SDL_Rect clip;
};

TEST(SoftRaster, FourAtATimeWritesWhatOneAtATimeWrites) {
    constexpr int w = 96, h = 80;  // the last pixel is the buffer's last: nothing may be read past it
    const auto blend = pb::soft::blend::blend, add = pb::soft::blend::add;
    const wide_case cases[] = {
        {"untextured, blended", false, 0, blend, {0, 0, w, h}},
        {"untextured, blended over alpha", true, 0, blend, {0, 0, w, h}},
        {"untextured, added", false, 0, add, {0, 0, w, h}},
        {"textured, blended", false, 48, blend, {0, 0, w, h}},
        {"textured, blended over alpha", true, 48, blend, {0, 0, w, h}},
        {"textured, added over alpha", true, 48, add, {0, 0, w, h}},
        {"a large texture", true, 300, blend, {0, 0, w, h}},
        {"clipped inside", true, 48, blend, {7, 5, 41, 30}},
        {"a clip three wide", true, 48, blend, {20, 0, 3, h}},
        {"a clip one wide", false, 0, add, {w - 1, 0, 1, h}},
    };
    lcg rng{12345};
    for (const wide_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Texels of every alpha, a quarter of them clear.
        std::vector<uint32_t> texels(size_t(c.tex_size) * size_t(c.tex_size));
        for (uint32_t& p : texels) p = (rng.next() & 0x00ffffffu) | (rng.next() % 4 == 0 ? 0u : uint32_t(rng.byte()) << 24);
        const pb::soft::texture_pixels tex{texels.data(), c.tex_size, c.tex_size, c.tex_size};
        const pb::soft::texture_pixels* tp = c.tex_size ? &tex : nullptr;

        std::vector<SDL_Vertex> v;
        const auto colour = [&](int kind, SDL_Color base) {
            // 0: one colour, 1: one colour of varying alpha, 2: all varying
            if (kind == 0) return base;
            if (kind == 1) return SDL_Color{base.r, base.g, base.b, rng.byte()};
            return SDL_Color{rng.byte(), rng.byte(), rng.byte(), rng.byte()};
        };
        for (int i = 0; i < 240; ++i) {
            const int kind = i % 3;
            const SDL_Color base{rng.byte(), rng.byte(), rng.byte(), uint8_t(rng.byte() | 1)};
            // Small triangles for every span length, some across the target's edges,
            // with texture coordinates a little beyond the texture.
            const float x = rng.in(-8, w + 8), y = rng.in(-8, h + 8), size = i < 40 ? 3.0f : i < 160 ? 14.0f : 40.0f;
            for (int k = 0; k < 3; ++k)
                v.push_back({{x + rng.in(-size, size), y + rng.in(-size, size)}, colour(kind, base),
                             {rng.in(-0.1f, 1.1f), rng.in(-0.1f, 1.1f)}});
        }
        // A wedge whose rows run 1, 2, 3 ... pixels to the target's right edge.
        const SDL_Color gold{255, 210, 63, 200};
        v.push_back({{float(w), float(h - 24)}, gold, {0, 0}});
        v.push_back({{float(w), float(h)}, gold, {1, 1}});
        v.push_back({{float(w - 24), float(h)}, {255, 210, 63, 0}, {0, 1}});

        std::vector<uint32_t> was(size_t(w) * h);
        for (uint32_t& p : was) p = rng.next();
        std::vector<uint32_t> wide = was, one = was;
        pb::soft::target t{wide.data(), w, w, h, c.clip.x, c.clip.y, c.clip.x + c.clip.w, c.clip.y + c.clip.h, c.alpha_target, {}};
        pb::soft::draw_triangles(t, tp, v.data(), int(v.size()), nullptr, 0, c.mode);
        t.pixels = one.data();
        pb::soft::draw_triangles_one_at_a_time(t, tp, v.data(), int(v.size()), nullptr, 0, c.mode);

        int drawn = 0, differ = 0, first = -1;
        for (size_t i = 0; i < wide.size(); ++i) {
            drawn += one[i] != was[i];
            if (wide[i] != one[i]) differ += 1, first = first < 0 ? int(i) : first;
        }
        EXPECT_GT(drawn, c.clip.w * c.clip.h / 4) << "pixels drawn";
        EXPECT_EQ(differ, 0) << "pixels that differ; the first at x " << first % w << ", y " << first / w;
    }
}

}  // namespace
