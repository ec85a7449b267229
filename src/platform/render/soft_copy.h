#pragma once
// Copies of pictures and fills drawn straight into 32-bit pixels, for SDL's software
// renderer: SDL blends a tinted, faded or scaled copy one channel at a time
// through its generic blitter. These blend four pixels at once, scale by
// sampling the nearest texel as SDL does, and skip runs of clear texels. The
// arithmetic is SDL's (modulate, then blend), with /256 where SDL has /255.
#include <SDL_rect.h>
#include <SDL_pixels.h>

#include "platform/render/soft_raster.h"

namespace pb::soft {

// How a copy lands: set as it is (opaque pictures), blended over what is
// there, or added to it (glows).
enum class copy_mode { set, blend, add };

// The `src` part of `tex` to the whole-pixel rectangle `dst` of `t`, scaled
// when their sizes differ; each texel's channels times `mod`'s (`mod.a` its
// alpha).
// `t.channels` says where red, green and blue sit in both; alpha is the top
// byte. False, drawing nothing, for a layout or a `src` outside `tex` that it
// does not handle (SDL then draws the copy).
bool copy(const target& t, const texture_pixels& tex, SDL_Rect src, SDL_Rect dst, SDL_Color mod, copy_mode mode);

// The whole-pixel rectangle `r` of `t` filled with `c`: blended over what is
// there (by `c.a`), or set.
void fill(const target& t, SDL_Rect r, SDL_Color c, bool blended);

}  // namespace pb::soft
