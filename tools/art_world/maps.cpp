// Battle maps: the full-screen backgrounds (high and low quality) and the ten
// ground pieces of every map.
#include <cmath>
#include <string>

#include "draw.h"
#include "recipes.h"

namespace art {

namespace {

// Full-screen pictures are 12.8 x 9.6 world units at 100 px per unit, so a
// 16:9 window (7.2 units tall) and a 4:3 one (9.6) are both covered; the
// horizon sits at mid height.
constexpr double W = 1280, H = 960, horizon = 480;

// Ground pieces: 3.2 units wide, flat walkable top 0.4 units below the
// picture's top edge; the band above it holds only small decorations.
constexpr double piece_w = 320, piece_h = 480, piece_top = 40;

// ---------------------------------------------------------------- sky

std::string sun(double cx, double cy, double r, bool rays) {
    std::string s;
    if (rays) {
        // Twelve rays stand 30 degrees apart. Each is a triangle with its tip at 1.7 r and its two
        // base corners 7.5 degrees either side at 1.25 r, just inside the 1.3 r halo drawn next,
        // so the halo laps over the bases and no gap shows.
        for (int i = 0; i < 12; ++i) {
            const double a = i * M_PI / 6, b = a + M_PI / 24;
            s += path(pathd()
                          .M(cx + std::cos(a - M_PI / 24) * r * 1.25, cy + std::sin(a - M_PI / 24) * r * 1.25)
                          .L(cx + std::cos(a) * r * 1.7, cy + std::sin(a) * r * 1.7)
                          .L(cx + std::cos(b) * r * 1.25, cy + std::sin(b) * r * 1.25).Z(),
                      fill("#fff3a0", 0.7));
        }
    }
    s += circle(cx, cy, r * 1.3, fill("#fff7c2", 0.35));
    s += circle(cx, cy, r, outlined("#ffd23f", screen_line));
    // The shading and the highlight have no outline of their own and must stay within the disc:
    // the shading's centre lies about 0.28 r out, and with its radius of 0.7 r it ends at 0.98 r.
    s += circle(cx + r * 0.2, cy + r * 0.2, r * 0.7, fill("#ffb52e", 0.45));
    s += circle(cx - r * 0.35, cy - r * 0.35, r * 0.28, fill("#ffffff", 0.4));
    return s;
}

// The two halos overlap, so the glow grows towards the disc in two steps: 0.12 opacity outside,
// then about 0.28 where both lie (1 - 0.88 * 0.82). The opaque disc covers their middle, and the
// craters go on last.
std::string moon(double cx, double cy, double r) {
    std::string s = circle(cx, cy, r * 1.6, fill("#bfe4ff", 0.12));
    s += circle(cx, cy, r * 1.25, fill("#bfe4ff", 0.18));
    s += circle(cx, cy, r, outlined("#fff6d6", screen_line));
    s += circle(cx + r * 0.3, cy + r * 0.15, r * 0.22, fill("#e7dcb2"));
    s += circle(cx - r * 0.25, cy + r * 0.4, r * 0.14, fill("#e7dcb2"));
    s += circle(cx - r * 0.3, cy - r * 0.3, r * 0.16, fill("#e7dcb2"));
    return s;
}

// Stars come from their own generator, started from seed, and the loop takes four numbers per
// star. A smaller count therefore gives the first stars of the longer run: the plain night sky has
// 16 of the rich one's 40, in the same places.
std::string stars(uint32_t seed, int count, double y_max) {
    scatter rnd(seed);
    std::string s;
    for (int i = 0; i < count; ++i) {
        const double x = rnd.range(20, W - 20), y = rnd.range(20, y_max), r = rnd.range(4, 11);
        s += sparkle(x, y, r, "#ffffff", rnd.range(0.5, 1.0));
    }
    return s;
}

}  // namespace

// The gradient is made on doc, so the returned markup belongs in that same document. It reaches
// sky_bottom at 0.55 * 960 = 528, a little below the horizon, and stays flat from there.
std::string scenery_sky(document& doc, const theme& t, bool rich) {
    std::string s;
    if (rich) {
        s += rect(0, 0, W, H, 0,
                  fill(doc.linear(0, 0, 0, 1, {{0, t.sky_top}, {0.55, t.sky_bottom}, {1, t.sky_bottom}})));
    } else {
        // The plain sky imitates the gradient with flat bands: sky_bottom over the whole picture,
        // sky_top down to y 300, and an even mix of the two down to y 420. The full-size rectangle
        // must come first or it would cover the others.
        s += rect(0, 0, W, H, 0, fill(t.sky_bottom));
        s += rect(0, 0, W, 300, 0, fill(t.sky_top));
        s += rect(0, 300, W, 120, 0, fill(hex(mix(hex(t.sky_top), hex(t.sky_bottom), 0.5))));
    }
    return s;
}

// Theme-specific far scenery: sun and clouds, sea, moon and stars, volcano.
std::string scenery_far(document& doc, const theme& t, bool rich, uint32_t seed, bool seamless) {
    // Shapes are painted in the order they are appended, so each case goes from the farthest thing
    // to the nearest. The seamless flag is handed on to ridge; the lagoon map draws no ridge, so
    // the flag changes nothing there.
    std::string s;
    const paint far_line = outlined(t.far, rich ? 5 : 0, shade(t.far, -0.35));
    switch (t.map) {
        case 1:
            s += sun(1030, 290, 70, rich);
            s += cloud(260, 250, 230, "#ffffff", screen_line);
            if (rich) s += cloud(640, 200, 170, "#ffffff", screen_line);
            s += cloud(820, 370, 150, "#ffffff", screen_line);
            s += ridge(0, W, 700, 380, 110, 3, seed, far_line, seamless);
            break;
        case 2: {
            s += sun(300, 300, 62, rich);
            s += cloud(850, 240, 220, "#ffffff", screen_line);
            if (rich) s += cloud(1130, 330, 140, "#ffffff", screen_line);
            // Distant island with a small palm.
            s += path(pathd().M(820, horizon + 2).Q(920, 390, 1040, horizon + 2).Z(), outlined(t.far, 5, shade(t.far, -0.35)));
            if (rich) s += palm(935, 420, 90, false, 4);
            // The lagoon itself.
            const std::string sea = rich ? doc.linear(0, 0, 0, 1, {{0, "#28b9c9"}, {1, "#7fe6da"}}) : "#45c9cf";
            // The sea starts at the horizon while the island's base lies 2 px lower, so it has to
            // be painted after the island to hide that bottom edge. The line along the horizon
            // then covers the seam.
            s += rect(0, horizon, W, H - horizon, 0, fill(sea));
            s += line(0, horizon, W, horizon, stroke_only(shade("#28b9c9", -0.3), 5));
            // Each wave takes x, y and w in that order, so the plain picture's 6 waves are the
            // first 6 of the rich one's 14. The widest wave at the far right ends at 1160 + 110 =
            // 1270, still inside the picture. The dunes from mid_scene are painted later and hide
            // the lowest waves.
            scatter rnd(seed + 7);
            for (int i = 0; i < (rich ? 14 : 6); ++i) {
                const double x = rnd.range(40, W - 120), y = rnd.range(horizon + 30, 760);
                const double w = rnd.range(40, 110);
                s += path(pathd().M(x, y).Q(x + w / 4, y - 10, x + w / 2, y).Q(x + w * 0.75, y - 10, x + w, y),
                          stroke_only("#ffffff", 5, 0.7));
            }
            break;
        }
        case 3:
            s += stars(seed, rich ? 40 : 16, 420);
            s += moon(960, 270, 78);
            if (rich) {
                s += cloud(420, 280, 200, "#56629e", 5);
                s += cloud(1180, 370, 130, "#56629e", 5);
            }
            s += ridge(0, W, 720, 360, 120, 4, seed, far_line, seamless);
            break;
        default: {
            // Volcano cone with a glowing crater and a lava tongue.
            const double vx = 820;
            // The cone is slightly lopsided, with feet at x 400 and 1250. Its rim curve between vx
            // - 90 and vx + 90 is repeated as the crater's upper edge below, so change the two
            // together.
            s += path(pathd().M(vx - 420, 700).L(vx - 90, 250).Q(vx, 235, vx + 90, 250).L(vx + 430, 700).Z(),
                      outlined(t.far, 6, shade(t.far, -0.4)));
            // The crater is a lens between two curves with the same ends. Halfway along, they lie
            // at y 262.5 and 242.5, so it is 20 px deep there, and the lava tongue starts at 262
            // to meet its lower edge.
            s += path(pathd().M(vx - 90, 250).Q(vx, 275, vx + 90, 250).Q(vx, 235, vx - 90, 250).Z(), fill(t.accent));
            s += path(pathd().M(vx - 20, 262).Q(vx - 60, 420, vx - 150, 560).L(vx - 110, 565).Q(vx - 20, 420, vx + 20, 262).Z(),
                      fill(t.accent, 0.9));
            if (rich) {
                s += circle(vx, 250, 160, fill(doc.radial(0.5, 0.5, 0.5, {{0, "#ffb347", 0.6}, {1, "#ff6a2a", 0}})));
                s += cloud(vx - 30, 150, 220, "#6e5560", 6);
                s += cloud(vx + 150, 70, 170, "#5c4550", 6);
                scatter rnd(seed + 3);
                for (int i = 0; i < 18; ++i)
                    s += circle(rnd.range(0, W), rnd.range(60, 600), rnd.range(3, 7), fill("#ffb347", rnd.range(0.5, 0.9)));
            }
            s += ridge(0, W, 740, 470, 90, 3, seed, far_line, seamless);
            break;
        }
    }
    return s;
}

namespace {

// A jagged basalt spire with a glowing seam.
std::string spire(double x, double ground, double h, const theme& t, scatter& rnd) {
    // The width is drawn from the caller's generator, so each spire moves the sequence on by one
    // number and shifts the places of those after it. For h = 200 the width is between 70 and 100.
    const double w = h * rnd.range(0.35, 0.5);
    std::string s = path(pathd().poly({x - w / 2, ground, x - w * 0.2, ground - h * 0.6, x - w * 0.05, ground - h,
                                       x + w * 0.15, ground - h * 0.7, x + w * 0.3, ground - h * 0.78, x + w / 2, ground}),
                         outlined(t.far_dark, 6));
    // The dark right face keeps inside the silhouette: its peaks are at 0.66 h and 0.74 h where
    // the outline has 0.7 h and 0.78 h, and its foot stops 4 px above the ground. Otherwise the
    // tint would spill over the outline.
    s += path(pathd().poly({x + w * 0.05, ground - 4, x + w * 0.15, ground - h * 0.66, x + w * 0.3, ground - h * 0.74, x + w * 0.46, ground - 4}),
              fill(ink, 0.3));
    s += path(pathd().M(x - w * 0.1, ground - h * 0.5).L(x, ground - h * 0.3).L(x - w * 0.05, ground - h * 0.1),
              stroke_only(t.accent, 5, 0.9));
    return s;
}

// Nearer layer: hills with trees (or palms, pines, rock spires).
std::string mid_scene(const theme& t, bool rich, uint32_t seed) {
    std::string s;
    const double crest = t.map == 2 ? 600 : 540;
    // The beach is a case of its own and returns early: its palms and rock have fixed places, and
    // the ridge and the random row of trees below are not used for it.
    if (t.map == 2) {
        // Beach dunes in front of the lagoon.
        s += path(pathd().M(0, 640).C(300, 580, 500, 630, 760, 610).C(980, 590, 1150, 620, W, 600).L(W, H).L(0, H).Z(),
                  outlined(t.top, screen_line));
        if (rich) {
            s += palm(140, 628, 260, false, 6);
            s += palm(1150, 612, 230, true, 6);
            s += rock(560, 626, 120, 60, t.stone, 6);
        } else {
            s += palm(140, 628, 260, false, 6);
        }
        return s;
    }
    // The ridge runs 20 px past both sides so that its end edges, with their outline, fall outside
    // the picture.
    s += ridge(-20, W + 20, H, crest, 70, 3, seed + 11,
               outlined(t.mid, screen_line, rich ? ink : shade(t.mid, -0.4)));
    scatter rnd(seed + 5);
    // count must stay above 1, because the spacing divides by count - 1. With 3 the places are x
    // 80, 640 and 1200; with 7 they are about 187 px apart. Each then moves by up to 40 px.
    const int count = rich ? 7 : 3;
    for (int i = 0; i < count; ++i) {
        const double x = 80 + i * (W - 160) / (count - 1) + rnd.range(-40, 40);
        // The feet are set 95 to 125 px below crest, so at y 635 to 665, to stand on the slope of
        // the hills rather than on their skyline.
        const double ground = crest + 95 + rnd.range(0, 30);
        const double h = rnd.range(140, 210);
        if (t.map == 1) s += round_tree(x, ground, h, t, 6);
        else if (t.map == 3) s += pine(x, ground, h * 1.2, t.far, t.far_dark, 6);
        else s += spire(x, ground, h * 1.25, t, rnd);
    }
    if (t.map == 3 && rich) {
        // Fireflies over the night forest.
        for (int i = 0; i < 16; ++i) {
            const double x = rnd.range(30, W - 30), y = rnd.range(450, 720);
            s += circle(x, y, 10, fill(t.accent2, 0.25));
            s += circle(x, y, 4, fill(t.accent2, 0.95));
        }
    }
    return s;
}

// Ground strip at the bottom, behind the pieces.
std::string near_ground(const theme& t) {
    // The upper edge stays between y 770 and 820, the range of its curve points, and the shape
    // fills everything below it. background adds this strip after mid_scene, so it covers the foot
    // of the hills or dunes.
    return path(pathd().M(0, 800).C(300, 770, 600, 820, 900, 790).C(1050, 775, 1180, 800, W, 785).L(W, H).L(0, H).Z(),
                outlined(t.top_dark, screen_line));
}

document background(int map, bool rich) {
    const theme& t = theme_of(map);
    document doc(W, H);
    // The seed depends on the map alone, not on rich, so both qualities get the same random
    // terrain and differ in detail.
    const uint32_t seed = uint32_t(map * 977);
    doc << scenery_sky(doc, t, rich) << scenery_far(doc, t, rich, seed) << mid_scene(t, rich, seed)
        << near_ground(t);
    // The plain picture ends here, without the overlay. The overlay's first two stops are fully
    // transparent, so it changes nothing above 0.75 * 960 = y 720 and darkens from there to the
    // bottom edge.
    if (!rich) return doc;
    // Gentle vignette of light from the top, dark towards the bottom edge.
    doc << rect(0, 0, W, H, 0,
                fill(doc.linear(0, 0, 0, 1, {{0, "#ffffff", 0}, {0.75, "#000000", 0}, {1, ink, t.night ? 0.45 : 0.3}})));
    return doc;
}

// ---------------------------------------------------------------- ground pieces

// Decorations embedded in a piece's soil.
std::string soil_feature(int kind, const theme& t, scatter& rnd) {
    // Positions are in the piece's own 320 x 480 picture. The kinds take different amounts of
    // random numbers, so changing one kind also moves whatever piece draws after it with the same
    // generator.
    std::string s;
    const double line_w = 5;
    switch (kind) {
        case 0:  // scattered stones
            for (int i = 0; i < 4; ++i)
                s += ellipse(rnd.range(50, 270), rnd.range(150, 420), rnd.range(14, 26), rnd.range(10, 17),
                             outlined(t.stone, line_w));
            break;
        case 1:  // strata lines
            for (int i = 0; i < 3; ++i) {
                const double y = 170 + i * 90 + rnd.range(-15, 15);
                s += path(pathd().M(10, y).C(100, y - 18, 200, y + 18, 310, y - 4),
                          stroke_only(t.soil_dark, 7, 0.7));
            }
            break;
        case 2:  // roots hanging from the top layer
            for (int i = 0; i < 3; ++i) {
                const double x = rnd.range(50, 270);
                s += path(pathd().M(x, 95).Q(x + rnd.range(-30, 30), 150, x + rnd.range(-20, 20), 200),
                          stroke_only(shade(t.soil_dark, -0.2), 6, 0.8));
            }
            break;
        case 3: {  // fossil spiral
            const double cx = rnd.range(90, 230), cy = rnd.range(220, 360);
            s += circle(cx, cy, 30, outlined(shade(t.soil, 0.25), line_w, t.soil_dark));
            // An SVG arc is scaled up if its radius is less than half the distance it spans. The
            // spans here are 12, 32 and 46, whose halves 6, 16 and 23 fit the radii 10, 18 and 26;
            // keep that when changing the end points.
            s += path(pathd().M(cx, cy).A(10, 10, 0, false, true, cx + 12, cy).A(18, 18, 0, false, true, cx - 20, cy)
                          .A(26, 26, 0, false, true, cx + 26, cy),
                      stroke_only(t.soil_dark, 5));
            break;
        }
        case 4: {  // crystal cluster
            const double cx = rnd.range(80, 240), cy = rnd.range(230, 380);
            const std::string c = t.map == 4 ? t.accent : t.map == 3 ? t.accent : "#9fe8ff";
            for (int i = -1; i <= 1; ++i) {
                // The middle crystal is 60 px high and its neighbours 42, each with a 14 px tip on
                // top. They are 24 px wide but 22 px apart, so each one overlaps the one to its
                // left slightly.
                const double x = cx + i * 22, h = 60 - std::abs(i) * 18;
                s += path(pathd().poly({x - 12, cy, x - 9, cy - h, x, cy - h - 14, x + 9, cy - h, x + 12, cy}),
                          outlined(c, line_w));
                s += path(pathd().poly({x - 6, cy - 4, x - 5, cy - h + 2, x, cy - h - 8}), fill("#ffffff", 0.45));
            }
            break;
        }
        case 5:  // one big embedded boulder
            s += ellipse(rnd.range(100, 220), rnd.range(260, 360), 60, 42, outlined(t.stone, line_w));
            s += ellipse(rnd.range(100, 220), rnd.range(250, 300), 18, 10, fill("#ffffff", 0.3));
            break;
        case 6: {  // cracks
            const double x = rnd.range(70, 250);
            // One path with two strokes: the main crack, then a second M back at its third point,
            // (x - 6, 220), from which a side branch runs left.
            s += path(pathd().M(x, 110).L(x + 18, 170).L(x - 6, 220).L(x + 20, 290).M(x - 6, 220).L(x - 40, 250),
                      stroke_only(t.soil_dark, 6));
            break;
        }
        case 7:  // pebbles
            for (int i = 0; i < 9; ++i)
                s += circle(rnd.range(30, 290), rnd.range(130, 450), rnd.range(5, 9), fill(shade(t.soil, 0.3), 0.9));
            break;
        case 8:  // glowing spots (magma in the volcano, light in the others)
            for (int i = 0; i < 4; ++i) {
                const double x = rnd.range(40, 280), y = rnd.range(150, 430);
                s += circle(x, y, 16, fill(t.accent, 0.3));
                s += circle(x, y, 7, fill(t.accent, 0.9));
            }
            break;
        default:  // old bricks
            // Bricks of 56 x 34 are laid in steps of 64 x 40, which leaves joints of 8 and 6 px
            // before outlines. The second row is shifted by 30, about half a brick, and ends at x
            // 274.
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 3; ++col)
                    s += rect(60 + col * 64 + (row % 2) * 30, 250 + row * 40, 56, 34, 5,
                              outlined(shade(t.stone, -0.1), line_w));
            break;
    }
    return s;
}

// Small decorations standing on the walkable top edge (at most 24 px tall).
std::string top_feature(const theme& t, scatter& rnd, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        // The span from x 30 to 290 is split into count equal slots with one decoration near the
        // middle of each: three give about 73, 160 and 247, moved by up to 20 px. A count of 0
        // never reaches the division.
        const double x = 30 + (i + 0.5) * 260.0 / count + rnd.range(-20, 20);
        const double y = piece_top;
        switch (t.map) {
            case 1:
                if (i % 2 == 0) s += flower(x, y - 12, 9, i % 4 == 0 ? t.accent2 : "#ffffff", 3);
                else s += path(pathd().M(x - 12, y).L(x - 6, y - 20).L(x, y - 4).L(x + 5, y - 22).L(x + 12, y).Z(),
                               outlined(t.top, 3));
                break;
            case 2:
                if (i % 2 == 0) s += path(star_d(x, y - 10, 13, 6, 5), outlined(t.accent, 3));
                else s += path(pathd().M(x - 12, y).A(12, 12, 0, false, true, x + 12, y).Z(), outlined(t.accent2, 3));
                break;
            case 3:
                s += circle(x, y - 12, 14, fill(t.accent, 0.18));
                s += rect(x - 4, y - 14, 8, 14, 3, outlined("#f2e8ff", 3));
                // The cap is exactly half an ellipse, since 26 px is twice the radius of 13. The
                // sweep flag sends it over the top, to y - 23.
                s += path(pathd().M(x - 13, y - 12).A(13, 11, 0, false, true, x + 13, y - 12).Z(), outlined(t.accent, 3));
                break;
            default:
                s += path(pathd().poly({x - 10, y, x - 4, y - 20, x + 3, y - 8, x + 9, y - 18, x + 12, y}),
                          outlined(t.stone, 3));
                if (i % 2 == 0) s += circle(x + 2, y - 4, 4, fill(t.accent));
                break;
        }
    }
    return s;
}

document piece(int map, int variant) {
    const theme& t = theme_of(map);
    document doc(piece_w, piece_h);
    // Each pair of map 1 to 4 and variant 1 to 10 gives a different seed, so a piece comes out the
    // same on each run but differs from the others. The soil features, drips and top decorations
    // share this generator, so their order matters.
    scatter rnd(uint32_t(map * 131 + variant * 17));
    // The body is inset by 5 px because half of its 8 px outline lies outside the path; 1 px is
    // left before the picture's edge.
    const double l = 5, r = piece_w - 5, bottom = piece_h - 5;

    // Body of soil with a soft vertical shade.
    doc << path(pathd().M(l, piece_top).L(r, piece_top).L(r, bottom - 24).Q(r, bottom, r - 24, bottom)
                    .L(l + 24, bottom).Q(l, bottom, l, bottom - 24).Z(),
                outlined(doc.linear(0, 0, 0, 1, {{0, t.soil}, {1, t.soil_dark}}), 8));
    doc << rect(r - 40, piece_top + 20, 32, bottom - piece_top - 40, 14, fill(t.soil_dark, 0.55));

    // Variants count from 1. Over the ten variants each formula yields every kind from 0 to 9
    // once: variant 1 gets kinds 0 and 4, variant 2 gets 1 and 7. Variants 4 and 9 get one kind
    // twice, drawn from fresh random numbers.
    const int features[2] = {(variant - 1) % 10, (variant * 3 + 1) % 10};
    for (int f : features) doc << soil_feature(f, t, rnd);

    // Top layer with a dripping lower edge; its upper edge is the flat
    // walkable line at piece_top.
    pathd top;
    top.M(l, piece_top).L(r, piece_top).L(r, 82);
    const int drips = 5 + variant % 3;
    // The path is at the right edge here, so the drips run from right to left. Each curve ends at
    // y 82 where the next begins, and the last ends at x = l, where Z closes the left side.
    for (int i = drips; i > 0; --i) {
        const double x1 = l + (r - l) * i / drips, x0 = l + (r - l) * (i - 1) / drips;
        // A curve reaches three quarters of the way to its control points, so drips hang down to
        // between y 94 and 113.5, not to depth + 14.
        const double depth = 84 + rnd.range(0, 26);
        top.C(x1 - 8, depth + 14, x0 + 8, depth + 14, x0, 82);
    }
    top.Z();
    if (map == 4) {
        // Glowing seam of magma under the basalt crust.
        doc << path(pathd().M(l + 6, 104).C(90, 130, 200, 84, r - 6, 112), stroke_only(t.accent, 10, 0.9));
        doc << path(pathd().M(l + 6, 104).C(90, 130, 200, 84, r - 6, 112), stroke_only(t.accent2, 3, 0.9));
    }
    // Painted after the soil features and the magma seam so that the drips hang over them.
    doc << path(top, outlined(t.top, 8));
    doc << rect(l + 8, piece_top + 6, r - l - 16, 12, 6, fill("#ffffff", 0.35));
    doc << rect(l + 10, 66, r - l - 20, 10, 5, fill(t.top_dark, 0.6));
    doc << top_feature(t, rnd, 1 + variant % 3);
    return doc;
}

}  // namespace

// Makes 48 pictures: for each of the 4 maps a rich background, a plain one and 10 pieces. Nothing
// is checked here; main looks at out.errors() once all the art has been made.
void make_maps(output& out) {
    for (int map = 1; map <= 4; ++map) {
        out.write("maps/" + std::to_string(map) + "/bg", background(map, true));
        out.write("lowmap/" + std::to_string(map), background(map, false));
        for (int v = 1; v <= 10; ++v)
            out.write("maps/" + std::to_string(map) + "/piece/" + std::to_string(v), piece(map, v));
    }
}

}  // namespace art
