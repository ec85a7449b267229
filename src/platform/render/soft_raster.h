#pragma once
// Triangles drawn straight into 32-bit pixels, for SDL's software renderer:
// SDL walks every pixel of a triangle's bounding box through its generic
// per-pixel blitter, so a long thin wedge or a turned streak costs its whole
// box. These walk each row's covered span only. The colour arithmetic is
// SDL's (modulate, premultiply, then blend or add, in whole bytes, dividing
// by 256 where SDL divides by 255), so a triangle looks as SDL draws it but for
// pixels on its edges. Where SSE2 is there (every x86-64), four pixels at a
// time, with the same results as a pixel at a time.
#include <cstdint>

struct SDL_Vertex;

namespace pb::soft {

// Where the channels sit in a 32-bit pixel (bit shifts), shared by the
// target and the texture.
struct layout {
    int r = 16, g = 8, b = 0, a = 24;
};
// Whether triangles can be drawn in that layout: red, green and blue in the
// low three bytes, alpha (or nothing) in the top one.
bool usable(const layout& ch);

// Pixels to draw into: the rows `pitch` pixels apart; only the clip's
// pixels are written. `alpha`: the target keeps an alpha channel.
struct target {
    uint32_t* pixels = nullptr;
    int pitch = 0;
    int w = 0, h = 0;
    int clip_x0 = 0, clip_y0 = 0, clip_x1 = 0, clip_y1 = 0;  // [x0, x1) x [y0, y1)
    bool alpha = false;
    layout channels;
};

// A texture's pixels, in the target's layout with alpha; sampled at the
// nearest texel, as SDL's software renderer samples its triangles.
struct texture_pixels {
    const uint32_t* pixels = nullptr;
    int pitch = 0;
    int w = 0, h = 0;
};

enum class blend { blend, add };

// Triangles of `vertices` (three `indices` each, or the vertices in threes
// when `indices` is null), their colours interpolated and modulating the
// texture (white without one), blended into `t`.
void draw_triangles(const target& t, const texture_pixels* tex, const SDL_Vertex* vertices, int vertex_count,
                    const int* indices, int index_count, blend mode);

// The same a pixel at a time: what draw_triangles does on CPUs without SSE2,
// kept callable everywhere so tests can hold the two to the same pixels.
void draw_triangles_one_at_a_time(const target& t, const texture_pixels* tex, const SDL_Vertex* vertices,
                                  int vertex_count, const int* indices, int index_count, blend mode);

}  // namespace pb::soft
