// The UI skin: buttons, panels, slot and selection frames, gauges and bars,
// badges, lock overlay, turn arrow, aiming pictures, warning banner and icons.
// Sizes are pixels at the UI's 1280 x 720 reference resolution.
#include <cmath>
#include <string>
#include <vector>

#include "draw.h"
#include "recipes.h"

namespace art {

namespace {

// The name ends up in file names. The base goes through shade(), so it has to be "#rrggbb" and not
// a gradient reference.
struct named_colour {
    const char* name;
    const char* base;
};

// Each row yields two pictures in make_ui(), a wide button and a round one.
const named_colour button_colours[] = {
    {"green", "#5ccf4a"}, {"blue", "#3ea8f5"}, {"orange", "#ffa62b"}, {"red", "#f45b5b"},
    {"yellow", "#ffd23f"}, {"purple", "#a66cf0"}, {"grey", "#a3a7b8"},
};

// A glossy raised shape: darker lip at the bottom, light face, gloss on top.
std::string raised(document& doc, double x, double y, double w, double h, double r,
                   const std::string& base, double line_w) {
    // The lip takes 12% of the height: a body 88 high keeps 10.56 at the bottom, where the darker
    // shape below the face stays visible. For the green base that lip is "#4d9a46" and the face
    // starts at "#85db77" on top.
    const double lip = h * 0.12;
    std::string s = path(round_rect_d(x, y, w, h, r), outlined(shade(base, -0.3), line_w));
    // The gradient is registered in doc while the element is only returned, so the caller must add
    // the returned string to that same document.
    s += path(round_rect_d(x, y, w, h - lip, r),
              fill(doc.linear(0, 0, 0, 1, {{0, shade(base, 0.25)}, {1, base}})));
    // Inset by half the corner radius at both ends. On the wide button it runs from x 24 to 232
    // inside a body from 4 to 252.
    s += highlight(x + r * 0.5, y + h * 0.1, w - r, h * 0.28, h * 0.14);
    // The face has covered the inner half of the first outline, so the outline is drawn again on
    // top.
    s += path(round_rect_d(x, y, w, h, r), stroke_only(ink, line_w));
    return s;
}

document button(const std::string& base) {
    document doc(256, 96);
    // The margin of 4 leaves room for the outer half of the 6 wide outline, which reaches 3 beyond
    // the shape.
    doc << raised(doc, 4, 4, 248, 88, 40, base, 6);
    return doc;
}

document round_button(const std::string& base) {
    document doc(112, 112);
    // The dark disc reaches down to y 108 and the face drawn over it to 101, which leaves the lip
    // at the bottom. The outline comes last and hides the uneven rims of the two discs.
    doc << circle(56, 58, 50, fill(shade(base, -0.3)));
    doc << circle(56, 53, 48, fill(doc.linear(0, 0, 0, 1, {{0, shade(base, 0.25)}, {1, base}})));
    doc << ellipse(46, 30, 26, 12, fill("#ffffff", 0.35));
    doc << circle(56, 56, 50, stroke_only(ink, 6));
    return doc;
}

// ---------------------------------------------------------------- panels

document panel() {
    document doc(720, 480);
    // The shadow ends at y 474, while the panel with its outline ends at 466, so 8 pixels show
    // below it. It must be drawn first.
    doc << path(round_rect_d(6, 14, 708, 460, 40), fill(ink, 0.35));  // drop shadow
    doc << path(round_rect_d(6, 6, 708, 456, 40), outlined(doc.linear(0, 0, 0, 1, {{0, "#fffaf0"}, {1, "#ffe9c2"}}), 8));
    doc << path(round_rect_d(26, 26, 668, 416, 28), stroke_only("#f0cf8a", 6));
    doc << highlight(40, 18, 640, 30, 15);
    return doc;
}

document panel_header() {
    document doc(560, 120);
    // Ribbon with folded tails.
    doc << path(pathd().poly({8, 40, 70, 40, 70, 108, 8, 108, 32, 74}), outlined("#2b7fd0", 6));
    // Mirror of the left tail about x = 280. The ribbon is drawn after both tails and covers their
    // inner 20 pixels.
    doc << path(pathd().poly({552, 40, 490, 40, 490, 108, 552, 108, 528, 74}), outlined("#2b7fd0", 6));
    doc << path(round_rect_d(50, 10, 460, 90, 24), outlined(doc.linear(0, 0, 0, 1, {{0, "#6cc4ff"}, {1, "#3ea8f5"}}), 6));
    doc << highlight(70, 18, 420, 24, 12);
    return doc;
}

document panel_inner() {
    document doc(600, 120);
    doc << path(round_rect_d(4, 4, 592, 112, 22), outlined("#fff3da", 5, shade("#f0cf8a", -0.2)));
    doc << rect(16, 84, 568, 20, 10, fill("#f0cf8a", 0.35));
    return doc;
}

document top_panel() {
    document doc(1280, 104);
    // The shape touches the left, right and top edges of the canvas, so the outer half of the
    // outline is cut off there. Only the bottom corners are rounded, by the two Q curves.
    doc << path(pathd().M(0, 0).L(1280, 0).L(1280, 70).Q(1280, 98, 1250, 98).L(30, 98).Q(0, 98, 0, 70).Z(),
                outlined(doc.linear(0, 0, 0, 1, {{0, "#3d2f63", 0.9}, {1, "#2a1f3d", 0.8}}), 6));
    doc << rect(20, 10, 1240, 16, 8, fill("#ffffff", 0.12));
    return doc;
}

document bottom_panel() {
    document doc(1280, 220);
    // Upside-down counterpart of the top bar: the top corners are rounded and the other edges lie
    // on the canvas border.
    doc << path(pathd().M(0, 40).Q(0, 10, 30, 10).L(1250, 10).Q(1280, 10, 1280, 40).L(1280, 220).L(0, 220).Z(),
                outlined(doc.linear(0, 0, 0, 1, {{0, "#fffaf0"}, {1, "#ffe2ad"}}), 7));
    doc << rect(24, 22, 1232, 18, 9, fill("#ffffff", 0.5));
    return doc;
}

// ---------------------------------------------------------------- slots

document slot(double w, double h) {
    document doc(w, h);
    doc << path(round_rect_d(4, 4, w - 8, h - 8, 22), outlined(doc.linear(0, 0, 0, 1, {{0, "#ffffff"}, {1, "#d9ecff"}}), 6));
    // A slot taller than wide keeps a free strip at the bottom. At 176 x 216 the tinted window is
    // 188 * 0.72 = 135.36 high and ends near y 149, while at 128 x 128 it fills the whole inner
    // area.
    doc << path(round_rect_d(14, 14, w - 28, (h - 28) * (h > w ? 0.72 : 1), 14), fill("#bcdcfb", 0.55));
    doc << highlight(18, 10, w - 36, 14, 7);
    return doc;
}

document select_frame(double w, double h) {
    document doc(w, h);
    const std::string d = round_rect_d(8, 8, w - 16, h - 16, 26);
    // Four strokes on one path, from widest to narrowest, because each covers the middle of the
    // one before. Ink at 14 under gold at 8 leaves a 3 pixel edge on both sides. Nothing is
    // filled, so whatever lies under the frame shows through.
    doc << path(d, stroke_only("#fff3a0", 22, 0.5));
    doc << path(d, stroke_only(ink, 14));
    doc << path(d, stroke_only("#ffd23f", 8));
    doc << path(d, stroke_only("#ffffff", 2, 0.8));
    doc << sparkle(w - 16, 16, 14, "#ffffff");
    return doc;
}

document lock_overlay() {
    document doc(128, 128);
    doc << path(round_rect_d(2, 2, 124, 124, 22), fill(ink, 0.55));
    // The arc joins two points 40 apart with radius 20, which makes an exact half circle. The legs
    // run down to y 62 and the lock body drawn later starts at 58, so it hides their ends.
    doc << path(pathd().M(44, 62).L(44, 46).A(20, 20, 0, false, true, 84, 46).L(84, 62), stroke_only(ink, 16));
    doc << path(pathd().M(44, 62).L(44, 46).A(20, 20, 0, false, true, 84, 46).L(84, 62), stroke_only("#c9ccd8", 8));
    doc << rect(32, 58, 64, 50, 12, outlined("#ffd23f", 6));
    doc << circle(64, 78, 7, fill(ink));
    doc << rect(61, 80, 6, 14, 3, fill(ink));
    doc << rect(38, 64, 26, 8, 4, fill("#ffffff", 0.45));
    return doc;
}

// ---------------------------------------------------------------- gauges

document bar_back(double w, double h) {
    document doc(w, h);
    // The outline is 15% of the height but at least 3: 6 for the 40 high gauge, 3 for the 20 high
    // bar. A radius of half the inner height makes the ends fully round.
    doc << path(round_rect_d(2, 2, w - 4, h - 4, (h - 4) / 2), outlined("#3a2d55", std::max(3.0, h * 0.15)));
    return doc;
}

// Fills sit inside the matching back's outline, so both can share one rectangle.
document bar_fill(double w, double h, const std::string& colour) {
    document doc(w, h);
    // Same expression as the outline width in bar_back(), so change both together. At height 40
    // the back's outline reaches in to y 5 and the fill starts at 6.
    const double inset = std::max(3.0, h * 0.15);
    doc << path(round_rect_d(inset, inset, w - 2 * inset, h - 2 * inset, (h - 2 * inset) / 2),
                fill(doc.linear(0, 0, 0, 1, {{0, shade(colour, 0.3)}, {0.6, colour}, {1, shade(colour, -0.2)}})));
    // The gloss starts 0.2h past the inset at each end, which keeps it clear of the round ends,
    // and covers the top 30% of the fill.
    doc << rect(inset + h * 0.2, inset + 1, w - 2 * inset - h * 0.4, (h - 2 * inset) * 0.3, (h - 2 * inset) * 0.15,
                fill("#ffffff", 0.4));
    return doc;
}

document turnbar() {
    document doc(600, 40);
    doc << path(round_rect_d(4, 8, 592, 24, 12), outlined("#3a2d55", 5));
    // Ticks every tenth of the track (the track runs from x 20 to 580).
    for (int i = 1; i < 10; ++i) doc << rect(20 + i * 56 - 2, 14, 4, 12, 2, fill("#ffffff", 0.35));
    // Centred on x 580, the end of the track, and drawn last so that it covers the bar's outline.
    doc << path(star_d(580, 20, 18, 8, 5), outlined("#ffd23f", 4));
    return doc;
}

document wave_marker(bool boss) {
    // The face scales with the picture size, while the rim margins are fixed pixels. At 56 the
    // disc has its centre at y 30 and radius 22, so with its outline it ends at 54.
    const double s = boss ? 64 : 56;
    document doc(s, s);
    const double c = s / 2;
    doc << circle(c, c + 2, c - 6, outlined(boss ? "#f45b5b" : "#a66cf0", 4));
    // A small monster face: two eyes and a toothy grin.
    doc << circle(c - s * 0.14, c - s * 0.02, s * 0.08, fill("#ffffff"));
    doc << circle(c + s * 0.14, c - s * 0.02, s * 0.08, fill("#ffffff"));
    // Both pupils sit 0.02s right of and below the centres of their eyes, so the eyes look in one
    // direction.
    doc << circle(c - s * 0.12, c, s * 0.04, fill(ink));
    doc << circle(c + s * 0.16, c, s * 0.04, fill(ink));
    doc << path(pathd().M(c - s * 0.16, c + s * 0.16).L(c - s * 0.08, c + s * 0.24).L(c, c + s * 0.16).L(c + s * 0.08, c + s * 0.24)
                    .L(c + s * 0.16, c + s * 0.16),
                stroke_only(ink, 3));
    if (boss)
        doc << path(pathd().poly({c - 18, 16, c - 20, 2, c - 8, 10, c, 0, c + 8, 10, c + 20, 2, c + 18, 16}), outlined("#ffd23f", 3));
    return doc;
}

// ---------------------------------------------------------------- badges

document badge(bool check) {
    document doc(56, 56);
    doc << circle(28, 28, 24, outlined(check ? "#5ccf4a" : "#f45b5b", 4));
    doc << ellipse(22, 17, 10, 5, fill("#ffffff", 0.4));
    if (check) {
        // An open line has no separate outline colour, so it is stroked twice: wide in ink, then
        // narrower in white. Here that leaves 2.5 pixels of ink on each side. The same pairing is
        // used for the open lines of the icons.
        doc << path(pathd().M(16, 29).L(25, 38).L(41, 20), stroke_only(ink, 10));
        doc << path(pathd().M(16, 29).L(25, 38).L(41, 20), stroke_only("#ffffff", 5));
    } else {
        doc << rect(23, 12, 10, 22, 5, outlined("#ffffff", 3));
        doc << circle(28, 42, 5, outlined("#ffffff", 3));
    }
    return doc;
}

// ---------------------------------------------------------------- battle aids

document turn_arrow() {
    document doc(96, 96);
    doc << path(pathd().poly({30, 8, 66, 8, 66, 44, 86, 44, 48, 88, 10, 44, 30, 44}),
                outlined(doc.linear(0, 0, 0, 1, {{0, "#fff3a0"}, {1, "#ffb52e"}}), 6));
    doc << rect(36, 14, 12, 28, 6, fill("#ffffff", 0.5));
    return doc;
}

document aim_guide() {
    document doc(256, 256);
    doc << circle(128, 128, 118, fill("#ffffff", 0.12));
    for (int i = 0; i < 24; ++i) {
        // A dash of 8 degrees every 15 degrees. Both ends are computed on the radius 118 that the
        // arc uses, so the dashes follow one circle. The round caps add 3 pixels at each end and
        // shorten the 7 degree gaps from about 14 pixels to about 8.
        const double a0 = i * 15 * M_PI / 180, a1 = a0 + 8 * M_PI / 180;
        doc << path(pathd().M(128 + std::cos(a0) * 118, 128 + std::sin(a0) * 118).A(118, 118, 0, false, true, 128 + std::cos(a1) * 118,
                                                                                     128 + std::sin(a1) * 118),
                    stroke_only("#ffffff", 6, 0.85));
    }
    return doc;
}

document aim_handle() {
    document doc(96, 96);
    doc << circle(48, 48, 42, fill("#ffffff", 0.25));
    doc << circle(48, 48, 28, outlined("#ffffff", 5));
    doc << circle(48, 48, 14, fill("#ffd23f"));
    return doc;
}

document aim_dot() {
    document doc(32, 32);
    doc << circle(16, 16, 11, outlined("#ffffff", 3));
    return doc;
}

// Aim line: starts at the left edge (the unit) and points right.
document aim_line() {
    document doc(512, 48);
    for (int i = 0; i < 9; ++i) {
        // Dashes start at 24, 74 and so on up to 424. The last one ends at 452, before the
        // arrowhead begins at 470.
        const double x = 24 + i * 50;
        doc << rect(x, 17, 28, 14, 7, outlined("#ffffff", 3, shade(ink, 0.1)));
    }
    doc << path(pathd().poly({470, 6, 508, 24, 470, 42}), outlined("#ffd23f", 4));
    return doc;
}

// Launch arrow of the drag: points right from its left end.
document launch_arrow() {
    document doc(256, 96);
    // The shaft widens from 24 at the tail to 36 at the head, symmetric about y 48. The gradient
    // runs left to right and begins at opacity 0.4. That opacity affects the fill only, so the
    // outline stays solid.
    doc << path(pathd().poly({8, 36, 170, 30, 170, 8, 248, 48, 170, 88, 170, 66, 8, 60}),
                outlined(doc.linear(0, 0, 1, 0, {{0, "#ffffff", 0.4}, {0.5, "#ffe27a"}, {1, "#ff8a3c"}}), 6));
    return doc;
}

document warning() {
    document doc(960, 144);
    doc << path(round_rect_d(6, 10, 948, 124, 30), outlined("#ffd23f", 8));
    // Hazard stripes on both ends.
    for (int side = 0; side < 2; ++side) {
        // Start of the four stripes on each side. They end at 30 + 120 + 52 = 202 on the left and
        // at 942 on the right, clear of the centre plate at 230 to 730 and inside the banner's
        // edge at 954.
        const double x0 = side == 0 ? 30 : 770;
        for (int i = 0; i < 4; ++i) {
            const double x = x0 + i * 40;
            // Each stripe is 22 wide and leans 30 to the right towards the top. With a step of 40
            // the gaps are 18.
            doc << path(pathd().poly({x, 110, x + 22, 110, x + 52, 34, x + 30, 34}), fill(ink, 0.85));
        }
    }
    doc << path(round_rect_d(230, 26, 500, 92, 20), fill("#fff7d0"));
    // Hourglass: wait for the monsters.
    doc << path(pathd().poly({446, 40, 514, 40, 480, 72, 514, 104, 446, 104, 480, 72}), outlined("#ffffff", 6));
    doc << path(pathd().poly({462, 98, 498, 98, 480, 82}), fill("#ffa62b"));
    doc << path(pathd().poly({458, 46, 502, 46, 480, 64}), fill("#ffa62b"));
    doc << rect(436, 32, 88, 12, 6, outlined("#a86f3f", 5));
    doc << rect(436, 100, 88, 12, 6, outlined("#a86f3f", 5));
    // One warning sign on each side of the hourglass, 150 from the centre line at x 480.
    for (double x : {330.0, 630.0}) {
        doc << path(pathd().poly({x, 36, x + 42, 108, x - 42, 108}), outlined("#f45b5b", 6));
        doc << rect(x - 5, 58, 10, 28, 5, fill("#ffffff"));
        doc << circle(x, 96, 6, fill("#ffffff"));
    }
    doc << highlight(30, 18, 900, 26, 13);
    return doc;
}

// ---------------------------------------------------------------- icons

constexpr double I = 96;  // icons are 96 x 96
constexpr double IL = 5;

paint icon_paint(const std::string& colour = "#ffffff") { return outlined(colour, IL); }

// The strike-through is appended after the base drawing by the "_off" kinds that use it, so it
// lies on top.
std::string slash() {
    return line(18, 18, 78, 78, stroke_only(ink, 16)) + line(18, 18, 78, 78, stroke_only("#f45b5b", 8));
}

std::string speaker() {
    return path(pathd().poly({14, 38, 30, 38, 52, 18, 52, 78, 30, 58, 14, 58}), icon_paint());
}

std::string note() {
    std::string s = path(pathd().poly({38, 22, 76, 12, 76, 26, 44, 34}), icon_paint());
    s += rect(38, 24, 8, 46, 3, icon_paint());
    s += rect(70, 14, 8, 48, 3, icon_paint());
    // The heads are drawn after the stems and cover their lower ends. Each stem's right edge lines
    // up with its head's: 46 = 32 + 14 and 78 = 64 + 14.
    s += ellipse(32, 72, 14, 11, icon_paint());
    s += ellipse(64, 64, 14, 11, icon_paint());
    return s;
}

std::string gear() {
    std::vector<double> xy;
    for (int i = 0; i < 16; ++i) {
        // Each step adds two points at one radius, 22.5 degrees apart, and the radius alternates
        // between 42 and 32. The next step starts at the angle where this one ended, which gives
        // the teeth straight radial sides, eight teeth in all. The offset of 11.25 centres the
        // first tooth on the right.
        const double a = (i * 22.5 - 11.25) * M_PI / 180, r = (i % 2 == 0) ? 42 : 32;
        const double a2 = a + 22.5 * M_PI / 180;
        xy.insert(xy.end(), {48 + std::cos(a) * r, 48 + std::sin(a) * r, 48 + std::cos(a2) * r, 48 + std::sin(a2) * r});
    }
    // The hub is a grey disc painted on top, not a hole, so the background does not show through
    // it.
    return path(pathd().poly(xy), icon_paint()) + circle(48, 48, 13, outlined("#a3a7b8", IL));
}

// Draws one icon by name. A name without a branch is not reported: the result is an empty 96 x 96
// picture, which would still be written. The on and off kinds mostly share a branch, so a change
// to the common drawing affects both.
document icon(const std::string& kind) {
    document doc(I, I);
    if (kind == "cash") {
        doc << currency_gem(48, 50, 38, IL);
    } else if (kind == "energy") {
        doc << path(pathd().poly({56, 6, 18, 54, 44, 54, 36, 90, 78, 38, 52, 38, 62, 6}),
                    outlined(doc.linear(0, 0, 0, 1, {{0, "#fff3a0"}, {1, "#ffb52e"}}), IL));
        doc << path(pathd().poly({52, 14, 30, 46, 40, 46}), fill("#ffffff", 0.55));
    } else if (kind == "pause") {
        doc << rect(22, 16, 18, 64, 6, icon_paint());
        doc << rect(56, 16, 18, 64, 6, icon_paint());
    } else if (kind == "play") {
        doc << path(pathd().poly({28, 14, 80, 48, 28, 82}), icon_paint());
    } else if (kind == "previous") {
        doc << path(pathd().poly({68, 14, 16, 48, 68, 82}), icon_paint());
    } else if (kind == "sound_on" || kind == "sound_off") {
        doc << speaker();
        if (kind == "sound_on") {
            doc << path(pathd().M(62, 34).Q(72, 48, 62, 62), stroke_only("#ffffff", 7));
            doc << path(pathd().M(72, 24).Q(90, 48, 72, 72), stroke_only("#ffffff", 7));
        } else {
            doc << slash();
        }
    } else if (kind == "music_on" || kind == "music_off") {
        doc << note();
        if (kind == "music_off") doc << slash();
    } else if (kind == "quality_on" || kind == "quality_off") {
        // A sparkling diamond: rich graphics.
        doc << path(pathd().poly({48, 12, 84, 48, 48, 84, 12, 48}),
                    outlined(kind == "quality_on" ? "#8ff0ff" : "#c9ccd8", IL));
        doc << path(pathd().poly({48, 22, 64, 40, 40, 40}), fill("#ffffff", 0.7));
        doc << sparkle(78, 18, 12, "#ffffff");
        if (kind == "quality_off") doc << slash();
    } else if (kind == "settings") {
        doc << gear();
    } else if (kind == "trophy") {
        doc << path(pathd().M(22, 14).L(74, 14).L(72, 40).Q(68, 62, 48, 64).Q(28, 62, 24, 40).Z(), outlined("#ffd23f", IL));
        doc << path(pathd().M(22, 22).Q(6, 24, 12, 40).Q(16, 48, 26, 48), stroke_only(ink, IL));
        doc << path(pathd().M(74, 22).Q(90, 24, 84, 40).Q(80, 48, 70, 48), stroke_only(ink, IL));
        // The stem covers the bottom of the cup and is itself covered by the foot, so cup, stem
        // and foot must keep this order.
        doc << rect(42, 62, 12, 12, 0, outlined("#ffb52e", IL));
        doc << rect(28, 72, 40, 14, 5, outlined("#a86f3f", IL));
        doc << rect(32, 20, 10, 26, 5, fill("#ffffff", 0.5));
    } else if (kind == "medal") {
        doc << path(pathd().poly({28, 6, 44, 6, 56, 40, 40, 40}), outlined("#3ea8f5", IL));
        doc << path(pathd().poly({68, 6, 52, 6, 40, 40, 56, 40}), outlined("#f45b5b", IL));
        // Drawn after the crossed ribbons so that it hides their lower ends.
        doc << circle(48, 62, 26, outlined("#ffd23f", IL));
        doc << path(star_d(48, 62, 15, 7, 5), fill("#ffb52e"));
    } else if (kind == "quest") {
        doc << rect(20, 14, 56, 70, 8, outlined("#fff1d6", IL));
        doc << rect(14, 8, 68, 14, 7, outlined("#e8c88a", IL));
        doc << rect(14, 76, 68, 14, 7, outlined("#e8c88a", IL));
        for (int i = 0; i < 3; ++i) doc << rect(30, 32 + i * 14, 36, 6, 3, fill("#a86f3f"));
    } else if (kind == "units") {
        // A round hero face with a helmet crest.
        doc << circle(48, 54, 32, outlined("#ffd9b0", IL));
        // The helmet covers the face down to y 50, and the eyes at y 60 stay clear of its outline.
        doc << path(pathd().M(16, 50).Q(16, 16, 48, 16).Q(80, 16, 80, 50).Z(), outlined("#f45b5b", IL));
        doc << circle(38, 60, 5, fill(ink));
        doc << circle(58, 60, 5, fill(ink));
        doc << path(pathd().M(40, 72).Q(48, 78, 56, 72), stroke_only(ink, 4));
    } else if (kind == "map") {
        doc << path(pathd().poly({10, 20, 36, 12, 60, 20, 86, 12, 86, 76, 60, 84, 36, 76, 10, 84}), outlined("#fff1d6", IL));
        doc << path(pathd().poly({36, 12, 60, 20, 60, 84, 36, 76}), fill("#e8c88a"));
        // The route ends at (74, 34), the middle of the cross drawn next.
        doc << path(pathd().M(20, 66).Q(40, 40, 50, 56).Q(60, 70, 74, 34), stroke_only("#f45b5b", 5));
        doc << path(pathd().M(68, 28).L(80, 40).M(80, 28).L(68, 40), stroke_only(ink, 5));
    } else if (kind == "video") {
        doc << rect(8, 20, 80, 56, 12, outlined("#ffffff", IL));
        doc << path(pathd().poly({40, 34, 62, 48, 40, 62}), fill("#f45b5b"));
    } else if (kind == "close") {
        // Both bars are subpaths of one path, so all the ink is laid down before any white. As two
        // separate outlined bars, the ink of the second would cut across the white of the first.
        doc << path(pathd().M(24, 24).L(72, 72).M(72, 24).L(24, 72), stroke_only(ink, 22));
        doc << path(pathd().M(24, 24).L(72, 72).M(72, 24).L(24, 72), stroke_only("#ffffff", 12));
    } else if (kind == "home") {
        doc << path(pathd().poly({48, 10, 88, 46, 76, 46, 76, 86, 20, 86, 20, 46, 8, 46}), icon_paint());
        doc << rect(40, 58, 16, 28, 4, fill("#a86f3f"));
    } else if (kind == "back") {
        doc << path(pathd().poly({12, 48, 46, 16, 46, 34, 84, 34, 84, 62, 46, 62, 46, 80}), icon_paint());
    } else if (kind == "restart") {
        // Three quarters of a circle around (48, 48), clockwise from the right to the top. The
        // flags choose the long way round in the clockwise direction. The arrowhead drawn
        // afterwards sits on the arc's end and points right, which continues the turn.
        doc << path(pathd().M(76, 48).A(28, 28, 0, true, true, 48, 20), stroke_only(ink, 20));
        doc << path(pathd().M(76, 48).A(28, 28, 0, true, true, 48, 20), stroke_only("#ffffff", 10));
        doc << path(pathd().poly({46, 4, 66, 20, 46, 36}), icon_paint());
    } else if (kind == "share") {
        // Both ink lines come before both white ones. The lines share the point (28, 48), and the
        // ink of the second would otherwise cover the white of the first there.
        doc << line(28, 48, 68, 24, stroke_only(ink, 12));
        doc << line(28, 48, 68, 72, stroke_only(ink, 12));
        doc << line(28, 48, 68, 24, stroke_only("#ffffff", 5));
        doc << line(28, 48, 68, 72, stroke_only("#ffffff", 5));
        // The first entry names std::pair so that the element type can be deduced; the bare braces
        // after it convert to that type.
        for (auto [x, y] : {std::pair{28.0, 48.0}, {68.0, 24.0}, {68.0, 72.0}}) doc << circle(x, y, 13, icon_paint());
    } else if (kind == "language") {
        doc << circle(48, 48, 38, outlined("#3ea8f5", IL));
        doc << path(pathd().M(24, 26).Q(40, 30, 36, 44).Q(30, 56, 42, 62).Q(46, 76, 38, 84), fill("#5ccf4a"));
        doc << path(pathd().M(62, 16).Q(58, 30, 70, 34).Q(84, 40, 82, 56).Q(70, 60, 66, 74), fill("#5ccf4a"));
        // The land reaches over the globe's rim, for example at (38, 84), so the outline is drawn
        // again above it.
        doc << circle(48, 48, 38, stroke_only(ink, IL));
        doc << ellipse(36, 28, 12, 7, fill("#ffffff", 0.4));
    } else if (kind == "heart") {
        doc << path(pathd().M(48, 84).C(6, 56, 12, 14, 48, 32).C(84, 14, 90, 56, 48, 84).Z(), outlined("#f45b5b", IL));
        doc << ellipse(32, 34, 9, 6, fill("#ffffff", 0.5));
    } else if (kind == "star") {
        doc << path(star_d(48, 50, 42, 18, 5), outlined("#ffd23f", IL));
        doc << path(star_d(42, 42, 12, 5, 5), fill("#ffffff", 0.5));
    } else if (kind == "shake_on" || kind == "shake_off") {
        // A screen knocked sideways, with motion marks at both sides.
        doc << rect(26, 22, 44, 52, 8, outlined("#fff1d6", IL));
        doc << rect(34, 30, 28, 20, 4, fill("#3ea8f5"));
        // Three marks on each side, at the same heights and with the same slope. The values are
        // written as doubles because y takes its type from the list.
        for (double y : {30.0, 48.0, 66.0}) {
            doc << line(8, y, 18, y - 4, stroke_only(ink, 6));
            doc << line(78, y + 4, 88, y, stroke_only(ink, 6));
        }
        if (kind == "shake_off") doc << slash();
    } else if (kind == "flash_on" || kind == "flash_off") {
        // A burst of light.
        doc << path(star_d(48, 48, 42, 20, 8), outlined("#fff3a0", IL));
        doc << circle(48, 48, 12, fill("#ffffff"));
        if (kind == "flash_off") doc << slash();
    } else if (kind == "fullscreen_on" || kind == "fullscreen_off") {
        // Four corners pointing out (fill the screen) or in (a window).
        const bool out = kind == "fullscreen_on";
        // The pairs are signs that select a corner. When pointing out, the lower right corner is
        // at 48 + 34 = 82 and its arms run back to 60. When pointing in, it is at 62 and its arms
        // run outwards to 84.
        for (auto [cx, cy] : {std::pair{1.0, 1.0}, {-1.0, 1.0}, {1.0, -1.0}, {-1.0, -1.0}}) {
            const double ox = 48 + cx * (out ? 34 : 14), oy = 48 + cy * (out ? 34 : 14);
            const double dx = out ? -cx * 22 : cx * 22, dy = out ? -cy * 22 : cy * 22;
            const std::string d = pathd().M(ox + dx, oy).L(ox, oy).L(ox, oy + dy).str();
            doc << path(d, stroke_only(ink, 16)) << path(d, stroke_only("#ffffff", 8));
        }
    } else if (kind == "check") {
        doc << path(pathd().M(16, 50).L(38, 72).L(80, 26), stroke_only(ink, 22));
        doc << path(pathd().M(16, 50).L(38, 72).L(80, 26), stroke_only("#5ccf4a", 12));
    }
    return doc;
}

// Kinds that make_ui() writes, each as "ui/icon_" plus the name. An entry needs a branch with the
// same spelling in icon(), and a branch without an entry here is not written.
const char* const icon_kinds[] = {
    "cash", "energy", "pause", "play", "previous", "sound_on", "sound_off", "music_on", "music_off",
    "quality_on", "quality_off", "settings", "trophy", "medal", "quest", "units", "map",
    "video", "close", "home", "back", "restart", "share", "language", "heart", "star", "check",
    "shake_on", "shake_off", "flash_on", "flash_off", "fullscreen_on", "fullscreen_off",
};

document toggle(bool on) {
    document doc(128, 64);
    doc << path(round_rect_d(4, 6, 120, 52, 26), outlined(on ? "#5ccf4a" : "#a3a7b8", 5));
    doc << rect(18, 12, 92, 10, 5, fill("#ffffff", 0.35));
    // The two knob positions are mirrored about the middle, 64 plus or minus 30. With its outline
    // the knob spans y 7.5 to 56.5.
    doc << circle(on ? 94 : 34, 32, 22, outlined("#ffffff", 5));
    return doc;
}

}  // namespace

// Writes the whole skin. The resource names are the output paths, so two entries with one name
// would overwrite each other.
void make_ui(output& out) {
    for (const named_colour& c : button_colours) {
        out.write(std::string("ui/button_") + c.name, button(c.base));
        out.write(std::string("ui/button_round_") + c.name, round_button(c.base));
    }
    out.write("ui/panel", panel());
    out.write("ui/panel_header", panel_header());
    out.write("ui/panel_inner", panel_inner());
    out.write("ui/top_panel", top_panel());
    out.write("ui/bottom_panel", bottom_panel());
    out.write("ui/slot", slot(176, 216));
    out.write("ui/slot_small", slot(128, 128));
    // Frames are 16 larger than their slots in both directions: 192 x 232 for 176 x 216, and 144
    // for 128. As select_frame() insets its path by 8, a frame centred on its slot runs along the
    // edge of the slot's picture.
    out.write("ui/select", select_frame(192, 232));
    out.write("ui/select_small", select_frame(144, 144));
    out.write("ui/lock", lock_overlay());
    // Each back and its fills need equal sizes, because bar_fill() works out its inset from the
    // height it is given.
    out.write("ui/gauge_bg", bar_back(320, 40));
    out.write("ui/gauge_fill", bar_fill(320, 40, "#ffb52e"));
    out.write("ui/hpbar_bg", bar_back(128, 20));
    out.write("ui/hpbar_fill", bar_fill(128, 20, "#5ccf4a"));
    out.write("ui/hpbar_fill_enemy", bar_fill(128, 20, "#f45b5b"));
    out.write("ui/turnbar", turnbar());
    out.write("ui/wave_marker", wave_marker(false));
    out.write("ui/boss_marker", wave_marker(true));
    out.write("ui/badge", badge(false));
    out.write("ui/badge_check", badge(true));
    out.write("ui/turn_arrow", turn_arrow());
    out.write("ui/aim_guide", aim_guide());
    out.write("ui/aim_handle", aim_handle());
    out.write("ui/aim_dot", aim_dot());
    out.write("ui/aim_line", aim_line());
    out.write("ui/launch_arrow", launch_arrow());
    out.write("ui/warning", warning());
    out.write("ui/toggle_on", toggle(true));
    out.write("ui/toggle_off", toggle(false));
    for (const char* kind : icon_kinds) out.write(std::string("ui/icon_") + kind, icon(kind));
}

}  // namespace art
