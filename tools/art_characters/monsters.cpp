// The 32 monster kinds. Each recipe draws its monster at full size; the tier
// (0 weak .. 15 fearsome) scales it up, hardens its eyes and teeth and, near
// the top, wraps it in a dark aura. The attack type adds its own cues: a glow
// and flash at the shooter's muzzle, the lobber's missile held overhead, the
// charger's crouch, dust and speed lines.

#include "parts.h"
#include "recipes.h"

#include <cassert>
#include <cmath>
#include <functional>
#include <numbers>

namespace chars {
namespace {

//------------------------------------------------------------------------------
// Types
//------------------------------------------------------------------------------

enum attack { shoot = 0, charge = 1, lob = 2 };

// Divisor that turns a tier into menace. It has to equal the highest tier in the table, otherwise
// menace no longer spans 0..1.
inline constexpr int top_tier = 15;

// What a draw function gets to know about the picture at hand. monster_picture() fills it by
// position, so the order of the fields matters.
struct mctx {
    pose p;
    int kind = 1;
    int tier = 0;
    double menace = 0;  // tier / top tier
};

// One row of the table in recipe(), which fills the fields by position. rest_hold comes last so
// that rows of shooters and chargers can leave it out. Points are in the unscaled 128 unit
// picture, before the tier's scale is applied.
struct monster_recipe {
    int tier = 0;
    attack atk = shoot;
    // Has to follow the drawing: monster_picture() puts glow, flash and missile here without
    // asking the draw function where the muzzle or hand ended up. It is read for shooters and
    // lobbers.
    point emitter{100, 70};          // muzzle of a shooter, hand of a lobber
    std::string glow = "#ffe45c";   // colour of the muzzle glow and fearsome eyes
    // Called between begin_figure() and end_figure(). Groups opened inside must be closed again
    // before returning, or the end calls that follow close the wrong ones.
    std::function<void(canvas&, const mctx&)> draw;
    point rest_hold{0, 0};          // lobbers: where the missile waits in the idle frames
};

//------------------------------------------------------------------------------
// Building blocks
//------------------------------------------------------------------------------

void blob(canvas& c, double cx, double cy, double rx, double ry, const std::string& colour) {
    // Body and light spot in one, sized by the radii. For the beetle's head at (88, 94) with radii
    // 22 and 20 the spot lands at (78.1, 84).
    c.body_ellipse(cx, cy, rx, ry, colour);
    c.highlight(cx - rx * 0.45, cy - ry * 0.5, rx * 0.28, ry * 0.16);
}

void eye_pair(canvas& c, const mctx& x, point a, point b, double size, const std::string& glow) {
    // The eye at b is 10 % smaller and drawn first, so the one at a lies on top where they touch.
    // The glow colour comes from the calling draw function, not from the table.
    monster_eye(c, x.p.mood, b, size * 0.9, x.menace, glow, true);
    monster_eye(c, x.p.mood, a, size, x.menace, glow, false);
}

// Cute mouths for the weak, ever more teeth for the strong.
void monster_mouth(canvas& c, const mctx& x, point at, double w) {
    // Tiers 0 to 3 get the plain mouth. From tier 4 on, integer division raises the last argument
    // by one every four tiers: 3 for tiers 4 to 7, 4 for 8 to 11, 5 for 12 to 15.
    if (x.tier < 4) {
        mouth(c, x.p.mood, at, w);
    } else {
        fangs_mouth(c, x.p.mood, at, w, 2 + x.tier / 4);
    }
}

void horn(canvas& c, point base, point tip, double width, const std::string& colour, double bend = 0) {
    // Works in the direction from base to tip, so the two must differ: their distance is a divisor
    // below. The normal of a horn that points straight up faces right.
    const double dx = tip.x - base.x, dy = tip.y - base.y;
    const double len = std::hypot(dx, dy);
    const double nx = -dy / len, ny = dx / len;  // normal
    const point b1{base.x + nx * width / 2, base.y + ny * width / 2};
    const point b2{base.x - nx * width / 2, base.y - ny * width / 2};
    // bend pushes the middle sideways along the normal; 0 gives a straight horn, and a negative
    // value bows it to the other side. As the normal turns with the horn, a mirrored pair needs
    // opposite signs.
    const point mid{(base.x + tip.x) / 2 + nx * bend, (base.y + tip.y) / 2 + ny * bend};
    // Runs up one side to the tip and down the other. The control points stand 0.3 of the width
    // off the middle line, which makes the horn taper to a point.
    c.path(pathd().M(b1).Q(mid.x + nx * width * 0.3, mid.y + ny * width * 0.3, tip.x, tip.y)
               .Q(mid.x - nx * width * 0.3, mid.y - ny * width * 0.3, b2.x, b2.y).Z(),
           {.fill = c.shading(colour)});
}

// Triangular spikes standing on an ellipse arc from `from` to `to` degrees.
void spikes(canvas& c, point centre, double rx, double ry, double from, double to, int n, double len,
            const std::string& colour) {
    for (int i = 0; i < n; ++i) {
        // Both ends of the arc get a spike: 9 spikes from 150 to 320 degrees stand 21.25 degrees
        // apart. A single spike goes in the middle, which also avoids dividing by zero.
        const double a = from + (to - from) * (n == 1 ? 0.5 : double(i) / (n - 1));
        const double r = a * std::numbers::pi / 180;
        const point base{centre.x + rx * std::cos(r), centre.y + ry * std::sin(r)};
        // Spikes point along the angle itself, so on a flat ellipse they fan out from the centre
        // rather than standing square to the edge. Angles run clockwise, with 270 degrees at the
        // top.
        const point out{std::cos(r), std::sin(r)};
        const point side{-out.y, out.x};
        // Half the width of a spike's base, independent of its length.
        const double w = 6;
        c.polygon({{base.x + side.x * w, base.y + side.y * w},
                   {base.x + out.x * len, base.y + out.y * len},
                   {base.x - side.x * w, base.y - side.y * w}},
                  {.fill = colour});
    }
}

void leg(canvas& c, point hip, point foot_at, const std::string& colour, double width) {
    // The limb comes first so that the foot covers its lower end. The foot is shifted 2 units to
    // the right, the way the monsters face.
    c.limb(pathd().M(hip).L(foot_at), colour, width);
    c.ellipse(foot_at.x + 2, foot_at.y, width * 0.75, width * 0.5, {.fill = colour});
}

void claw(canvas& c, point at, double size, double deg, const std::string& colour) {
    // The claw is described at the origin, opening along +x, and the group moves it to its wrist.
    // An angle of -90 makes it open upwards.
    c.begin("translate(" + num(at.x) + " " + num(at.y) + ") rotate(" + num(deg) + ")");
    // Two curved fingers meet in a notch at 0.45 of the size. With size 14 the tips reach 15.4
    // units out and the notch lies at 6.3.
    c.path(pathd().M(0, 0).Q(size * 0.2, -size * 0.9, size * 1.1, -size * 0.5).L(size * 0.45, -size * 0.15)
               .L(size * 1.1, size * 0.2).Q(size * 0.4, size * 0.7, 0, 0).Z(),
           {.fill = c.shading(colour)});
    c.end();
}

// Bat or dragon wing from `root`, spread by `spread` degrees.
void membrane_wing(canvas& c, point root, double length, double deg, const std::string& colour) {
    // deg is the direction of the leading edge. The other two fingers follow clockwise at 35 and
    // 70 degrees and are shorter, so a wing of length 46 has fingers of 46, 36.8 and 25.3.
    const point tip = polar(root, length, deg);
    const point f1 = polar(root, length * 0.8, deg + 35);
    const point f2 = polar(root, length * 0.55, deg + 70);
    // v1 and v2 are control points closer to the root than the finger ends beside them. They pull
    // the trailing edge inwards and give it its scallops.
    const point v1 = polar(root, length * 0.62, deg + 22);
    const point v2 = polar(root, length * 0.42, deg + 55);
    c.path(pathd().M(root).L(tip).Q(v1.x, v1.y, f1.x, f1.y).Q(v2.x, v2.y, f2.x, f2.y)
               .Q(root.x, root.y + 4, root.x, root.y).Z(),
           {.fill = c.shading(colour)});
}

void insect_wing(canvas& c, point root, double length, double deg) {
    // The group's origin is the wing root, so a change of angle swings the wing around its joint
    // instead of its middle.
    c.begin("translate(" + num(root.x) + " " + num(root.y) + ") rotate(" + num(deg) + ")");
    // Centred half a length out, which puts the near end of the ellipse on the root.
    c.ellipse(length / 2, 0, length / 2, length * 0.26, {.fill = "#e8fbff", .opacity = 0.85});
    c.stroke(pathd().M(4, 0).L(length * 0.8, 0), "#9ad8ff", 1.5);
    c.end();
}

// Wing angle offset in degrees for frames 2 and 3; the others keep the angle given by the recipe.
// Whether a positive value lifts or lowers a wing depends on the side it is on.
double flap(const mctx& x) { return x.p.frame == 2 ? 14 : x.p.frame == 3 ? -10 : 0; }
// Lift in units, to be subtracted from y because y grows downwards.
double hop(const mctx& x) { return x.p.frame == 2 ? 2 : 0; }

//------------------------------------------------------------------------------
// Recipes, tier 0..7
//------------------------------------------------------------------------------

// 1 sprout slime.
void sprout_slime(canvas& c, const mctx& x) {
    // Frame 2 lowers the top of the body by 3 while its base stays at 120, so the slime looks
    // squashed rather than moved. The stalk and the highlight follow; leaves, eyes and mouth keep
    // their place.
    const double sq = x.p.frame == 2 ? 3 : 0;
    c.limb(pathd().M(62, 80 + sq).Q(60, 66, 66, 58), "#4f9a3a", 4);
    c.body_path(pathd().M(66, 62).Q(84, 50, 92, 60).Q(80, 72, 66, 62).Z(), "#7ee060");
    c.body_path(pathd().M(64, 64).Q(48, 50, 40, 60).Q(52, 72, 64, 64).Z(), "#7ee060");
    // Drawn after stalk and leaves so that the body covers the foot of the stalk.
    c.body_path(pathd().M(22, 120).Q(18, 80 + sq, 64, 78 + sq).Q(110, 80 + sq, 106, 120).Z(), "#6fd35a");
    c.highlight(42, 92 + sq, 9, 5);
    eye_pair(c, x, {74, 98}, {92, 97}, 7, "#ffe45c");
    blush(c, {62, 107}, 4);
    monster_mouth(c, x, {85, 108}, 7);
}

// 2 pebble beetle spitting seeds.
void pebble_beetle(canvas& c, const mctx& x) {
    // Legs go first, so the shell hides the hips at x = 48, 64 and 80. In frame 2 the feet move by
    // 2 while the hips stay, which reads as a small step.
    for (int i = 0; i < 3; ++i) {
        leg(c, {48.0 + i * 16, 108}, {42.0 + i * 18 + (x.p.frame == 2 ? 2 : 0), 119}, "#5a4a5a", 5);
    }
    // The shell comes next and overlaps the back of the head, which makes the head look tucked in.
    blob(c, 88, 94, 22, 20, "#8d7a6a");  // head
    c.body_path(pathd().M(24, 112).Q(22, 70, 58, 70).Q(88, 72, 86, 112).Z(), "#a89a8a");
    c.stroke(pathd().M(56, 72).L(56, 110), ink, 3);
    c.circle(40, 92, 5, {.fill = "#8a7c6e", .outline = false});
    c.circle(70, 88, 4, {.fill = "#8a7c6e", .outline = false});
    c.highlight(40, 80, 8, 4);
    eye_pair(c, x, {92, 88}, {104, 88}, 7, "#ffe45c");
    // The mouth opens from a height radius of 3 to 5 while reach is positive. Its right edge at x
    // = 109 meets the table's emitter (108, 104), so both have to move together.
    c.ellipse(104, 104, 5, x.p.reach > 0 ? 5 : 3, {.fill = "#7a2040", .width = 2.5});
}

// 3 acorn imp throwing acorns.
void acorn_imp(canvas& c, const mctx& x) {
    // Negative reach stands for the raised throwing arm in the lobbers' drawings, here a hand at
    // (96, 70) instead of (100, 102).
    const double up = x.p.reach < 0;
    leg(c, {54, 108}, {50, 119}, "#8a5a3a", 6);
    leg(c, {72, 108}, {76, 119}, "#8a5a3a", 6);
    c.limb(pathd().M(40, 100).Q(22, 104, 26, 90), "#8a5a3a", 3);  // imp tail
    c.polygon({{26, 90}, {20, 84}, {30, 84}}, {.fill = "#8a5a3a", .width = 3});
    c.body_path(pathd().M(38, 78).Q(36, 112, 64, 114).Q(92, 112, 90, 78).Z(), "#d99a5a");
    // The cap overlaps the top of the body, so it has to follow it. The horns come later and stand
    // on the cap.
    c.body_path(pathd().M(32, 80).Q(34, 54, 64, 54).Q(94, 54, 96, 80).Q(64, 86, 32, 80).Z(), "#8a5a3a");
    c.limb(pathd().M(64, 56).L(66, 46), "#8a5a3a", 4);
    horn(c, {46, 62}, {40, 48}, 7, "#fff1d6");
    horn(c, {80, 62}, {88, 48}, 7, "#fff1d6");
    c.highlight(50, 64, 8, 3.5);
    eye_pair(c, x, {68, 92}, {82, 92}, 6, "#ffe45c");
    monster_mouth(c, x, {76, 104}, 7);
    // Drawn last so that the throwing arm passes in front of the body. Raised, the hand is 16
    // units below the emitter (94, 54); lowered, it is next to the resting place (104, 100).
    arm(c, {86, 96}, up ? point{96, 70} : point{100, 102}, "#d99a5a", 6, 4);
}

// 4 mushroom hopper.
void mushroom_hopper(canvas& c, const mctx& x) {
    // Lifts the cap with its dots and the lower edge of the stem by 2 in frame 2. Legs and face
    // stay where they are.
    const double h = hop(x);
    leg(c, {52, 108}, {46, 119}, "#f3e2c8", 8);
    leg(c, {76, 108}, {82, 119}, "#f3e2c8", 8);
    c.body_path(pathd().M(40, 112 - h).Q(38, 78, 64, 78).Q(90, 78, 88, 112 - h).Q(64, 118, 40, 112 - h).Z(), "#f3e2c8");
    // The middle of the cap's lower edge reaches y = 84 - h, below the top of the stem at 78, so
    // no gap opens when the cap lifts.
    c.body_path(pathd().M(14, 78 - h).Q(16, 38 - h, 64, 36 - h).Q(112, 38 - h, 114, 78 - h).Q(64, 90 - h, 14, 78 - h).Z(),
                "#e8433a");
    c.circle(40, 60 - h, 7, {.fill = "#ffffff", .outline = false});
    c.circle(70, 48 - h, 6, {.fill = "#ffffff", .outline = false});
    c.circle(94, 64 - h, 5, {.fill = "#ffffff", .outline = false});
    c.highlight(34, 50 - h, 10, 4);
    eye_pair(c, x, {70, 96}, {84, 96}, 6, "#ffe45c");
    monster_mouth(c, x, {78, 106}, 6);
}

// 5 bee drone with a stinger shot.
void bee_drone(canvas& c, const mctx& x) {
    const double f = flap(x), bob = x.p.frame == 2 ? 3 : 0;
    // The group raises the whole bee by 14, and by 17 in frame 2. The tip of the stinger is drawn
    // at (116, 96) and so ends up at (116, 82), the emitter in the table; a different lift needs a
    // different emitter.
    c.begin("translate(0 " + num(-14 - bob) + ")");
    // Wings come before the body so that their roots are hidden behind it.
    insect_wing(c, {58, 62}, 32, -120 + f);
    insect_wing(c, {64, 62}, 30, -80 + f);
    c.body_path(pathd().M(30, 80).Q(30, 62, 54, 62).Q(76, 64, 74, 84).Q(70, 100, 48, 98).Q(28, 96, 30, 80).Z(), "#ffd23f");
    // The two stripes have no outline and follow the curve of the body by hand, so a change to the
    // body path needs matching stripes.
    c.path(pathd().M(42, 64).Q(38, 80, 42, 97).L(50, 98).Q(46, 80, 50, 63).Z(), {.fill = ink, .outline = false});
    c.path(pathd().M(58, 63).Q(56, 80, 60, 97).L(66, 95).Q(64, 80, 66, 65).Z(), {.fill = ink, .outline = false});
    c.polygon({{28, 78}, {16, 82}, {30, 86}}, {.fill = "#5a4a5a"});
    blob(c, 88, 78, 18, 17, "#ffd23f");
    c.limb(pathd().M(88, 62).Q(90, 50, 98, 48), ink, 2);
    c.circle(98, 48, 3, {.fill = ink});
    eye_pair(c, x, {92, 74}, {102, 74}, 6, "#ffe45c");
    // The stinger lance under the face: the shot leaves its point.
    c.polygon({{94, 92}, {116, 96}, {94, 100}}, {.fill = "#5a4a5a"});
    c.end();
    // Outside the lifted group, so the shadow stays on the ground while the bee bobs.
    c.ellipse(60, 118, 22, 4, {.fill = ink, .outline = false, .opacity = 0.2});
}

// 6 frog mortar lobbing a water bubble.
void frog_mortar(canvas& c, const mctx& x) {
    // One leg is drawn before the body and the other after it, which puts the first behind and the
    // second in front.
    leg(c, {38, 110}, {30, 119}, "#4fb04a", 8);
    c.body_path(pathd().M(24, 116).Q(18, 74, 64, 72).Q(108, 74, 104, 116).Z(), "#5ec95a");
    c.ellipse(70, 104, 26, 12, {.fill = "#d9f5a8", .outline = false});
    // The domes under the eyes overlap the top of the body and must come before the eyes that sit
    // on them.
    blob(c, 50, 70, 13, 13, "#5ec95a");
    blob(c, 78, 70, 13, 13, "#5ec95a");
    c.highlight(40, 86, 9, 4);
    monster_eye(c, x.p.mood, {80, 70}, 7, x.menace, "#ffe45c");
    monster_eye(c, x.p.mood, {52, 70}, 6.5, x.menace, "#ffe45c", true);
    // While reach is positive the curve's control point drops from 100 to 106 and the mouth sags
    // open.
    c.stroke(pathd().M(58, 94).Q(82, x.p.reach > 0 ? 106 : 100, 102, 90), ink, 3);
    leg(c, {86, 112}, {96, 119}, "#4fb04a", 8);
    // The arm is there only for the throw. Its hand at (100, 62) is 16 units below the emitter
    // (100, 46); in the idle frames the missile rests on the ground beside the frog.
    if (x.p.reach < 0) arm(c, {90, 92}, {100, 62}, "#5ec95a", 6, 4);
}

// 7 spiked hedgehog.
void spiked_hedgehog(canvas& c, const mctx& x) {
    leg(c, {48, 110}, {44, 119}, "#6a4a3a", 7);
    leg(c, {80, 110}, {86, 119}, "#6a4a3a", 7);
    // The spikes run from the lower left over the back to the upper right. The body follows with a
    // slightly wider ellipse and covers their bases.
    spikes(c, {60, 92}, 36, 28, 150, 320, 9, 18, "#5a4050");
    c.body_ellipse(60, 92, 38, 28, "#8a6a5a");
    // The face is a separate shape on top of the body, so it also hides the front part of the
    // spiny outline.
    c.body_path(pathd().M(72, 118).Q(66, 82, 90, 76).Q(114, 84, 112, 100).Q(106, 116, 72, 118).Z(), "#f3d2a8");
    c.ellipse(114, 98, 5, 4.5, {.fill = ink, .outline = false});
    eye_pair(c, x, {94, 92}, {106, 90}, 6, "#ffe45c");
    monster_mouth(c, x, {100, 106}, 6);
}

// 8 bubble crab.
void bubble_crab(canvas& c, const mctx& x) {
    // Three legs lean to the left and two to the right, with the feet spaced wider than the hips.
    // The body drawn later covers the hips.
    for (int i = 0; i < 3; ++i) leg(c, {44.0 + i * 14, 104}, {36.0 + i * 16, 119}, "#d84a3a", 5);
    for (int i = 0; i < 2; ++i) leg(c, {84.0 + i * 8, 104}, {94.0 + i * 10, 119}, "#d84a3a", 5);
    // Claws raised to the sides.
    arm(c, {36, 90}, {22, 70}, "#e8594a", 6);
    // The claw sits 2 units above the hand so that it covers the end of the arm. This one is drawn
    // before the body, the other after it, for depth.
    claw(c, {22, 68}, 14, -100, "#e8594a");
    c.limb(pathd().M(60, 80).L(58, 64), "#e8594a", 4);
    c.limb(pathd().M(80, 80).L(84, 64), "#e8594a", 4);
    c.body_path(pathd().M(26, 104).Q(24, 74, 66, 74).Q(108, 74, 106, 104).Q(66, 114, 26, 104).Z(), "#e8594a");
    c.highlight(44, 84, 10, 4);
    monster_eye(c, x.p.mood, {58, 60}, 6, x.menace, "#ffe45c", true);
    monster_eye(c, x.p.mood, {84, 60}, 6.5, x.menace, "#ffe45c");
    // The mouth that blows the bubbles: it reaches to x = 101, next to the emitter (100, 96), and
    // opens wider while reach is positive.
    c.ellipse(96, 96, 5, x.p.reach > 0 ? 5 : 3.5, {.fill = "#7a2040", .width = 2.5});
    arm(c, {98, 86}, {110, 70}, "#e8594a", 6);
    claw(c, {110, 68}, 14, -60, "#e8594a");
}

// 9 snowball yeti cub.
void yeti_cub(canvas& c, const mctx& x) {
    // Both arms go up for the throw, to (56, 38) and (84, 38). The emitter (70, 24) is centred
    // between the hands and 14 above them, so the missile looks carried by both.
    const bool up = x.p.reach < 0;
    leg(c, {50, 108}, {46, 119}, "#e8f2ff", 10);
    leg(c, {78, 108}, {84, 119}, "#e8f2ff", 10);
    arm(c, {40, 84}, up ? point{56, 38} : point{28, 102}, "#e8f2ff", 10, 6);
    // The curve passes through all eight points, so moving one of them reshapes the outline only
    // around it.
    c.body_path(pathd().smooth({{64, 40}, {90, 50}, {100, 80}, {92, 110}, {64, 116}, {36, 110}, {28, 80}, {38, 50}}),
                "#f4f9ff");
    horn(c, {48, 48}, {40, 30}, 8, "#9ab0d8");
    horn(c, {78, 46}, {88, 28}, 8, "#9ab0d8");
    // The face patch must precede eyes and mouth, which are painted onto it.
    c.body_path(pathd().M(58, 62).Q(92, 56, 94, 78).Q(92, 96, 70, 96).Q(54, 94, 58, 62).Z(), "#8fc8ff");
    c.highlight(42, 58, 8, 4);
    eye_pair(c, x, {72, 74}, {86, 74}, 6, "#ffe45c");
    monster_mouth(c, x, {80, 88}, 9);
    arm(c, {90, 98}, up ? point{84, 38} : point{104, 108}, "#e8f2ff", 10, 6);
}

// 10 horned boar.
void horned_boar(canvas& c, const mctx& x) {
    // In frame 4 the legs stretch by 6 for the gallop. The far pair spreads to 22 and 96, the near
    // pair closes to 48 and 94, so the two pairs swing against each other.
    const double run = x.p.frame == 4 ? 6 : 0;
    leg(c, {34, 104}, {28 - run, 119}, "#5a3a4a", 9);
    leg(c, {82, 104}, {90 + run, 119}, "#5a3a4a", 9);
    c.limb(pathd().M(18, 86).Q(8, 80, 12, 72), "#7a4a5a", 3);
    c.body_ellipse(56, 90, 42, 24, "#a86a5e");
    spikes(c, {56, 90}, 40, 22, 200, 290, 5, 9, "#5a3a4a");
    c.highlight(36, 76, 12, 4);
    // The near legs come after the body and the bristles, the far ones before them; their lighter
    // colour supports the depth.
    leg(c, {46, 106}, {42 + run, 119}, "#7a4a5a", 9);
    leg(c, {92, 104}, {100 - run, 119}, "#7a4a5a", 9);
    blob(c, 96, 84, 20, 18, "#a86a5e");
    // The negative bend bows the horn backwards, while the tusk's positive one below bows it
    // forwards.
    horn(c, {90, 70}, {84, 50}, 8, "#f3e2c8", -4);
    c.ellipse(112, 90, 8, 7, {.fill = "#ff9ab0"});
    c.circle(112, 88, 1.6, {.fill = ink, .outline = false});
    c.circle(115, 91, 1.6, {.fill = ink, .outline = false});
    horn(c, {104, 96}, {112, 78}, 5, "#fff6e0", 3);  // tusk
    // Seen from the side, the boar shows a single eye, so eye_pair() is not used.
    monster_eye(c, x.p.mood, {101, 79}, 7.5, x.menace, "#ffe45c");
}

// 11 cactus gunner shooting needles.
void cactus_gunner(canvas& c, const mctx& x) {
    // Any reach other than 0 tips the barrel upwards by 20 degrees.
    const double aim = x.p.reach != 0 ? -20 : 0;
    c.limb(pathd().M(40, 84).L(26, 84).L(26, 62), "#3fae5a", 12);
    c.body_path(pathd().M(44, 118).L(42, 54).Q(42, 34, 64, 34).Q(86, 34, 86, 54).L(84, 118).Z(), "#4fc46a");
    // Each pass sets one needle on the left edge and one 6 units lower on the right, so the rows
    // look staggered.
    for (double y : {50.0, 70.0, 90.0, 108.0}) {
        c.stroke(pathd().M(52, y).L(48, y - 4), "#fff6e0", 2);
        c.stroke(pathd().M(76, y + 6).L(80, y + 2), "#fff6e0", 2);
    }
    c.polygon(star({64, 34}, 10, 5, 5), {.fill = "#ff6fa8"});
    c.circle(64, 34, 3.5, {.fill = "#ffe45c", .outline = false});
    // An upright spot: the rotation is set to 0 because the default of -30 would tilt it across
    // the narrow body.
    c.highlight(52, 52, 4, 9, 0);
    eye_pair(c, x, {70, 58}, {82, 58}, 6, "#ffe45c");
    // Mouth as a little gun barrel pointing forward.
    c.begin("rotate(" + num(aim) + " 84 74)");
    // The barrel turns about (84, 74), near its rear end. Tipped by 20 degrees, the muzzle moves
    // from (102, 74) to about (101, 68), close to the emitter (104, 70).
    c.path(pathd().M(78, 68).L(102, 68).L(102, 80).L(78, 80).Z(), {.fill = "#3a7a4a"});
    c.ellipse(102, 74, 3, 6, {.fill = "#1a3a2a"});
    c.end();
    c.limb(pathd().M(86, 96).L(100, 96).L(100, 80), "#3fae5a", 12);
}

// 12 pumpkin jack with a pumpkin bomb.
void pumpkin_jack(canvas& c, const mctx& x) {
    // Raises the throwing hand to (100, 62), 16 units below the emitter.
    const bool up = x.p.reach < 0;
    c.limb(pathd().M(40, 96).Q(24, 100, 20, 86), "#4f9a3a", 5);
    c.body_path(pathd().smooth({{64, 48}, {96, 52}, {110, 84}, {98, 114}, {64, 118}, {30, 114}, {18, 84}, {32, 52}}),
                "#ff8a2a");
    c.stroke(pathd().M(64, 50).Q(54, 84, 62, 116), "#d86a1a", 3);
    c.stroke(pathd().M(82, 52).Q(92, 84, 84, 116), "#d86a1a", 3);
    c.limb(pathd().M(62, 50).Q(60, 36, 70, 32), "#4f9a3a", 6);
    c.highlight(38, 66, 10, 5);
    // Carved, glowing face.
    const std::string lit = x.p.reach != 0 ? "#fff3a0" : "#ffd23f";
    // The holes of the carved face share one fill colour, which turns paler whenever reach is not
    // 0, so the pumpkin seems to light up from inside.
    c.polygon({{62, 78}, {74, 66}, {78, 82}}, {.fill = lit, .width = 3});
    c.polygon({{84, 80}, {94, 68}, {98, 82}}, {.fill = lit, .width = 3});
    c.path(pathd().M(58, 92).L(66, 98).L(72, 92).L(80, 99).L(88, 92).L(98, 96).Q(92, 110, 76, 110).Q(62, 108, 58, 92).Z(),
           {.fill = lit, .width = 3});
    // The carved holes cannot show pain, so regular eyes are laid over them in the hurt picture.
    if (x.p.hurt) eye_pair(c, x, {70, 76}, {90, 76}, 6, lit);
    arm(c, {96, 92}, up ? point{100, 62} : point{108, 104}, "#4f9a3a", 5, 4);
}

// 13 armoured rhino beetle.
void rhino_beetle(canvas& c, const mctx& x) {
    // Feet move 4 units forwards in frame 4 while the hips stay, so the legs slant into the
    // charge.
    for (int i = 0; i < 3; ++i) {
        leg(c, {42.0 + i * 20, 104}, {34.0 + i * 24 + (x.p.frame == 4 ? 4 : 0), 119}, "#2a2a4a", 6);
    }
    c.body_path(pathd().M(14, 104).Q(14, 58, 56, 58).Q(86, 60, 88, 104).Z(), "#4a4aa8");
    c.stroke(pathd().M(52, 60).L(50, 104), ink, 3);
    c.highlight(32, 70, 10, 5);
    c.highlight(68, 70, 6, 4);
    // Overlaps the front edge of the shell, and the horns and face go on top of it.
    blob(c, 96, 88, 20, 18, "#3a3a8a");
    // Great horn forward and up.
    horn(c, {100, 76}, {124, 40}, 12, "#6a6ac8", -6);
    // A second, straight horn behind the great one, which bows upwards through its negative bend.
    horn(c, {90, 72}, {92, 56}, 7, "#6a6ac8");
    eye_pair(c, x, {100, 88}, {110, 88}, 5.5, "#ff5a3a");
    monster_mouth(c, x, {106, 100}, 8);
}

// 14 lantern ghost shooting wisps.
void lantern_ghost(canvas& c, const mctx& x) {
    // Lowest drift in most frames is 6 units above the drawn position; frame 2 adds 3 more.
    const double b = x.p.frame == 2 ? 3 : 0;
    c.begin("translate(0 " + num(-6 - b) + ")");
    c.body_path(pathd().M(30, 110).Q(24, 40, 60, 36).Q(96, 38, 92, 100).Q(84, 96, 80, 104).Q(72, 96, 64, 108)
                    .Q(56, 98, 48, 110).Q(40, 102, 30, 110).Z(),
                "#e6ecff");
    c.highlight(42, 54, 9, 5);
    eye_pair(c, x, {64, 66}, {80, 66}, 7, "#7ae0ff");
    monster_mouth(c, x, {72, 84}, 9);
    c.limb(pathd().M(84, 80).Q(96, 78, 100, 70), "#e6ecff", 7);
    c.limb(pathd().M(100, 70).L(100, 62), "#8a6a4a", 3);
    c.path(pathd().M(92, 72).L(108, 72).L(106, 92).L(94, 92).Z(), {.fill = "#8a6a4a"});
    // The lantern is drawn at (100, 82) and lifted by 6 with the group, which gives the emitter
    // (100, 76). Glow and flame come after the lantern's case, otherwise the case would cover the
    // light.
    c.glow(100, 82, 16, "#7ae0ff", 0.8);
    c.ellipse(100, 82, 5, 7, {.fill = "#c8f6ff", .outline = false});
    c.end();
}

// 15 stone golem heaving a boulder.
void stone_golem(canvas& c, const mctx& x) {
    // Raises both hands, to (50, 24) and (86, 24). The emitter (68, 12) lies midway between them
    // and 12 units higher, where the boulder is held.
    const bool up = x.p.reach < 0;
    leg(c, {46, 104}, {42, 119}, "#7a7a8a", 14);
    leg(c, {80, 104}, {86, 119}, "#7a7a8a", 14);
    arm(c, {34, 62}, up ? point{50, 24} : point{22, 96}, "#8a8a9a", 14, 10);
    // Straight edges instead of curves make the body look hewn. It hides the shoulder of the far
    // arm, while the near arm is drawn at the end.
    c.body_path(pathd().M(28, 100).L(24, 56).L(40, 34).L(88, 32).L(104, 54).L(98, 100).L(64, 108).Z(), "#9a9aaa");
    c.path(pathd().M(30, 48).Q(50, 36, 60, 40).Q(44, 50, 30, 56).Z(), {.fill = "#6fbf5a", .width = 3});
    c.stroke(pathd().M(50, 80).L(60, 90).L(56, 100), "#6a6a7a", 3);
    c.highlight(40, 46, 8, 4);
    eye_pair(c, x, {74, 56}, {90, 56}, 6, "#7ae0ff");
    monster_mouth(c, x, {82, 74}, 12);
    arm(c, {92, 66}, up ? point{86, 24} : point{106, 96}, "#8a8a9a", 14, 10);
}

// 16 dire wolf.
void dire_wolf(canvas& c, const mctx& x) {
    // The stretch of the gallop in frame 4: far feet spread by 8 each way and near feet close by
    // the same amount.
    const double run = x.p.frame == 4 ? 8 : 0;
    leg(c, {34, 100}, {24 - run, 119}, "#4a5070", 9);
    leg(c, {84, 100}, {92 + run, 119}, "#4a5070", 9);
    c.body_path(pathd().M(26, 80).Q(6, 70, 8, 50).Q(18, 64, 32, 68).Z(), "#6a7090");  // tail
    c.body_ellipse(56, 86, 38, 22, "#6a7090");
    // The tufts share the body's colour and are drawn over it, so mainly their outlines set them
    // apart along the back.
    spikes(c, {56, 86}, 36, 20, 215, 300, 4, 8, "#6a7090");
    c.highlight(36, 72, 12, 4);
    leg(c, {46, 102}, {40 + run, 119}, "#6a7090", 9);
    leg(c, {92, 100}, {100 - run, 119}, "#6a7090", 9);
    c.polygon({{82, 62}, {86, 38}, {98, 56}}, {.fill = "#6a7090"});
    c.body_path(pathd().M(76, 82).Q(74, 56, 96, 56).Q(110, 58, 124, 74).Q(120, 90, 100, 92).Q(84, 94, 76, 82).Z(),
                "#7a80a0");
    c.ellipse(122, 74, 4, 3.5, {.fill = ink, .outline = false});
    monster_eye(c, x.p.mood, {98, 68}, 6, x.menace, "#ffe45c");
    // Calls fangs_mouth() directly with 3, the same number monster_mouth() would work out for tier
    // 7. A change of tier does not carry over to it.
    fangs_mouth(c, x.p.mood, {108, 84}, 14, 3);
}

//------------------------------------------------------------------------------
// Recipes, tier 8..15
//------------------------------------------------------------------------------

// 17 cyclops bat firing an eye beam.
void cyclops_bat(canvas& c, const mctx& x) {
    const double f = flap(x), b = x.p.frame == 2 ? 4 : 0;
    c.begin("translate(0 " + num(-12 - b) + ")");
    // The wings get opposite signs because they are on opposite sides: with f = 14 the left one
    // turns from -160 to -146 degrees and the right one from -40 to -54, and both rise.
    membrane_wing(c, {50, 70}, 46, -160 + f, "#5a3a8a");
    membrane_wing(c, {78, 70}, 44, -40 - f, "#6a4a9a");
    c.polygon({{46, 52}, {50, 30}, {60, 48}}, {.fill = "#6a4a9a"});
    c.polygon({{70, 48}, {82, 30}, {84, 52}}, {.fill = "#6a4a9a"});
    blob(c, 64, 72, 26, 26, "#7a5aaa");
    // One huge eye: the beam leaves it.
    c.circle(70, 68, 15, {.fill = "#ffffff"});
    // The hurt mood replaces iris, slit and lid by the shared eye, so that pain shows in the same
    // way as on other monsters.
    if (x.p.mood == face::hurt) {
        monster_eye(c, x.p.mood, {70, 68}, 9, x.menace, "#ff5a3a");
    } else {
        // The iris ends up at height 56 once the group has lifted it by 12. The emitter (84, 56)
        // is level with it, at the front edge of the white.
        c.circle(74, 68, 8, {.fill = "#ff5a3a", .outline = false});
        c.ellipse(75, 68, 2.5, 7, {.fill = ink, .outline = false});
        c.path(pathd().M(54, 58).Q(70, 48, 86, 58).L(86, 54).Q(70, 44, 54, 54).Z(), {.fill = "#5a3a8a", .outline = false});
    }
    fangs_mouth(c, x.p.mood, {68, 88}, 14, 2);
    c.limb(pathd().M(56, 96).L(54, 104), "#5a3a8a", 4);
    c.limb(pathd().M(72, 96).L(74, 104), "#5a3a8a", 4);
    c.end();
    // Drawn after the group has closed, so the shadow does not bob with the bat.
    c.ellipse(64, 118, 22, 4, {.fill = ink, .outline = false, .opacity = 0.2});
}

// 18 goblin bomber.
void goblin_bomber(canvas& c, const mctx& x) {
    // Moves the throwing hand from (102, 96) to (88, 52), 16 units below the emitter (88, 36).
    const bool up = x.p.reach < 0;
    leg(c, {52, 104}, {46, 119}, "#5a4a3a", 8);
    leg(c, {74, 104}, {80, 119}, "#5a4a3a", 8);
    arm(c, {44, 84}, {32, 100}, "#6fae4a", 7, 5);
    c.body_path(pathd().M(42, 110).Q(40, 80, 62, 80).Q(86, 80, 84, 110).Z(), "#8a6a4a");  // tunic
    c.stroke(pathd().M(44, 96).L(84, 96), "#5a4a3a", 4);
    // Ears come before the head, which covers their inner ends. The helmet in turn goes over the
    // top of the head.
    c.body_path(pathd().M(30, 56).L(8, 46).L(34, 70).Z(), "#6fae4a");  // ears
    c.body_path(pathd().M(94, 56).L(114, 44).L(92, 70).Z(), "#6fae4a");
    blob(c, 62, 62, 30, 24, "#7fc05a");
    c.body_path(pathd().M(32, 52).Q(34, 28, 62, 28).Q(90, 28, 92, 52).Q(62, 44, 32, 52).Z(), "#8d97b0");  // helmet
    c.limb(pathd().M(62, 28).L(62, 20), "#8d97b0", 4);
    eye_pair(c, x, {68, 60}, {84, 60}, 6.5, "#ffe45c");
    c.polygon({{84, 66}, {100, 72}, {84, 74}}, {.fill = "#6fae4a"});  // nose
    monster_mouth(c, x, {74, 76}, 14);
    arm(c, {84, 86}, up ? point{88, 52} : point{102, 96}, "#6fae4a", 7, 5);
}

// 19 minotaur.
void minotaur(canvas& c, const mctx& x) {
    // Spreads the feet by 6 each way in frame 4, for the charge.
    const double run = x.p.frame == 4 ? 6 : 0;
    leg(c, {48, 100}, {42 - run, 119}, "#6a3a2a", 13);
    leg(c, {78, 100}, {86 + run, 119}, "#6a3a2a", 13);
    arm(c, {34, 64}, {24, 94}, "#8a4a3a", 12, 8);
    c.body_path(pathd().M(30, 100).Q(20, 56, 44, 44).L(84, 44).Q(104, 56, 94, 100).Z(), "#9a5a44");
    c.path(pathd().M(36, 92).L(90, 92).L(86, 104).L(40, 104).Z(), {.fill = "#5a3a5a"});
    c.highlight(40, 56, 10, 5);
    // The horns must precede the head so that it covers their roots. Their bends have opposite
    // signs, yet both bow upwards, because the normal of a horn follows its direction.
    horn(c, {64, 30}, {42, 8}, 11, "#f3e2c8", 8);
    horn(c, {92, 28}, {114, 10}, 11, "#f3e2c8", -8);
    blob(c, 80, 42, 25, 21, "#8a4a3a");
    c.ellipse(98, 54, 13, 10, {.fill = "#c07a64"});
    c.circle(95, 53, 2, {.fill = ink, .outline = false});
    c.circle(103, 52, 2, {.fill = ink, .outline = false});
    // The empty fill leaves the nose ring open, so the muzzle shows through it. Its gold comes
    // from the stroke.
    c.circle(100, 62, 5, {.fill = "", .width = 3, .stroke = "#f2c14a"});
    eye_pair(c, x, {80, 34}, {94, 33}, 6.5, "#ff5a3a");
    arm(c, {90, 62}, {108, 86}, "#8a4a3a", 12, 8);
}

// 20 ice wraith shooting ice shards.
void ice_wraith(canvas& c, const mctx& x) {
    // Frame 2 adds 3 to the constant lift of 4, so the wraith hovers.
    const double b = x.p.frame == 2 ? 3 : 0;
    c.begin("translate(0 " + num(-4 - b) + ")");
    c.body_path(pathd().M(30, 112).Q(22, 60, 40, 40).Q(60, 18, 84, 34).Q(100, 50, 94, 108).L(84, 96).L(76, 114)
                    .L(66, 98).L(56, 116).L(46, 100).Z(),
                "#9ac8f0");
    // The dark opening of the hood, on which the eyes are painted next.
    c.body_path(pathd().M(48, 56).Q(66, 40, 86, 54).Q(90, 76, 70, 80).Q(50, 78, 48, 56).Z(), "#2a3a6a");
    eye_pair(c, x, {70, 62}, {82, 62}, 5.5, "#7ae0ff");
    c.polygon(star({60, 30}, 10, 4, 6), {.fill = "#e8fbff"});
    c.limb(pathd().M(84, 78).Q(96, 78, 102, 70), "#9ac8f0", 8);
    // The shard is held in front of the hand. Its right corner rises with the group to (112, 66),
    // just below the emitter (112, 62).
    c.polygon({{96, 70}, {104, 56}, {112, 70}, {104, 82}}, {.fill = "#c8f6ff"});
    c.end();
}

// 21 lava toad lobbing a lava ball.
void lava_toad(canvas& c, const mctx& x) {
    // Built in the same order as the frog: one leg, body, eye domes, eyes, the other leg, and an
    // arm only while reach is negative.
    leg(c, {36, 110}, {26, 119}, "#7a2a2a", 10);
    c.body_path(pathd().M(18, 116).Q(12, 66, 64, 62).Q(114, 66, 108, 116).Z(), "#a83a2a");
    c.stroke(pathd().M(36, 84).L(46, 92).L(42, 104), "#ffb040", 3.5);
    c.stroke(pathd().M(64, 74).L(58, 84), "#ffb040", 3.5);
    c.ellipse(72, 104, 28, 11, {.fill = "#ffb36a", .outline = false});
    blob(c, 48, 62, 14, 13, "#a83a2a");
    blob(c, 80, 60, 14, 13, "#a83a2a");
    monster_eye(c, x.p.mood, {82, 60}, 7, x.menace, "#ffb040");
    monster_eye(c, x.p.mood, {50, 62}, 6.5, x.menace, "#ffb040", true);
    fangs_mouth(c, x.p.mood, {80, 88}, 30, 4);
    leg(c, {88, 112}, {100, 119}, "#7a2a2a", 10);
    // The raised hand at (98, 52) is 14 units below the emitter (98, 38).
    if (x.p.reach < 0) arm(c, {92, 88}, {98, 52}, "#a83a2a", 8, 5);
}

// 22 giant scorpion.
void giant_scorpion(canvas& c, const mctx& x) {
    // Pulls the tail back by 8 in frame 3 and throws it forwards by 12 in frame 4. The pincers
    // follow with 0.3 of that, so they move by -2.4 and 3.6.
    const double strike = x.p.frame == 4 ? 12 : x.p.frame == 3 ? -8 : 0;
    for (int i = 0; i < 4; ++i) leg(c, {40.0 + i * 12, 104}, {28.0 + i * 16, 119}, "#8a3a1a", 5);
    // Back pincer, behind the body.
    arm(c, {80, 92}, {100 + strike * 0.3, 76}, "#b8482a", 7);
    claw(c, {100 + strike * 0.3, 74}, 16, -40, "#c8582a");
    // Segmented tail arching over the back, stinger aimed forward.
    const point p0{30, 96}, p1{-4, 60}, p2{30, 22}, p3{56 + strike, 22};
    // Seven segments include both ends of the curve, as t is i divided by 6.
    constexpr int segments = 7;
    for (int i = 0; i < segments; ++i) {
        // Point on the cubic Bezier curve from p0 to p3. Only p3 contains the strike, so the root
        // stays fixed and the movement grows towards the sting. Halfway, without a strike, the
        // segment is at (20.5, 45.5).
        const double t = double(i) / (segments - 1), u = 1 - t;
        const point q{u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                      u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y};
        // Segments shrink from radius 10 at the root to 7 at the tip, and each covers part of the
        // one before.
        c.body_ellipse(q.x, q.y, 10 - t * 3, 10 - t * 3, "#d8683a");
    }
    // All points of the sting are relative to p3, so it stays attached when the tail strikes.
    c.path(pathd().M(p3.x - 4, p3.y - 8).Q(p3.x + 16, p3.y - 6, p3.x + 22, p3.y + 10).Q(p3.x + 8, p3.y + 4, p3.x - 2, p3.y + 8).Z(),
           {.fill = "#3a2a3a"});
    // Comes after the tail so that the body covers its root at (30, 96).
    c.body_path(pathd().M(24, 106).Q(22, 78, 58, 78).Q(86, 78, 90, 104).Q(58, 114, 24, 106).Z(), "#d8683a");
    c.stroke(pathd().M(42, 80).L(40, 108), ink, 3);
    c.stroke(pathd().M(60, 80).L(60, 110), ink, 3);
    c.highlight(36, 86, 8, 3.5);
    blob(c, 92, 96, 15, 13, "#d8683a");  // head
    eye_pair(c, x, {92, 90}, {102, 90}, 6, "#ffe45c");
    fangs_mouth(c, x.p.mood, {100, 102}, 12, 2);
    arm(c, {96, 102}, {112 + strike * 0.3, 96}, "#c8582a", 8);
    claw(c, {112 + strike * 0.3, 94}, 18, -20, "#d8683a");
}

// 23 skull mage.
void skull_mage(canvas& c, const mctx& x) {
    // The staff goes first and the arm near the end, so the hand appears to grip it.
    c.limb(pathd().M(98, 118).L(104, 40), "#5a3a2a", 5);  // staff
    c.body_path(pathd().M(30, 118).Q(30, 60, 46, 44).L(82, 44).Q(96, 60, 96, 118).Z(), "#5a2a8a");
    c.path(pathd().M(56, 118).L(64, 70).L(72, 118).Z(), {.fill = "#3a1a5a", .outline = false});
    c.body_path(pathd().M(34, 56).Q(30, 14, 64, 12).Q(98, 14, 92, 56).Q(64, 44, 34, 56).Z(), "#5a2a8a");  // hood
    c.body_path(pathd().M(44, 44).Q(44, 22, 66, 22).Q(88, 22, 88, 44).Q(86, 56, 78, 58).L(56, 58).Q(46, 56, 44, 44).Z(),
                "#f3ecd8");
    // Empty, glowing sockets cannot show pain, so the hurt mood switches to regular eyes.
    if (x.p.mood == face::hurt) {
        eye_pair(c, x, {72, 38}, {84, 38}, 5, "#c08aff");
    } else {
        c.ellipse(70, 40, 6, 7, {.fill = ink, .outline = false});
        c.ellipse(84, 40, 5, 6.5, {.fill = ink, .outline = false});
        // The glow has to follow the dark socket, otherwise the socket would cover it.
        c.glow(70, 40, 8, "#c08aff", 0.9);
        c.glow(84, 40, 7, "#c08aff", 0.9);
    }
    // Four short strokes at x = 62, 68, 74 and 80 mark the gaps between the teeth.
    for (int i = 0; i < 4; ++i) c.stroke(pathd().M(62.0 + i * 6, 52).L(62.0 + i * 6, 58), ink, 2);
    arm(c, {88, 76}, {102, 74}, "#5a2a8a", 8, 5);
    // The turn of -45 degrees puts the four points of the setting on the diagonals. The orb covers
    // its inner corners, as 7 is more than 6, and its centre is the emitter (104, 34).
    c.polygon(star({104, 34}, 10, 6, 4, -45), {.fill = "#f2c14a"});
    c.circle(104, 34, 7, {.fill = "#c08aff"});
}

// 24 ink kraken lobbing ink bombs.
void ink_kraken(canvas& c, const mctx& x) {
    const bool up = x.p.reach < 0;
    // Sways the upper part of the tentacles by 4 in frame 2. Only the first control point uses it,
    // so roots and ends stay put.
    const double w = x.p.frame == 2 ? 4 : 0;
    for (int i = 0; i < 4; ++i) {
        const double bx = 34 + i * 14;
        c.limb(pathd().M(bx, 96).Q(bx - 8 + w, 108, bx - 14, 116).Q(bx - 18, 120, bx - 22, 114), "#6a3a9a", 9);
    }
    // The throwing tentacle changes its whole curve: its end goes from (118, 112) to (100, 44),
    // which is 14 units below the emitter (100, 30).
    c.limb(pathd().M(90, 90).Q(up ? 110 : 112, up ? 70 : 100, up ? 100 : 118, up ? 44 : 112), "#6a3a9a", 9);
    c.body_path(pathd().M(28, 100).Q(18, 30, 64, 26).Q(106, 30, 98, 100).Q(64, 108, 28, 100).Z(), "#7a4aaa");
    c.circle(44, 50, 5, {.fill = "#9a6aca", .outline = false});
    c.circle(56, 40, 3.5, {.fill = "#9a6aca", .outline = false});
    c.highlight(40, 40, 9, 5);
    eye_pair(c, x, {70, 68}, {86, 66}, 7, "#ffe45c");
    fangs_mouth(c, x.p.mood, {78, 86}, 16, 3);
}

// 25 iron knight charging with a lance.
void iron_knight(canvas& c, const mctx& x) {
    // Draws the lance back by 8 in frame 3 and pushes it forwards by 10 in frame 4. Shaft, point
    // and hand must all add it, or the lance slips out of the grip.
    const double thrust = x.p.frame == 4 ? 10 : x.p.frame == 3 ? -8 : 0;
    leg(c, {50, 100}, {44, 119}, "#4a4a5a", 13);
    leg(c, {76, 100}, {84, 119}, "#4a4a5a", 13);
    c.body_path(pathd().M(32, 104).Q(26, 60, 44, 52).L(84, 52).Q(100, 60, 94, 104).Z(), "#6a6a7a");
    c.highlight(42, 62, 8, 4);
    c.body_path(pathd().M(40, 56).Q(38, 18, 64, 16).Q(90, 18, 88, 56).Z(), "#7a7a8a");  // helm
    // Mirrored horns with opposite bends, drawn over the helm.
    horn(c, {46, 26}, {30, 8}, 8, "#2a2a3a", 6);
    horn(c, {82, 26}, {98, 8}, 8, "#2a2a3a", -6);
    c.path(pathd().M(50, 36).L(88, 32).L(88, 42).L(50, 44).Z(), {.fill = ink});
    if (x.p.mood == face::hurt) {
        eye_pair(c, x, {66, 38}, {80, 38}, 4, "#ff3a3a");
    } else {
        // The red light lies on top of the dark visor slit, first as a halo and then as a solid
        // bar. When hurt, regular eyes take its place.
        c.glow(72, 38, 14, "#ff3a3a", 0.8);
        c.path(pathd().M(58, 38).L(84, 36).L(84, 40).L(58, 41).Z(), {.fill = "#ff5a3a", .outline = false});
    }
    // Lance held level, and a spiked shield.
    c.limb(pathd().M(40 + thrust, 78).L(124 + thrust, 70), "#3a3a4a", 6);
    c.polygon({{112 + thrust, 64}, {127 + thrust, 70}, {112 + thrust, 78}}, {.fill = "#c9d1e6"});
    arm(c, {80, 70}, {70 + thrust, 78}, "#5a5a6a", 11, 7);
    c.body_path(pathd().M(20, 62).L(44, 58).L(46, 100).Q(30, 108, 18, 96).Z(), "#8a3a3a");
    // From and to are equal and the count is 1, so a single spike points straight left. It starts
    // at (18, 80) and its tip is at (6, 80).
    spikes(c, {32, 80}, 14, 22, 180, 180, 1, 12, "#c9d1e6");
}

// 26 thunderbird shooting bolts.
void thunderbird(canvas& c, const mctx& x) {
    const double f = flap(x), b = x.p.frame == 2 ? 4 : 0;
    // Lifts the bird by 10, and by 14 in frame 2. The beak's point, drawn at (122, 62), comes out
    // at (122, 52), which is the emitter.
    c.begin("translate(0 " + num(-10 - b) + ")");
    c.path(pathd().M(30, 80).L(8, 88).L(22, 92).L(6, 102).L(34, 94).Z(), {.fill = "#ffe14a"});  // tail
    // Turns this wing about its root at (56, 64). Frames without a flap pass a negative zero,
    // which num() writes as a plain 0.
    c.begin("rotate(" + num(-f) + " 56 64)");
    c.body_path(pathd().M(56, 64).L(14, 22).L(30, 24).L(22, 10).L(46, 26).L(48, 12).L(66, 48).Z(), "#2a4a9a");
    c.end();
    blob(c, 58, 78, 28, 22, "#3a5ab8");
    c.path(pathd().M(50, 70).L(60, 80).L(54, 82).L(64, 94).L(48, 84).L(54, 82).L(44, 74).Z(),
           {.fill = "#ffe14a", .width = 2.5});
    blob(c, 88, 58, 17, 16, "#3a5ab8");
    c.path(pathd().M(80, 44).L(78, 28).L(86, 40).L(92, 26).L(94, 44).Z(), {.fill = "#ffe14a"});
    c.path(pathd().M(100, 56).L(122, 62).L(100, 68).Z(), {.fill = "#f2c14a"});  // beak: bolts leave it
    monster_eye(c, x.p.mood, {92, 54}, 6, x.menace, "#ffe14a");
    // The near wing follows the body and head so that it lies over them. It turns the other way
    // and less far: 8.4 degrees against 14 in frame 2.
    c.begin("rotate(" + num(f * 0.6) + " 62 70)");
    c.body_path(pathd().M(62, 70).L(40, 36).L(54, 40).L(52, 26).L(70, 42).L(76, 32).L(80, 60).Z(), "#3a5ab8");
    c.end();
    c.limb(pathd().M(56, 98).L(54, 112), "#f2c14a", 4);
    c.limb(pathd().M(68, 98).L(70, 112), "#f2c14a", 4);
    // Closes the lift; the two wing groups inside it have been closed already.
    c.end();
}

// 27 volcano golem.
void volcano_golem(canvas& c, const mctx& x) {
    // Raises both hands, to (46, 28) and (86, 28). The emitter (66, 16) lies midway between them
    // and 12 units higher.
    const bool up = x.p.reach < 0;
    leg(c, {44, 104}, {38, 119}, "#3a2a2a", 15);
    leg(c, {82, 104}, {88, 119}, "#3a2a2a", 15);
    arm(c, {30, 60}, up ? point{46, 28} : point{16, 96}, "#4a3a3a", 15, 11);
    c.body_path(pathd().M(24, 104).L(20, 56).L(42, 26).L(54, 30).L(58, 20).L(72, 20).L(76, 30).L(88, 26).L(108, 56)
                    .L(102, 104).L(64, 112).Z(),
                "#4a3a3a");
    // The crater reuses the four top points of the body outline, so a change to that outline has
    // to be repeated here.
    c.path(pathd().M(54, 30).L(58, 20).L(72, 20).L(76, 30).Q(66, 36, 54, 30).Z(), {.fill = "#ff7a2a", .width = 3});
    // Painted over the crater, so the light spills beyond its rim.
    c.glow(65, 18, 16, "#ffb040", 0.8);
    c.stroke(pathd().M(40, 50).L(50, 62).L(44, 78).L(56, 92), "#ff7a2a", 4);
    c.stroke(pathd().M(88, 70).L(80, 84).L(90, 96), "#ff7a2a", 4);
    eye_pair(c, x, {70, 54}, {88, 54}, 6, "#ffb040");
    fangs_mouth(c, x.p.mood, {78, 72}, 22, 4);
    arm(c, {96, 62}, up ? point{86, 28} : point{110, 96}, "#4a3a3a", 15, 11);
}

// 28 shadow panther.
void shadow_panther(canvas& c, const mctx& x) {
    // Stretches the gallop by 9 in frame 4, far legs outwards and near legs inwards.
    const double run = x.p.frame == 4 ? 9 : 0;
    leg(c, {34, 98}, {22 - run, 119}, "#1a1428", 9);
    leg(c, {84, 98}, {94 + run, 119}, "#1a1428", 9);
    c.limb(pathd().M(24, 80).Q(2, 82, 8, 58).Q(12, 44, 22, 48), "#2e2448", 7);
    c.body_path(pathd().M(20, 86).Q(20, 64, 56, 66).Q(86, 66, 96, 80).Q(90, 102, 56, 102).Q(22, 104, 20, 86).Z(),
                "#2e2448");
    c.highlight(40, 72, 12, 3.5);
    leg(c, {46, 100}, {38 + run, 119}, "#2e2448", 9);
    leg(c, {92, 96}, {104 - run, 119}, "#2e2448", 9);
    // The claw uses the same run offset as the near front foot, which keeps it 2 units ahead of
    // the ankle point.
    claw(c, {106 - run, 118}, 7, -10, "#e8e0ff");
    c.polygon({{84, 62}, {88, 44}, {98, 58}}, {.fill = "#2e2448"});
    c.polygon({{100, 58}, {110, 44}, {112, 62}}, {.fill = "#2e2448"});
    c.body_path(pathd().M(78, 80).Q(76, 56, 100, 56).Q(122, 58, 124, 76).Q(118, 92, 98, 92).Q(82, 92, 78, 80).Z(),
                "#3a2e5a");
    // The eye colour is given here as well as in the table, and the two have to be changed
    // together to stay alike.
    eye_pair(c, x, {100, 70}, {114, 70}, 5.5, "#b8ff4a");
    fangs_mouth(c, x.p.mood, {110, 84}, 14, 3);
}

// 29 demon eye.
void demon_eye(canvas& c, const mctx& x) {
    const double f = flap(x), b = x.p.frame == 2 ? 4 : 0;
    c.begin("translate(0 " + num(-12 - b) + ")");
    // As with the bat, f is added on the left and subtracted on the right so that both wings rise
    // together in frame 2.
    membrane_wing(c, {40, 60}, 40, -165 + f, "#7a1a3a");
    membrane_wing(c, {86, 58}, 40, -30 - f, "#8a2a4a");
    // The eyeball comes after the horns and covers their roots.
    horn(c, {50, 40}, {36, 12}, 10, "#2a1a2a", 6);
    horn(c, {78, 38}, {92, 10}, 10, "#2a1a2a", -6);
    c.body_ellipse(64, 66, 34, 32, "#f6eaea");
    c.stroke(pathd().M(34, 60).Q(44, 62, 48, 54), "#e04a5a", 2);
    c.stroke(pathd().M(38, 82).Q(48, 78, 52, 86), "#e04a5a", 2);
    c.stroke(pathd().M(62, 96).Q(64, 88, 72, 88), "#e04a5a", 2);
    c.highlight(46, 48, 9, 5);
    if (x.p.mood == face::hurt) {
        monster_eye(c, x.p.mood, {72, 64}, 14, x.menace, "#ff3a3a");
    } else {
        // Shifts glow, iris, pupil and light spot 6 units forwards while reach is positive, as if
        // the eye fixed its target. The name hides the struct look in this block; the braces below
        // still build one, because circle() and ellipse() declare the type.
        const double look = x.p.reach > 0 ? 6 : 0;
        c.glow(74 + look, 64, 26, "#ff3a3a", 0.6);
        // With the lift of 12 the iris sits at height 52, level with the emitter (92, 52).
        c.circle(74 + look, 64, 17, {.fill = "#e8203a", .width = 3});
        c.ellipse(76 + look, 64, 4.5, 14, {.fill = ink, .outline = false});
        c.circle(68 + look, 58, 3.5, {.fill = "#ffffff", .outline = false});
        // Brooding lid across the top.
        c.path(pathd().M(30, 60).Q(34, 30, 64, 32).Q(94, 32, 98, 58).Q(64, 40, 30, 60).Z(), {.fill = "#8a2a4a"});
    }
    c.end();
    c.ellipse(64, 118, 26, 4, {.fill = ink, .outline = false, .opacity = 0.2});
}

// 30 dragon whelp lobbing fireballs.
void dragon_whelp(canvas& c, const mctx& x) {
    // The wings are drawn before and after the body, one behind and one in front. Their signs
    // differ, so one angle grows while the other shrinks.
    const double f = flap(x);
    leg(c, {50, 104}, {44, 119}, "#a8281a", 11);
    c.limb(pathd().M(36, 100).Q(10, 110, 6, 88), "#c8382a", 9);
    c.polygon({{6, 80}, {0, 92}, {12, 92}}, {.fill = "#ffb040"});
    membrane_wing(c, {50, 66}, 44, -150 + f, "#8a1a2a");
    c.body_path(pathd().M(34, 108).Q(26, 66, 56, 62).Q(86, 62, 84, 108).Z(), "#d8402a");
    c.ellipse(64, 94, 14, 16, {.fill = "#ffc86a", .outline = false});
    // Runs along the back, from 190 to 260 degrees, on the side away from the head.
    spikes(c, {52, 84}, 22, 24, 190, 260, 4, 9, "#ffb040");
    c.body_path(pathd().M(64, 62).Q(60, 36, 84, 34).Q(110, 34, 120, 50).Q(118, 64, 96, 66).Q(72, 70, 64, 62).Z(),
                "#d8402a");
    horn(c, {76, 38}, {62, 18}, 8, "#fff1d6", 4);
    horn(c, {88, 36}, {86, 14}, 7, "#fff1d6");
    monster_eye(c, x.p.mood, {92, 46}, 6, x.menace, "#ffe14a");
    fangs_mouth(c, x.p.mood, {106, 58}, 16, 3);
    leg(c, {74, 104}, {82, 119}, "#c8382a", 11);
    membrane_wing(c, {60, 66}, 40, -115 - f, "#b82a3a");
    // The raised hand at (92, 44) is 16 units below the emitter (94, 28). Otherwise it is near the
    // resting place (100, 88).
    arm(c, {80, 78}, x.p.reach < 0 ? point{92, 44} : point{96, 90}, "#d8402a", 7, 5);
}

// 31 bone dragon.
void bone_dragon(canvas& c, const mctx& x) {
    // run stretches the gallop in frame 4, f moves the wing in frames 2 and 3.
    const double run = x.p.frame == 4 ? 6 : 0, f = flap(x);
    const std::string bone = "#ece4d0";
    membrane_wing(c, {46, 56}, 46, -140 + f, "#3a2a5a");
    // The bone along the leading edge repeats the wing's root, length and angle, so it lies on the
    // edge in each frame; both calls have to change together.
    c.stroke(pathd().M(46, 56).L(polar({46, 56}, 46, -140 + f)), bone, 4);
    leg(c, {36, 94}, {26 - run, 119}, bone, 8);
    leg(c, {82, 94}, {92 + run, 119}, bone, 8);
    c.limb(pathd().M(24, 82).Q(0, 90, 4, 112), bone, 6);  // tail vertebrae
    for (int i = 0; i < 3; ++i) c.circle(6.0 + i * 3, 92.0 + i * 8, 3, {.fill = bone, .width = 2});
    // Rib cage: arcs around a dark core.
    c.glow(56, 80, 30, "#9a4aff", 0.55);
    c.limb(pathd().M(22, 74).Q(56, 58, 90, 74), bone, 7);  // spine
    // Five ribs, 12 units apart from x = 30 to 78. Each starts one unit higher than the one
    // before, and all end at 98. They follow the glow, so they stand dark-rimmed against it.
    for (int i = 0; i < 5; ++i) {
        const double rx = 30.0 + i * 12;
        c.limb(pathd().M(rx, 72 - i * 1.0).Q(rx - 8, 86, rx + 2, 98), bone, 5);
    }
    leg(c, {46, 96}, {40 + run, 119}, bone, 8);
    leg(c, {90, 92}, {102 - run, 119}, bone, 8);
    horn(c, {92, 46}, {74, 18}, 9, "#5a4a6a", 8);
    horn(c, {102, 44}, {104, 16}, 8, "#5a4a6a");
    c.body_path(pathd().M(84, 66).Q(80, 42, 102, 40).Q(122, 42, 126, 58).Q(124, 70, 108, 72).Q(92, 74, 84, 66).Z(), bone);
    c.ellipse(100, 54, 8, 7, {.fill = ink, .outline = false});
    // The socket holds a small light instead of an eye; when hurt, a regular eye takes over.
    if (x.p.mood == face::hurt) {
        monster_eye(c, x.p.mood, {100, 54}, 6, x.menace, "#c08aff");
    } else {
        c.glow(100, 54, 12, "#c08aff", 0.9);
        c.circle(101, 54, 3, {.fill = "#e8c8ff", .outline = false});
    }
    fangs_mouth(c, x.p.mood, {114, 66}, 18, 4);
}

// 32 dark sorcerer king.
void sorcerer_king(canvas& c, const mctx& x) {
    // Lifts staff and orb by 10 while reach is negative. At 0 the orb is centred on the emitter
    // (104, 24).
    const double raise = x.p.reach < 0 ? -10 : 0;
    c.body_path(pathd().M(16, 118).Q(18, 70, 40, 52).L(88, 52).Q(108, 70, 112, 118).Z(), "#2a1a4a");  // cape
    c.path(pathd().M(22, 118).Q(26, 76, 44, 58).L(48, 118).Z(), {.fill = "#8a1a3a", .outline = false});
    c.body_path(pathd().M(38, 118).Q(36, 70, 50, 56).L(80, 56).Q(94, 70, 92, 118).Z(), "#4a2a7a");
    c.path(pathd().M(60, 118).L(64, 62).L(70, 118).Z(), {.fill = "#f2c14a", .width = 3});
    c.body_path(pathd().M(44, 58).Q(40, 22, 66, 20).Q(92, 22, 88, 58).Q(66, 50, 44, 58).Z(), "#3a2260");  // hood
    c.path(pathd().M(52, 54).Q(52, 32, 68, 32).Q(84, 32, 84, 54).Q(68, 62, 52, 54).Z(), {.fill = "#120a20"});
    // Painted onto the dark opening of the hood, which has to come first.
    eye_pair(c, x, {70, 44}, {81, 44}, 6, "#ff3a3a");
    // Crown over the hood.
    c.path(pathd().M(46, 26).L(44, 6).L(54, 16).L(62, 2).L(70, 14).L(80, 2).L(84, 18).L(92, 8).L(88, 28)
               .Q(66, 20, 46, 26).Z(),
           {.fill = c.shading("#f2c14a")});
    c.circle(64, 16, 3, {.fill = "#e8203a", .width = 2});
    // Staff with a dark orb: the shots leave it.
    c.limb(pathd().M(102, 118).L(104, 30 + raise), "#3a2a2a", 5);
    c.polygon(star({104, 24 + raise}, 12, 5, 5), {.fill = "#f2c14a"});
    c.circle(104, 24 + raise, 8, {.fill = "#9a3aff"});
    // The hand rises by half the staff's lift and is drawn after the shaft, so it keeps holding
    // it.
    arm(c, {84, 72}, {102, 70 + raise * 0.5}, "#4a2a7a", 9, 5);
}

//------------------------------------------------------------------------------
// Table
//------------------------------------------------------------------------------

const monster_recipe& recipe(int kind) {
    // Built once, on the first call. The position of a row is the monster's kind, which also names
    // its folder, so reordering rows renames pictures. Tiers rise by one every two rows. Lobbers
    // add the resting place of their missile as a sixth value.
    static const monster_recipe all[monster_kinds] = {
        {0, charge, {96, 90}, "#ffe45c", sprout_slime},
        {0, shoot, {108, 104}, "#b8ff4a", pebble_beetle},
        {1, lob, {94, 54}, "#ffe45c", acorn_imp, {104, 100}},
        {1, charge, {100, 100}, "#ffe45c", mushroom_hopper},
        {2, shoot, {116, 82}, "#ffe45c", bee_drone},
        {2, lob, {100, 46}, "#7ae0ff", frog_mortar, {110, 108}},
        {3, charge, {110, 100}, "#ffe45c", spiked_hedgehog},
        {3, shoot, {100, 96}, "#7ae0ff", bubble_crab},
        {4, lob, {70, 24}, "#e8fbff", yeti_cub, {108, 104}},
        {4, charge, {118, 90}, "#ffe45c", horned_boar},
        {5, shoot, {104, 70}, "#b8ff4a", cactus_gunner},
        {5, lob, {100, 46}, "#ff8a2a", pumpkin_jack, {112, 102}},
        {6, charge, {120, 50}, "#ff5a3a", rhino_beetle},
        {6, shoot, {100, 76}, "#7ae0ff", lantern_ghost},
        {7, lob, {68, 12}, "#7ae0ff", stone_golem, {114, 110}},
        {7, charge, {120, 80}, "#ffe45c", dire_wolf},
        {8, shoot, {84, 56}, "#ff5a3a", cyclops_bat},
        {8, lob, {88, 36}, "#ffb040", goblin_bomber, {106, 94}},
        {9, charge, {110, 40}, "#ff5a3a", minotaur},
        {9, shoot, {112, 62}, "#7ae0ff", ice_wraith},
        {10, lob, {98, 38}, "#ffb040", lava_toad, {112, 108}},
        {10, charge, {120, 80}, "#ffe45c", giant_scorpion},
        {11, shoot, {104, 34}, "#c08aff", skull_mage},
        {11, lob, {100, 30}, "#c08aff", ink_kraken, {118, 104}},
        {12, charge, {124, 70}, "#ff3a3a", iron_knight},
        {12, shoot, {122, 52}, "#ffe14a", thunderbird},
        {13, lob, {66, 16}, "#ffb040", volcano_golem, {114, 94}},
        {13, charge, {122, 80}, "#b8ff4a", shadow_panther},
        {14, shoot, {92, 52}, "#ff3a3a", demon_eye},
        {14, lob, {94, 28}, "#ffb040", dragon_whelp, {100, 88}},
        {15, charge, {124, 60}, "#c08aff", bone_dragon},
        {15, shoot, {104, 24}, "#c08aff", sorcerer_king},
    };
    // Kinds count from 1, hence the subtraction below. The range is checked only in builds with
    // asserts.
    assert(kind >= 1 && kind <= monster_kinds);
    return all[kind - 1];
}

// The attack type changes how far the pose goes: chargers crouch and lunge,
// shooters barely move, lobbers rear back to throw.
pose monster_pose(int frame, attack atk) {
    // Starts from the shared pose and overrides lean and squash alone; mood, reach and the other
    // fields stay as pose_for_frame() set them.
    pose p = pose_for_frame(frame);
    if (atk == charge) {
        // Frame 3 leans back and flattens the body to 88 %, frame 4 leans forwards and nearly
        // restores the height.
        if (frame == 3) { p.lean = -10; p.squash = 0.88; }
        if (frame == 4) { p.lean = 12; p.squash = 0.97; }
    } else if (atk == shoot) {
        if (frame == 3) p.lean = -4;
        if (frame == 4) p.lean = 4;
    } else if (frame == 3) {
        // Lobbers differ in frame 3 only; their frame 4 keeps the shared lean.
        p.lean = -9;
    }
    return p;
}

}  // namespace

//------------------------------------------------------------------------------
// API
//------------------------------------------------------------------------------

std::string monster_picture(int kind, int frame) {
    const monster_recipe& r = recipe(kind);
    // The cast matters: in integers, tier / top_tier would be 0 for tiers below 15.
    mctx x{monster_pose(frame, r.atk), kind, r.tier, double(r.tier) / top_tier};
    // Weak monsters are small, the strongest fill the picture.
    const double scale = 0.72 + 0.28 * x.menace;
    // At tier 0 the outline is set to 6.94 units, and the scale of 0.72 brings it back to 5.
    canvas c(128, 5 / scale);  // outlines stay 5 units wide after scaling
    // Read from right to left: move the ground point (64, 120) to the origin, scale, move it back.
    // The feet therefore stay on the ground at each size; at tier 0 a point at height 20 comes out
    // at 48.
    c.begin("translate(64 120) scale(" + num(scale) + ") translate(-64 -120)");
    // Drawn before the figure so that the aura lies behind it. Its opacity grows from 0.2 at tier
    // 10 to 0.4 at tier 15, and the colour brightens from tier 14.
    if (r.tier >= 10) c.glow(64, 70, 70, r.tier >= 14 ? "#7a1aff" : "#5a2a8a", 0.2 + 0.04 * (r.tier - 10));
    // Placed before begin_figure(), which puts the lines behind the monster.
    if (r.atk == charge && frame == 4) speed_lines(c, {30, 86}, 34, 4, 40);
    begin_figure(c, x.p);
    r.draw(c, x);
    // Shooters gather light at the muzzle in frame 3 and release it as a burst in frame 4, 4 units
    // further ahead. Both follow the body, so they cover the muzzle.
    if (r.atk == shoot && frame == 3) c.glow(r.emitter.x, r.emitter.y, 18, r.glow, 0.9);
    if (r.atk == shoot && frame == 4) flash_burst(c, {r.emitter.x + 4, r.emitter.y}, 12, r.glow);
    // The missile waits small at 36, grows to 54 when raised and flies off at 46. Later frames
    // match none of the three cases, so no missile is drawn there.
    if (r.atk == lob && frame <= 2) draw_monster_shot(c, kind, r.rest_hold, 36);
    if (r.atk == lob && frame == 3) draw_monster_shot(c, kind, r.emitter, 54);
    if (r.atk == lob && frame == 4) {
        // Thrown: the missile has left the hand, a swoosh marks its path.
        const point out{r.emitter.x + 12, r.emitter.y + 4};
        // The swoosh rises from below and behind the hand and ends shortly before the missile. For
        // the goblin, with its emitter at (88, 36), it runs from (64, 62) to (86, 34), and the
        // missile is at (100, 40).
        c.stroke(pathd().M(r.emitter.x - 24, r.emitter.y + 26).Q(r.emitter.x - 16, r.emitter.y - 4, out.x - 14, out.y - 6),
                 "#ffffff", 5, 0.75);
        // Drawn after the swoosh so that the missile lies over its end.
        draw_monster_shot(c, kind, out, 46);
    }
    if (x.p.hurt) impact_stars(c, {44, 50}, 14);
    end_figure(c);
    if (r.atk == charge && frame == 3) {
        // Dust kicked up behind the feet.
        for (int i = 0; i < 3; ++i) {
            // The puffs get smaller, higher and fainter towards the left: radius 9, 7, 5 and
            // opacity 0.85, 0.65, 0.45. They come after end_figure(), so they are not part of the
            // posed figure, but the tier's scale still applies.
            c.circle(30.0 - i * 10, 114.0 - i * 4, 9.0 - i * 2, {.fill = "#efe6d6", .outline = false, .opacity = 0.85 - i * 0.2});
        }
    }
    // Closes the scaling group; str() asserts that no group is left open.
    c.end();
    return c.str();
}

}  // namespace chars
