#include "platform/render/soft_raster.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// A plane's value as a byte, clamped (NaN becomes 0, as in the SSE2 path).
inline unsigned byte_of(float v) {
    return v > 0.0f ? (v < 255.0f ? unsigned(v) : 255u) : 0u;
}

struct triangle {
    float x[3], y[3];
    plane u, v;
    plane c[4];            // bytes 0..2 and alpha, when the colour varies
    uint32_t colour = 0;   // bytes 0..2, when uniform
    unsigned alpha = 0;
    bool white = false;    // a uniform colour of full white: no modulation
};

// Where a row's span starts: the texture coordinates and the colour planes
// at its first pixel's centre. Pixel i of the span is at `at + dx * i`
// (not a running sum), so every path samples the same places.
// Only the fields the triangle's kind uses are set.
struct span_start {
    float u, v, c[4];
};

// One span of `n` pixels from `out`, a pixel at a time. The triangle's
// values are held here: a pixel store could reach its colour, which would
// then be loaded again for every pixel.
template <bool Tex, bool Uniform, bool Add, bool Alpha, bool Fading>
void span_scalar(uint32_t* out, int n, const triangle& tri, const texture_pixels* tex, const span_start& at) {
    const uint32_t tri_colour = tri.colour;
    const unsigned tri_alpha = tri.alpha;
    const bool white = tri.white;
    const float du = tri.u.dx, dv = tri.v.dx, dc[4] = {tri.c[0].dx, tri.c[1].dx, tri.c[2].dx, tri.c[3].dx};
    const uint32_t* const texels = Tex ? tex->pixels : nullptr;
    const size_t pitch = Tex ? size_t(tex->pitch) : 0;
    const float u_max = Tex ? float(tex->w - 1) : 0.0f, v_max = Tex ? float(tex->h - 1) : 0.0f;
    float fi = 0.0f;  // i as a float, counted (whole numbers, exact)
    for (int i = 0; i < n; ++i, fi += 1.0f) {
        uint32_t colour;
        unsigned a;
        if constexpr (Fading) {
            colour = tri_colour;
            a = byte_of(at.c[3] + dc[3] * fi);
        } else if constexpr (Uniform) {
            colour = tri_colour;
            a = tri_alpha;
        } else {
            unsigned b[4];
            for (int k = 0; k < 4; ++k) b[k] = byte_of(at.c[k] + dc[k] * fi);
            colour = b[0] | (b[1] << 8) | (b[2] << 16);
            a = b[3];
        }
        if constexpr (Tex) {
            // Clamped as floats before truncating, as the SSE2 path does.
            const float u = at.u + du * fi, v = at.v + dv * fi;
            const int tx = int(u > 0.0f ? std::min(u, u_max) : 0.0f);
            const int ty = int(v > 0.0f ? std::min(v, v_max) : 0.0f);
            const uint32_t p = texels[size_t(ty) * pitch + size_t(tx)];
            const unsigned ta = p >> 24;
            if (ta == 0) continue;
            if (Uniform && white) colour = p;
            else colour = modulate(p, colour);
            a = (ta * weight(a)) >> 8;
        }
        if (a == 0) continue;
        put<Add, Alpha>(out[i], colour, a);
    }
}

#if defined(__SSE2__)
// Four pixels at a time. Colours sit in 16-bit lanes, two pixels to a
// register and a byte to a lane; alphas and weights in 32-bit lanes, a
// pixel to a lane. A byte times a weight (at most 255 * 256) fits a 16-bit
// lane, so the arithmetic is the scalar one, lane by lane.
struct quad {
    __m128i lo, hi;  // pixels 0 and 1, pixels 2 and 3
};

inline quad widen(__m128i p) {
    const __m128i zero = _mm_setzero_si128();
    return {_mm_unpacklo_epi8(p, zero), _mm_unpackhi_epi8(p, zero)};
}

inline __m128i lane_weight(__m128i a) { return _mm_add_epi32(a, _mm_srli_epi32(a, 7)); }

// Four floats as bytes in 32-bit lanes, as byte_of does (max first, so NaN becomes 0).
inline __m128i bytes_of(__m128 v) {
    return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f)));
}

// Bytes 0..2 of four pixels from three channels of four (32-bit lanes).
inline quad from_channels(__m128i c0, __m128i c1, __m128i c2) {
    const __m128i c01 = _mm_packs_epi32(c0, c1), c2x = _mm_packs_epi32(c2, c2);
    const __m128i even = _mm_unpacklo_epi16(c01, c2x), odd = _mm_unpackhi_epi16(c01, c2x);
    return {_mm_unpacklo_epi16(even, odd), _mm_unpackhi_epi16(even, odd)};
}

// Two pixels' weights (32-bit lanes 0 and 1 of `k`, or 2 and 3 with High)
// in their colour lanes, 0 in their alpha lanes.
template <bool High>
inline __m128i spread(__m128i k) {
    const __m128i kk = High ? _mm_unpackhi_epi32(k, k) : _mm_unpacklo_epi32(k, k);
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(kk, 0x40), 0x40);
}

// `put` for four pixels `d`: `q` the source's bytes 0..2 (its alpha lanes
// unused), `a` the four alphas.
template <bool Add, bool Alpha>
inline __m128i put4(__m128i d, const quad& q, __m128i a) {
    const __m128i k = lane_weight(a);
    const quad was = widen(d);
    __m128i out;
    if constexpr (Add) {
        // The weights' alpha lanes are 0: the target's alpha byte stays.
        const __m128i k_lo = spread<false>(k), k_hi = spread<true>(k);
        out = _mm_packus_epi16(_mm_add_epi16(was.lo, _mm_srli_epi16(_mm_mullo_epi16(q.lo, k_lo), 8)),
                               _mm_add_epi16(was.hi, _mm_srli_epi16(_mm_mullo_epi16(q.hi, k_hi), 8)));
        return out;  // packing saturates each sum at 255
    } else {
        // (c * k + d * (256 - k)) / 256 as d + (c - d) * k / 256, the product
        // rounded down: the high half of (c - d) * 128 times 2k, both of
        // which fit 16 signed bits. A weight's alpha lane is 0, so the
        // target's alpha byte stays.
        const __m128i k2 = _mm_add_epi32(k, k);
        const auto mix = [](__m128i c, __m128i dst, __m128i twice_k) {
            return _mm_add_epi16(dst, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(c, dst), 7), twice_k));
        };
        out = _mm_packus_epi16(mix(q.lo, was.lo, spread<false>(k2)), mix(q.hi, was.hi, spread<true>(k2)));
    }
    if constexpr (Alpha && !Add) {
        // Alpha: a + (255 - a) * da / 256, except where a is 0 (the pixel stays).
        const __m128i da = _mm_srli_epi32(d, 24);
        const __m128i blended = _mm_add_epi32(a, _mm_srli_epi32(_mm_mullo_epi16(_mm_sub_epi32(_mm_set1_epi32(255), a), da), 8));
        const __m128i shows = _mm_andnot_si128(_mm_cmpeq_epi32(a, _mm_setzero_si128()), _mm_set1_epi32(int(0xff000000u)));
        out = _mm_or_si128(_mm_andnot_si128(shows, out), _mm_and_si128(shows, _mm_slli_epi32(blended, 24)));
    }
    return out;
}

// Spans four pixels at a time, for one triangle: what every span of it
// shares is set up once. Everything is held by value: a vector store may
// alias anything, and values behind a pointer would be loaded again after
// every store.
template <bool Tex, bool Uniform, bool Add, bool Alpha, bool Fading>
class wide_spans {
public:
    wide_spans(const triangle& tri, const texture_pixels* tex) {
        if constexpr (Uniform || Fading) {
            const quad c = widen(_mm_set1_epi32(int(tri.colour)));
            colour_ = c.lo;
            if constexpr (Tex) colour_ = _mm_add_epi16(colour_, _mm_srli_epi16(colour_, 7));  // weights, 0..256
            alpha_ = _mm_set1_epi32(int(Tex ? weight(tri.alpha) : tri.alpha));
        }
        for (int k = 0; k < 4; ++k) dc_[k] = _mm_set1_ps(tri.c[k].dx);
        if constexpr (Tex) {
            du_ = _mm_set1_ps(tri.u.dx);
            dv_ = _mm_set1_ps(tri.v.dx);
            u_max_ = _mm_set1_ps(float(tex->w - 1));
            v_max_ = _mm_set1_ps(float(tex->h - 1));
            small_ = tex->pitch < 32768 && int64_t(tex->pitch) * tex->h <= 65536;
            pitch_ = small_ ? _mm_set1_epi32(tex->pitch << 16 | 1) : _mm_set1_epi32(tex->pitch);
            texels_ = tex->pixels;
        }
    }

    // A span's first four pixels and its last four (or, for a span of four
    // or fewer, the four it is drawn with), worked out ahead: a texel's
    // place, its fetch and what is made of it form a long chain, and with
    // the fetches of a batch of rows issued before any blending the
    // processor has the next rows' work in hand while it waits.
    struct head {
        quad q[2];
        __m128i a[2];
        bool shows[2];
    };

    // Where the four pixels a span of one to four is drawn with start: x0,
    // or the clip's last four where x0 is nearer the clip's end, so nothing
    // outside the clip is read or written. A clip narrower than four pixels:
    // x0, the span loaded and stored by parts.
    static int window(int x0, int clip0, int clip1) { return clip1 - clip0 >= 4 ? std::min(x0, clip1 - 4) : x0; }

    void prepare(int x0, int x1, int clip0, int clip1, const span_start& at, head& h) const {
        const wide_spans k = *this;  // a local copy, which no store can reach
        const start s = k.start_of(at);
        const int n = x1 - x0;
        if (n > 4) {
            h.shows[0] = k.source(s, 0, h.q[0], h.a[0]);
            h.shows[1] = k.source(s, n - 4, h.q[1], h.a[1]);
        } else {
            h.shows[0] = k.source(s, window(x0, clip0, clip1) - x0, h.q[0], h.a[0]);
        }
    }

    // The span [x0, x1) of a row whose clip is [clip0, clip1), its head
    // prepared. Spans of more than four pixels: the first four and the last
    // four are blended before either is stored (they may share pixels, and
    // both then blend them as they were), so a span of up to eight takes no
    // further branch. Shorter ones: their four pixels, those outside the
    // span stored as they were.
    void finish(uint32_t* row, int x0, int x1, int clip0, int clip1, const span_start& at, const head& h) const {
        const wide_spans k = *this;
        const auto load = [](const uint32_t* d) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(d)); };
        const auto store = [](uint32_t* d, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v); };
        const int n = x1 - x0;
        uint32_t* out = row + x0;
        if (n > 4) {
            const int last = n - 4;
            const __m128i first_out = put4<Add, Alpha>(load(out), h.q[0], h.a[0]);
            const __m128i last_out = put4<Add, Alpha>(load(out + last), h.q[1], h.a[1]);
            if (last > 4) {
                // The groups between, four groups' fetches ahead of their blending.
                const start s = k.start_of(at);
                constexpr int k_ahead = 4;
                quad q[k_ahead];
                __m128i a[k_ahead];
                bool shows[k_ahead];
                for (int i = 4; i < last; i += 4 * k_ahead) {
                    const int groups = std::min(k_ahead, (last - i + 3) / 4);
                    for (int g = 0; g < groups; ++g) shows[g] = k.source(s, i + 4 * g, q[g], a[g]);
                    for (int g = 0; g < groups; ++g)
                        if (shows[g]) store(out + i + 4 * g, put4<Add, Alpha>(load(out + i + 4 * g), q[g], a[g]));
                }
            }
            if (h.shows[0]) store(out, first_out);
            if (h.shows[1]) store(out + last, last_out);
            return;
        }
        if (!h.shows[0]) return;
        if (clip1 - clip0 >= 4) {
            const int from = window(x0, clip0, clip1), skip = x0 - from;  // the span's first pixel is lane `skip`
            const __m128i lane = _mm_sub_epi32(_mm_set_epi32(3, 2, 1, 0), _mm_set1_epi32(skip));
            const __m128i in_span = _mm_and_si128(_mm_cmpgt_epi32(lane, _mm_set1_epi32(-1)),
                                                  _mm_cmplt_epi32(lane, _mm_set1_epi32(n)));
            const __m128i was = load(row + from), drawn = put4<Add, Alpha>(was, h.q[0], h.a[0]);
            store(row + from, _mm_or_si128(_mm_and_si128(in_span, drawn), _mm_andnot_si128(in_span, was)));
        } else if (n == 3) {
            const __m128i d = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(out)),
                                                 _mm_cvtsi32_si128(int(out[2])));
            const __m128i r = put4<Add, Alpha>(d, h.q[0], h.a[0]);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), r);
            out[2] = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(r, 8)));
        } else if (n == 2) {
            const __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(out));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), put4<Add, Alpha>(d, h.q[0], h.a[0]));
        } else {
            out[0] = uint32_t(_mm_cvtsi128_si32(put4<Add, Alpha>(_mm_cvtsi32_si128(int(out[0])), h.q[0], h.a[0])));
        }
    }

private:
    // A span's first pixel: texture coordinates and colour planes, in every lane.
    struct start {
        __m128 u, v, c[4];
    };

    static start start_of(const span_start& at) {
        start s{};
        if constexpr (Tex) {
            s.u = _mm_set1_ps(at.u);
            s.v = _mm_set1_ps(at.v);
        }
        if constexpr (Fading) s.c[3] = _mm_set1_ps(at.c[3]);
        else if constexpr (!Uniform)
            for (int c = 0; c < 4; ++c) s.c[c] = _mm_set1_ps(at.c[c]);
        return s;
    }

    // The source of pixels i..i+3 of a span: `q` bytes 0..2, `a` alphas.
    // False when all four are clear (a texture's empty parts, a fading
    // tip), to skip them.
    bool source(const start& s, int i, quad& q, __m128i& a) const {
        const __m128 fi = _mm_add_ps(_mm_set1_ps(float(i)), _mm_set_ps(3, 2, 1, 0));
        if constexpr (Uniform) {
            q = {colour_, colour_};
            a = alpha_;
        } else if constexpr (Fading) {
            q = {colour_, colour_};
            a = bytes_of(_mm_add_ps(s.c[3], _mm_mul_ps(dc_[3], fi)));
            if constexpr (Tex) a = lane_weight(a);
        } else {
            __m128i b[3];
            for (int k = 0; k < 3; ++k) b[k] = bytes_of(_mm_add_ps(s.c[k], _mm_mul_ps(dc_[k], fi)));
            a = bytes_of(_mm_add_ps(s.c[3], _mm_mul_ps(dc_[3], fi)));
            if constexpr (Tex) {
                for (__m128i& w : b) w = lane_weight(w);
                a = lane_weight(a);
            }
            q = from_channels(b[0], b[1], b[2]);
        }
        if constexpr (Tex) {
            // The nearest texel, clamped to the texture as floats (the same as
            // clamping the truncated coordinate, and NaN becomes 0).
            const __m128 u = _mm_add_ps(s.u, _mm_mul_ps(du_, fi)), v = _mm_add_ps(s.v, _mm_mul_ps(dv_, fi));
            const __m128i tx = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(u, _mm_setzero_ps()), u_max_));
            const __m128i ty = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), v_max_));
            // ty * pitch + tx: for a texture of at most 65536 texels, one
            // multiply-add of 16-bit halves and the low halves taken out one
            // by one; else two 32-bit multiplies and the four taken through memory.
            uint32_t i0, i1, i2, i3;
            if (small_) {
                const __m128i at = _mm_madd_epi16(_mm_or_si128(tx, _mm_slli_epi32(ty, 16)), pitch_);
                i0 = uint32_t(_mm_extract_epi16(at, 0));
                i1 = uint32_t(_mm_extract_epi16(at, 2));
                i2 = uint32_t(_mm_extract_epi16(at, 4));
                i3 = uint32_t(_mm_extract_epi16(at, 6));
            } else {
                const __m128i even = _mm_mul_epu32(ty, pitch_), odd = _mm_mul_epu32(_mm_srli_epi64(ty, 32), pitch_);
                alignas(16) uint32_t at[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(at),
                                _mm_add_epi32(tx, _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                                                     _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)))));
                i0 = at[0], i1 = at[1], i2 = at[2], i3 = at[3];
            }
            const auto texel = [&](uint32_t at) { return _mm_cvtsi32_si128(int(texels_[at])); };
            const __m128i p = _mm_unpacklo_epi64(_mm_unpacklo_epi32(texel(i0), texel(i1)),
                                                 _mm_unpacklo_epi32(texel(i2), texel(i3)));
            // Alpha: the texel's times the colour's weight; bytes 0..2 times theirs.
            a = _mm_srli_epi32(_mm_mullo_epi16(_mm_srli_epi32(p, 24), a), 8);
            // The texel's bytes in the high halves of 16-bit lanes, so the
            // high half of the product with a weight is byte * weight / 256.
            const __m128i zero = _mm_setzero_si128();
            q = {_mm_mulhi_epu16(_mm_unpacklo_epi8(zero, p), q.lo), _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, p), q.hi)};
        }
        if constexpr (Uniform && !Tex) return true;
        return _mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) != 0xffff;
    }

    __m128i colour_ = _mm_setzero_si128();  // a uniform colour's bytes 0..2, or their weights with a texture
    __m128i alpha_ = _mm_setzero_si128();   // its alpha, or alpha's weight with a texture
    __m128 dc_[4] = {};                     // the colour planes' steps along a row
    __m128 du_ = _mm_setzero_ps(), dv_ = _mm_setzero_ps();
    __m128 u_max_ = _mm_setzero_ps(), v_max_ = _mm_setzero_ps();
    __m128i pitch_ = _mm_setzero_si128();
    const uint32_t* texels_ = nullptr;
    bool small_ = false;  // at most 65536 texels
};
#endif

// Uniform: one colour; Fading: one colour whose alpha alone varies; else all
// vary. Wide: four pixels at a time (where SSE2 is there to do it).
template <bool Wide, bool Tex, bool Uniform, bool Add, bool Alpha, bool Fading = false>
void fill(const target& t, const texture_pixels* tex, const triangle& tri, float area) {
    const float s = area > 0.0f ? 1.0f : -1.0f;
    const float ymin = std::min({tri.y[0], tri.y[1], tri.y[2]}), ymax = std::max({tri.y[0], tri.y[1], tri.y[2]});
    const int row0 = std::max(t.clip_y0, ceil_of(std::max(ymin, float(t.clip_y0)) - 0.5f));
    const int row1 = std::min(t.clip_y1, ceil_of(std::min(ymax, float(t.clip_y1)) - 0.5f));
    // Each edge, as A * x + B(y) >= 0 inside, bounds x on one side by
    // at + dy * y (a left bound where A > 0, a right one where A < 0). The
    // A of a triangle's edges sum to 0, so there are at most two of each
    // side; a missing one bounds nothing. A level edge (A = 0) lies on the
    // top or bottom row and keeps every row in [row0, row1).
    struct bound {
        float at, dy;
    };
    bound left[2] = {{-3e38f, 0}, {-3e38f, 0}}, right[2] = {{3e38f, 0}, {3e38f, 0}};
    int lefts = 0, rights = 0;
    for (int e = 0; e < 3; ++e) {
        const int n = (e + 1) % 3;
        const float px = tri.x[e], py = tri.y[e], qx = tri.x[n], qy = tri.y[n];
        const float A = -s * (qy - py), Bdy = s * (qx - px), B0 = s * ((qx - px) * (-py) + (qy - py) * px);
        if (A > 0.0f && lefts < 2) left[lefts++] = {-B0 / A, -Bdy / A};
        else if (A < 0.0f && rights < 2) right[rights++] = {-B0 / A, -Bdy / A};
    }
#if defined(__SSE2__)
    const wide_spans<Tex, Uniform, Add, Alpha, Fading> wide(tri, tex);
    // The same bounds four at a time: lanes left 0, -right 0, left 1,
    // -right 1 (a negated right bound is a lower bound on -x, so one max
    // takes both). The bound goes first in each max, so a NaN one is passed
    // over, as std::max passes it over.
    const __m128 bound_at = _mm_setr_ps(left[0].at, -right[0].at, left[1].at, -right[1].at);
    const __m128 bound_dy = _mm_setr_ps(left[0].dy, -right[0].dy, left[1].dy, -right[1].dy);
    const __m128 clip_low = _mm_setr_ps(float(t.clip_x0), -float(t.clip_x1), 0, 0);
    const __m128 clip_high = _mm_setr_ps(float(t.clip_x1), -float(t.clip_x0), 0, 0);
#endif
    // Rows are worked out eight at a time, then drawn: a row's bounds and
    // its span's start make a long chain of dependent steps, and with
    // several rows' chains side by side the processor need not wait on each.
    constexpr int k_batch = 8;
    // Held here rather than read through `t` and `tri`, which a vector store
    // might reach, so they are not loaded again after each.
    uint32_t* const pixels = t.pixels;
    const size_t pitch = size_t(t.pitch);
    const int clip_x0 = t.clip_x0, clip_x1 = t.clip_x1;
    const plane pu = tri.u, pv = tri.v, pc[4] = {tri.c[0], tri.c[1], tri.c[2], tri.c[3]};
    struct row_span {
        uint32_t* pixels;
        int x0, x1;
        span_start at;
    };
    row_span rows[k_batch];
    for (int first = row0; first < row1; first += k_batch) {
        const int end = std::min(row1, first + k_batch);
        int count = 0;
        for (int row = first; row < end; ++row) {
            const float yc = float(row) + 0.5f;
            int x0, x1;
#if defined(__SSE2__)
            if constexpr (Wide) {
                // Pixels whose centres lie in [lo, hi): x0 = ceil(lo - 0.5),
                // x1 = ceil(hi - 0.5), with lo and hi kept inside the clip.
                const __m128 b = _mm_add_ps(bound_at, _mm_mul_ps(bound_dy, _mm_set1_ps(yc)));
                __m128 span = _mm_max_ps(b, _mm_max_ps(_mm_movehl_ps(b, b), clip_low));  // lo, -hi
                span = _mm_min_ps(span, clip_high);
                span = _mm_sub_ps(_mm_mul_ps(span, _mm_setr_ps(1, -1, 0, 0)), _mm_set1_ps(0.5f));
                __m128i whole = _mm_cvttps_epi32(span);
                whole = _mm_sub_epi32(whole, _mm_castps_si128(_mm_cmplt_ps(_mm_cvtepi32_ps(whole), span)));
                x0 = _mm_cvtsi128_si32(whole);
                x1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(whole, 1));
            } else
#endif
            {
                const float lo = std::max({float(clip_x0), left[0].at + left[0].dy * yc, left[1].at + left[1].dy * yc});
                const float hi = std::min({float(clip_x1), right[0].at + right[0].dy * yc, right[1].at + right[1].dy * yc});
                if (!(hi > lo)) continue;
                // Pixels whose centres lie in [lo, hi).
                x0 = std::max(clip_x0, ceil_of(lo - 0.5f));
                x1 = std::min(clip_x1, ceil_of(hi - 0.5f));
            }
            if (x1 <= x0) continue;
            row_span& r = rows[count++];
            r.pixels = pixels + size_t(row) * pitch;
            r.x0 = x0;
            r.x1 = x1;
            const float xc = float(x0) + 0.5f;
            if constexpr (Tex) {
                r.at.u = pu.at + pu.dx * xc + pu.dy * yc;
                r.at.v = pv.at + pv.dx * xc + pv.dy * yc;
            }
            if constexpr (Fading) r.at.c[3] = pc[3].at + pc[3].dx * xc + pc[3].dy * yc;
            else if constexpr (!Uniform)
                for (int k = 0; k < 4; ++k) r.at.c[k] = pc[k].at + pc[k].dx * xc + pc[k].dy * yc;
        }
#if defined(__SSE2__)
        if constexpr (Wide) {
            typename wide_spans<Tex, Uniform, Add, Alpha, Fading>::head heads[k_batch];
            for (int i = 0; i < count; ++i) wide.prepare(rows[i].x0, rows[i].x1, clip_x0, clip_x1, rows[i].at, heads[i]);
            for (int i = 0; i < count; ++i)
                wide.finish(rows[i].pixels, rows[i].x0, rows[i].x1, clip_x0, clip_x1, rows[i].at, heads[i]);
            continue;
        }
#endif
        for (int i = 0; i < count; ++i) {
            const row_span& r = rows[i];
            span_scalar<Tex, Uniform, Add, Alpha, Fading>(r.pixels + r.x0, r.x1 - r.x0, tri, tex, r.at);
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

template <bool Wide, bool Tex, bool Add, bool Alpha>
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
        fill<Wide, Tex, true, Add, Alpha>(t, tex, tri, area);
        return;
    }
    tri.c[3] = plane_of(tri, c[0]->a, c[1]->a, c[2]->a, inv);
    if (c[0]->r == c[1]->r && c[0]->r == c[2]->r && c[0]->g == c[1]->g && c[0]->g == c[2]->g && c[0]->b == c[1]->b &&
        c[0]->b == c[2]->b) {
        tri.colour = pack(*c[0], ch);
        fill<Wide, Tex, false, Add, Alpha, true>(t, tex, tri, area);
        return;
    }
    // The planes in byte order: the byte red sits in gets red's plane.
    for (int k = 0; k < 3; ++k) {
        const int shift = k == 0 ? ch.r : k == 1 ? ch.g : ch.b;
        const auto part = [&](const SDL_Color& col) { return float(k == 0 ? col.r : k == 1 ? col.g : col.b); };
        tri.c[shift / 8] = plane_of(tri, part(*c[0]), part(*c[1]), part(*c[2]), inv);
    }
    fill<Wide, Tex, false, Add, Alpha>(t, tex, tri, area);
}

template <bool Wide, bool Tex, bool Add, bool Alpha>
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
        if (ok) draw_one<Wide, Tex, Add, Alpha>(t, tex, v);
    }
}

template <bool Wide>
void draw(const target& t, const texture_pixels* tex, const SDL_Vertex* vertices, int vertex_count, const int* indices,
          int index_count, blend mode) {
    if (!t.pixels || !vertices || t.clip_x1 <= t.clip_x0 || t.clip_y1 <= t.clip_y0) return;
    if (tex && (!tex->pixels || tex->w <= 0 || tex->h <= 0)) return;
    if (!usable(t.channels)) return;
    const bool add = mode == blend::add;
#define PB_SOFT_DRAW(T, A, L) draw_all<Wide, T, A, L>(t, tex, vertices, vertex_count, indices, index_count)
    if (tex) {
        if (add) t.alpha ? PB_SOFT_DRAW(true, true, true) : PB_SOFT_DRAW(true, true, false);
        else t.alpha ? PB_SOFT_DRAW(true, false, true) : PB_SOFT_DRAW(true, false, false);
    } else {
        if (add) t.alpha ? PB_SOFT_DRAW(false, true, true) : PB_SOFT_DRAW(false, true, false);
        else t.alpha ? PB_SOFT_DRAW(false, false, true) : PB_SOFT_DRAW(false, false, false);
    }
#undef PB_SOFT_DRAW
}

}  // namespace

bool usable(const layout& ch) {
    const auto byte = [](int shift) { return shift == 0 || shift == 8 || shift == 16; };
    return ch.a == 24 && byte(ch.r) && byte(ch.g) && byte(ch.b) && ch.r != ch.g && ch.r != ch.b && ch.g != ch.b;
}

void draw_triangles(const target& t, const texture_pixels* tex, const SDL_Vertex* vertices, int vertex_count,
                    const int* indices, int index_count, blend mode) {
    draw<true>(t, tex, vertices, vertex_count, indices, index_count, mode);
}

void draw_triangles_one_at_a_time(const target& t, const texture_pixels* tex, const SDL_Vertex* vertices,
                                  int vertex_count, const int* indices, int index_count, blend mode) {
    draw<false>(t, tex, vertices, vertex_count, indices, index_count, mode);
}

}  // namespace pb::soft
