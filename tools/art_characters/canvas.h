// Drawing surface of the character generator: collects SVG elements and
// gradients for one picture, restricted to what SDL2_image's nanosvg renders
// (no text, CSS, filters, clipping or <use>).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace chars {

// Outline colour of the house style.
inline constexpr const char* ink = "#2a1f3d";

struct rgb {
    double r = 0, g = 0, b = 0;  // 0..255
};

rgb parse_hex(const std::string& text);  // "#rrggbb"
std::string to_hex(rgb c);
std::string mix(const std::string& a, const std::string& b, double t);  // t = 1 gives b
std::string darker(const std::string& c, double amount = 0.22);
std::string lighter(const std::string& c, double amount = 0.3);
std::string num(double v);  // compact decimal for attributes

struct point {
    double x = 0, y = 0;
};
point polar(point centre, double radius, double degrees);  // 0 degrees = +x, clockwise (y down)

// How a shape is painted. Empty fill means none; outline uses the house ink.
struct look {
    std::string fill;
    bool outline = true;
    double width = 0;      // outline width; 0 = the canvas default
    std::string stroke;    // outline colour; empty = ink
    double opacity = 1;
};

// One picture. Every fill colour passes through the tint (used for the hurt
// flash), so recipes never need a second palette.
class canvas {
public:
    canvas(double size, double outline_width);

    double size() const { return size_; }
    double outline() const { return outline_; }
    // Default outline width of later shapes (e.g. while drawing into a scaled group).
    void set_outline(double width) { outline_ = width; }

    // Mixes every later fill and limb colour `amount` of the way towards `colour`.
    void set_tint(const std::string& colour, double amount);
    std::string tinted(const std::string& colour) const;

    void circle(double cx, double cy, double r, const look& l);
    void ellipse(double cx, double cy, double rx, double ry, const look& l);
    void path(const std::string& d, const look& l);
    void polygon(const std::vector<point>& pts, const look& l);
    // An open stroke (no fill): speed lines, fuses, strings.
    void stroke(const std::string& d, const std::string& colour, double width, double opacity = 1);
    // A thick rounded stroke with an outline around it: arms, legs, tails, sticks.
    void limb(const std::string& d, const std::string& colour, double width);

    // Shaded body shape: base colour with a darker crescent on the lower right
    // (radial gradient) plus an outline.
    void body_ellipse(double cx, double cy, double rx, double ry, const std::string& colour);
    void body_path(const std::string& d, const std::string& colour);
    // The light spot of the house style: white at about 35 % on the upper left.
    void highlight(double cx, double cy, double rx, double ry, double rotate = -30);
    // Soft glow: a radial gradient from `colour` to transparent.
    void glow(double cx, double cy, double r, const std::string& colour, double opacity = 0.8);

    // Groups; every begin needs its end.
    void begin(const std::string& transform, double opacity = 1);
    void end();

    // Gradient fill for `base`, cel-shaded towards its darker tone.
    std::string shading(const std::string& base);

    std::string str() const;

private:
    std::string paint_attrs(const look& l);
    void add(const std::string& element);

    double size_;
    double outline_;
    std::string tint_colour_;
    double tint_amount_ = 0;
    int next_id_ = 0;
    int depth_ = 0;
    std::vector<std::pair<std::string, std::string>> shadings_;  // base colour, id
    std::string defs_;
    std::string body_;
};

// Path data builder (absolute commands).
class pathd {
public:
    pathd& M(double x, double y);
    pathd& M(point p) { return M(p.x, p.y); }
    pathd& L(double x, double y);
    pathd& L(point p) { return L(p.x, p.y); }
    pathd& Q(double x1, double y1, double x, double y);
    pathd& C(double x1, double y1, double x2, double y2, double x, double y);
    pathd& A(double rx, double ry, double rot, bool large, bool sweep, double x, double y);
    pathd& Z();
    // Closed smooth curve through the points (Catmull-Rom as cubics).
    pathd& smooth(const std::vector<point>& pts);
    operator std::string() const { return d_; }
    const std::string& str() const { return d_; }

private:
    std::string d_;
};

// Points of a star/burst centred at c; first point at `turn` degrees.
std::vector<point> star(point c, double outer, double inner, int points, double turn = -90);
// Points of an ellipse, optionally cut by a lid: points above the line through
// (cx - rx, cy + lid_left) .. (cx + rx, cy + lid_right) are pushed down onto it.
std::vector<point> lidded_ellipse(double cx, double cy, double rx, double ry,
                                  double lid_left, double lid_right);

}  // namespace chars
