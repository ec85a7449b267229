// Projectile pictures: 64 x 64, centred, pointing right (+x), trails on the
// left. Monster shots are drawn by shape families with each kind's colours;
// chargers, which throw nothing, get a dust-and-impact puff.

#include "parts.h"
#include "recipes.h"

#include <cassert>

namespace chars {
namespace {

// Side of the square every shape here is drawn in. mid and the -32 shift in draw_monster_shot are
// half of it written out as numbers, so the three must change together.
constexpr double box = 64;
// Given to the canvas by the two picture functions. draw_monster_shot keeps the outline of the
// canvas it is handed instead.
constexpr double outline_64 = 3;  // about 4 % of the picture width
constexpr point mid{32, 32};

// Lays a wide coloured streak and a shorter white core over it, both running left from from_x.
// With from_x 18, length 14 and width 6 the colour ends at x 4 and the core at 9.6, 2.7 wide. Call
// it before the shape, so that the shape covers the blunt start of the streak.
void trail(canvas& c, double from_x, double y, double length, const std::string& colour, double width) {
    c.stroke(pathd().M(from_x, y).L(from_x - length, y), colour, width, 0.55);
    c.stroke(pathd().M(from_x, y).L(from_x - length * 0.6, y), "#ffffff", width * 0.45, 0.7);
}

//------------------------------------------------------------------------------
// Shape families
//------------------------------------------------------------------------------

void orb(canvas& c, const std::string& colour, const std::string& core, double r = 13) {
    c.glow(mid.x, mid.y, r * 2.2, colour, 0.7);
    // Starts inside the ball: for r = 13 that is x 24.2, while the ball's left edge is at 19, so
    // the circle drawn next hides the join.
    trail(c, mid.x - r * 0.6, mid.y, 22, colour, r * 1.2);
    c.circle(mid.x, mid.y, r, {.fill = c.shading(colour)});
    // The core sits a little right of and above the centre. dark_star_orb places its star by this
    // offset, so moving the core separates the two.
    c.circle(mid.x + r * 0.15, mid.y - r * 0.1, r * 0.5, {.fill = core, .outline = false});
    c.highlight(mid.x - r * 0.4, mid.y - r * 0.45, r * 0.3, r * 0.18);
}

// Each corner is a multiple of r around mid, so a kind can ask for a bigger rock without new
// points. The crack width stays 2.5 whatever r is.
void rock(canvas& c, const std::string& colour, const std::string& crack, double r = 17) {
    c.body_path(pathd().smooth({{mid.x - r, mid.y - r * 0.2}, {mid.x - r * 0.5, mid.y - r}, {mid.x + r * 0.5, mid.y - r * 0.9},
                                {mid.x + r, mid.y - r * 0.1}, {mid.x + r * 0.6, mid.y + r * 0.85},
                                {mid.x - r * 0.4, mid.y + r * 0.95}}),
                colour);
    c.stroke(pathd().M(mid.x - r * 0.3, mid.y - r * 0.5).L(mid.x, mid.y).L(mid.x + r * 0.2, mid.y + r * 0.5), crack, 2.5);
    c.highlight(mid.x - r * 0.4, mid.y - r * 0.45, r * 0.3, r * 0.18);
}

void needle(canvas& c, const std::string& colour, const std::string& tip) {
    trail(c, 18, 32, 14, colour, 6);
    c.path(pathd().M(10, 28).L(40, 28).L(56, 32).L(40, 36).L(10, 36).Q(6, 32, 10, 28).Z(), {.fill = colour});
    // Repaints the front of the body in the tip colour. It reuses the body's corners at x 40 and
    // 56, so the edges match as long as both paths change together.
    c.path(pathd().M(40, 28).L(56, 32).L(40, 36).Z(), {.fill = tip});
}

// Takes its own centre, unlike the other families, because one kind draws three bubbles. The
// shading and glints scale with r, so small bubbles keep the same proportions.
void bubble(canvas& c, double r, point at) {
    c.circle(at.x, at.y, r, {.fill = "#bff0ff", .opacity = 0.95});
    c.ellipse(at.x + r * 0.2, at.y + r * 0.3, r * 0.55, r * 0.4, {.fill = "#8ad8f8", .outline = false});
    c.highlight(at.x - r * 0.35, at.y - r * 0.4, r * 0.32, r * 0.2);
    c.circle(at.x - r * 0.3, at.y - r * 0.35, r * 0.12, {.fill = "#ffffff", .outline = false});
}

void flame(canvas& c, const std::string& outer, const std::string& inner) {
    c.glow(36, 32, 28, outer, 0.6);
    // Runs from the nose at x 52 along the bottom, through three tongue tips on the left at (6,
    // 40), (10, 30) and (14, 20), and back over the top. The tongues stand in for a trail.
    c.path(pathd().M(52, 32).Q(50, 48, 34, 48).Q(20, 48, 6, 40).Q(16, 36, 10, 30).Q(20, 28, 14, 20)
               .Q(26, 18, 34, 16).Q(50, 16, 52, 32).Z(),
           {.fill = outer});
    c.path(pathd().M(46, 32).Q(44, 42, 36, 42).Q(26, 42, 20, 36).Q(28, 32, 24, 26).Q(34, 22, 40, 22).Q(46, 24, 46, 32).Z(),
           {.fill = inner, .outline = false});
}

void puff(canvas& c, const std::string& colour) {
    // Impact burst behind, dust clouds in front.
    c.polygon(star(mid, 28, 16, 7, -90), {.fill = "#fff3a0", .opacity = 0.9});
    for (const point p : {point{22, 36}, point{36, 26}, point{42, 40}, point{28, 44}}) {
        c.circle(p.x, p.y, 10, {.fill = colour});
    }
    // An extra disc without outline paints over the outline arcs that cross in the middle, so the
    // four clouds read as one mass.
    c.circle(32, 36, 9, {.fill = colour, .outline = false});
    c.highlight(30, 24, 5, 3);
    sparkle(c, {52, 20}, 6, "#ffffff");
}

void crystal(canvas& c, const std::string& colour) {
    trail(c, 20, 32, 14, colour, 8);
    c.polygon({{8, 32}, {22, 22}, {56, 32}, {22, 42}}, {.fill = c.shading(colour)});
    // These facet lines start and end on the diamond's corners at (22, 22) and (22, 42), and the
    // ridge below runs to its tip at (56, 32). Move them with the polygon.
    c.stroke(pathd().M(22, 22).L(30, 32).L(22, 42), "#ffffff", 2, 0.8);
    c.stroke(pathd().M(30, 32).L(56, 32), "#ffffff", 1.5, 0.7);
}

void bolt(canvas& c, const std::string& colour) {
    c.glow(32, 32, 28, colour, 0.6);
    c.polygon({{6, 26}, {26, 22}, {24, 30}, {58, 32}, {34, 42}, {36, 34}, {6, 36}}, {.fill = colour});
}

void beam(canvas& c, const std::string& colour, const std::string& core) {
    c.glow(32, 32, 30, colour, 0.6);
    // A quadratic curve goes only halfway to its control point here: from x 46 with the control at
    // 60, the nose peaks at 53. The core below peaks at 49 in the same way, which leaves a
    // coloured rim.
    c.path(pathd().M(4, 26).L(46, 24).Q(60, 32, 46, 40).L(4, 38).Q(0, 32, 4, 26).Z(), {.fill = colour});
    c.path(pathd().M(8, 30).L(46, 29).Q(52, 32, 46, 35).L(8, 34).Z(), {.fill = core, .outline = false});
}

void ink_blob(canvas& c, const std::string& colour) {
    trail(c, 20, 32, 14, colour, 10);
    c.body_path(pathd().M(54, 32).Q(50, 50, 32, 50).Q(14, 50, 14, 34).Q(14, 22, 24, 18).Q(20, 10, 28, 8)
                    .Q(28, 16, 36, 16).Q(52, 16, 54, 32).Z(),
                colour);
    c.circle(40, 30, 4, {.fill = "#c08aff", .outline = false});
}

void seed(canvas& c) {
    // Drawn before the rotated group opens, so the streak stays level while the seed itself tilts.
    trail(c, 18, 32, 12, "#c8a070", 8);
    c.begin("rotate(-10 32 32)");
    c.body_ellipse(34, 32, 16, 10, "#b8864a");
    c.stroke(pathd().M(22, 32).Q(34, 28, 46, 32), "#8a5a2a", 2);
    c.highlight(28, 26, 4, 2);
    c.end();
}

void acorn(canvas& c, double turn = 20) {
    // Turns nut, cap and stem together about the picture centre. A positive angle is clockwise on
    // screen because y grows downward.
    c.begin("rotate(" + num(turn) + " 32 32)");
    c.body_path(pathd().M(18, 30).Q(18, 52, 32, 54).Q(46, 52, 46, 30).Z(), "#d99a5a");
    // Painted after the nut because its curved rim dips to y 34 in the middle and covers the nut's
    // flat top edge at y 30.
    c.body_path(pathd().M(14, 32).Q(14, 14, 32, 14).Q(50, 14, 50, 32).Q(32, 36, 14, 32).Z(), "#8a5a3a");
    c.limb(pathd().M(32, 14).L(34, 6), "#8a5a3a", 3);
    c.highlight(24, 38, 3, 5, 0);
    c.end();
}

void stinger(canvas& c) {
    trail(c, 18, 32, 14, "#ffd23f", 8);
    c.path(pathd().M(10, 26).Q(24, 24, 30, 26).L(58, 32).L(30, 38).Q(24, 40, 10, 38).Q(6, 32, 10, 26).Z(), {.fill = "#ffd23f"});
    // The stripe runs from y 25 to 39, roughly the body's upper and lower edge at x 18, so it has
    // to follow any change to the body's height.
    c.path(pathd().M(18, 25).L(18, 39), {.fill = "", .width = 4});
    c.path(pathd().M(30, 26).L(58, 32).L(30, 38).Z(), {.fill = "#4a3a4a"});
}

void snowball(canvas& c) {
    trail(c, 20, 32, 14, "#e8f4ff", 14);
    c.circle(34, 32, 15, {.fill = c.shading("#f4f9ff")});
    c.circle(28, 36, 3, {.fill = "#cfe4ff", .outline = false});
    c.circle(40, 26, 2.5, {.fill = "#cfe4ff", .outline = false});
    c.highlight(28, 25, 5, 3);
}

void pumpkin_bomb(canvas& c) {
    c.body_path(pathd().smooth({{32, 14}, {48, 18}, {52, 34}, {44, 50}, {32, 52}, {20, 50}, {12, 34}, {16, 18}}), "#ff8a2a");
    c.stroke(pathd().M(32, 16).Q(26, 34, 32, 50), "#d86a1a", 2.5);
    c.polygon({{24, 34}, {30, 28}, {31, 36}}, {.fill = "#ffe45c", .width = 2});
    c.polygon({{36, 34}, {42, 28}, {43, 36}}, {.fill = "#ffe45c", .width = 2});
    // The stalk ends at (46, 8), where the glow and the sparkle below are centred. The three share
    // that point.
    c.stroke(pathd().M(32, 14).Q(38, 6, 46, 8), "#c08a4a", 2.5);
    c.glow(46, 8, 7, "#ffb040", 0.9);
    sparkle(c, {46, 8}, 4, "#ffe45c");
    c.highlight(22, 24, 4, 2.5);
}

void skull_orb(canvas& c) {
    // The orb goes first as the backdrop, and the skull and its eye sockets are laid over the
    // bright core.
    orb(c, "#9a4aff", "#d8b8ff", 15);
    c.path(pathd().M(24, 30).Q(24, 20, 33, 20).Q(42, 20, 42, 30).Q(42, 36, 38, 37).L(38, 41).L(28, 41).L(28, 37)
               .Q(24, 36, 24, 30).Z(),
           {.fill = "#f3ecd8", .width = 2});
    c.circle(29.5, 30, 2.8, {.fill = ink, .outline = false});
    c.circle(37, 30, 2.8, {.fill = ink, .outline = false});
}

void dark_star_orb(canvas& c) {
    orb(c, "#6a1aff", "#2a0a4a", 15);
    // Centred on the orb's core rather than on mid: for r = 15 the core is at (34.25, 30.5).
    c.polygon(star({34, 31}, 9, 4, 5), {.fill = "#f2c14a", .width = 2});
}

//------------------------------------------------------------------------------
// Table
//------------------------------------------------------------------------------

void monster_shot(canvas& c, int kind) {
    // Draws in the 64-unit box on whatever canvas it gets, which lets the standalone picture and
    // draw_monster_shot share it. A kind outside the table stops at the assert, or draws nothing
    // where asserts are compiled out.
    switch (kind) {
        case 1: puff(c, "#bfeea0"); break;
        case 2: seed(c); break;
        case 3: acorn(c); break;
        case 4: puff(c, "#ffd0c8"); break;
        case 5: stinger(c); break;
        case 6: bubble(c, 16, {34, 32}); break;
        case 7: puff(c, "#e8d2b8"); break;
        case 8:
            // Three bubbles shrink from 11 to 5 with the largest in front, so the group still
            // points right.
            bubble(c, 11, {40, 30});
            bubble(c, 7, {22, 40});
            bubble(c, 5, {16, 22});
            break;
        case 9: snowball(c); break;
        case 10: puff(c, "#e8d2c8"); break;
        case 11: needle(c, "#b8e86a", "#fff6e0"); break;
        case 12: pumpkin_bomb(c); break;
        case 13: puff(c, "#c8c8f0"); break;
        case 14: orb(c, "#7ae0ff", "#e8fbff", 12); break;
        case 15: rock(c, "#9a9aaa", "#6a6a7a"); break;
        case 16: puff(c, "#d0d4e8"); break;
        case 17: beam(c, "#ff5a3a", "#ffe0c8"); break;
        case 18: bomb(c, {32, 36}, 15, true); break;
        case 19: puff(c, "#e8c8b0"); break;
        case 20: crystal(c, "#9ae8ff"); break;
        case 21: orb(c, "#ff7a2a", "#ffe45c", 14); break;
        case 22: puff(c, "#f0c8a0"); break;
        case 23: skull_orb(c); break;
        case 24: ink_blob(c, "#4a2a6a"); break;
        case 25: puff(c, "#c8cce0"); break;
        case 26: bolt(c, "#ffe14a"); break;
        case 27:
            // rock adds no light of its own, so the glow is laid down first. It has the same
            // colour as the crack, which makes the rock look hot inside.
            c.glow(32, 32, 28, "#ff7a2a", 0.6);
            rock(c, "#4a3a3a", "#ff7a2a", 18);
            break;
        case 28: puff(c, "#8a7aaa"); break;
        case 29: orb(c, "#e8203a", "#ffb0a0", 14); break;
        case 30: flame(c, "#ff7a2a", "#ffe45c"); break;
        case 31: puff(c, "#c8a8f0"); break;
        case 32: dark_star_orb(c); break;
        default: assert(false && "monster kinds are 1..32"); break;
    }
}

// Counterpart of monster_shot for units. Glows and trails come before the solid parts in each
// case, since later shapes cover earlier ones.
void unit_shot(canvas& c, int kind) {
    switch (kind) {
        case 1:  // slingshot stone
            trail(c, 22, 32, 18, "#c8d0e0", 14);
            c.circle(34, 32, 13, {.fill = c.shading("#a8b0c4")});
            c.highlight(29, 26, 4.5, 2.8);
            break;
        case 2:  // arrow
            c.limb(pathd().M(8, 32).L(46, 32), "#f4a93b", 3.5);
            c.path(pathd().M(6, 26).L(16, 32).L(6, 38).L(2, 38).L(10, 32).L(2, 26).Z(), {.fill = "#68c95a", .width = 2});
            // The head's rear notch is at x 47, just ahead of the shaft's end at 46, so the head
            // must stay on top to close the joint.
            c.polygon({{44, 25}, {60, 32}, {44, 39}, {47, 32}}, {.fill = "#dfe6f2"});
            break;
        case 3:  // pistol round
            c.glow(34, 32, 20, "#ffb040", 0.7);
            trail(c, 24, 32, 18, "#ffb040", 10);
            c.path(pathd().M(18, 26).L(38, 26).Q(52, 26, 52, 32).Q(52, 38, 38, 38).L(18, 38).Z(), {.fill = "#ffd23f"});
            // Covers the rear of the round from x 18 to 26 and shares its left edge, giving a
            // two-coloured case without a separate outline shape.
            c.path(pathd().M(18, 26).L(26, 26).L(26, 38).L(18, 38).Z(), {.fill = "#ff9a3c", .width = 2});
            break;
        case 4:  // healing leaf with a heart
            c.glow(32, 32, 30, "#ffd0e8", 0.9);
            c.body_path(pathd().M(6, 38).Q(18, 10, 56, 26).Q(40, 56, 6, 38).Z(), "#6fd36a");
            c.stroke(pathd().M(8, 38).Q(30, 32, 52, 28), "#3f8a3c", 2);
            heart(c, {34, 34}, 9, "#ff6f9f");
            break;
        case 5:  // piercing lance bolt
            c.glow(32, 32, 26, "#9ad8ff", 0.6);
            trail(c, 16, 32, 14, "#9ad8ff", 8);
            c.path(pathd().M(6, 28).L(40, 26).L(60, 32).L(40, 38).L(6, 36).Z(), {.fill = "#86aee0"});
            c.path(pathd().M(40, 26).L(60, 32).L(40, 38).Z(), {.fill = "#eef4ff"});
            break;
        case 6:  // shuriken
            spin_arcs(c, mid, 26);
            shuriken(c, mid, 22, -70);
            break;
        case 7:  // round bomb
            bomb(c, {30, 36}, 17, true);
            break;
        case 8:  // spark of the storm spray
            c.glow(32, 32, 24, "#fff3a0", 0.9);
            c.polygon(star(mid, 20, 7, 4, 0), {.fill = "#ffe14a"});
            c.polygon(star(mid, 9, 4, 4, 45), {.fill = "#5fe0f0", .width = 2});
            break;
        case 9:  // guardian's shell wave
            c.glow(32, 32, 28, "#8ff0d8", 0.6);
            c.path(pathd().M(22, 8).Q(58, 12, 58, 32).Q(58, 52, 22, 56).Q(40, 32, 22, 8).Z(), {.fill = c.shading("#45c7ae")});
            // A smaller crescent inside the first. On the centre line it spans x 34 to 48, within
            // the outer one's 31 to 58, so a rim of shell remains on both sides.
            c.path(pathd().M(30, 20).Q(48, 24, 48, 32).Q(48, 40, 30, 44).Q(38, 32, 30, 20).Z(), {.fill = "#f2c14a", .width = 2});
            break;
        default:
            assert(false && "unit kinds are 1..9");
            break;
    }
}

}  // namespace

//------------------------------------------------------------------------------
// API
//------------------------------------------------------------------------------

void draw_monster_shot(canvas& c, int kind, point at, double size) {
    // Scale from the 64-unit box to the wanted width: size 32 gives 0.5. size must be above zero,
    // because the outline is divided by this below.
    const double s = size / box;
    const double outline = c.outline();
    // The group's scale also shrinks strokes, so the outline is enlarged first: 5 at scale 0.5 is
    // set to 10 and appears as 5 again. Stroke widths written as plain numbers in the shapes are
    // not adjusted.
    c.set_outline(outline / s);
    // The transforms apply from right to left: the box centre moves to the origin, is scaled
    // there, and then lands on `at`.
    c.begin("translate(" + num(at.x) + " " + num(at.y) + ") scale(" + num(s) + ") translate(-32 -32)");
    monster_shot(c, kind);
    c.end();
    // The caller goes on drawing on the same canvas, so its outline width has to be put back.
    c.set_outline(outline);
}

std::string unit_projectile(int kind) {
    canvas c(box, outline_64);
    unit_shot(c, kind);
    return c.str();
}

std::string monster_projectile(int kind) {
    // Uses a fresh canvas for each picture, with the shot at scale 1 and therefore no wrapping
    // group.
    canvas c(box, outline_64);
    monster_shot(c, kind);
    return c.str();
}

}  // namespace chars
