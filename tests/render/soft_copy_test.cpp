// The game's own blitter against SDL's software renderer copying the same
// picture into the same pixels: the same up to rounding (/256 for /255), and
// for a scaled copy up to a texel's step where the two sample a column apart.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/render/soft_copy.h"
#include "render/soft_pixels.h"

namespace {

using soft_test::channel_gap;
using soft_test::k_h;
using soft_test::k_w;

// A picture with every kind of texel: clear, opaque and half-clear, in
// colours that change from texel to texel.
SDL_Surface* picture() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 61, 47, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* px = static_cast<uint32_t*>(s->pixels);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const uint8_t a = x < 8 ? 0 : x < 30 ? 255 : uint8_t((x * 9 + y * 5) % 256);
            px[y * (s->pitch / 4) + x] = SDL_MapRGBA(s->format, uint8_t(x * 4), uint8_t(y * 5), uint8_t(255 - x * 3), a);
        }
    return s;
}

TEST(SoftCopy, CopiesLookAsSdlCopiesThem) {
    struct copy_case {
        const char* what;
        SDL_Rect src, dst;
        SDL_Color mod;
        pb::soft::copy_mode mode;
        int most;  // the largest channel difference allowed
    };
    const copy_case cases[] = {
        {"blended", {0, 0, 61, 47}, {40, 30, 61, 47}, {255, 255, 255, 255}, pb::soft::copy_mode::blend, 2},
        {"tinted and faded", {0, 0, 61, 47}, {40, 30, 61, 47}, {255, 128, 40, 150}, pb::soft::copy_mode::blend, 2},
        {"part of the picture, across the top left corner", {10, 5, 40, 30}, {-12, -9, 40, 30}, {200, 255, 255, 255}, pb::soft::copy_mode::blend, 2},
        {"across the bottom right corner", {0, 0, 61, 47}, {290, 220, 61, 47}, {255, 255, 255, 255}, pb::soft::copy_mode::blend, 2},
        {"opaque, tinted", {0, 0, 61, 47}, {100, 100, 61, 47}, {120, 255, 60, 255}, pb::soft::copy_mode::set, 2},
        {"added, tinted and faded", {0, 0, 61, 47}, {200, 60, 61, 47}, {255, 180, 90, 170}, pb::soft::copy_mode::add, 2},
        {"scaled up", {0, 0, 61, 47}, {20, 20, 150, 101}, {255, 255, 255, 255}, pb::soft::copy_mode::blend, 60},
        {"scaled down, tinted, across the left edge", {0, 0, 61, 47}, {-10, 150, 33, 30}, {90, 200, 255, 200}, pb::soft::copy_mode::blend, 60},
    };
    SDL_Surface* pic = picture();
    for (const copy_case& c : cases) {
        SCOPED_TRACE(c.what);
        soft_test::outputs o;
        SDL_Renderer* r = o.sdl;
        ASSERT_NE(r, nullptr);
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, pic);
        SDL_SetTextureBlendMode(t, c.mode == pb::soft::copy_mode::blend ? SDL_BLENDMODE_BLEND
                                   : c.mode == pb::soft::copy_mode::add ? SDL_BLENDMODE_ADD
                                                                        : SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
        SDL_SetTextureColorMod(t, c.mod.r, c.mod.g, c.mod.b);
        SDL_SetTextureAlphaMod(t, c.mod.a);
        ASSERT_EQ(SDL_RenderCopy(r, t, &c.src, &c.dst), 0);
        SDL_RenderFlush(r);

        const pb::soft::texture_pixels tp{static_cast<const uint32_t*>(pic->pixels), pic->pitch / 4, pic->w, pic->h};
        ASSERT_TRUE(pb::soft::copy(o.target(), tp, c.src, c.dst, c.mod, c.mode));

        int worst = 0, changed = 0, off = 0;
        for (int i = 0; i < k_w * k_h; ++i) {
            changed += o.sdl_at(i) != o.plain_at(i);
            const int gap = channel_gap(o.sdl_at(i), o.own_at(i));
            worst = std::max(worst, gap);
            off += gap > 2;
        }
        EXPECT_GT(changed, 300) << "SDL drew the copy";
        EXPECT_LE(worst, c.most);
        // A scaled copy may sample a neighbouring column or row here and there, no more.
        EXPECT_LE(off, changed / 10);
        SDL_DestroyTexture(t);
    }
    SDL_FreeSurface(pic);
}

// Fills: a wash over part of the picture, one across an edge, a set one.
TEST(SoftCopy, FillsLookAsSdlFillsThem) {
    struct fill_case {
        SDL_Rect r;
        SDL_Color c;
        bool blended;
    };
    const fill_case cases[] = {
        {{10, 20, 133, 71}, {43, 58, 85, 110}, true},
        {{-50, 200, 500, 90}, {238, 245, 255, 30}, true},
        {{30, 30, 7, 9}, {255, 74, 61, 255}, false},
    };
    for (const fill_case& c : cases) {
        soft_test::outputs o;
        ASSERT_NE(o.sdl, nullptr);
        SDL_SetRenderDrawBlendMode(o.sdl, c.blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(o.sdl, c.c.r, c.c.g, c.c.b, c.c.a);
        SDL_RenderFillRect(o.sdl, &c.r);
        SDL_RenderFlush(o.sdl);
        pb::soft::fill(o.target(), c.r, c.c, c.blended);
        int worst = 0;
        for (int i = 0; i < k_w * k_h; ++i) worst = std::max(worst, channel_gap(o.sdl_at(i), o.own_at(i)));
        EXPECT_LE(worst, 2) << "rectangle " << c.r.x << " " << c.r.y;
    }
}

}  // namespace
