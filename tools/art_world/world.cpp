// Campaign world tiles: one full-screen picture per stage background, four
// per map theme, each with its own landmark. Tiles stand side by side while
// the map walks, so every tile's road leaves both edges at the same height.
#include <cmath>
#include <string>

#include "draw.h"
#include "recipes.h"

namespace art {

namespace {

// All coordinates below are in this 1280 by 960 frame, with y growing downwards, so a height above
// the ground is subtracted from a y value.
constexpr double W = 1280, H = 960;
constexpr double ground_y = 640;               // top of the land at both edges
// The tile, the bridges and the flag all take their place from this band, so moving it moves them
// together. Landmarks do not follow it: they hang from ground_y.
constexpr double road_top = 700, road_bottom = 770;
constexpr double L = 6;                        // outline width

// x is the centre and ground the base line; h is the wall alone, as the roof peak stands 0.7 h
// higher. With w = 170, h = 130 and ground = 660 the wall starts at y = 530 and the roof peaks at
// 439. lit changes only the window colour.
std::string house(double x, double ground, double w, double h, const std::string& wall,
                  const std::string& roof, bool lit) {
    std::string s = rect(x - w / 2, ground - h, w, h, 6, outlined(wall, L));
    // The shaded strip ends at 0.47 w, just inside the wall's right edge at 0.5 w, and stops 4
    // short at top and bottom to leave the outline showing.
    s += rect(x + w * 0.15, ground - h + 4, w * 0.32, h - 8, 0, fill(shade(wall, -0.15), 0.6));
    s += path(pathd().M(x - w * 0.62, ground - h + 6).L(x, ground - h - h * 0.7).L(x + w * 0.62, ground - h + 6).Z(),
              outlined(roof, L));
    s += rect(x - w * 0.14, ground - h * 0.5, w * 0.28, h * 0.5, 8, outlined("#8a5a2b", L));
    s += rect(x - w * 0.38, ground - h * 0.8, w * 0.2, w * 0.2, 4, outlined(lit ? "#ffe27a" : "#bfe9ff", L * 0.7));
    return s;
}

std::string tower(double x, double ground, double w, double h, const std::string& wall,
                  const std::string& roof) {
    std::string s = path(pathd().poly({x - w / 2, ground, x - w * 0.38, ground - h, x + w * 0.38, ground - h, x + w / 2, ground}),
                         outlined(wall, L));
    s += path(pathd().poly({x + w * 0.1, ground - 4, x + w * 0.12, ground - h + 4, x + w * 0.34, ground - h + 4, x + w * 0.45, ground - 4}),
              fill(shade(wall, -0.2), 0.6));
    s += path(pathd().M(x - w * 0.55, ground - h).L(x, ground - h - w * 0.9).L(x + w * 0.55, ground - h).Z(),
              outlined(roof, L));
    return s;
}

// x is the middle of the pole and ground its foot. The flag flies to the right as far as x + 80,
// and the knob tops out 164 above the foot.
std::string flag_post(double x, double ground, const std::string& colour) {
    std::string s = rect(x - 5, ground - 150, 10, 150, 4, outlined("#8a5a2b", L * 0.8));
    s += path(pathd().M(x + 5, ground - 148).L(x + 80, ground - 125).L(x + 5, ground - 100).Z(), outlined(colour, L * 0.8));
    s += circle(x, ground - 154, 10, outlined("#ffd23f", L * 0.7));
    return s;
}

// ---------------------------------------------------------------- landmarks

std::string landmark(const theme& t, int variant, scatter& rnd) {
    std::string s;
    // Bases sit at 660, below the land's wavy top edge, which dips less than 20 under ground_y. A
    // smaller offset could leave a landmark hanging over a hollow.
    const double g = ground_y + 20;
    // The key joins map and variant as two digits, so map 2 with variant 3 is case 23. A pair
    // without its own case, such as 44, falls to the castle.
    switch (t.map * 10 + variant) {
        case 11: {  // windmill
            s += tower(300, g, 130, 220, "#fff1d6", "#e2574c");
            // The hub lies 5 below the top of the 220 high tower, where wall and roof meet.
            const double hx = 300, hy = g - 215;
            for (int i = 0; i < 4; ++i) {
                // One sail: a lattice frame on an arm, turned about the hub.
                std::string sail = rect(hx - 5, hy - 170, 10, 170, 4, outlined("#8a5a2b", L * 0.8));
                sail += rect(hx + 5, hy - 160, 36, 120, 4, outlined("#f7f3ea", L * 0.8));
                // Three slats at 30, 60 and 90 below the frame's top divide its 120 height into
                // four equal panes.
                for (int k = 1; k < 4; ++k) sail += line(hx + 5, hy - 160 + k * 30, hx + 41, hy - 160 + k * 30, stroke_only(ink, 3));
                // Each sail is drawn upright and then turned about the hub, giving angles of 25,
                // 115, 205 and 295 degrees.
                s += group("rotate(" + num(i * 90 + 25) + " " + num(hx) + " " + num(hy) + ")", sail);
            }
            // Drawn after the sails so that it covers the inner ends of their arms.
            s += circle(hx, hy, 18, outlined("#8a5a2b", L));
            s += round_tree(1000, g, 200, t, L);
            break;
        }
        case 12:  // village
            s += house(260, g, 170, 130, "#fff1d6", "#e2574c", false);
            s += house(480, g + 10, 140, 110, "#ffe0b8", "#4d8fe0", false);
            s += house(1040, g, 160, 120, "#fff1d6", "#9a6cf0", false);
            break;
        case 13:  // great oak with a swing
            s += rect(330, g - 220, 60, 220, 18, outlined("#a86f3f", L));
            s += circle(360, g - 300, 170, outlined(t.mid, L));
            s += circle(260, g - 260, 90, outlined(t.mid, L));
            s += circle(470, g - 250, 100, outlined(t.mid, L));
            s += circle(300, g - 360, 50, fill("#ffffff", 0.3));
            // These twelve draws come from the generator that tile() goes on using, so changing
            // the number of fruits also moves that tile's road spots and foreground plants.
            for (int i = 0; i < 6; ++i)
                s += circle(rnd.range(230, 500), rnd.range(g - 420, g - 220), 14, outlined("#ff5a5a", L * 0.6));
            s += line(460, g - 210, 460, g - 90, stroke_only(ink, 4));
            s += line(520, g - 210, 520, g - 90, stroke_only(ink, 4));
            // The seat starts 4 above the lower ends of the ropes and is drawn over them, which
            // hides the ends.
            s += rect(448, g - 94, 84, 14, 5, outlined("#a86f3f", L * 0.7));
            break;
        case 14:  // stream with a bridge
            // The stream runs from the bottom of the tile up to g. The road is painted over it
            // later, and landmark_front() opens the water again under the bridge.
            s += path(pathd().M(760, H).C(780, 820, 880, 760, 900, g).L(1010, g).C(990, 760, 900, 820, 900, H).Z(),
                      outlined("#5cc8f0", L));
            s += round_tree(260, g, 180, t, L);
            s += round_tree(420, g + 10, 140, t, L);
            break;
        case 21:  // lighthouse
            s += tower(1000, g, 120, 300, "#ffffff", "#e2574c");
            // The bands narrow as they climb to follow the taper: the first is 110 wide at a
            // height of 100, where the tower is 110.4 wide.
            for (int i = 1; i <= 2; ++i) s += rect(943 + i * 2, g - i * 100, 114 - i * 4, 34, 4, fill("#e2574c"));
            s += circle(1000, g - 320, 22, outlined("#ffe27a", L * 0.8));
            s += palm(240, g, 250, false, L);
            break;
        case 22:  // pier with a sail boat
            s += rect(620, g - 40, 420, 24, 6, outlined("#c98c4f", L));
            // The posts reach down to y = 710, past the road's top edge, so the road drawn later
            // hides their feet.
            for (int i = 0; i < 5; ++i) s += rect(640 + i * 95, g - 20, 18, 70, 4, outlined("#a86f3f", L * 0.8));
            s += path(pathd().M(860, g - 120).L(1000, g - 120).L(960, g - 70).L(900, g - 70).Z(), outlined("#e2574c", L));
            s += path(pathd().M(930, g - 280).L(930, g - 125).L(1010, g - 125).Z(), outlined("#ffffff", L));
            s += line(930, g - 290, 930, g - 120, stroke_only(ink, 5));
            s += palm(200, g, 230, false, L);
            break;
        case 23:  // beach hut and umbrella
            s += house(330, g, 170, 120, "#ffe0b8", "#ff8a65", false);
            s += line(900, g, 900, g - 180, stroke_only(ink, 6));
            // A quadratic curve peaks halfway between its ends and its control point, here g -
            // 205, so the canopy covers the pole's top at g - 180. The white panel peaks at g -
            // 202.5 and stays inside.
            s += path(pathd().M(780, g - 150).Q(900, g - 260, 1020, g - 150).Z(), outlined("#ff6b8a", L));
            s += path(pathd().M(860, g - 150).Q(900, g - 255, 940, g - 150).Z(), fill("#ffffff", 0.8));
            s += palm(1160, g, 220, true, L);
            break;
        case 24:  // shipwreck
            s += path(pathd().M(700, g - 10).Q(720, g - 120, 860, g - 140).L(1100, g - 160).Q(1080, g - 40, 960, g).Z(),
                      outlined("#a86f3f", L));
            s += line(900, g - 150, 860, g - 330, stroke_only(ink, 8));
            s += path(pathd().M(862, g - 320).L(980, g - 270).L(880, g - 220).Z(), outlined("#f2e8d0", L));
            s += rock(300, g + 10, 160, 90, t.stone, L);
            break;
        case 31:  // cabin with a lit window
            s += house(360, g, 200, 140, "#8a5a2b", "#4d3f73", true);
            // house() only colours the window; this translucent circle over it adds the glow.
            s += circle(300, g - 112, 50, fill("#ffe27a", 0.25));
            s += pine(1000, g, 300, t.far, t.far_dark, L);
            break;
        case 32:  // glowing giant mushrooms
            // Each mushroom is smaller than the last: stems of 220, 170 and 120, with halo and cap
            // shrinking too. The halo goes between stem and cap so that the cap stays on top of
            // it.
            for (int i = 0; i < 3; ++i) {
                const double x = 260 + i * 200, h = 220 - i * 50;
                s += rect(x - 18, g - h, 36, h, 14, outlined("#f2e8ff", L));
                s += circle(x, g - h, 120 - i * 25, fill(t.accent, 0.15));
                s += path(pathd().M(x - 90 + i * 15, g - h + 10).Q(x, g - h - 120 + i * 25, x + 90 - i * 15, g - h + 10).Z(),
                          outlined(i == 1 ? t.accent2 : t.accent, L));
                s += circle(x - 20, g - h - 30 + i * 8, 10, fill("#ffffff", 0.7));
            }
            break;
        case 33:  // stone ruins arch
            // One closed outline runs up the outside and back along the inside, so the opening is
            // not filled and the scenery shows through. The legs are 60 wide and the crown 40
            // thick, from g - 265 to g - 225.
            s += path(pathd().M(820, g).L(820, g - 200).Q(950, g - 330, 1080, g - 200).L(1080, g).L(1020, g).L(1020, g - 190)
                          .Q(950, g - 260, 880, g - 190).L(880, g).Z(),
                      outlined("#8a86a8", L));
            s += rect(300, g - 160, 70, 160, 6, outlined("#8a86a8", L));
            s += rect(290, g - 180, 90, 26, 6, outlined("#a5a1c2", L));
            break;
        case 34:  // crystal shrine
            for (int i = -2; i <= 2; ++i) {
                // Heights mirror about the middle crystal: 120, 190, 260, 190, 120, each with a
                // tip 40 higher.
                const double x = 640 + i * 70, h = 260 - std::abs(i) * 70;
                s += path(pathd().poly({x - 34, g, x - 26, g - h, x, g - h - 40, x + 26, g - h, x + 34, g}), outlined(t.accent, L));
                s += path(pathd().poly({x - 16, g - 10, x - 12, g - h + 8, x, g - h - 20}), fill("#ffffff", 0.5));
            }
            s += circle(640, g - 150, 260, fill(t.accent, 0.12));
            break;
        case 41:  // obsidian spires
            for (int i = 0; i < 4; ++i) {
                // One draw per spire, taken from the tile's shared generator as with the oak's
                // fruits.
                const double x = 200 + i * 110, h = rnd.range(160, 300);
                s += path(pathd().poly({x - 45, g, x - 8, g - h, x + 12, g - h + 20, x + 45, g}), outlined("#3e2f38", L));
                s += line(x - 2, g - h + 40, x + 10, g - 30, stroke_only(t.accent, 5, 0.8));
            }
            break;
        case 42:  // lava river and a stone bridge
            s += path(pathd().M(900, H).C(920, 820, 1000, 760, 1020, g).L(1180, g).C(1160, 760, 1100, 820, 1120, H).Z(),
                      outlined(t.accent, L));
            break;
        case 43:  // skull rock cave
            s += path(pathd().M(760, g).C(740, g - 250, 1120, g - 250, 1100, g).Z(), outlined("#7a6670", L));
            s += ellipse(870, g - 120, 40, 34, fill(ink));
            s += ellipse(990, g - 120, 40, 34, fill(ink));
            s += circle(870, g - 120, 10, fill(t.accent));
            s += circle(990, g - 120, 10, fill(t.accent));
            s += path(pathd().M(880, g).Q(930, g - 70, 980, g).Z(), fill(ink));
            break;
        default: {  // dark castle of the last stages
            s += rect(820, g - 200, 320, 200, 6, outlined("#4a3a48", L));
            s += tower(820, g, 110, 300, "#4a3a48", "#8c2f3a");
            s += tower(1140, g, 110, 300, "#4a3a48", "#8c2f3a");
            // The middle tower starts 10 below the top of the wall, so no gap shows between them.
            s += tower(980, g - 190, 120, 170, "#4a3a48", "#8c2f3a");
            s += path(pathd().M(940, g).L(940, g - 80).Q(980, g - 130, 1020, g - 80).L(1020, g).Z(), fill(ink));
            for (int i = 0; i < 3; ++i) s += rect(860 + i * 90, g - 170, 22, 34, 8, fill("#ffb347"));
            break;
        }
    }
    return s;
}

// Parts of a landmark that stand in front of the road: the bridges, with
// the water or lava cut through the road beneath them.
std::string landmark_front(const theme& t, int variant) {
    std::string s;
    // x0 and x1 are the ends of the deck, and gap is the width of road replaced by the colour
    // under. The patch reaches 2 past the road on both sides to cover its outline, and the deck is
    // then drawn across it.
    auto bridge = [&](double x0, double x1, double gap, const std::string& colour, const std::string& under) {
        const double mid = (x0 + x1) / 2;
        s += rect(mid - gap / 2, road_top - 2, gap, road_bottom - road_top + 4, 0, fill(under));
        s += path(pathd().M(x0, road_top + 4).Q(mid, road_top - 70, x1, road_top + 4).L(x1, road_bottom - 6)
                      .Q(mid, road_top - 20, x0, road_bottom - 6).Z(),
                  outlined(colour, L));
        for (int k = 1; k < 6; ++k) {
            const double x = x0 + (x1 - x0) * k / 6;
            // The posts follow a parabola rising 74, while the deck's upper edge rises 37. The
            // middle post therefore runs from y = 636 to 670 and its foot just meets the deck at
            // 667; shorter posts would float there.
            const double y = road_top + 4 - 74 * (1 - std::pow((x - mid) / ((x1 - x0) / 2), 2));
            s += line(x, y + 6, x, y + 40, stroke_only(ink, 4));
        }
    };
    // These two tests must match cases 14 and 42 of landmark(), and the under colours must match
    // the stream and lava there. The gap here is x 900 to 1000. Other tiles get an empty string.
    if (t.map == 1 && variant == 4) bridge(800, 1100, 100, "#c98c4f", "#5cc8f0");
    if (t.map == 4 && variant == 2) bridge(920, 1260, 140, "#7a6670", t.accent);
    return s;
}

// Paints from back to front, so each step may cover the ones before: sky and far scenery, land,
// landmark, road, bridge, spots, plants, flag and night tint.
document tile(int worldbg) {
    // Tile numbers start at 1. Number 7 gives map 6 / 4 + 1 = 2 and variant 6 % 4 + 1 = 3.
    const int map = (worldbg - 1) / 4 + 1, variant = (worldbg - 1) % 4 + 1;
    const theme& t = theme_of(map);
    // The seed depends on the tile number alone, so a tile starts from the same seed on each run.
    scatter rnd(uint32_t(worldbg * 7919));
    document doc(W, H);
    doc << scenery_sky(doc, t, true) << scenery_far(doc, t, true, uint32_t(map * 977 + variant), true);

    // Land, flat at both edges so neighbouring tiles join; its sides and
    // bottom lie outside the tile, so no outline draws a seam there.
    constexpr double out = 24;
    // The control points mirror each other about x = 640, so the two curves meet there without a
    // kink. Both tile edges also have the same slope, -30 over 320, so the hills run on smoothly
    // into the next tile.
    pathd land;
    land.M(-out, ground_y).L(0, ground_y).C(320, ground_y - 30, 520, ground_y + 25, 640, ground_y)
        .C(760, ground_y - 25, 960, ground_y + 30, W, ground_y).L(W + out, ground_y).L(W + out, H + out).L(-out, H + out).Z();
    doc << path(land, outlined(doc.linear(0, 0, 0, 1, {{0, t.top}, {0.5, t.top_dark}, {1, t.soil}}), L));
    doc << landmark(t, variant, rnd);

    // The road the unit walks along, straight where it meets the edges.
    pathd road;
    // Upper and lower edges bend by the same 20 at the same x, which keeps the road 70 high along
    // its whole length.
    road.M(-out, road_top).L(0, road_top).C(400, road_top - 20, 880, road_top + 20, W, road_top).L(W + out, road_top)
        .L(W + out, road_bottom).L(W, road_bottom).C(880, road_bottom + 20, 400, road_bottom - 20, 0, road_bottom)
        .L(-out, road_bottom).Z();
    doc << path(road, outlined(t.path, L));
    // Must follow the road, which would otherwise paint over the bridge.
    doc << landmark_front(t, variant);
    // One spot per 128 wide column, moved by at most 20, puts centres between 40 and 1232, so no
    // spot is cut by a tile edge.
    for (int i = 0; i < 10; ++i)
        doc << ellipse(60 + i * 128 + rnd.range(-20, 20), (road_top + road_bottom) / 2 + rnd.range(-15, 15), 12, 6,
                       fill(shade(t.path, -0.2), 0.7));
    // Foreground tufts or stones along the lower edge.
    for (int i = 0; i < 6; ++i) {
        const double x = rnd.range(40, W - 40), y = rnd.range(820, 920);
        if (t.map == 1) doc << flower(x, y, 14, i % 2 ? "#ffffff" : t.accent2, 4);
        else doc << rock(x, y, 60, 34, t.stone, 5);
    }
    // The stage flag stands where the unit stops, right of the centre.
    doc << flag_post(760, road_top + 10, map == 4 ? "#ffd23f" : "#e2574c");
    // Comes last so that it darkens the whole picture, lit windows included, from clear at the top
    // to 0.35 ink at the bottom.
    if (t.night)
        doc << rect(0, 0, W, H, 0, fill(doc.linear(0, 0, 0, 1, {{0, "#000000", 0}, {1, ink, 0.35}})));
    return doc;
}

}  // namespace

// Writes four maps of four variants, named by tile number from 1 to 16. A wider range would need
// further themes and landmark cases.
void make_world(output& out) {
    for (int worldbg = 1; worldbg <= 16; ++worldbg) out.write("campainmap/" + std::to_string(worldbg), tile(worldbg));
}

}  // namespace art
