// The nine unit kinds: round, big-eyed heroes that double as the ball the
// player flings, each with the tool of its attack style in the front hand.

#include "parts.h"
#include "recipes.h"

#include <cassert>
#include <functional>
#include <vector>

namespace chars {
namespace {

//------------------------------------------------------------------------------
// Rig: where the parts of a round unit sit
//------------------------------------------------------------------------------

struct rig {
    // The other anchors and the recipe hooks are offsets from this point, so the figure follows
    // when it moves. The feet are the exception: draw_unit fixes their height at y 117.
    point c{58, 80};  // body centre, left of the middle to leave room for the tool
    double r = 36;    // body radius
    // Eyes and mouth lie right of the centre because the figure faces right. Here the near eye is
    // at (65, 72) and the far one at (83, 71). The raccoon's white eye discs repeat both offsets
    // as numbers and must be kept in step.
    point eye_a() const { return {c.x + 7, c.y - 8}; }
    point eye_b() const { return {c.x + 25, c.y - 9}; }
    point mouth() const { return {c.x + 17, c.y + 4}; }
    // Start of the front arm, at (82, 102) with the default centre. The hand, and with it the
    // tool, is measured from here.
    point shoulder() const { return {c.x + 24, c.y + 22}; }
    point back_shoulder() const { return {c.x - 14, c.y + 12}; }
};

// Front arm angles (degrees, 0 = +x, positive = down) for each pose family.
struct arm_angles {
    // Defaults that the recipes replace by name. They leave out hurt, so the nine kinds share its
    // 35 degrees.
    double rest = 55;
    double armed = -20;
    double attack = 0;
    double hurt = 35;  // arm flung out low, the tool still in hand
};

// Picks one angle by priority: hurt beats walking, and walking beats reach. Only the sign of reach
// counts, so a half-extended arm gets the full attack angle. Walking lets the arm hang 15 degrees
// lower than rest, for example 35 for the hero's 20.
double arm_angle(const pose& p, const arm_angles& a) {
    if (p.hurt) return a.hurt;
    if (p.walking) return a.rest + 15;
    if (p.reach < 0) return a.armed;
    if (p.reach > 0) return a.attack;
    return a.rest;
}

struct palette {
    // Recipes fill this struct by position, in the order body, belly, feet, accent, so reordering
    // the fields would silently swap colours.
    std::string body;
    std::string belly;
    std::string feet;
    std::string accent;
};

// Recipe hooks of one kind; any may be empty.
struct unit_recipe {
    palette colours;
    arm_angles arms;
    // Distance from shoulder to hand centre. Raising it also carries the held tool outward, since
    // tools are placed from the hand.
    double arm_length = 15;
    std::function<void(canvas&, const pose&, const rig&)> behind;   // capes, tails, shells
    // Runs after the back arm and feet but before the body, which then covers the roots.
    std::function<void(canvas&, const pose&, const rig&)> ears;     // parts whose roots hide behind the body
    std::function<void(canvas&, const pose&, const rig&)> head;     // hair, helmets, markings over the body
    // Receives the hand position and arm angle that draw_unit worked out for this pose. It runs
    // before the front arm, so the fist covers the grip.
    std::function<void(canvas&, const pose&, const rig&, point hand, double angle)> held;  // the tool
    std::function<void(canvas&, const pose&, const rig&)> face_over;  // masks, goggles (after the face)
    // Skips both feet. The recipe that sets it draws a tail in its behind hook instead.
    bool floating = false;
};

// Runs between the head and face_over hooks, so masks and muzzles from head end up under the eyes,
// and goggles from face_over end up above them.
void draw_face(canvas& c, const pose& p, const rig& g) {
    eyes(c, p.mood, g.eye_a(), g.eye_b(), 8);
    // Cheeks are coloured in calm frames, and in the walking figure whatever its mood.
    if (p.mood == face::calm || p.walking) {
        blush(c, {g.c.x - 3, g.c.y + 5}, 5);
        blush(c, {g.c.x + 31, g.c.y + 4}, 4);
    }
    mouth(c, p.mood, g.mouth(), 8);
}

// Paints one figure from back to front, calling the recipe's hooks at fixed places between the
// shared parts. The order of the calls is the layering: moving one changes what hides what. An
// unset hook is skipped, since calling an empty std::function throws.
void draw_unit(canvas& c, const unit_recipe& u, const pose& p) {
    const rig g;
    // Opened before the first shape so that body, tool and effects lean and squash together. It
    // needs the matching end_figure at the bottom.
    begin_figure(c, p);
    const double angle = arm_angle(p, u.arms);
    // With the hero at rest, 15 units at 20 degrees from (82, 102) put the hand at about (96,
    // 107). Positive angles point down because y grows downward.
    const point hand = polar(g.shoulder(), u.arm_length, angle);

    if (u.behind) u.behind(c, p, g);
    // Back arm: tucked behind the body, raised when hurt.
    arm(c, g.back_shoulder(), polar(g.back_shoulder(), 16, p.hurt ? -120 : 150), u.colours.body, 9, 5.5);
    if (!u.floating) {
        // Walking moves the feet 6 units apart each way, to x 37 and 77, and lifts the front one
        // by 1.8 to suggest a stride.
        const double step = p.walking ? 6 : 0;
        foot(c, {g.c.x - 15 - step, 117}, 12, 6.5, u.colours.feet);
        foot(c, {g.c.x + 13 + step, 117 - step * 0.3}, 12, 6.5, u.colours.feet);
    }
    if (u.ears) u.ears(c, p, g);
    // Covers whatever earlier layers left inside it. Its lower edge is near y 115, so the feet
    // centred at 117 still show beneath.
    c.body_ellipse(g.c.x, g.c.y, g.r, g.r * 0.97, u.colours.body);
    // The patch is optional. It lies over the body but under the head hook, so markings can
    // overlap it.
    if (!u.colours.belly.empty()) {
        c.ellipse(g.c.x + 10, g.c.y + 18, 20, 15, {.fill = u.colours.belly, .outline = false});
    }
    c.highlight(g.c.x - 17, g.c.y - 19, 11, 6.5);
    if (u.head) u.head(c, p, g);
    draw_face(c, p, g);
    if (u.face_over) u.face_over(c, p, g);
    if (u.held) u.held(c, p, g, hand, angle);
    // Last of the limbs, because the fist has to close over the tool drawn just before.
    arm(c, g.shoulder(), hand, u.colours.body, 8, 6);
    if (p.hurt) sweat_drop(c, {g.c.x + 34, g.c.y - 30}, 6);
    end_figure(c);
}

// Draws `draw` in a frame moved to `at` and turned by `deg`.
void at_angle(canvas& c, point at, double deg, const std::function<void()>& draw) {
    // The callback draws as if `at` were the origin and +x pointed along deg. It runs before this
    // returns, so lambdas that capture locals by reference are fine.
    c.begin("translate(" + num(at.x) + " " + num(at.y) + ") rotate(" + num(deg) + ")");
    draw();
    c.end();
}

//------------------------------------------------------------------------------
// Recipes
//------------------------------------------------------------------------------

// 1: round hero with a slingshot and a red cape.
unit_recipe hero() {
    unit_recipe u;
    u.colours = {"#ffd49a", "", "#8a4b2e", "#e8433a"};
    u.arms = {.rest = 20, .armed = -5, .attack = -10};
    u.behind = [](canvas& c, const pose& p, const rig& g) {
        // Pushes the cape's outer points left: 10 units in the attack, 6 when walking. The points
        // near the neck ignore it, so the cape streams out but stays attached.
        const double flow = p.reach > 0 ? 10 : p.walking ? 6 : 0;
        c.body_path(pathd().M(g.c.x - 8, g.c.y - 20).Q(g.c.x - 36 - flow, g.c.y - 6, g.c.x - 46 - flow, g.c.y + 34)
                        .Q(g.c.x - 36, g.c.y + 30, g.c.x - 30, g.c.y + 38)
                        .Q(g.c.x - 20, g.c.y + 20, g.c.x - 8, g.c.y - 20).Z(),
                    "#e8433a");
    };
    u.head = [](canvas& c, const pose&, const rig& g) {
        // Hair tuft and a red headband with fluttering ends.
        c.body_path(pathd().M(g.c.x - 20, g.c.y - 28).Q(g.c.x - 6, g.c.y - 52, g.c.x + 6, g.c.y - 34)
                        .Q(g.c.x + 14, g.c.y - 48, g.c.x + 22, g.c.y - 28).Z(),
                    "#8a4b2e");
        c.path(pathd().M(g.c.x - 30, g.c.y - 18).Q(g.c.x, g.c.y - 32, g.c.x + 31, g.c.y - 19)
                   .L(g.c.x + 33, g.c.y - 12).Q(g.c.x, g.c.y - 25, g.c.x - 32, g.c.y - 10).Z(),
               {.fill = "#e8433a"});
        // The knot's ends start at the band's left edge and do not depend on the pose, unlike the
        // cape.
        c.path(pathd().M(g.c.x - 30, g.c.y - 15).L(g.c.x - 46, g.c.y - 22).L(g.c.x - 42, g.c.y - 10).Z(),
               {.fill = "#e8433a"});
    };
    u.held = [](canvas& c, const pose& p, const rig& g, point hand, double) {
        // Y-shaped slingshot; the band is pulled back to the body when armed.
        const point left{hand.x - 5, hand.y - 20}, right{hand.x + 7, hand.y - 18};
        // The handle passes through the hand, from 6 below it to a fork 8 above. The second prong
        // starts at that same fork point.
        c.limb(pathd().M(hand.x, hand.y + 6).L(hand.x + 1, hand.y - 8).L(left.x, left.y), "#a0623a", 5);
        c.limb(pathd().M(hand.x + 1, hand.y - 8).L(right.x, right.y), "#a0623a", 5);
        if (p.reach < 0) {
            // Measured from the body, not the hand, so the band stretches to the same spot near
            // the face even if the arm angle changes.
            const point pull{g.c.x + 20, g.c.y - 6};
            c.stroke(pathd().M(left).L(pull).L(right), "#5a3a5a", 2.5);
            c.circle(pull.x, pull.y, 6, {.fill = "#9aa3b8"});
        } else {
            c.stroke(pathd().M(left).Q(hand.x + 3, hand.y - 12, right.x, right.y), "#5a3a5a", 2.5);
        }
        if (p.effects) {
            // The stone is already in flight, up and ahead of the hand. The speed lines begin 9
            // units behind its centre and are painted first, so the stone sits over their ends.
            const point stone{hand.x + 20, hand.y - 20};
            speed_lines(c, {stone.x - 9, stone.y}, 18, 3, 10);
            c.circle(stone.x, stone.y, 6.5, {.fill = "#9aa3b8"});
            c.highlight(stone.x - 2, stone.y - 2.5, 2.5, 1.5);
        }
    };
    return u;
}

// 2: green archer fox; looses a fan of three arrows.
unit_recipe fox() {
    unit_recipe u;
    u.colours = {"#68c95a", "#fff1d6", "#3f7d3a", "#f4a93b"};
    u.arms = {.rest = 25, .armed = -8, .attack = -8};
    u.behind = [](canvas& c, const pose& p, const rig& g) {
        // Negative values lift the tail: the second idle frame raises it by 6, while walking
        // lowers it by 4. The root points leave it out, so the tail stays joined to the body.
        const double wag = p.frame == 2 ? -6 : p.walking ? 4 : 0;
        c.body_path(pathd().M(g.c.x - 26, g.c.y + 16).Q(g.c.x - 54, g.c.y + 20 + wag, g.c.x - 50, g.c.y - 18 + wag)
                        .Q(g.c.x - 40, g.c.y - 6, g.c.x - 24, g.c.y).Z(),
                    "#68c95a");
        // The cream tip starts at the tail's own end point and adds the same wag. Without it the
        // tip would slide off in the second idle frame.
        c.path(pathd().M(g.c.x - 50, g.c.y - 18 + wag).Q(g.c.x - 55, g.c.y - 6 + wag, g.c.x - 52, g.c.y + 2 + wag)
                   .Q(g.c.x - 44, g.c.y - 6, g.c.x - 50, g.c.y - 18 + wag).Z(),
               {.fill = "#fff1d6"});
    };
    u.head = [](canvas& c, const pose&, const rig& g) {
        // One ear shape is drawn twice, at two horizontal offsets. As part of the head hook the
        // ears lie in front of the body, not behind it.
        for (double dx : {-16.0, 14.0}) {
            c.body_path(pathd().M(g.c.x + dx - 13, g.c.y - 24).L(g.c.x + dx + 2, g.c.y - 58)
                            .L(g.c.x + dx + 14, g.c.y - 26).Z(),
                        "#68c95a");
            c.path(pathd().M(g.c.x + dx - 3, g.c.y - 44).L(g.c.x + dx + 2, g.c.y - 58).L(g.c.x + dx + 8, g.c.y - 43)
                       .Q(g.c.x + dx + 2, g.c.y - 47, g.c.x + dx - 3, g.c.y - 44).Z(),
                   {.fill = "#2f5f2a", .outline = false});
        }
        // Cream muzzle around the mouth and a dark nose tip.
        c.ellipse(g.c.x + 20, g.c.y + 6, 14, 10, {.fill = "#fff1d6", .outline = false});
        c.ellipse(g.c.x + 33, g.c.y + 1, 4, 3, {.fill = ink, .outline = false});
    };
    u.held = [](canvas& c, const pose& p, const rig& g, point hand, double) {
        // Upright bow; drawn back the string meets the body, three arrows nocked in a fan.
        const point top{hand.x - 2, hand.y - 30}, bottom{hand.x - 2, hand.y + 28};
        // The nock is where string and arrows meet. When armed it is fixed 14 right of the body
        // centre at hand height, otherwise it rests 11 behind the hand.
        const point nock = p.reach < 0 ? point{g.c.x + 14, hand.y} : point{hand.x - 11, hand.y};
        // The string goes first so that the bow's wood covers its two ends.
        c.stroke(pathd().M(top).L(nock).L(bottom), "#f4f0e0", 2.2);
        c.limb(pathd().M(top).Q(hand.x + 18, hand.y, bottom.x, bottom.y), "#a0623a", 5);
        // Builds an arrow from its tail, a direction and a length. The head is made of polar
        // offsets from the tip, so it turns with the shaft: one point 7 ahead and two at 110
        // degrees either side, slightly behind.
        const auto arrow = [&](point from, double deg, double len) {
            const point tip = polar(from, len, deg);
            c.limb(pathd().M(from).L(tip), "#f4a93b", 2.5);
            c.polygon({polar(tip, 7, deg), polar(tip, 4, deg + 110), polar(tip, 4, deg - 110)},
                      {.fill = "#dfe6f2", .width = c.outline() * 0.45});
        };
        if (p.reach < 0) {
            // The three arrows share one tail point and differ only in angle, so they spread
            // towards the tips.
            for (double d : {-14.0, 0.0, 14.0}) arrow(nock, d, 40);
        }
        if (p.effects) {
            for (double d : {-16.0, 0.0, 16.0}) {
                // Loosed arrows start 14 units out along their own directions, so they are already
                // apart at the tail. Their speed lines begin 2 units further back.
                const point from = polar({hand.x + 8, hand.y}, 14, d);
                speed_lines(c, polar(from, -2, d), 10, 1, 0);
                arrow(from, d, 22);
            }
        }
    };
    return u;
}

// Drawn with the hand as origin and the barrel along +x, then turned by deg. The grip comes first
// so that the barrel overlaps its top.
void pistol(canvas& c, point hand, double deg, bool flash) {
    at_angle(c, hand, deg, [&] {
        c.path(pathd().M(-3, 2).L(-6, 12).L(1, 13).L(4, 3).Z(), {.fill = "#6a4a3a"});
        c.path(pathd().M(-6, -5).L(20, -5).L(20, 2).L(-6, 2).Z(), {.fill = "#8d97b0"});
        c.path(pathd().M(-6, -5).L(8, -5).L(8, -1).L(-6, -1).Z(), {.fill = "#ff9a3c", .outline = false});
        // Placed at x 28, beyond the muzzle at 20, and at -1.5, the middle of a barrel that runs
        // from -5 to 2.
        if (flash) flash_burst(c, {28, -1.5}, 9, "#ffe45c");
    });
}

// 3: orange raccoon with twin pistols.
unit_recipe raccoon() {
    unit_recipe u;
    u.colours = {"#ff9a3c", "#ffe3c2", "#5a3f55", "#5a3f55"};
    u.arms = {.rest = 30, .armed = 5, .attack = 0};
    u.behind = [](canvas& c, const pose& p, const rig& g) {
        const double wag = p.frame == 2 ? 5 : 0;
        const point base{g.c.x - 28, g.c.y + 20};
        c.limb(pathd().M(base).Q(g.c.x - 52, g.c.y + 14 + wag, g.c.x - 46, g.c.y - 18 + wag), "#ff9a3c", 15);
        // Puts the dark rings at 45 and 80 percent of a straight line that approximates the curved
        // tail. Without wag they land at about (20.6, 88.3) and (13.2, 79.2). The end point
        // contains wag, so the rings move with the tail.
        for (double t : {0.45, 0.8}) {
            const point s{base.x + (g.c.x - 49 - base.x) * t, base.y + (g.c.y - 6 + wag - base.y) * t};
            c.circle(s.x, s.y, 6.5, {.fill = "#5a3f55", .outline = false});
        }
    };
    u.ears = [](canvas& c, const pose&, const rig& g) {
        for (double dx : {-14.0, 16.0}) {
            // Only the upper part of each ear shows, because the body is painted over the lower
            // part afterwards.
            c.circle(g.c.x + dx, g.c.y - 32, 10, {.fill = "#ff9a3c"});
            c.circle(g.c.x + dx + 1, g.c.y - 32, 5, {.fill = "#5a3f55", .outline = false});
        }
    };
    u.head = [](canvas& c, const pose&, const rig& g) {
        // Bandit mask across the eyes.
        c.path(pathd().M(g.c.x - 6, g.c.y - 14).Q(g.c.x + 16, g.c.y - 24, g.c.x + 36, g.c.y - 14)
                   .Q(g.c.x + 36, g.c.y - 2, g.c.x + 28, g.c.y - 1).Q(g.c.x + 16, g.c.y - 6, g.c.x + 4, g.c.y - 1)
                   .Q(g.c.x - 8, g.c.y - 4, g.c.x - 6, g.c.y - 14).Z(),
               {.fill = "#5a3f55", .outline = false});
        // White discs on the dark mask keep the eyes readable. Their centres equal eye_a and eye_b
        // of the rig, and draw_face puts the eyes on top.
        c.circle(g.c.x + 7, g.c.y - 8, 7.5, {.fill = "#ffffff", .outline = false});
        c.circle(g.c.x + 25, g.c.y - 9, 6.5, {.fill = "#ffffff", .outline = false});
        c.ellipse(g.c.x + 34, g.c.y + 2, 3.5, 3, {.fill = ink, .outline = false});
    };
    u.held = [](canvas& c, const pose& p, const rig& g, point hand, double angle) {
        // The front pistol follows the arm while it is drawn back or extended. In the other poses
        // it points upward at 50 degrees.
        const double gun = p.reach != 0 ? angle : -50;
        // Second pistol in the back hand, raised above the body's edge.
        const point back_hand = polar({g.c.x + 8, g.c.y + 2}, 22, p.reach != 0 ? -12 : p.hurt ? -80 : 20);
        pistol(c, back_hand, p.reach != 0 ? -8 : gun, p.effects);
        // draw_unit paints a fist over the front hand only, so this paw has to be drawn here to
        // cover the second grip.
        c.circle(back_hand.x, back_hand.y, 6, {.fill = "#ff9a3c"});
        pistol(c, hand, gun, p.effects);
    };
    return u;
}


// 4: white cleric bunny with a leaf staff; heals.
unit_recipe bunny() {
    unit_recipe u;
    u.colours = {"#fbf6ff", "", "#ff9cc2", "#ff9cc2"};
    u.arms = {.rest = 25, .armed = -60, .attack = -15};
    u.arm_length = 19;
    u.behind = [](canvas& c, const pose&, const rig& g) {
        // Pink cleric mantle.
        c.body_path(pathd().M(g.c.x - 34, g.c.y + 4).Q(g.c.x - 44, g.c.y + 34, g.c.x - 30, g.c.y + 38)
                        .L(g.c.x + 10, g.c.y + 36).Z(),
                    "#ff9cc2");
    };
    u.ears = [](canvas& c, const pose& p, const rig& g) {
        // The ears sag 18 degrees when hurt. The right one takes 60 percent of that, so the tilts
        // become -30 and 20.8 and the pair does not look mirrored.
        const double droop = p.hurt ? 18 : p.frame == 2 ? 5 : 0;
        at_angle(c, {g.c.x - 12, g.c.y - 26}, -12 - droop, [&] {
            // The ellipse is centred 26 above the pivot with a half height of 26, so its lower end
            // is the pivot and the ear swings from its root.
            c.body_ellipse(0, -26, 9, 26, "#fbf6ff");
            c.ellipse(0, -25, 4.5, 18, {.fill = "#ffb3cf", .outline = false});
        });
        at_angle(c, {g.c.x + 10, g.c.y - 28}, 10 + droop * 0.6, [&] {
            c.body_ellipse(0, -27, 9, 27, "#fbf6ff");
            c.ellipse(0, -26, 4.5, 19, {.fill = "#ffb3cf", .outline = false});
        });
    };
    u.head = [](canvas& c, const pose&, const rig& g) {
        c.ellipse(g.c.x + 33, g.c.y + 1, 3.5, 2.8, {.fill = "#ff7aa8", .outline = false});
    };
    u.held = [](canvas& c, const pose& p, const rig&, point hand, double) {
        // Staff pointing along the arm when casting, upright at rest.
        const double deg = p.reach > 0 ? -50 : p.reach < 0 ? -80 : -95;
        const point top = polar(hand, 30, deg), bottom = polar(hand, -16, deg);
        c.limb(pathd().M(bottom).L(top), "#a0623a", 5);
        if (p.reach != 0) c.glow(top.x, top.y, 20, "#ffe9f4", 0.9);
        // The leaf is drawn pointing up, which is -90 degrees. Adding 90 therefore makes it
        // continue in the direction of the staff.
        at_angle(c, top, deg + 90, [&] {
            c.body_path(pathd().M(0, 2).Q(-14, -10, 0, -24).Q(14, -10, 0, 2).Z(), "#6fd36a");
            c.stroke(pathd().M(0, 0).L(0, -18), "#3f8a3c", 2);
        });
        if (p.reach < 0) heart(c, polar(top, 4, deg), 6, "#ff6f9f");
        if (p.effects) {
            // Hearts and sparkles are placed relative to the staff's top and angle, so the burst
            // follows if the casting angle is changed.
            heart(c, polar(top, 20, deg - 10), 6, "#ff6f9f");
            heart(c, polar(top, 12, deg + 40), 4.5, "#ff9cc2");
            sparkle(c, polar(top, 16, deg - 60), 5, "#fff3a0");
            sparkle(c, polar(top, 26, deg + 20), 4, "#ffffff");
        }
    };
    return u;
}

// 5: lancer knight in blue steel with a spear that pierces.
unit_recipe knight() {
    unit_recipe u;
    u.colours = {"#86aee0", "", "#4d6a94", "#e8433a"};
    // Rest and armed are equal on purpose of the pose: the arm stays put and the held hook draws
    // the spear back instead.
    u.arms = {.rest = 25, .armed = 25, .attack = 10};
    u.arm_length = 18;
    u.ears = [](canvas& c, const pose& p, const rig& g) {
        // Red plume on the helm, visor opening where the face shows.
        const double sway = p.frame == 2 ? 4 : p.reach > 0 ? -6 : 0;
        c.body_path(pathd().M(g.c.x - 4, g.c.y - 34).Q(g.c.x - 20 - sway, g.c.y - 64, g.c.x - 40 - sway, g.c.y - 46)
                        .Q(g.c.x - 24, g.c.y - 46, g.c.x - 18, g.c.y - 30).Z(),
                    "#e8433a");
    };
    u.head = [](canvas& c, const pose&, const rig& g) {
        // The body colour serves as the helm, so this pale opening is what makes a face. It must
        // come before draw_face.
        c.path(pathd().M(g.c.x - 8, g.c.y - 20).Q(g.c.x + 16, g.c.y - 26, g.c.x + 35, g.c.y - 18)
                   .Q(g.c.x + 38, g.c.y + 2, g.c.x + 32, g.c.y + 14).Q(g.c.x + 10, g.c.y + 20, g.c.x - 8, g.c.y + 12)
                   .Q(g.c.x - 14, g.c.y - 4, g.c.x - 8, g.c.y - 20).Z(),
               {.fill = "#ffe0bf"});
        c.stroke(pathd().M(g.c.x - 28, g.c.y + 22).Q(g.c.x, g.c.y + 36, g.c.x + 28, g.c.y + 24), "#4d6a94", 3);
    };
    u.held = [](canvas& c, const pose& p, const rig&, point hand, double) {
        // Spear: drawn back the tip rests beside the body, thrust it reaches far ahead.
        const double shift = p.reach < 0 ? -22 : p.reach > 0 ? 14 : 0;
        const double deg = p.reach != 0 ? -4 : -70;
        // The tip takes 60 percent of the shift and the butt 20, so the drawn length varies. The
        // tip is 26.8 from the hand when armed, 40 at rest and 48.4 in the thrust.
        const point butt = polar(hand, -34 + shift * 0.2, deg), tip = polar(hand, 40 + shift * 0.6, deg);
        if (p.effects) speed_lines(c, {tip.x - 20, tip.y + 8}, 30, 3, 16);
        c.limb(pathd().M(butt).L(tip), "#a0623a", 4.5);
        // Point and pennant are drawn in the spear's own direction with the tip as origin, so they
        // stay aligned at both spear angles.
        at_angle(c, tip, deg, [&] {
            c.polygon({{-2, -6}, {14, 0}, {-2, 6}, {-5, 0}}, {.fill = "#dfe8f5"});
            c.path(pathd().M(-6, -2).L(-16, -9).L(-14, 0).Z(), {.fill = "#e8433a", .width = c.outline() * 0.6});
        });
    };
    return u;
}


// 6: purple ninja cat with a shuriken that spins and bounces.
unit_recipe ninja_cat() {
    unit_recipe u;
    u.colours = {"#9a6ae0", "", "#4a3370", "#4a3370"};
    u.arms = {.rest = 40, .armed = -35, .attack = 5};
    u.behind = [](canvas& c, const pose& p, const rig& g) {
        // Tail and the loose ends of the headband.
        const double wag = p.frame == 2 ? 6 : 0;
        c.limb(pathd().M(g.c.x - 26, g.c.y + 22).Q(g.c.x - 54, g.c.y + 30, g.c.x - 46 - wag, g.c.y - 10), "#9a6ae0", 9);
        const double flow = p.reach > 0 ? 8 : 0;
        c.path(pathd().M(g.c.x - 30, g.c.y - 18).Q(g.c.x - 44 - flow, g.c.y - 30, g.c.x - 52 - flow, g.c.y - 20)
                   .Q(g.c.x - 46, g.c.y - 18, g.c.x - 30, g.c.y - 10).Z(),
               {.fill = "#e8433a"});
    };
    u.ears = [](canvas& c, const pose&, const rig& g) {
        // The ear bases start below the top of the body, which is drawn later and hides them.
        for (double dx : {-18.0, 12.0}) {
            c.body_path(pathd().M(g.c.x + dx - 12, g.c.y - 26).L(g.c.x + dx, g.c.y - 52)
                            .L(g.c.x + dx + 13, g.c.y - 28).Z(),
                        "#9a6ae0");
            c.path(pathd().M(g.c.x + dx - 5, g.c.y - 32).L(g.c.x + dx, g.c.y - 44).L(g.c.x + dx + 6, g.c.y - 32).Z(),
                   {.fill = "#ffb3cf", .outline = false});
        }
    };
    u.head = [](canvas& c, const pose&, const rig& g) {
        // Red headband and the pale eye slit of the hood.
        c.path(pathd().M(g.c.x - 33, g.c.y - 16).Q(g.c.x, g.c.y - 32, g.c.x + 33, g.c.y - 20)
                   .L(g.c.x + 34, g.c.y - 14).Q(g.c.x, g.c.y - 26, g.c.x - 34, g.c.y - 9).Z(),
               {.fill = "#e8433a"});
        // The slit lies where the eyes will go, so it belongs in the head hook. Drawn after the
        // face it would cover them.
        c.path(pathd().M(g.c.x - 6, g.c.y - 12).Q(g.c.x + 18, g.c.y - 18, g.c.x + 34, g.c.y - 11)
                   .Q(g.c.x + 35, g.c.y - 2, g.c.x + 30, g.c.y + 1).Q(g.c.x + 12, g.c.y - 3, g.c.x - 4, g.c.y + 1)
                   .Q(g.c.x - 9, g.c.y - 5, g.c.x - 6, g.c.y - 12).Z(),
               {.fill = "#f3e6ff", .outline = false});
    };
    u.held = [](canvas& c, const pose& p, const rig&, point hand, double) {
        // The attack shows the shuriken in flight and leaves the hand empty. Every other pose,
        // hurt and walking included, keeps it in the hand.
        if (p.effects) {
            const point flying{hand.x + 24, hand.y - 8};
            spin_arcs(c, flying, 15);
            shuriken(c, flying, 12, -70);
        } else {
            shuriken(c, {hand.x + 4, hand.y - 6}, 10, -90);
        }
    };
    return u;
}


// 7: brown bomber mole with goggles; throws a bouncing bomb.
unit_recipe mole() {
    unit_recipe u;
    u.colours = {"#a8714a", "#e9c49a", "#ff9ab0", "#ffb040"};
    u.arms = {.rest = 40, .armed = -45, .attack = -25};
    u.head = [](canvas& c, const pose&, const rig& g) {
        c.ellipse(g.c.x + 33, g.c.y + 2, 7, 5.5, {.fill = "#ff8aa6"});
        c.highlight(g.c.x + 31, g.c.y, 2.4, 1.5);
    };
    u.face_over = [](canvas& c, const pose&, const rig& g) {
        // Goggles pushed up on the forehead.
        c.stroke(pathd().M(g.c.x - 34, g.c.y - 14).Q(g.c.x - 10, g.c.y - 36, g.c.x + 26, g.c.y - 34), "#5a3f55", 4);
        // Both lenses share one drawing. They come after the strap, so its line passes behind
        // them.
        for (const point e : {point{g.c.x + 2, g.c.y - 28}, point{g.c.x + 22, g.c.y - 30}}) {
            c.circle(e.x, e.y, 8.5, {.fill = "#ffb040"});
            c.circle(e.x, e.y, 5, {.fill = "#7fd8f0", .width = c.outline() * 0.5});
            c.highlight(e.x - 1.5, e.y - 1.5, 2, 1.2);
        }
    };
    u.held = [](canvas& c, const pose& p, const rig&, point hand, double) {
        // The order of the tests matters: a lit bomb is raised when armed, a flying one is shown
        // in the attack, and an unlit one is carried otherwise. The hurt pose matches no branch
        // and has no bomb.
        if (p.reach < 0) {
            bomb(c, {hand.x + 6, hand.y - 14}, 12, true);
        } else if (p.effects) {
            const point flying{hand.x + 20, hand.y - 20};
            // The arc stops 12 left of the bomb's centre, one unit short of its radius of 11.
            c.stroke(pathd().M(hand.x + 4, hand.y - 2).Q(hand.x + 14, hand.y - 22, flying.x - 12, flying.y), "#ffffff", 3, 0.7);
            bomb(c, flying, 11, true);
        } else if (!p.hurt) {
            bomb(c, {hand.x + 4, hand.y + 2}, 10, false);
        }
    };
    return u;
}

// 8: cyan storm sprite with a yellow lightning crest; sprays sparks while spinning.
unit_recipe storm_sprite() {
    unit_recipe u;
    u.colours = {"#5fe0f0", "", "#5fe0f0", "#ffe14a"};
    u.arms = {.rest = 30, .armed = -10, .attack = -30};
    u.arm_length = 17;
    u.floating = true;
    u.behind = [](canvas& c, const pose& p, const rig& g) {
        // Wispy tail instead of feet, and little wings.
        const double curl = p.frame == 2 ? 5 : 0;
        c.body_path(pathd().M(g.c.x - 20, g.c.y + 26).Q(g.c.x - 24, g.c.y + 46, g.c.x - 44 + curl, g.c.y + 40)
                        .Q(g.c.x - 30, g.c.y + 36, g.c.x - 30, g.c.y + 20).Z(),
                    "#5fe0f0");
        for (double flap : {-30.0, -60.0}) {
            // Normally the wings are turned by -180 and -210 degrees, straight back and back-down.
            // The second idle frame adds 12 to each, which raises the tips because they point
            // left.
            at_angle(c, {g.c.x - 22, g.c.y - 10}, flap + (p.frame == 2 ? 12 : 0) - 150, [&] {
                c.ellipse(16, 0, 18, 8, {.fill = "#fff6b0", .opacity = 0.85});
            });
        }
        // The arcs circle the body at radius 50. They belong to this hook so that the body hides
        // their near parts.
        if (p.effects) spin_arcs(c, g.c, g.r + 14);
    };
    u.ears = [](canvas& c, const pose&, const rig& g) {
        // Lightning crest: a big bolt swept back and a small one beside it.
        const std::vector<point> bolt = {{10, 40}, {0, 18}, {8, 18}, {2, 0}, {20, 26}, {12, 26}, {18, 40}};
        // The translate on the right moves the middle of the bolt's foot, (14, 40), to the origin.
        // Scaling and turning then happen about the foot, and the first translate sets it on the
        // head.
        c.begin("translate(" + num(g.c.x - 2) + " " + num(g.c.y - 28) + ") rotate(-18) scale(1.35) translate(-14 -40)");
        // Dividing by the group's scale cancels its effect on the stroke, so both bolts get the
        // same outline despite their different sizes.
        c.polygon(bolt, {.fill = "#ffe14a", .width = c.outline() / 1.35});
        c.end();
        c.begin("translate(" + num(g.c.x - 20) + " " + num(g.c.y - 22) + ") rotate(-40) scale(0.85) translate(-14 -40)");
        c.polygon(bolt, {.fill = "#ffe14a", .width = c.outline() / 0.85});
        c.end();
    };
    u.head = [](canvas& c, const pose&, const rig& g) {
        // This recipe sets no belly colour and paints its own, slightly smaller patch here, before
        // the face.
        c.ellipse(g.c.x + 10, g.c.y + 18, 18, 13, {.fill = "#c8f8ff", .outline = false});
    };
    u.held = [](canvas& c, const pose& p, const rig&, point hand, double) {
        if (p.reach < 0) {
            c.glow(hand.x + 10, hand.y - 4, 18, "#fff3a0", 0.9);
            c.polygon(star({hand.x + 10, hand.y - 4}, 9, 4, 6), {.fill = "#ffe14a"});
        }
        if (p.effects) {
            for (int i = 0; i < 5; ++i) {
                // Five sparks fan out from -60 to 52 degrees in steps of 28. Even ones are yellow
                // at distance 16, odd ones white at 25, which staggers the spray.
                const point s = polar({hand.x - 4, hand.y - 8}, 16 + (i % 2) * 9, -60 + i * 28);
                sparkle(c, s, 5, i % 2 == 0 ? "#ffe14a" : "#ffffff");
            }
        }
    };
    return u;
}

// 9: teal turtle guard with a big round shield.
unit_recipe turtle() {
    unit_recipe u;
    u.colours = {"#45c7ae", "#d9f5c8", "#2f8f7e", "#f2c14a"};
    u.arms = {.rest = 20, .armed = -5, .attack = 0};
    u.arm_length = 16;
    u.behind = [](canvas& c, const pose&, const rig& g) {
        // Domed shell on the back with plates.
        c.body_path(pathd().M(g.c.x - 10, g.c.y - 34).Q(g.c.x - 52, g.c.y - 30, g.c.x - 47, g.c.y + 30)
                        .Q(g.c.x - 30, g.c.y + 38, g.c.x - 10, g.c.y + 30).Z(),
                    "#6a9a3a");
        c.path(pathd().M(g.c.x - 40, g.c.y - 6).L(g.c.x - 30, g.c.y - 16).L(g.c.x - 22, g.c.y - 6)
                   .L(g.c.x - 30, g.c.y + 6).Z(),
               {.fill = "#8cc04a", .width = c.outline() * 0.6});
        c.path(pathd().M(g.c.x - 44, g.c.y + 14).L(g.c.x - 36, g.c.y + 6).L(g.c.x - 28, g.c.y + 16)
                   .L(g.c.x - 36, g.c.y + 26).Z(),
               {.fill = "#8cc04a", .width = c.outline() * 0.6});
    };
    u.head = [](canvas& c, const pose&, const rig& g) {
        // Little helm band.
        c.path(pathd().M(g.c.x - 30, g.c.y - 20).Q(g.c.x, g.c.y - 46, g.c.x + 30, g.c.y - 20)
                   .Q(g.c.x, g.c.y - 30, g.c.x - 30, g.c.y - 20).Z(),
               {.fill = "#f2c14a"});
    };
    u.held = [](canvas& c, const pose& p, const rig&, point hand, double) {
        // Shield in front of the body; pushed out when bashing.
        const double push = p.reach > 0 ? 10 : p.reach < 0 ? 4 : 0;
        const point s{hand.x + 8 + push, hand.y - 8 - (p.reach < 0 ? 6 : 0)};
        const double r = 27;
        // r is the shield's half height, while its half width is about 17. The stars at r + 6 are
        // therefore 33 from its centre, well clear of the front edge.
        if (p.effects) impact_stars(c, {s.x + r + 6, s.y}, 12);
        // The rim is 62 percent as wide as it is high, so the round shield looks turned to the
        // side. The blue field and the star then go on top.
        c.ellipse(s.x, s.y, r * 0.62, r, {.fill = c.shading("#f2c14a")});
        c.ellipse(s.x + 1, s.y, r * 0.45, r * 0.76, {.fill = "#3a9fd8", .width = c.outline() * 0.6});
        c.polygon(star({s.x + 1, s.y}, 10, 4.5, 5), {.fill = "#f2c14a", .width = c.outline() * 0.5});
        c.highlight(s.x - 6, s.y - 14, 4, 7, 0);
    };
    return u;
}

// Builds the nine recipes on the first call and keeps them for the rest of the program, so the
// returned reference stays valid. The position in the list is the kind minus one: a new recipe has
// to go in at its number, and unit_kinds must grow with it.
const unit_recipe& recipe(int kind) {
    static const unit_recipe all[unit_kinds] = {hero(),  fox(),  raccoon(), bunny(),       knight(),
                                                ninja_cat(), mole(), storm_sprite(), turtle()};
    // Callers must pass 1 to 9. Where asserts are compiled out, another value would index outside
    // the array.
    assert(kind >= 1 && kind <= unit_kinds);
    return all[kind - 1];
}

}  // namespace

//------------------------------------------------------------------------------
// API
//------------------------------------------------------------------------------

std::string unit_picture(int kind, int frame) {
    // The rig and the feet pivot are written for this 128-unit picture, so its size cannot change
    // on its own.
    canvas c(128, 5);
    draw_unit(c, recipe(kind), pose_for_frame(frame));
    return c.str();
}

// Has no frame parameter because the map uses a single walking pose, drawn with the same recipe as
// the battle pictures.
std::string campaign_figure(int kind) {
    canvas c(128, 5);
    // A ground shadow anchors the walking figure on the map.
    c.ellipse(64, 121, 40, 6, {.fill = ink, .outline = false, .opacity = 0.25});
    // The figure comes after the shadow so that the feet cover it. The shadow is outside the
    // figure's transform and stays flat whatever the pose does.
    draw_unit(c, recipe(kind), walking_pose());
    return c.str();
}

}  // namespace chars
