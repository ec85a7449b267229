// The picture families of the world art; each writes its pictures through out.
#pragma once

#include "glyphs.h"
#include "output.h"

namespace art {

void make_maps(output& out);                           // battle backgrounds and ground pieces
void make_world(output& out);                          // campaign world tiles
void make_props(output& out);                          // items, portal, effects
void make_ui(output& out);                             // the UI skin
void make_logo(output& out, const glyph_font& font);   // the intro logo
void make_icon(output& out);                           // the desktop icon (the logo's emblem)
void make_languages(output& out, const glyph_font& font);  // per-language pictures

}  // namespace art
