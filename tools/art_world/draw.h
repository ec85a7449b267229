// Shared drawing pieces of the world art: map themes, a deterministic random
// source for scattering details, and shapes used by several families.
#pragma once

#include <cstdint>
#include <string>

#include "glyphs.h"
#include "svg.h"

namespace art {

// Deterministic scatter, so every build writes the same pictures.
class scatter {
public:
    explicit scatter(uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
    double next() {  // [0, 1)
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return (state_ & 0xffffff) / double(0x1000000);
    }
    double range(double lo, double hi) { return lo + (hi - lo) * next(); }
    int pick(int n) { return int(next() * n) % n; }

private:
    uint32_t state_;
};

// Palette of one battle map and its campaign tiles.
struct theme {
    int map;                 // 1..4
    const char* name;
    std::string sky_top, sky_bottom;
    std::string far, far_dark;       // distant hills / mountains
    std::string mid, mid_dark;       // nearer hills, trees
    std::string top, top_dark;       // walkable top layer (grass, sand, moss, basalt)
    std::string soil, soil_dark;     // body of the ground
    std::string accent, accent2;     // flowers, glows, lava
    std::string stone;               // rocks
    std::string path;                // campaign road
    bool night;
};

const theme& theme_of(int map);  // map 1..4

// Outline width of full-screen pictures (1280 wide) and of small props.
inline constexpr double screen_line = 7;

// Common shapes, all with the house outline.
std::string cloud(double cx, double cy, double w, const std::string& colour, double line);
std::string round_tree(double x, double ground, double h, const theme& t, double line);
std::string pine(double x, double ground, double h, const std::string& colour, const std::string& dark,
                 double line);
std::string palm(double x, double ground, double h, bool lean_left, double line);
std::string rock(double cx, double ground, double w, double h, const std::string& colour, double line);
std::string flower(double x, double y, double r, const std::string& petal, double line);
std::string sparkle(double cx, double cy, double r, const std::string& colour, double opacity = 1);
std::string highlight(double x, double y, double w, double h, double r);  // white 35 % gloss
// Hill band: a smooth ridge between x0 and x1 with crests near `crest`
// and a flat bottom at `base`. A seamless ridge starts and ends at one
// height and runs on past both ends, so tiles placed side by side join
// without a step or an outline at their edges.
std::string ridge(double x0, double x1, double base, double crest, double amplitude, int bumps,
                  uint32_t seed, const paint& p, bool seamless = false);

// The currency gem cube (items, currency icon), centred at (cx, cy).
std::string currency_gem(double cx, double cy, double r, double line_w);

// Title lettering: shadow, thick outline and a vertical gradient face.
std::string lettering(document& doc, const text_outline& text, const std::string& top,
                      const std::string& bottom, double line_w);
// The game's emblem: a slingshot with a pebble, centred, size px tall.
std::string slingshot(double cx, double cy, double size, double line_w);

// Sky and far scenery of a map (1280 x 960, horizon at 480), shared by the
// battle backgrounds and the campaign tiles; rich adds gradients and detail.
std::string scenery_sky(document& doc, const theme& t, bool rich);
std::string scenery_far(document& doc, const theme& t, bool rich, uint32_t seed, bool seamless = false);

}  // namespace art
