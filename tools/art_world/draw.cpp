/*
 * Builds pieces of scenery as strings of vector shapes, with colours taken from a fixed palette
 * table or passed in by the caller. Each shape helper works out its points as fractions of a given
 * size, so a prop scales as a whole, and appends its parts in painting order: later parts cover
 * earlier ones. Coordinates grow downwards, so a prop standing on the ground reaches up to smaller
 * y values. Nothing is kept between calls except the constant palette, and the only random shape
 * takes its seed as an argument, so equal arguments give equal output.
 */
#include "draw.h"

#include <cmath>
#include <vector>

namespace art {

const theme& theme_of(int map) {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const theme themes[4] = {
        {1, "meadow", "#5fb8ff", "#d4f3ff", "#9fd98a", "#7cc26a", "#6cc24a", "#4f9e3a",
         "#7edb4e", "#57b538", "#c27c45", "#8f5430", "#ffd23f", "#ff7eb6", "#b9b4c8", "#f2d49b",
         false},
        {2, "lagoon", "#45c8f0", "#dffbff", "#5ed6d0", "#35b3b8", "#3fc3a0", "#2a9c86",
         "#fff4d4", "#f3d9a0", "#f0c878", "#cf9a52", "#ff8a65", "#fff1f0", "#d9cfc0", "#fff0c4",
         false},
        {3, "forest", "#141a45", "#3a4f93", "#2c3a78", "#222d60", "#2b5a68", "#1f4350",
         "#4fa98a", "#377f6a", "#6b5a96", "#4d3f73", "#8ff0ff", "#ffe27a", "#8a86a8", "#9f8fc9",
         true},
        {4, "volcano", "#3d1c35", "#ff8f57", "#6d3b4a", "#522b3c", "#7a4a4f", "#5a3540",
         "#6e5a66", "#54434e", "#5a4650", "#3e2f38", "#ff6a2a", "#ffd23f", "#7a6670", "#c98a6a",
         false},
    };
    // Numbers above 4 wrap round: map 5 gives (5 - 1) % 4 = 0, the same entry as map 1.
    return themes[(map - 1) % 4];
}

std::string cloud(double cx, double cy, double w, const std::string& colour, double line) {
    const double h = w * 0.42;
    pathd d;
    // Starts at the lower left, runs over the bumps to the lower right, and lets the closing line
    // form the flat underside.
    d.M(cx - w / 2, cy + h / 2)
        .C(cx - w / 2 - w * 0.1, cy + h / 2, cx - w / 2 - w * 0.08, cy - h * 0.1, cx - w * 0.33, cy - h * 0.05)
        .C(cx - w * 0.33, cy - h * 0.6, cx - w * 0.05, cy - h * 0.75, cx + w * 0.02, cy - h * 0.35)
        .C(cx + w * 0.1, cy - h * 0.8, cx + w * 0.42, cy - h * 0.65, cx + w * 0.36, cy - h * 0.1)
        .C(cx + w * 0.58, cy - h * 0.1, cx + w * 0.6, cy + h / 2, cx + w / 2, cy + h / 2)
        .Z();
    std::string s = path(d, outlined(colour, line));
    s += path(pathd().M(cx - w * 0.4, cy + h * 0.32).L(cx + w * 0.45, cy + h * 0.32),
              stroke_only(shade(colour, -0.12), line * 1.3, 0.6));
    s += ellipse(cx - w * 0.12, cy - h * 0.25, w * 0.14, h * 0.16, fill("#ffffff", 0.55));
    return s;
}

// The trunk is drawn first and ends inside the crown. For h = 100 the trunk top is 45 above the
// ground and the crown spans 36 to 100 above it, so they overlap by 9 and no gap shows.
std::string round_tree(double x, double ground, double h, const theme& t, double line) {
    const double r = h * 0.32;
    std::string s = rect(x - h * 0.06, ground - h * 0.45, h * 0.12, h * 0.45, h * 0.03,
                         outlined(t.soil_dark, line));
    s += circle(x, ground - h + r, r, outlined(t.mid, line));
    s += circle(x + r * 0.35, ground - h + r * 1.25, r * 0.6, fill(t.mid_dark, 0.8));
    s += circle(x - r * 0.35, ground - h + r * 0.7, r * 0.35, fill("#ffffff", 0.3));
    return s;
}

std::string pine(double x, double ground, double h, const std::string& colour, const std::string& dark,
                 double line) {
    const double w = h * 0.5;
    std::string s = rect(x - h * 0.05, ground - h * 0.22, h * 0.1, h * 0.22, 0, outlined(dark, line));
    // Tiers go from top to bottom, each wider than the last and painted over the lower edge of the
    // one above. For h = 100 they span 0 to 42, 22 to 64 and 44 to 86 below the tip, with half
    // widths of about 19, 27 and 35.
    for (int tier = 0; tier < 3; ++tier) {
        const double top = ground - h + tier * h * 0.22;
        const double bot = top + h * 0.42;
        const double half = w * (0.55 + tier * 0.22) / 2 * 1.4;
        s += path(pathd().M(x, top).L(x + half, bot).Q(x, bot + h * 0.05, x - half, bot).Z(),
                  outlined(colour, line));
        s += path(pathd().M(x, top + h * 0.04).L(x + half * 0.8, bot - h * 0.02).L(x + half * 0.1, bot - h * 0.01).Z(),
                  fill(dark, 0.7));
    }
    return s;
}

std::string palm(double x, double ground, double h, bool lean_left, double line) {
    // Mirrors only the trunk and the crown position; the fan of leaves is the same for both
    // directions.
    const double dir = lean_left ? -1 : 1;
    const double tx = x + dir * h * 0.25, ty = ground - h;
    std::string s = path(pathd()
                             .M(x - h * 0.05, ground)
                             .Q(x + dir * h * 0.02, ground - h * 0.5, tx - h * 0.03, ty)
                             .L(tx + h * 0.04, ty + h * 0.02)
                             .Q(x + dir * h * 0.1, ground - h * 0.5, x + h * 0.06, ground)
                             .Z(),
                         outlined("#c98c4f", line));
    // Fronds: five leaves fanning out from the crown.
    const double angles[5] = {-160, -120, -60, -20, 30};
    // With y pointing down, negative angles point up. The tip is lowered by 0.35 of the length and
    // the middle raised by 0.12, which makes the leaf arch and droop.
    for (double a : angles) {
        const double rad = a * M_PI / 180, len = h * 0.42;
        const double ex = tx + std::cos(rad) * len, ey = ty + std::sin(rad) * len + len * 0.35;
        const double mx = tx + std::cos(rad) * len * 0.5, my = ty + std::sin(rad) * len * 0.5 - len * 0.12;
        // A vector at right angles to the leaf. Adding it to one control point and subtracting it
        // from the other gives the leaf its width, while both curves still meet at crown and tip.
        const double nx = -std::sin(rad) * h * 0.07, ny = std::cos(rad) * h * 0.07;
        s += path(pathd().M(tx, ty).Q(mx + nx, my + ny, ex, ey).Q(mx - nx, my - ny, tx, ty).Z(),
                  outlined("#3fbf5a", line));
    }
    // Drawn after the leaves so that the nuts cover the point where they join.
    s += circle(tx - h * 0.03, ty + h * 0.04, h * 0.035, outlined("#8a5a2b", line * 0.6));
    s += circle(tx + h * 0.04, ty + h * 0.05, h * 0.035, outlined("#8a5a2b", line * 0.6));
    return s;
}

std::string rock(double cx, double ground, double w, double h, const std::string& colour, double line) {
    std::string s = path(pathd()
                             .M(cx - w / 2, ground)
                             .C(cx - w / 2, ground - h * 0.7, cx - w * 0.2, ground - h, cx + w * 0.05, ground - h)
                             .C(cx + w * 0.35, ground - h, cx + w / 2, ground - h * 0.5, cx + w / 2, ground)
                             .Z(),
                         outlined(colour, line));
    // The shaded side stops half a line width above the ground, so it does not paint over the
    // bottom outline.
    s += path(pathd().M(cx + w * 0.1, ground - h * 0.85).C(cx + w * 0.35, ground - h * 0.8, cx + w * 0.42, ground - h * 0.4,
                                                          cx + w * 0.42, ground - line / 2)
                  .L(cx + w * 0.15, ground - line / 2).Z(),
              fill(shade(colour, -0.25), 0.8));
    s += ellipse(cx - w * 0.15, ground - h * 0.65, w * 0.12, h * 0.12, fill("#ffffff", 0.35));
    return s;
}

std::string flower(double x, double y, double r, const std::string& petal, double line) {
    std::string s;
    for (int i = 0; i < 5; ++i) {
        // Five petals 72 degrees apart; the -90 puts the first one straight up. Petals reach 0.75
        // + 0.55 = 1.3 times r from the centre, so leave room for more than r.
        const double a = (i * 72 - 90) * M_PI / 180;
        s += circle(x + std::cos(a) * r * 0.75, y + std::sin(a) * r * 0.75, r * 0.55, outlined(petal, line));
    }
    s += circle(x, y, r * 0.45, outlined("#ffd23f", line));
    return s;
}

// All four curves use the centre as control point, which pulls the sides inwards and leaves four
// sharp points.
std::string sparkle(double cx, double cy, double r, const std::string& colour, double opacity) {
    return path(pathd()
                    .M(cx, cy - r).Q(cx, cy, cx + r, cy).Q(cx, cy, cx, cy + r)
                    .Q(cx, cy, cx - r, cy).Q(cx, cy, cx, cy - r).Z(),
                fill(colour, opacity));
}

std::string highlight(double x, double y, double w, double h, double r) {
    return path(round_rect_d(x, y, w, h, r), fill("#ffffff", 0.35));
}

std::string ridge(double x0, double x1, double base, double crest, double amplitude, int bumps,
                  uint32_t seed, const paint& p, bool seamless) {
    scatter rnd(seed);
    std::vector<double> xs, ys;
    // One bump is a peak and a valley, so bumps = 2 gives n = 5 segments and 6 points.
    const int n = bumps * 2 + 1;
    for (int i = 0; i <= n; ++i) {
        xs.push_back(x0 + (x1 - x0) * i / n);
        // Even points are peaks, at most 0.4 of the amplitude below crest; odd ones are valleys,
        // at least 0.65 below it.
        const double up = (i % 2 == 0) ? rnd.range(0.6, 1.0) : rnd.range(0.0, 0.35);
        ys.push_back(crest + amplitude * (1 - up));
    }
    // Past the ends by more than any outline is wide.
    const double run = seamless ? 24.0 : 0.0;
    // Replaced only after all random numbers are drawn, so the inner points are the same for a
    // seed whether or not the ridge is seamless.
    if (seamless) ys.front() = ys.back() = crest + amplitude * 0.5;
    pathd d;
    if (seamless) d.M(x0 - run, base + run).L(x0 - run, ys[0]).L(xs[0], ys[0]);
    else d.M(x0, base).L(xs[0], ys[0]);
    for (int i = 0; i < n; ++i) {
        // Both control points sit at the middle x with the height of their own end. The curve is
        // therefore level at every point, joins without a kink and never rises above a peak.
        const double mx = (xs[i] + xs[i + 1]) / 2;
        d.C(mx, ys[i], mx, ys[i + 1], xs[i + 1], ys[i + 1]);
    }
    if (seamless) d.L(x1 + run, ys[n]).L(x1 + run, base + run).Z();
    else d.L(x1, base).Z();
    return path(d, p);
}

}  // namespace art
