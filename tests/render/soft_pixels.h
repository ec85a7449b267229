#pragma once
// Two outputs of the same size over the same background, for comparing the
// game's own drawing (into `own`) with SDL's software renderer drawing the
// same thing (through `sdl`, into `by_sdl`).
#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "platform/render/soft_raster.h"

namespace soft_test {

constexpr int k_w = 320, k_h = 240;

inline void background(SDL_Surface* s) {
    auto* px = static_cast<uint32_t*>(s->pixels);
    for (int y = 0; y < k_h; ++y)
        for (int x = 0; x < k_w; ++x) px[y * (s->pitch / 4) + x] = SDL_MapRGB(s->format, uint8_t(x), uint8_t(y), 90);
}

// The largest difference of a colour channel between two pixels.
inline int channel_gap(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
    return worst;
}

struct outputs {
    SDL_Surface* by_sdl = SDL_CreateRGBSurfaceWithFormat(0, k_w, k_h, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* own = SDL_CreateRGBSurfaceWithFormat(0, k_w, k_h, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* plain = SDL_CreateRGBSurfaceWithFormat(0, k_w, k_h, 32, SDL_PIXELFORMAT_RGB888);  // the background alone
    SDL_Renderer* sdl = nullptr;
    outputs() {
        background(by_sdl);
        background(own);
        background(plain);
        sdl = SDL_CreateSoftwareRenderer(by_sdl);
    }
    ~outputs() {
        if (sdl) SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(plain);
        SDL_FreeSurface(own);
        SDL_FreeSurface(by_sdl);
    }
    outputs(const outputs&) = delete;
    outputs& operator=(const outputs&) = delete;
    pb::soft::target target() const {
        return {static_cast<uint32_t*>(own->pixels), own->pitch / 4, k_w, k_h, 0, 0, k_w, k_h, false, {}};
    }
    uint32_t sdl_at(int i) const { return static_cast<const uint32_t*>(by_sdl->pixels)[i]; }
    uint32_t own_at(int i) const { return static_cast<const uint32_t*>(own->pixels)[i]; }
    uint32_t plain_at(int i) const { return static_cast<const uint32_t*>(plain->pixels)[i]; }
};

}  // namespace soft_test
