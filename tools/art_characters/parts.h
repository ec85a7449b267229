// Building blocks shared by the unit and monster recipes: poses, faces,
// limbs and attack effects. All coordinates are in a 128 x 128 picture with
// the feet near y = 120, facing right.
#pragma once

#include "canvas.h"

#include <string>

namespace chars {

// Expression of a face.
enum class face { calm, focus, shout, hurt };

// One frame of a character, derived from the frame number. Recipes read the
// fields; the whole figure is moved by figure_transform.
struct pose {
    int frame = 1;       // 1 idle, 2 idle second frame, 3 armed / wind-up, 4 attack, 5 hurt
    double bob = 0;      // figure lowered by this many units
    double squash = 1;   // vertical scale about the feet (< 1 crouches)
    double lean = 0;     // degrees, positive tips the figure forward (right)
    double reach = 0;    // -1 drawn back (armed), 0 rest, 1 extended (attack)
    face mood = face::calm;
    bool hurt = false;
    bool effects = false;  // attack flashes and speed lines
    bool walking = false;  // campaign map figure: feet apart, no action
};

pose pose_for_frame(int frame);
pose walking_pose();

inline constexpr point feet{64, 120};

// Transform of the whole figure about the feet for the pose.
std::string figure_transform(const pose& p, point pivot = feet);
// Wraps a drawing: applies the figure transform and the hurt tint.
void begin_figure(canvas& c, const pose& p, point pivot = feet);
void end_figure(canvas& c);

// Big character eyes at a and b (b is the far eye, drawn a little narrower).
void eyes(canvas& c, face mood, point a, point b, double size);
// Monster eyes: `menace` 0 (cute) .. 1 (fearsome) picks round, browed or
// glowing slit eyes; `glow` colours the fearsome iris.
void monster_eye(canvas& c, face mood, point at, double size, double menace,
                 const std::string& glow = "#ffd23f", bool far = false);
void mouth(canvas& c, face mood, point at, double width);
void fangs_mouth(canvas& c, face mood, point at, double width, int teeth);
void blush(canvas& c, point at, double size);
// Outlined rounded limb from a to b, with a round end (hand, paw) of radius `end_r`.
void arm(canvas& c, point a, point b, const std::string& colour, double width, double end_r = 0);
void foot(canvas& c, point at, double rx, double ry, const std::string& colour);

// Effects.
void speed_lines(canvas& c, point from, double length, int count, double spread);
void flash_burst(canvas& c, point at, double r, const std::string& colour);
void sparkle(canvas& c, point at, double r, const std::string& colour);
void sweat_drop(canvas& c, point at, double size);
void spin_arcs(canvas& c, point centre, double r);
void impact_stars(canvas& c, point at, double r);


// Props shared by characters and projectiles.
void shuriken(canvas& c, point at, double r, double turn);
void bomb(canvas& c, point at, double r, bool lit);
void heart(canvas& c, point at, double size, const std::string& colour);

}  // namespace chars
