/*
 * Draws rectangles straight into a target's 32-bit pixels: copies of a texture part, scaled to the
 * nearest pixel or not, and plain colour fills. A copy is checked and cut to the target's clip
 * first, its tint and alpha are turned into per-byte weights, and one instantiation of the row
 * loop is picked for its scaling and mode. That loop handles four pixels at a time where SSE2 is
 * there and finishes each row one by one, so the vector and single-pixel arithmetic must be
 * changed together or seams show at row ends. Colours are handled by byte position, with alpha in
 * the top byte.
 */
#include "platform/render/soft_copy.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pb::soft {
namespace {

// A byte of 0..255 as a weight of 0..256, so a shift divides and 255 keeps all.
inline unsigned weight(unsigned a) { return a + (a >> 7); }

// The copy's modulation: a weight per byte (0..2 the colour, in the pixels'
// order; 3 the alpha).
struct modulation {
    // Weights run 0..256, so 256 leaves a byte as it was after the shift by 8.
    unsigned w[4];
    bool white;  // colour untouched
    bool whole;  // alpha untouched
};

// The alpha byte passes through unscaled; the blending callers apply w[3] to it themselves.
inline uint32_t modulated(uint32_t s, const modulation& m) {
    if (m.white) return s;
    return (((s & 255u) * m.w[0]) >> 8) | (((((s >> 8) & 255u) * m.w[1]) >> 8) << 8) |
           (((((s >> 16) & 255u) * m.w[2]) >> 8) << 16) | (s & 0xff000000u);
}

inline void blend_one(uint32_t s, uint32_t& d, const modulation& m) {
    const unsigned a = ((s >> 24) * m.w[3]) >> 8;
    if (a == 0) return;
    const uint32_t c = modulated(s, m);
    const unsigned k = weight(a);
    // Two colour bytes share one multiplication, each with an empty byte above it. The weights add
    // up to 256, so a sum is at most 255 * 256 = 65280 and cannot carry into its neighbour. Source
    // 200 over 100 at alpha 128: k is 129, (200 * 129 + 100 * 127) >> 8 = 150.
    const uint32_t rb = ((c & 0xff00ffu) * k + (d & 0xff00ffu) * (256 - k)) >> 8;
    const uint32_t g = ((c & 0xff00u) * k + (d & 0xff00u) * (256 - k)) >> 8;
    d = (rb & 0xff00ffu) | (g & 0xff00u) | (d & 0xff000000u);
}

inline void add_one(uint32_t s, uint32_t& d, const modulation& m) {
    const unsigned a = ((s >> 24) * m.w[3]) >> 8;
    if (a == 0) return;
    const uint32_t c = modulated(s, m);
    const unsigned k = weight(a);
    // The inner mask drops the fraction bits that the shift moves from the upper byte into the
    // gap; left there, they would look like an overflow of the lower byte.
    uint32_t rb = (d & 0xff00ffu) + ((((c & 0xff00ffu) * k) >> 8) & 0xff00ffu);
    uint32_t g = (d & 0xff00u) + ((((c & 0xff00u) * k) >> 8) & 0xff00u);
    // An overflow sets the bit just above its byte, and that bit less itself shifted down by 8 is
    // 0xff in the byte. For example 200 + 100 = 0x12c: 0x100 - 0x1 = 0xff is or-ed in, and the
    // byte becomes 255.
    rb |= (rb & 0x1000100u) - ((rb & 0x1000100u) >> 8);  // each byte that overflowed stays full
    g |= (g & 0x10000u) - ((g & 0x10000u) >> 8);
    d = (rb & 0xff00ffu) | (g & 0xff00u) | (d & 0xff000000u);
}

#if defined(__SSE2__)
// Four source pixels, premultiplied by their alpha, added to four destination pixels.
inline __m128i add_four(__m128i s, __m128i d, __m128i mod16) {
    const __m128i zero = _mm_setzero_si128();
    const auto half = [&](__m128i s16) {
        s16 = _mm_srli_epi16(_mm_mullo_epi16(s16, mod16), 8);
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xff), 0xff);
        a = _mm_add_epi16(a, _mm_srli_epi16(a, 7));
        return _mm_srli_epi16(_mm_mullo_epi16(s16, a), 8);
    };
    const __m128i top = _mm_set1_epi32(int(0xff000000u));
    // The top bytes are cleared before the saturating add, so the target keeps its own.
    const __m128i added = _mm_andnot_si128(top, _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero)), half(_mm_unpackhi_epi8(s, zero))));
    return _mm_adds_epu8(d, added);
}

// Four source pixels over four destination pixels.
inline __m128i blend_four(__m128i s, __m128i d, __m128i mod16) {
    const __m128i zero = _mm_setzero_si128();
    const auto half = [&](__m128i s16, __m128i d16) {
        s16 = _mm_srli_epi16(_mm_mullo_epi16(s16, mod16), 8);  // modulated colour and alpha
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xff), 0xff);  // each pixel's alpha in its four lanes
        a = _mm_add_epi16(a, _mm_srli_epi16(a, 7));
        const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(256), a);
        // The products may pass 32767, but the low 16 bits are right whatever the sign, and the
        // shift is a logical one, so sums up to 65280 come out correctly.
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s16, a), _mm_mullo_epi16(d16, rest)), 8);
    };
    const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    const __m128i top = _mm_set1_epi32(int(0xff000000u));
    return _mm_or_si128(_mm_andnot_si128(top, _mm_packus_epi16(lo, hi)), _mm_and_si128(top, d));
}

inline __m128i modulate_four(__m128i s, __m128i mod16) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), mod16), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), mod16), 8);
    return _mm_packus_epi16(lo, hi);
}
#endif

// Source column of each output column for a scaled copy: output column i of
// the whole copy samples source column (i + 0.5) * src_w / dst_w, in 16.16.
struct columns {
    // Position and step in 16.16, relative to `first`; `first` and `last` are columns of the
    // texture, both inclusive.
    uint64_t at, step;
    int first, last;
    // Advances as it reads, so it must be called exactly once per output pixel, from left to
    // right. With 2 source columns over 4 output ones, the positions 0.25, 0.75, 1.25 and 1.75
    // give columns 0, 0, 1, 1.
    int next() {
        const int c = std::min(last, first + int(at >> 16));
        at += step;
        return c;
    }
};

// The caller must have cut x0..x1 and y0..y1 to both the target and `dst`, and checked `src`
// against the texture: nothing is checked here. `dst` stays uncut, because the sampling is worked
// out from the whole copy.
template <bool Scaled, copy_mode Mode>
void rows(const target& t, const texture_pixels& tex, const SDL_Rect& src, const SDL_Rect& dst, int x0, int y0, int x1,
          int y1, const modulation& m) {
#if defined(__SSE2__)
    const __m128i mod16 = _mm_set_epi16(short(m.w[3]), short(m.w[2]), short(m.w[1]), short(m.w[0]), short(m.w[3]),
                                        short(m.w[2]), short(m.w[1]), short(m.w[0]));
    const __m128i zero = _mm_setzero_si128();
#endif
    const uint64_t step = (uint64_t(src.w) << 16) / uint64_t(dst.w);
    for (int y = y0; y < y1; ++y) {
        // Samples at the middle of the output row, in 64 bits so that the product fits. Three
        // source rows drawn as two take rows 3 / 4 = 0 and 9 / 4 = 2; the result stays below
        // src.h.
        const int sy = Scaled ? src.y + int(((2 * int64_t(y - dst.y) + 1) * src.h) / (2 * int64_t(dst.h))) : src.y + (y - dst.y);
        // Pitches count pixels, not bytes.
        const uint32_t* in = tex.pixels + size_t(sy) * size_t(tex.pitch);
        uint32_t* out = t.pixels + size_t(y) * size_t(t.pitch);
        // Starts at the column belonging to x0, so a copy cut on the left shows the same pixels as
        // an uncut one.
        columns col{((2 * uint64_t(x0 - dst.x) + 1) * (uint64_t(src.w) << 16)) / (2 * uint64_t(dst.w)), step, src.x,
                    src.x + src.w - 1};
        const uint32_t* from = in + src.x + (x0 - dst.x);  // unscaled
        int x = x0;
        if constexpr (!Scaled && Mode == copy_mode::set) {
            if (m.white) {
                // Takes the source's alpha bytes along; the two rows must not overlap.
                std::memcpy(out + x0, from, size_t(x1 - x0) * 4);
                continue;
            }
        }
#if defined(__SSE2__)
        for (; x + 4 <= x1; x += 4) {
            __m128i s;
            if constexpr (Scaled) {
                // Separate declarations keep the four calls in order, which function arguments
                // would not. _mm_set_epi32 takes the highest lane first, hence c3 down to c0.
                const int c0 = col.next(), c1 = col.next(), c2 = col.next(), c3 = col.next();
                s = _mm_set_epi32(int(in[c3]), int(in[c2]), int(in[c1]), int(in[c0]));
            } else {
                s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + (x - x0)));
            }
            auto* o = reinterpret_cast<__m128i*>(out + x);
            if constexpr (Mode == copy_mode::add) {
                // The columns have already advanced, so skipping the write does not lose the place
                // in the row.
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero)) == 0xffff) continue;  // all clear
                _mm_storeu_si128(o, add_four(s, _mm_loadu_si128(o), mod16));
            } else if constexpr (Mode == copy_mode::blend) {
                const __m128i alpha = _mm_srli_epi32(s, 24);
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xffff) continue;  // all clear
                // Both flags are needed: a tint or a lowered alpha would still change opaque
                // pixels.
                if (m.white && m.whole && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255))) == 0xffff) {
                    _mm_storeu_si128(o, s);  // all opaque, untinted
                    continue;
                }
                _mm_storeu_si128(o, blend_four(s, _mm_loadu_si128(o), mod16));
            } else {
                _mm_storeu_si128(o, m.white ? s : modulate_four(s, mod16));
            }
        }
#endif
        // The last 0 to 3 pixels of the row, or all of it without SSE2; `col` carries on where the
        // vector loop stopped.
        for (; x < x1; ++x) {
            const uint32_t s = Scaled ? in[col.next()] : from[x - x0];
            if constexpr (Mode == copy_mode::add) add_one(s, out[x], m);
            else if constexpr (Mode == copy_mode::blend) blend_one(s, out[x], m);
            else out[x] = modulated(s, m);
        }
    }
}

}  // namespace

// False means the copy cannot be done here and nothing was drawn. True also covers copies with
// nothing to show: an empty or fully clipped `dst`, or zero alpha when blending or adding.
bool copy(const target& t, const texture_pixels& tex, SDL_Rect src, SDL_Rect dst, SDL_Color mod, copy_mode mode) {
    if (!t.pixels || !tex.pixels || !usable(t.channels)) return false;
    // A part reaching outside the texture is refused rather than cut, as cutting it would change
    // the scale.
    if (src.x < 0 || src.y < 0 || src.w <= 0 || src.h <= 0 || src.x + src.w > tex.w || src.y + src.h > tex.h) return false;
    if (dst.w <= 0 || dst.h <= 0) return true;
    const int x0 = std::max({t.clip_x0, dst.x, 0}), y0 = std::max({t.clip_y0, dst.y, 0});
    // Right and bottom edges are exclusive, and summed in 64 bits so that a far-off `dst` does not
    // overflow before it is cut.
    const int x1 = std::min({t.clip_x1, int(std::min<int64_t>(int64_t(dst.x) + dst.w, t.w))});
    const int y1 = std::min({t.clip_y1, int(std::min<int64_t>(int64_t(dst.y) + dst.h, t.h))});
    if (x1 <= x0 || y1 <= y0) return true;
    modulation m{};
    // Finds which colour sits in each of the three low bytes from the channels' shifts. With red
    // at 16, green at 8 and blue at 0 the order is blue, green, red.
    const uint8_t by_byte[3] = {t.channels.r == 0 ? mod.r : t.channels.g == 0 ? mod.g : mod.b,
                                t.channels.r == 8 ? mod.r : t.channels.g == 8 ? mod.g : mod.b,
                                t.channels.r == 16 ? mod.r : t.channels.g == 16 ? mod.g : mod.b};
    for (int i = 0; i < 3; ++i) m.w[i] = weight(by_byte[i]);
    m.w[3] = weight(mod.a);
    m.white = mod.r == 255 && mod.g == 255 && mod.b == 255;
    m.whole = mod.a == 255;
    if (mode != copy_mode::set && mod.a == 0) return true;
    // Compares the sizes before clipping, so a copy that is merely cut still takes the unscaled
    // path.
    const bool scaled = src.w != dst.w || src.h != dst.h;
#define PB_ROWS(S, M) rows<S, M>(t, tex, src, dst, x0, y0, x1, y1, m)
    // Scaling and mode become template arguments here, which keeps those choices out of the pixel
    // loops.
    switch (mode) {
    case copy_mode::set: scaled ? PB_ROWS(true, copy_mode::set) : PB_ROWS(false, copy_mode::set); break;
    case copy_mode::blend: scaled ? PB_ROWS(true, copy_mode::blend) : PB_ROWS(false, copy_mode::blend); break;
    case copy_mode::add: scaled ? PB_ROWS(true, copy_mode::add) : PB_ROWS(false, copy_mode::add); break;
    }
#undef PB_ROWS
    return true;
}

// Without `blended` the colour's alpha is ignored and the pixels are overwritten as opaque. A
// blended fill keeps each pixel's top byte, except at alpha 255, which takes the overwriting path.
void fill(const target& t, SDL_Rect r, SDL_Color c, bool blended) {
    if (!t.pixels || !usable(t.channels)) return;
    const int x0 = std::max({t.clip_x0, r.x, 0}), y0 = std::max({t.clip_y0, r.y, 0});
    const int x1 = std::min({t.clip_x1, int(std::min<int64_t>(int64_t(r.x) + r.w, t.w))});
    const int y1 = std::min({t.clip_y1, int(std::min<int64_t>(int64_t(r.y) + r.h, t.h))});
    // A rectangle with a zero or negative size also ends here, since its right edge is not past
    // its left.
    if (x1 <= x0 || y1 <= y0 || (blended && c.a == 0)) return;
    const uint32_t colour = (uint32_t(c.r) << t.channels.r) | (uint32_t(c.g) << t.channels.g) | (uint32_t(c.b) << t.channels.b);
    if (!blended || c.a == 255) {
        for (int y = y0; y < y1; ++y) std::fill_n(t.pixels + size_t(y) * size_t(t.pitch) + x0, x1 - x0, colour | 0xff000000u);
        return;
    }
    // Alpha is 1..254 by now, so both weights lie in 1..255.
    const unsigned k = weight(c.a), rest = 256 - k;
    // The colour's share, per byte, added to what stays of each pixel.
    const uint32_t share_rb = (colour & 0xff00ffu) * k, share_g = (colour & 0xff00u) * k;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), keep = _mm_set1_epi16(short(rest));
    // Shares reach 255 * 255 = 65025, beyond a signed short, but only their bits matter to the
    // 16-bit add and logical shift. Colour 200 at alpha 128 has the share 200 * 129 = 25800; over
    // 100 that gives (12700 + 25800) >> 8 = 150. The alpha lanes add nothing, as the target's top
    // bytes are put back afterwards.
    const __m128i share = _mm_set_epi16(0, short((colour >> 16 & 255) * k), short((colour >> 8 & 255) * k), short((colour & 255) * k), 0,
                                        short((colour >> 16 & 255) * k), short((colour >> 8 & 255) * k), short((colour & 255) * k));
    const __m128i top = _mm_set1_epi32(int(0xff000000u));
#endif
    for (int y = y0; y < y1; ++y) {
        uint32_t* out = t.pixels + size_t(y) * size_t(t.pitch);
        int x = x0;
#if defined(__SSE2__)
        for (; x + 4 <= x1; x += 4) {
            auto* o = reinterpret_cast<__m128i*>(out + x);
            const __m128i d = _mm_loadu_si128(o);
            const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keep), share), 8);
            const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keep), share), 8);
            _mm_storeu_si128(o, _mm_or_si128(_mm_andnot_si128(top, _mm_packus_epi16(lo, hi)), _mm_and_si128(top, d)));
        }
#endif
        for (; x < x1; ++x) {
            const uint32_t d = out[x];
            // The same sums as the vector loop, two bytes at once, so the end of a row matches the
            // rest.
            const uint32_t rb = ((d & 0xff00ffu) * rest + share_rb) >> 8, g = ((d & 0xff00u) * rest + share_g) >> 8;
            out[x] = (rb & 0xff00ffu) | (g & 0xff00u) | (d & 0xff000000u);
        }
    }
}

}  // namespace pb::soft
