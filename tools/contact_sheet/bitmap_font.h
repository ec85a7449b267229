// Tiny 5x7 bitmap font for labels on contact sheets (no font file needed).
#pragma once

#include <cstdint>
#include <string_view>

struct SDL_Surface;

namespace sheet {

inline constexpr int glyph_width = 5;
inline constexpr int glyph_height = 7;
inline constexpr int glyph_advance = glyph_width + 1;

// Draws `text` with its top-left corner at (x, y), each font pixel `scale`
// surface pixels wide. Lower case is drawn as upper case; characters the font
// lacks are drawn as a small box. `surface` must be 32 bits per pixel.
void draw_text(SDL_Surface* surface, int x, int y, std::string_view text,
               std::uint32_t colour, int scale = 1);

// Width in pixels of `text` drawn at `scale`.
int text_width(std::string_view text, int scale = 1);

}  // namespace sheet
