// The pictures the generator writes: one recipe per unit kind, monster kind and
// projectile. Kinds are numbered 1..9 (units) and 1..32 (monsters) as in their
// resource paths; frames 1..5 as in the poses.
#pragma once

#include <string>

namespace chars {

inline constexpr int unit_kinds = 9;
inline constexpr int monster_kinds = 32;
inline constexpr int frames = 5;

// SVG documents.
std::string unit_picture(int kind, int frame);
std::string campaign_figure(int kind);
std::string monster_picture(int kind, int frame);
std::string unit_projectile(int kind);
std::string monster_projectile(int kind);

class canvas;
struct point;
// Draws monster `kind`'s projectile centred at `at`, `size` units across: the
// same drawing as its projectile picture, so a lobber holds what it throws.
void draw_monster_shot(canvas& c, int kind, point at, double size);

}  // namespace chars
