#include "platform/render/soft_raster.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace pb::soft {
namespace {

// A plane over the triangle: the value at (x, y) is at + dx * x + dy * y.
struct plane {
    float at = 0, dx = 0, dy = 0;
};

struct rgba {
    unsigned r, g, b, a;
};

// Channels sit in bytes 0, 1 and 2 (in whichever order the layout puts red,
// green and blue: the arithmetic is the same for each), alpha in byte 3. A
// weight of 0..255 becomes 0..256, so a shift divides and 255 keeps all.
inline unsigned weight(unsigned a) { return a + (a >> 7); }

// `c`: the source colour (bytes 0..2), already modulated; `a` its alpha.
template <bool Add, bool Alpha>
inline void put(uint32_t& d, uint32_t c, unsigned a) {
    const unsigned k = weight(a);
    const uint32_t was = d;
    uint32_t out;
    if constexpr (Add) {
        const uint32_t rb = (((c & 0xff00ffu) * k) >> 8) & 0xff00ffu, g = (((c & 0xff00u) * k) >> 8) & 0xff00u;
        uint32_t sum_rb = (was & 0xff00ffu) + rb, sum_g = (was & 0xff00u) + g;
        sum_rb |= (sum_rb & 0x1000100u) - ((sum_rb & 0x1000100u) >> 8);  // saturate each byte that overflowed
        sum_g |= (sum_g & 0x10000u) - ((sum_g & 0x10000u) >> 8);
        out = (sum_rb & 0xff00ffu) | (sum_g & 0xff00u) | (was & 0xff000000u);
    } else {
        const uint32_t rb = ((c & 0xff00ffu) * k + (was & 0xff00ffu) * (256 - k)) >> 8;
        const uint32_t g = ((c & 0xff00u) * k + (was & 0xff00u) * (256 - k)) >> 8;
        out = (rb & 0xff00ffu) | (g & 0xff00u);
        if constexpr (Alpha) {
            const unsigned da = was >> 24;
            out |= (a + (((255 - a) * da) >> 8)) << 24;
        } else {
            out |= was & 0xff000000u;  // the unused byte as it was
        }
    }
    d = out;
}

// Each byte of `p` (0..2) times the weight of the same byte of `m`.
inline uint32_t modulate(uint32_t p, uint32_t m) {
    return (((p & 255u) * weight(m & 255u)) >> 8) | (((((p >> 8) & 255u) * weight((m >> 8) & 255u)) >> 8) << 8) |
           (((((p >> 16) & 255u) * weight((m >> 16) & 255u)) >> 8) << 16);
}

// ceil for values well inside int's range, without a call into libm.
inline int ceil_of(float v) {
    const int i = int(v);
    return i + (float(i) < v);
}

inline unsigned byte_of(float v) {
    return v <= 0.0f ? 0u : v >= 255.0f ? 255u : unsigned(v);
}

struct triangle {
    float x[3], y[3];
    plane u, v;
    plane c[4];            // bytes 0..2 and alpha, when the colour varies
    uint32_t colour = 0;   // bytes 0..2, when uniform
    unsigned alpha = 0;
    bool white = false;    // a uniform colour of full white: no modulation
};

// Uniform: one colour; Fading: one colour whose alpha alone varies; else all vary.
template <bool Tex, bool Uniform, bool Add, bool Alpha, bool Fading = false>
void fill(const target& t, const texture_pixels* tex, const triangle& tri, float area) {
    const float s = area > 0.0f ? 1.0f : -1.0f;
    const float ymin = std::min({tri.y[0], tri.y[1], tri.y[2]}), ymax = std::max({tri.y[0], tri.y[1], tri.y[2]});
    const int row0 = std::max(t.clip_y0, ceil_of(std::max(ymin, float(t.clip_y0)) - 0.5f));
    const int row1 = std::min(t.clip_y1, ceil_of(std::min(ymax, float(t.clip_y1)) - 0.5f));
    // Each edge, as A * x + B(y) >= 0 inside, bounds x on one side by
    // at + dy * y (a left bound where A > 0, a right one where A < 0); a
    // level edge (A = 0) keeps the rows where B(y) >= 0 and bounds no x.
    struct bound {
        float at, dy;
    };
    bound left[3], right[3], level[3];
    int lefts = 0, rights = 0, levels = 0;
    for (int e = 0; e < 3; ++e) {
        const int n = (e + 1) % 3;
        const float px = tri.x[e], py = tri.y[e], qx = tri.x[n], qy = tri.y[n];
        const float A = -s * (qy - py), Bdy = s * (qx - px), B0 = s * ((qx - px) * (-py) + (qy - py) * px);
        if (A > 0.0f) left[lefts++] = {-B0 / A, -Bdy / A};
        else if (A < 0.0f) right[rights++] = {-B0 / A, -Bdy / A};
        else level[levels++] = {B0, Bdy};
    }
    for (int row = row0; row < row1; ++row) {
        const float yc = float(row) + 0.5f;
        float lo = float(t.clip_x0), hi = float(t.clip_x1);
        bool empty = false;
        for (int i = 0; i < lefts; ++i) lo = std::max(lo, left[i].at + left[i].dy * yc);
        for (int i = 0; i < rights; ++i) hi = std::min(hi, right[i].at + right[i].dy * yc);
        for (int i = 0; i < levels; ++i) empty = empty || level[i].at + level[i].dy * yc < 0.0f;
        if (empty || !(hi > lo)) continue;
        // Pixels whose centres lie in [lo, hi).
        const int x0 = std::max(t.clip_x0, ceil_of(lo - 0.5f));
        const int x1 = std::min(t.clip_x1, ceil_of(hi - 0.5f));
        if (x1 <= x0) continue;
        uint32_t* out = t.pixels + size_t(row) * size_t(t.pitch);
        const float xc = float(x0) + 0.5f;
        float u = 0, v = 0, c[4] = {};
        if constexpr (Tex) {
            u = tri.u.at + tri.u.dx * xc + tri.u.dy * yc;
            v = tri.v.at + tri.v.dx * xc + tri.v.dy * yc;
        }
        if constexpr (Fading) c[3] = tri.c[3].at + tri.c[3].dx * xc + tri.c[3].dy * yc;
        else if constexpr (!Uniform)
            for (int k = 0; k < 4; ++k) c[k] = tri.c[k].at + tri.c[k].dx * xc + tri.c[k].dy * yc;
        for (int x = x0; x < x1; ++x) {
            uint32_t colour;
            unsigned a;
            if constexpr (Fading) {
                colour = tri.colour;
                a = byte_of(c[3]);
                c[3] += tri.c[3].dx;
            } else if constexpr (Uniform) {
                colour = tri.colour;
                a = tri.alpha;
            } else {
                colour = byte_of(c[0]) | (byte_of(c[1]) << 8) | (byte_of(c[2]) << 16);
                a = byte_of(c[3]);
                for (int k = 0; k < 4; ++k) c[k] += tri.c[k].dx;
            }
            if constexpr (Tex) {
                const int tx = std::clamp(int(u), 0, tex->w - 1), ty = std::clamp(int(v), 0, tex->h - 1);
                u += tri.u.dx;
                v += tri.v.dx;
                const uint32_t p = tex->pixels[size_t(ty) * size_t(tex->pitch) + size_t(tx)];
                const unsigned ta = p >> 24;
                if (ta == 0) continue;
                if (Uniform && tri.white) colour = p;
                else colour = modulate(p, colour);
                a = (ta * weight(a)) >> 8;
            }
            if (a == 0) continue;
            put<Add, Alpha>(out[x], colour, a);
        }
    }
}

plane plane_of(const triangle& tri, float q0, float q1, float q2, float inv_area) {
    const float dx1 = tri.x[1] - tri.x[0], dy1 = tri.y[1] - tri.y[0];
    const float dx2 = tri.x[2] - tri.x[0], dy2 = tri.y[2] - tri.y[0];
    plane p;
    p.dx = ((q1 - q0) * dy2 - (q2 - q0) * dy1) * inv_area;
    p.dy = ((q2 - q0) * dx1 - (q1 - q0) * dx2) * inv_area;
    p.at = q0 - p.dx * tri.x[0] - p.dy * tri.y[0];
    return p;
}

uint32_t pack(const SDL_Color& c, const layout& ch) {
    return (uint32_t(c.r) << ch.r) | (uint32_t(c.g) << ch.g) | (uint32_t(c.b) << ch.b);
}

template <bool Tex, bool Add, bool Alpha>
void draw_one(const target& t, const texture_pixels* tex, const SDL_Vertex* v[3]) {
    const layout& ch = t.channels;
    triangle tri;
    for (int i = 0; i < 3; ++i) {
        tri.x[i] = v[i]->position.x;
        tri.y[i] = v[i]->position.y;
        if (!std::isfinite(tri.x[i]) || !std::isfinite(tri.y[i])) return;
    }
    const float area = (tri.x[1] - tri.x[0]) * (tri.y[2] - tri.y[0]) - (tri.x[2] - tri.x[0]) * (tri.y[1] - tri.y[0]);
    if (!(std::fabs(area) > 1e-6f)) return;
    const float inv = 1.0f / area;
    if constexpr (Tex) {
        tri.u = plane_of(tri, v[0]->tex_coord.x * float(tex->w), v[1]->tex_coord.x * float(tex->w),
                         v[2]->tex_coord.x * float(tex->w), inv);
        tri.v = plane_of(tri, v[0]->tex_coord.y * float(tex->h), v[1]->tex_coord.y * float(tex->h),
                         v[2]->tex_coord.y * float(tex->h), inv);
    }
    const SDL_Color* c[3] = {&v[0]->color, &v[1]->color, &v[2]->color};
    const bool uniform = c[0]->r == c[1]->r && c[0]->r == c[2]->r && c[0]->g == c[1]->g && c[0]->g == c[2]->g &&
                         c[0]->b == c[1]->b && c[0]->b == c[2]->b && c[0]->a == c[1]->a && c[0]->a == c[2]->a;
    if (uniform) {
        if (c[0]->a == 0) return;
        tri.colour = pack(*c[0], ch);
        tri.alpha = c[0]->a;
        tri.white = c[0]->r == 255 && c[0]->g == 255 && c[0]->b == 255;
        fill<Tex, true, Add, Alpha>(t, tex, tri, area);
        return;
    }
    tri.c[3] = plane_of(tri, c[0]->a, c[1]->a, c[2]->a, inv);
    if (c[0]->r == c[1]->r && c[0]->r == c[2]->r && c[0]->g == c[1]->g && c[0]->g == c[2]->g && c[0]->b == c[1]->b &&
        c[0]->b == c[2]->b) {
        tri.colour = pack(*c[0], ch);
        fill<Tex, false, Add, Alpha, true>(t, tex, tri, area);
        return;
    }
    // The planes in byte order: the byte red sits in gets red's plane.
    for (int k = 0; k < 3; ++k) {
        const int shift = k == 0 ? ch.r : k == 1 ? ch.g : ch.b;
        const auto part = [&](const SDL_Color& col) { return float(k == 0 ? col.r : k == 1 ? col.g : col.b); };
        tri.c[shift / 8] = plane_of(tri, part(*c[0]), part(*c[1]), part(*c[2]), inv);
    }
    fill<Tex, false, Add, Alpha>(t, tex, tri, area);
}

template <bool Tex, bool Add, bool Alpha>
void draw_all(const target& t, const texture_pixels* tex, const SDL_Vertex* vertices, int vertex_count,
              const int* indices, int index_count) {
    const int n = indices ? index_count : vertex_count;
    for (int i = 0; i + 2 < n; i += 3) {
        const SDL_Vertex* v[3];
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
            const int at = indices ? indices[i + k] : i + k;
            ok = ok && at >= 0 && at < vertex_count;
            v[k] = ok ? &vertices[at] : nullptr;
        }
        if (ok) draw_one<Tex, Add, Alpha>(t, tex, v);
    }
}

}  // namespace

bool usable(const layout& ch) {
    const auto byte = [](int shift) { return shift == 0 || shift == 8 || shift == 16; };
    return ch.a == 24 && byte(ch.r) && byte(ch.g) && byte(ch.b) && ch.r != ch.g && ch.r != ch.b && ch.g != ch.b;
}

void draw_triangles(const target& t, const texture_pixels* tex, const SDL_Vertex* vertices, int vertex_count,
                    const int* indices, int index_count, blend mode) {
    if (!t.pixels || !vertices || t.clip_x1 <= t.clip_x0 || t.clip_y1 <= t.clip_y0) return;
    if (tex && (!tex->pixels || tex->w <= 0 || tex->h <= 0)) return;
    if (!usable(t.channels)) return;
    const bool add = mode == blend::add;
#define PB_SOFT_DRAW(T, A, L) draw_all<T, A, L>(t, tex, vertices, vertex_count, indices, index_count)
    if (tex) {
        if (add) t.alpha ? PB_SOFT_DRAW(true, true, true) : PB_SOFT_DRAW(true, true, false);
        else t.alpha ? PB_SOFT_DRAW(true, false, true) : PB_SOFT_DRAW(true, false, false);
    } else {
        if (add) t.alpha ? PB_SOFT_DRAW(false, true, true) : PB_SOFT_DRAW(false, true, false);
        else t.alpha ? PB_SOFT_DRAW(false, false, true) : PB_SOFT_DRAW(false, false, false);
    }
#undef PB_SOFT_DRAW
}

}  // namespace pb::soft
