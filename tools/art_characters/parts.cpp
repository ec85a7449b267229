/*
 * Draws the reusable pieces that characters and projectiles are built from, and turns an animation
 * frame into a pose. A pose supplies the squash, lean, bob and hurt flag that begin_figure applies
 * to the canvas as a transform and tint; parts drawn after it belong to that figure until
 * end_figure closes it. The two calls must be paired, because the tint lives on the canvas and not
 * in the pose. The part functions keep no state of their own: they work from an anchor point and a
 * size, and later shapes cover earlier ones, so drawing order is layering order. Facial parts take
 * the mood as a separate argument.
 */
#include "parts.h"

#include <algorithm>
#include <cmath>

namespace chars {

//------------------------------------------------------------------------------
// Poses
//------------------------------------------------------------------------------

pose pose_for_frame(int frame) {
    // Fields a case does not set keep the defaults of pose, so each case lists only what differs
    // from the rest stance.
    pose p;
    p.frame = frame;
    switch (frame) {
        case 2:  // breathing: sink a little and widen
            p.bob = 1.5;
            p.squash = 0.955;
            break;
        case 3:  // gather: crouch and lean back
            p.squash = 0.93;
            p.lean = -7;
            p.reach = -1;
            p.mood = face::focus;
            break;
        case 4:  // strike: stretch and lean in
            p.squash = 1.04;
            p.lean = 9;
            p.reach = 1;
            p.mood = face::shout;
            p.effects = true;
            break;
        case 5:  // recoil
            p.bob = 2;
            p.squash = 0.95;
            p.lean = -13;
            p.mood = face::hurt;
            p.hurt = true;
            break;
        // Other frame numbers, including ones out of range, give the default stance with only the
        // frame number recorded.
        default:
            break;
    }
    return p;
}

pose walking_pose() {
    pose p;
    p.lean = 5;
    p.walking = true;
    return p;
}

std::string figure_transform(const pose& p, point pivot) {
    // Keep the volume roughly constant: a crouch widens the figure.
    const double sx = 1 + (1 - p.squash) * 0.7;
    return "translate(" + num(pivot.x) + " " + num(pivot.y + p.bob) + ") rotate(" + num(p.lean) +
           ") scale(" + num(sx) + " " + num(p.squash) + ") translate(" + num(-pivot.x) + " " +
           num(-pivot.y) + ")";
}

void begin_figure(canvas& c, const pose& p, point pivot) {
    // Only a hurt pose touches the tint, so other poses rely on end_figure having cleared it after
    // the previous figure.
    if (p.hurt) c.set_tint("#ff8a8a", 0.32);
    c.begin(figure_transform(p, pivot));
}

void end_figure(canvas& c) {
    c.end();
    // Reset unconditionally, since the pose is not known here; strength 0 is harmless when no tint
    // was set.
    c.set_tint("#ffffff", 0);
}

//------------------------------------------------------------------------------
// Faces
//------------------------------------------------------------------------------

namespace {

// The apex sits 0.5 s ahead of the centre and the open ends 0.6 s behind it, with d mirroring the
// shape for the other direction.
void chevron(canvas& c, point at, double s, bool pointing_right) {
    const double d = pointing_right ? 1 : -1;
    c.stroke(pathd().M(at.x - d * s * 0.6, at.y - s * 0.7).L(at.x + d * s * 0.5, at.y)
                 .L(at.x - d * s * 0.6, at.y + s * 0.7),
             ink, s * 0.42);
}

void round_eye(canvas& c, face mood, point at, double rx, double ry) {
    switch (mood) {
        case face::hurt:
            break;  // drawn as chevrons by the caller
        case face::focus:
        case face::shout: {
            // Lid cuts the top: a determined look.
            c.polygon(lidded_ellipse(at.x, at.y, rx, ry, -ry * 0.25, -ry * 0.55),
                      {.fill = ink, .outline = false});
            c.circle(at.x + rx * 0.25, at.y - ry * 0.05, rx * 0.38, {.fill = "#ffffff", .outline = false});
            break;
        }
        case face::calm:
            c.ellipse(at.x, at.y, rx, ry, {.fill = ink, .outline = false});
            c.circle(at.x + rx * 0.28, at.y - ry * 0.4, rx * 0.42, {.fill = "#ffffff", .outline = false});
            c.circle(at.x - rx * 0.3, at.y + ry * 0.42, rx * 0.2, {.fill = "#ffffff", .outline = false});
            break;
    }
}

}  // namespace

// Eye a is the larger one: with size 10 it has radii 7.2 by 10, against 6 by 9.5 for b. When hurt,
// a gets a right-pointing chevron and b a left-pointing one, so they squeeze towards each other if
// a lies to the left of b.
void eyes(canvas& c, face mood, point a, point b, double size) {
    if (mood == face::hurt) {
        chevron(c, a, size * 1.1, true);
        chevron(c, b, size * 1.0, false);
        return;
    }
    round_eye(c, mood, a, size * 0.72, size);
    round_eye(c, mood, b, size * 0.6, size * 0.95);
}

// Draws a single eye, so callers need one call per eye and set far for the narrower one. Hurt
// overrides menace; otherwise menace picks the style: below 0.3 a round dark eye, from 0.3 to
// below 0.65 a white eye with a pupil, and from 0.65 up a slit pupil in the glow colour.
void monster_eye(canvas& c, face mood, point at, double size, double menace,
                 const std::string& glow, bool far) {
    const double rx = size * (far ? 0.78 : 0.9);
    if (mood == face::hurt) {
        chevron(c, at, size * 0.9, !far);
        return;
    }
    if (menace < 0.3) {
        // A thin white rim keeps the dark eye readable on dark or shaded skin.
        c.ellipse(at.x, at.y, rx * 0.8 + 1.6, size + 1.6, {.fill = "#ffffff", .outline = false});
        round_eye(c, mood, at, rx * 0.8, size);
        return;
    }
    const bool angry = mood != face::calm;
    if (menace < 0.65) {
        // White eye with a pupil and a frowning lid.
        const double lid = angry ? 0.45 : 0.25;
        // The two lid values swap between near and far eye, so the lids slant in mirror image. For
        // size 10 and an angry mood they are -1 and -7.5 for the near eye, and -7.5 and -1 for the
        // far one.
        c.polygon(lidded_ellipse(at.x, at.y, rx, size, -size * (far ? lid + 0.3 : 0.1),
                                 -size * (far ? 0.1 : lid + 0.3)),
                  {.fill = "#ffffff", .width = c.outline() * 0.7});
        c.circle(at.x + rx * 0.3, at.y + size * 0.15, size * 0.45, {.fill = ink, .outline = false});
        c.circle(at.x + rx * 0.42, at.y, size * 0.14, {.fill = "#ffffff", .outline = false});
        return;
    }
    // Fearsome: glowing iris, slit pupil, heavy slanted lid.
    if (menace > 0.85) c.glow(at.x, at.y, size * 2.0, glow, 0.55);
    const double lid = angry ? 0.55 : 0.35;
    c.polygon(lidded_ellipse(at.x, at.y, rx, size * 0.85, -size * (far ? lid + 0.35 : 0.05),
                             -size * (far ? 0.05 : lid + 0.35)),
              {.fill = glow, .width = c.outline() * 0.7});
    c.ellipse(at.x + rx * 0.15, at.y + size * 0.12, size * 0.16, size * 0.55,
              {.fill = ink, .outline = false});
}

// The mouth is centred on at and w is its full width.
void mouth(canvas& c, face mood, point at, double w) {
    switch (mood) {
        case face::calm:
            // A quadratic curve reaches only halfway to its control point, so the smile dips 0.275
            // w: 5.5 units for a width of 20.
            c.stroke(pathd().M(at.x - w / 2, at.y).Q(at.x, at.y + w * 0.55, at.x + w / 2, at.y),
                     ink, c.outline() * 0.6);
            break;
        case face::focus:
            c.stroke(pathd().M(at.x - w / 2, at.y + w * 0.1).L(at.x + w / 2, at.y - w * 0.05),
                     ink, c.outline() * 0.6);
            break;
        case face::shout:
            c.path(pathd().M(at.x - w / 2, at.y - w * 0.1).Q(at.x, at.y - w * 0.25, at.x + w / 2, at.y - w * 0.1)
                       .Q(at.x + w * 0.4, at.y + w * 0.8, at.x, at.y + w * 0.75)
                       .Q(at.x - w * 0.45, at.y + w * 0.7, at.x - w / 2, at.y - w * 0.1).Z(),
                   {.fill = "#7a2040", .width = c.outline() * 0.6});
            c.ellipse(at.x, at.y + w * 0.5, w * 0.25, w * 0.14, {.fill = "#ff7a9a", .outline = false});
            break;
        case face::hurt:
            c.stroke(pathd().M(at.x - w / 2, at.y + w * 0.1).Q(at.x - w / 4, at.y - w * 0.25, at.x, at.y + w * 0.1)
                         .Q(at.x + w / 4, at.y + w * 0.4, at.x + w / 2, at.y),
                     ink, c.outline() * 0.6);
            break;
    }
}

// Mood only sets how far the mouth opens: for w = 40 the height h is 30 when shouting, 14 when
// focused and 12 otherwise. Fang length depends on w alone, so it stays 8.8 in each case.
void fangs_mouth(canvas& c, face mood, point at, double w, int teeth) {
    const double open = mood == face::shout ? 0.75 : mood == face::focus ? 0.35 : 0.3;
    const double h = w * open;
    // Grin: a dark crescent with white fangs hanging from the top edge.
    c.path(pathd().M(at.x - w / 2, at.y - h * 0.3).Q(at.x, at.y + h * 0.1, at.x + w / 2, at.y - h * 0.45)
               .Q(at.x + w * 0.3, at.y + h, at.x - w * 0.05, at.y + h * 0.9)
               .Q(at.x - w * 0.4, at.y + h * 0.7, at.x - w / 2, at.y - h * 0.3).Z(),
           {.fill = "#5a1030", .width = c.outline() * 0.6});
    // With zero teeth the loop body is skipped, so the divisions by teeth are not reached.
    for (int i = 0; i < teeth; ++i) {
        // Each fang sits in the middle of its own equal slot: four teeth give t = 0.125, 0.375,
        // 0.625 and 0.875.
        const double t = (i + 0.5) / teeth;
        const double x = at.x - w / 2 + w * t;
        // Roughly follows the upper lip, which runs from 0.3 h above the centre on the left to
        // 0.45 h on the right; the sine term adds the sag between them.
        const double y = at.y - h * 0.3 - (h * 0.15) * t + h * 0.1 * std::sin(t * 3.14);
        // Half the width of a fang, so it fills 84% of its slot and leaves a gap to its neighbour.
        const double tw = w / teeth * 0.42;
        c.polygon({{x - tw, y - 1}, {x + tw, y - 1}, {x, y + w * 0.22}},
                  {.fill = "#fff6e0", .width = c.outline() * 0.35});
    }
}

void blush(canvas& c, point at, double s) {
    c.ellipse(at.x, at.y, s, s * 0.55, {.fill = "#ff7a9a", .outline = false, .opacity = 0.55});
}

//------------------------------------------------------------------------------
// Limbs
//------------------------------------------------------------------------------

void arm(canvas& c, point a, point b, const std::string& colour, double width, double end_r) {
    c.limb(pathd().M(a).L(b), colour, width);
    // The hand covers the end of the limb; a radius of zero or less leaves it out.
    if (end_r > 0) c.circle(b.x, b.y, end_r, {.fill = colour});
}

void foot(canvas& c, point at, double rx, double ry, const std::string& colour) {
    c.ellipse(at.x, at.y, rx, ry, {.fill = colour});
    c.highlight(at.x - rx * 0.35, at.y - ry * 0.35, rx * 0.35, ry * 0.25, -10);
}

//------------------------------------------------------------------------------
// Effects
//------------------------------------------------------------------------------

void speed_lines(canvas& c, point from, double length, int count, double spread) {
    for (int i = 0; i < count; ++i) {
        // Runs from -0.5 to 0.5 across the lines. A single line is centred explicitly, since the
        // formula would divide zero by zero.
        const double t = count == 1 ? 0 : (double(i) / (count - 1) - 0.5);
        const double y = from.y + t * spread;
        // Outer lines are shorter. With length 100, spread 40 and three lines, the offsets are
        // -20, 0 and 20 and the lengths 70, 100 and 70.
        const double len = length * (1 - std::abs(t) * 0.6);
        // The wide white stroke must come first, so that it shows as a border around the thinner
        // blue one.
        c.stroke(pathd().M(from.x, y).L(from.x - len, y), "#ffffff", 4.5, 0.85);
        c.stroke(pathd().M(from.x, y).L(from.x - len, y), "#9ad8ff", 2, 0.9);
    }
}

void flash_burst(canvas& c, point at, double r, const std::string& colour) {
    // Bright muzzle flash: soft glow, a spiky star without outline, white core.
    c.glow(at.x, at.y, r * 1.8, colour, 0.8);
    c.polygon(star(at, r * 1.15, r * 0.38, 5, 0), {.fill = colour, .outline = false});
    c.circle(at.x, at.y, r * 0.42, {.fill = "#ffffff", .outline = false});
}

void sparkle(canvas& c, point at, double r, const std::string& colour) {
    c.polygon(star(at, r, r * 0.3, 4, -90), {.fill = colour, .width = c.outline() * 0.45});
}

// The tip is s above the anchor. The arc's ends are 1.2 s apart, exactly twice its radius, so the
// bottom is a half circle reaching 1.1 s below the anchor.
void sweat_drop(canvas& c, point at, double s) {
    c.path(pathd().M(at.x, at.y - s).Q(at.x + s * 0.7, at.y, at.x + s * 0.6, at.y + s * 0.5)
               .A(s * 0.6, s * 0.6, 0, false, true, at.x - s * 0.6, at.y + s * 0.5)
               .Q(at.x - s * 0.7, at.y, at.x, at.y - s).Z(),
           {.fill = "#9ee6ff", .width = c.outline() * 0.5});
}

void spin_arcs(canvas& c, point centre, double r) {
    for (int i = 0; i < 3; ++i) {
        // Arcs start at -150, -30 and 90 degrees and span 70 each, leaving gaps of 50. A span
        // under 180 is why the large-arc flag stays false.
        const double a0 = -150 + i * 120;
        const point p0 = polar(centre, r, a0), p1 = polar(centre, r, a0 + 70);
        c.stroke(pathd().M(p0).A(r, r, 0, false, true, p1.x, p1.y), "#ffffff", 5, 0.8);
        c.stroke(pathd().M(p0).A(r, r, 0, false, true, p1.x, p1.y), "#8fe9ff", 2.2, 0.9);
    }
}

void impact_stars(canvas& c, point at, double r) {
    sparkle(c, {at.x, at.y - r}, r * 0.45, "#ffe45c");
    sparkle(c, {at.x + r * 0.9, at.y + r * 0.3}, r * 0.35, "#ffffff");
    sparkle(c, {at.x - r * 0.8, at.y + r * 0.4}, r * 0.3, "#ffe45c");
}

//------------------------------------------------------------------------------
// Props shared by characters and projectiles
//------------------------------------------------------------------------------

void shuriken(canvas& c, point at, double r, double turn) {
    c.polygon(star(at, r, r * 0.36, 4, turn), {.fill = "#c9d1e6"});
    c.circle(at.x, at.y, r * 0.22, {.fill = "#5a3f7a", .width = c.outline() * 0.5});
}

void bomb(canvas& c, point at, double r, bool lit) {
    c.body_ellipse(at.x, at.y, r, r, "#3d3555");
    c.highlight(at.x - r * 0.4, at.y - r * 0.4, r * 0.32, r * 0.2);
    c.path(pathd().M(at.x + r * 0.35, at.y - r * 0.95).L(at.x + r * 0.75, at.y - r * 0.55)
               .L(at.x + r * 0.95, at.y - r * 0.75).L(at.x + r * 0.55, at.y - r * 1.15).Z(),
           {.fill = "#8d97b0", .width = c.outline() * 0.6});
    // Shared by the fuse and the spark so they meet; for r = 20 it lies 23 right of and 29 above
    // the centre.
    const point fuse_end{at.x + r * 1.15, at.y - r * 1.45};
    c.stroke(pathd().M(at.x + r * 0.75, at.y - r * 0.95).Q(at.x + r * 0.95, at.y - r * 1.5, fuse_end.x, fuse_end.y),
             "#c08a4a", 2.5);
    if (lit) {
        // Glow and spark have fixed sizes and do not scale with r, unlike the rest of the bomb.
        c.glow(fuse_end.x, fuse_end.y, 9, "#ffb040", 0.9);
        sparkle(c, fuse_end, 5, "#ffe45c");
    }
}

void heart(canvas& c, point at, double s, const std::string& colour) {
    // Two mirrored curves join the bottom tip, 0.9 s below the anchor, to the notch 0.45 s above
    // it. The control points reach out to 1.4 s, but the curve itself only to about 0.8 s each
    // side, so s = 10 is roughly 16 wide.
    c.path(pathd().M(at.x, at.y + s * 0.9).C(at.x - s * 1.4, at.y - s * 0.1, at.x - s * 0.7, at.y - s * 1.2, at.x, at.y - s * 0.45)
               .C(at.x + s * 0.7, at.y - s * 1.2, at.x + s * 1.4, at.y - s * 0.1, at.x, at.y + s * 0.9).Z(),
           {.fill = colour, .width = c.outline() * 0.5});
}

}  // namespace chars
