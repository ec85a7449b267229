// Battle props: the three item pictures, the portal and the particle
// pictures of the unit's and the items' effects.
#include <cmath>
#include <string>

#include "draw.h"
#include "recipes.h"

namespace art {

namespace {

// Side of the square canvas in the document(S, S) calls below. The coordinates in those functions
// are written for 128, so changing S alone would crop or pad the drawings, not scale them.
constexpr double S = 128;   // items and effects: 128 x 128
constexpr double L = 5;     // house outline for a 128-wide picture

// The currency: a faceted gem cube, also drawn small as the currency icon.
std::string gem_cube(double cx, double cy, double r, double line_w) {
    // Half the height of the top rhombus. The cube spans cy - r to cy + r, so each upright edge is
    // 2r - 2h = 0.9r long. With r = 44 and cy = 66, h is 24.2 and the front edge runs from y 70.4
    // to 110.
    const double h = r * 0.55;
    std::string s;
    // Top, left and right faces of an isometric cube.
    s += path(pathd().poly({cx, cy - r, cx + r, cy - r + h, cx, cy - r + 2 * h, cx - r, cy - r + h}), fill("#8ff0ff"));
    s += path(pathd().poly({cx - r, cy - r + h, cx, cy - r + 2 * h, cx, cy + r, cx - r, cy + r - h}), fill("#3ec8f0"));
    s += path(pathd().poly({cx + r, cy - r + h, cx, cy - r + 2 * h, cx, cy + r, cx + r, cy + r - h}), fill("#1f8fcf"));
    // The outline follows the three faces because they would otherwise cover its inner half. The
    // three inner edges come next at 0.6 of the width, so the silhouette stays the heavier line.
    s += path(pathd().poly({cx, cy - r, cx + r, cy - r + h, cx + r, cy + r - h, cx, cy + r, cx - r, cy + r - h, cx - r, cy - r + h}),
              stroke_only(ink, line_w));
    s += path(pathd().M(cx - r, cy - r + h).L(cx, cy - r + 2 * h).L(cx + r, cy - r + h).M(cx, cy - r + 2 * h).L(cx, cy + r),
              stroke_only(ink, line_w * 0.6));
    s += path(pathd().poly({cx - r * 0.55, cy - r + h * 1.05, cx - r * 0.1, cy - r + h * 0.45, cx + r * 0.1, cy - r + h * 0.7,
                            cx - r * 0.35, cy - r + h * 1.3}),
              fill("#ffffff", 0.7));
    return s;
}

document item_hp() {
    document doc(S, S);
    // A round potion bottle with a heart on it.
    doc << rect(50, 14, 28, 22, 6, outlined("#c98c4f", L));
    doc << rect(46, 30, 36, 14, 6, outlined("#e8eefc", L));
    // Gradient positions are fractions of the circle's bounding box, here 24..104 by 40..120. The
    // light spot therefore sits at (56, 68), up and left of the centre. The bottle is drawn after
    // the neck and hides its lower edge.
    doc << circle(64, 80, 40, outlined(doc.radial(0.4, 0.35, 0.7, {{0, "#ff8a8a"}, {1, "#e23a4f"}}), L));
    // Two cubics mirrored about x = 64, with control points 34 and 22 to either side. They meet in
    // the notch at (64, 70), so move both halves together.
    doc << path(pathd().M(64, 100).C(30, 80, 42, 56, 64, 70).C(86, 56, 98, 80, 64, 100).Z(), outlined("#ffffff", L * 0.8));
    doc << ellipse(46, 64, 10, 14, fill("#ffffff", 0.4));
    doc << sparkle(104, 34, 12, "#ffffff");
    return doc;
}

document item_cash() {
    document doc(S, S);
    doc << circle(64, 64, 56, fill("#8ff0ff", 0.25));
    doc << gem_cube(64, 66, 44, L);
    doc << sparkle(104, 26, 12, "#ffffff");
    doc << sparkle(24, 100, 8, "#ffffff");
    return doc;
}

document item_ad() {
    document doc(S, S);
    // A little television with a play sign and a gem: "watch for currency".
    doc << line(48, 22, 60, 36, stroke_only(ink, L));
    doc << line(80, 22, 68, 36, stroke_only(ink, L));
    doc << rect(14, 34, 100, 76, 18, outlined("#ffb52e", L));
    doc << rect(26, 44, 76, 54, 10, outlined("#5a3fa0", L * 0.8));
    doc << path(pathd().poly({54, 56, 78, 71, 54, 86}), outlined("#ffffff", L * 0.6));
    doc << rect(22, 40, 40, 8, 4, fill("#ffffff", 0.4));
    doc << gem_cube(100, 100, 18, L * 0.7);
    return doc;
}

// ---------------------------------------------------------------- effects

document portal() {
    document doc(256, 256);
    // The last stop has opacity 0 at radius 0.5, which is exactly the circle's edge, so the glow
    // fades out without a visible rim.
    doc << circle(128, 128, 120, fill(doc.radial(0.5, 0.5, 0.5, {{0, "#ffffff", 0.9}, {0.45, "#c28cff", 0.7}, {1, "#6a3fd0", 0}})));
    // Swirl arms.
    for (int i = 0; i < 5; ++i) {
        // Five arms, 72 degrees apart. Each starts at radius 20, bends through a control point 0.9
        // radians further on and ends at radius 104, 2 radians on.
        const double a = i * 72 * M_PI / 180;
        pathd d;
        d.M(128 + std::cos(a) * 20, 128 + std::sin(a) * 20)
            .Q(128 + std::cos(a + 0.9) * 90, 128 + std::sin(a + 0.9) * 90, 128 + std::cos(a + 2.0) * 104, 128 + std::sin(a + 2.0) * 104);
        doc << path(d, stroke_only(i % 2 ? "#ffffff" : "#e0c2ff", 10, 0.85));
    }
    // The ring covers radii 92 to 104, where the arms end, and the white disc of radius 30 hides
    // their starts. Both must come after the loop.
    doc << circle(128, 128, 98, stroke_only("#a46bff", 12, 0.9));
    doc << circle(128, 128, 98, stroke_only(ink, 4, 0.6));
    doc << circle(128, 128, 30, fill("#ffffff", 0.9));
    doc << sparkle(200, 60, 16, "#ffffff");
    doc << sparkle(54, 196, 12, "#ffffff");
    return doc;
}

document fx_hit() {
    document doc(S, S);
    doc << path(star_d(64, 64, 60, 28, 8), outlined("#ffd23f", L));
    // Eight points put tips 45 degrees apart and notches 22.5 degrees from the tips. Turning by
    // -67.5 instead of the default -90 aims the white tips at the yellow star's notches.
    doc << path(star_d(64, 64, 36, 18, 8, -67.5), fill("#ffffff"));
    return doc;
}

document fx_dust() {
    document doc(S, S);
    doc << circle(40, 78, 26, outlined("#f2ead8", L));
    doc << circle(70, 62, 32, outlined("#f2ead8", L));
    doc << circle(94, 84, 22, outlined("#f2ead8", L));
    // Same colour as the puffs but without an outline. It paints over the outlines where the puffs
    // overlap, so they read as one cloud.
    doc << rect(28, 80, 76, 22, 11, fill("#f2ead8"));
    doc << circle(62, 52, 10, fill("#ffffff", 0.6));
    return doc;
}

document fx_heal() {
    document doc(S, S);
    doc << circle(64, 64, 56, fill(doc.radial(0.5, 0.5, 0.5, {{0, "#b8ffb0", 0.8}, {1, "#5ee06a", 0}})));
    doc << path(pathd().poly({50, 22, 78, 22, 78, 50, 106, 50, 106, 78, 78, 78, 78, 106, 50, 106, 50, 78, 22, 78, 22, 50, 50, 50}),
                outlined("#5ee06a", L));
    doc << rect(30, 54, 40, 10, 5, fill("#ffffff", 0.5));
    return doc;
}

document fx_revive() {
    document doc(S, S);
    doc << circle(64, 64, 58, fill(doc.radial(0.5, 0.5, 0.5, {{0, "#fff7c2", 0.9}, {1, "#ffd23f", 0}})));
    doc << ellipse(64, 30, 34, 12, stroke_only("#ffd23f", 9));
    doc << ellipse(64, 30, 34, 12, stroke_only(ink, 3));
    // Gives x = 24, 51, 78, 105 with y alternating between 92 and 66.
    for (int i = 0; i < 4; ++i) doc << sparkle(24 + i * 27, 92 - (i % 2) * 26, 12, "#ffffff");
    return doc;
}

document fx_guard() {
    document doc(S, S);
    doc << path(pathd().M(64, 12).L(108, 28).Q(108, 90, 64, 116).Q(20, 90, 20, 28).Z(),
                outlined(doc.linear(0, 0, 0, 1, {{0, "#bff8ff"}, {1, "#2ec4c6"}}), L));
    doc << path(pathd().M(64, 24).L(96, 36).Q(94, 70, 64, 96).Z(), fill("#ffffff", 0.35));
    doc << path(star_d(64, 60, 22, 9, 4), fill("#ffffff"));
    return doc;
}

document fx_spark() {
    document doc(S, S);
    doc << sparkle(64, 64, 58, "#ffd23f");
    doc << sparkle(64, 64, 30, "#ffffff");
    return doc;
}

document fx_glow() {
    document doc(S, S);
    doc << circle(64, 64, 62, fill(doc.radial(0.5, 0.5, 0.5, {{0, "#ffffff", 1}, {0.4, "#ffffff", 0.6}, {1, "#ffffff", 0}})));
    return doc;
}

document fx_pickup() {
    document doc(S, S);
    doc << circle(64, 64, 50, stroke_only("#ffffff", 10, 0.9));
    doc << circle(64, 64, 50, stroke_only("#8ff0ff", 4));
    for (int i = 0; i < 6; ++i) {
        const double a = i * 60 * M_PI / 180;
        doc << sparkle(64 + std::cos(a) * 50, 64 + std::sin(a) * 50, 12, "#ffffff");
    }
    return doc;
}

}  // namespace

// Gives gem_cube, which is local to this file, a name other files can call; the "cash" icon of the
// UI draws the same gem through it.
std::string currency_gem(double cx, double cy, double r, double line_w) { return gem_cube(cx, cy, r, line_w); }

// Each name becomes a path under the output's root, with ".svg" added by write(). A failed write
// is recorded in errors() and the remaining pictures are still attempted.
void make_props(output& out) {
    // Item pictures in the order of the item kinds: heal, currency, video.
    out.write("items/hp", item_hp());
    out.write("items/cash", item_cash());
    out.write("items/ad", item_ad());
    out.write("fx/portal", portal());
    out.write("fx/hit", fx_hit());
    out.write("fx/dust", fx_dust());
    out.write("fx/heal", fx_heal());
    out.write("fx/revive", fx_revive());
    out.write("fx/guard", fx_guard());
    out.write("fx/spark", fx_spark());
    out.write("fx/glow", fx_glow());
    out.write("fx/pickup", fx_pickup());
}

}  // namespace art
